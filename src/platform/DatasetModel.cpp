#include "platform/DatasetModel.h"

#include "datastore/Dataset.h"
#include "datastore/Format.h"

#include <QBrush>

namespace lodrin {

DatasetModel::DatasetModel(Dataset *dataset, QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_dataset(dataset), m_columns(std::move(columns)), m_everyField(m_columns.isEmpty())
{
    resolveFields();
    QStringList shown;
    for (const Column &c : std::as_const(m_columns))
        shown.append(c.field);
    dataset->showFields(shown);
    m_inserting = dataset->state() == Dataset::State::Insert;
    // The indicator stands where the dataset does from the start: the first
    // rows read later do not move it.
    m_currentRow = currentRow();
    connect(dataset, &Dataset::rowsReset, this, [this] {
        beginResetModel();
        resolveFields();
        m_inserting = m_dataset->state() == Dataset::State::Insert;
        m_currentRow = currentRow();
        endResetModel();
    });
    // Rows of the key set read later are added below those shown (and above
    // a row being inserted, which stays the last).
    connect(dataset, &Dataset::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(dataset, &Dataset::rowsInserted, this, [this] {
        endInsertRows();
        currentRowMoved();
    });
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        if (row < 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        else
            rowChanged(row);
    });
    // The edited row shows its typed values while the editor is open.
    connect(dataset, &Dataset::fieldChanged, this, [this] { rowChanged(currentRow()); });
    connect(dataset, &Dataset::stateChanged, this, &DatasetModel::followState);
    connect(dataset, &Dataset::currentChanged, this, &DatasetModel::currentRowMoved);
}

int DatasetModel::currentRow() const
{
    if (!m_dataset)
        return -1;
    return m_inserting ? m_dataset->availableCount() : m_dataset->currentIndex();
}

void DatasetModel::rowChanged(int row)
{
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DatasetModel::followState()
{
    const bool inserting = m_dataset->state() == Dataset::State::Insert;
    const int extra = m_dataset->availableCount();
    if (inserting && !m_inserting) {
        beginInsertRows({}, extra, extra);
        m_inserting = true;
        endInsertRows();
    } else if (!inserting && m_inserting) {
        beginRemoveRows({}, extra, extra);
        m_inserting = false;
        endRemoveRows();
    }
    // A cancelled edit shows the stored values again.
    rowChanged(m_dataset->currentIndex());
    currentRowMoved();
}

void DatasetModel::currentRowMoved()
{
    const int old = m_currentRow;
    m_currentRow = currentRow();
    if (old != m_currentRow)
        emit currentRowMarked(old, m_currentRow);
}

void DatasetModel::resolveFields()
{
    if (m_everyField) {
        m_columns.clear();
        if (m_dataset)
            for (const Field &f : m_dataset->fields())
                m_columns.append({f.name, f.name});
    }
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
    if (parent.isValid() || !m_dataset || !m_dataset->isOpen())
        return 0;
    return m_dataset->availableCount() + (m_inserting ? 1 : 0);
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
    const bool insertedRow = m_inserting && index.row() == m_dataset->availableCount();
    switch (role) {
    case Qt::DisplayRole:
        if (insertedRow)
            return format::displayText(m_dataset->fields().at(field), m_dataset->value(field));
        // Read first: reading may find the row's page unreadable.
        if (const QString text = m_dataset->displayTextAt(index.row(), field); !m_dataset->isRowUnreadable(index.row()))
            return text;
        return index.column() == 0 ? unreadableText() : QString();
    case Qt::TextAlignmentRole:
        return m_dataset->fields().at(field).isNumeric() ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                          : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        if (m_rowColor && !insertedRow) {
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
        // The row indicator: a marker on the current row only, a star on a row being inserted.
        if (role == Qt::DisplayRole && m_dataset && section == currentRow())
            return m_inserting ? QStringLiteral("*") : QStringLiteral("▶");
        if (role == Qt::DisplayRole)
            return QString();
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
