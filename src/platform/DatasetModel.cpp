#include "DatasetModel.h"

#include "Dataset.h"

#include <QBrush>

namespace lodrin {

DatasetModel::DatasetModel(Dataset *dataset, QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_dataset(dataset), m_columns(std::move(columns))
{
    resolveFields();
    connect(dataset, &Dataset::rowsReset, this, [this] {
        beginResetModel();
        resolveFields();
        m_currentRow = m_dataset->currentIndex();
        endResetModel();
    });
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        if (row < 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        else
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    // The edited row shows its typed values while the editor is open.
    connect(dataset, &Dataset::fieldChanged, this, [this] {
        const int row = m_dataset->currentIndex();
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(dataset, &Dataset::currentChanged, this, [this] {
        const int old = m_currentRow;
        m_currentRow = m_dataset->currentIndex();
        if (old != m_currentRow) {
            if (old >= 0 && old < rowCount())
                emit headerDataChanged(Qt::Vertical, old, old);
            if (m_currentRow >= 0)
                emit headerDataChanged(Qt::Vertical, m_currentRow, m_currentRow);
        }
    });
}

void DatasetModel::resolveFields()
{
    m_fields.clear();
    for (const Column &c : m_columns)
        m_fields.append(m_dataset ? m_dataset->fieldIndex(c.field) : -1);
}

int DatasetModel::fieldOfColumn(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields.at(column) : -1;
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dataset || !m_dataset->isOpen() ? 0 : m_dataset->recordCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_dataset)
        return QVariant();
    const int field = fieldOfColumn(index.column());
    if (field < 0)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return m_dataset->displayTextAt(index.row(), field);
    case Qt::TextAlignmentRole:
        return m_dataset->fields().at(field).isNumeric() ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                          : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        if (m_rowColor) {
            const QColor c = m_rowColor(index.row());
            if (c.isValid())
                return QBrush(c);
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // The row indicator: a marker on the current row only.
        if (role == Qt::DisplayRole)
            return m_dataset && section == m_dataset->currentIndex() ? QStringLiteral("▶") : QString();
        return QVariant();
    }
    if (role != Qt::DisplayRole || section < 0 || section >= m_columns.size())
        return QVariant();
    const Column &c = m_columns.at(section);
    if (!c.title.isEmpty())
        return c.title;
    const int field = fieldOfColumn(section);
    return field >= 0 ? m_dataset->fields().at(field).title() : c.field;
}

} // namespace lodrin
