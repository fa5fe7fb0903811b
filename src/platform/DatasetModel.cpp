/*
 * Shows a view a window of at most kWindowRows of a dataset's rows: model row r stands for dataset
 * row m_first + r. The dataset's signals drive it. Rows arriving are handled in two halves, before
 * and after, which hand over through m_arrival; a reset resolves the columns again and places the
 * window anew; a state change adds or removes the extra row of an insert. m_inserting is the
 * model's own copy of that state, because the row count depends on it and must change in step with
 * what the view is told.
 */
#include "platform/DatasetModel.h"

#include "datastore/Dataset.h"
#include "datastore/Format.h"

#include <QBrush>

#include <algorithm>

namespace lodrin {

// Members are initialised in the order of their declaration, so m_everyField is right only while
// m_columns is declared before it.
DatasetModel::DatasetModel(Dataset *dataset, QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_dataset(dataset), m_columns(std::move(columns)), m_everyField(m_columns.isEmpty())
{
    // Comes before the list of shown fields is built: without given columns, this is what fills
    // m_columns.
    resolveFields();
    QStringList shown;
    for (const Column &c : std::as_const(m_columns))
        shown.append(c.field);
    dataset->showFields(shown);
    m_inserting = dataset->state() == Dataset::State::Insert;
    // Needs m_inserting set already, since both the current row and the row count depend on it.
    m_first = windowAround(currentRow());
    // The indicator stands where the dataset does from the start: the first
    // rows read later do not move it.
    m_markedRow = currentRow() - m_first;
    connect(dataset, &Dataset::rowsReset, this, [this] {
        beginResetModel();
        resolveFields();
        m_inserting = m_dataset->state() == Dataset::State::Insert;
        m_first = windowAround(currentRow());
        m_markedRow = currentRow() - m_first;
        endResetModel();
    });
    connect(dataset, &Dataset::rowsAboutToBeInserted, this, &DatasetModel::rowsArriving);
    connect(dataset, &Dataset::rowsInserted, this, [this] {
        // The window's shift has to be in m_first before the marked row is worked out from it.
        rowsArrived();
        currentRowMoved();
    });
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        // A negative row stands for all rows, so the whole window is announced as changed.
        if (row < 0 && rowCount() > 0)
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
    // A row being inserted counts as the one after the stored rows: with 12 available it is row
    // 12.
    return m_inserting ? m_dataset->availableCount() : m_dataset->currentIndex();
}

int DatasetModel::datasetRowCount() const
{
    if (!m_dataset || !m_dataset->isOpen())
        return 0;
    return m_dataset->availableCount() + (m_inserting ? 1 : 0);
}

int DatasetModel::windowAround(int row) const
{
    // Half a window before the row, held within the rows there are. With no more rows than a
    // window holds, this is 0, even for row -1.
    return std::clamp(row - kWindowRows / 2, 0, std::max(0, datasetRowCount() - kWindowRows));
}

void DatasetModel::setFirstRow(int first)
{
    // `first` is taken as it is, so the caller keeps it in range. The reset drops the view's
    // selection, which the caller sets again.
    beginResetModel();
    m_first = first;
    m_markedRow = currentRow() - m_first;
    endResetModel();
}

// Runs while the counts are still the old ones. Rows that arrive wholly below a window that does
// not reach the end match no case and need no announcement.
void DatasetModel::rowsArriving(int first, int last)
{
    const int count = last - first + 1;
    const int rows = rowCount();
    const int at = first - m_first;
    m_arrival = {};
    if (at < 0) {
        // With m_first at 40, five rows arriving at row 10 only move m_first to 45: the window
        // keeps the same rows.
        m_arrival.shift = count;
    } else if (at == 0 && first < m_dataset->availableCount()) {
        // Before the window's first row: as many as it has room for come
        // into it, the rest stay above it.
        m_arrival.inserted = std::min(count, kWindowRows - rows);
        // With room for 3 and 10 arriving, model rows 0 to 2 are inserted and m_first grows by 7,
        // so the last 3 of the new rows stand above the old ones.
        m_arrival.shift = count - m_arrival.inserted;
        if (m_arrival.inserted > 0)
            beginInsertRows({}, 0, m_arrival.inserted - 1);
    } else if (at == rows && m_first + rows == datasetRowCount()) {
        // After the last row: as many as there is room for.
        m_arrival.inserted = std::min(count, kWindowRows - rows);
        if (m_arrival.inserted > 0)
            beginInsertRows({}, at, at + m_arrival.inserted - 1);
    } else if (at < rows && rows + count <= kWindowRows) {
        // Among the window's rows (above a row being inserted, which stays the last).
        m_arrival.inserted = count;
        beginInsertRows({}, at, last - m_first);
    } else if (at < rows) {
        // Too many to fit among the rows shown: some would be pushed out at the bottom, so the
        // window is read anew.
        m_arrival.reset = true;
        beginResetModel();
    }
}

void DatasetModel::rowsArrived()
{
    // Before endInsertRows(), whose listeners already ask for rows by their new place.
    m_first += m_arrival.shift;
    if (m_arrival.inserted > 0)
        endInsertRows();
    else if (m_arrival.reset)
        endResetModel();
    m_arrival = {};
}

void DatasetModel::rowChanged(int row)
{
    const int at = row - m_first;
    if (at >= 0 && at < rowCount())
        emit dataChanged(index(at, 0), index(at, columnCount() - 1));
}

void DatasetModel::followState()
{
    const bool inserting = m_dataset->state() == Dataset::State::Insert;
    // The row being inserted comes after the stored ones: in the window when
    // the window reaches the last of them and has room.
    const int extra = m_dataset->availableCount() - m_first;
    // With 50 stored rows and m_first at 40, the inserted row is model row 10. Outside the window,
    // only the flag changes.
    const bool shown = extra >= 0 && extra < kWindowRows;
    if (inserting && !m_inserting) {
        if (shown)
            beginInsertRows({}, extra, extra);
        // Set between begin and end, because rowCount() reads it.
        m_inserting = true;
        if (shown)
            endInsertRows();
    } else if (!inserting && m_inserting) {
        if (shown)
            beginRemoveRows({}, extra, extra);
        m_inserting = false;
        if (shown)
            endRemoveRows();
    }
    // A cancelled edit shows the stored values again.
    rowChanged(m_dataset->currentIndex());
    currentRowMoved();
}

void DatasetModel::currentRowMoved()
{
    const int old = m_markedRow;
    // May lie outside the window, even below 0; whoever receives the signal checks the range.
    m_markedRow = currentRow() - m_first;
    if (old != m_markedRow)
        emit currentRowMarked(old, m_markedRow);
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
    // A column without a dataset gets -1, for which data() returns nothing.
    for (const Column &c : m_columns)
        m_fields.append(m_dataset ? m_dataset->fieldIndex(c.field) : -1);
}

int DatasetModel::fieldOfColumn(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields.at(column) : -1;
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    // With 45 dataset rows and m_first at 40, 5 rows. A table's cells have no children, hence 0
    // under a valid parent.
    return parent.isValid() ? 0 : std::clamp(datasetRowCount() - m_first, 0, kWindowRows);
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
    const int row = datasetRow(index.row());
    const bool insertedRow = m_inserting && row == m_dataset->availableCount();
    switch (role) {
    case Qt::DisplayRole:
        // Not among the stored rows yet, so its text is made from the dataset's current values.
        if (insertedRow)
            return format::displayText(m_dataset->fields().at(field), m_dataset->value(field));
        // Read first: reading may find the row's page unreadable.
        if (const QString text = m_dataset->displayTextAt(row, field); !m_dataset->isRowUnreadable(row))
            return text;
        // The notice stands once per row, in the first column; the other cells stay blank.
        return index.column() == 0 ? unreadableText() : QString();
    case Qt::TextAlignmentRole:
        return m_dataset->fields().at(field).isNumeric() ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                          : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // The colour callback is given stored rows only.
        if (m_rowColor && !insertedRow) {
            const QColor c = m_rowColor(row);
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
        if (role == Qt::DisplayRole && m_dataset && datasetRow(section) == currentRow())
            return m_inserting ? QStringLiteral("*") : QStringLiteral("▶");
        if (role == Qt::DisplayRole)
            return QString();
        return QVariant();
    }
    if (role != Qt::DisplayRole || section < 0 || section >= m_columns.size())
        return QVariant();
    const Column &c = m_columns.at(section);
    // The column's own title comes first, then the field's, then the plain field name if it was
    // not resolved.
    if (!c.title.isEmpty())
        return c.title;
    const int field = fieldOfColumn(section);
    return field >= 0 ? m_dataset->fields().at(field).title() : c.field;
}

} // namespace lodrin
