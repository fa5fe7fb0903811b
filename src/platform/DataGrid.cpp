#include "platform/DataGrid.h"

#include "platform/Application.h"
#include "datastore/Dataset.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace lodrin {

DataGrid::DataGrid(Dataset *dataset, QList<DatasetModel::Column> columns, QWidget *parent, int columnWidth)
    : QTableView(parent), m_model(new DatasetModel(dataset, std::move(columns), this))
{
    // Everything that sizes rows and columns is set before the model comes:
    // set afterwards, the header would resize and announce each of its rows.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (columnWidth > 0)
        horizontalHeader()->setDefaultSectionSize(columnWidth);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setFixedWidth(16);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setHighlightSections(false);
    setModel(m_model);

    // The selected row looks the same with or without the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);

    connect(dataset, &Dataset::currentChanged, this, &DataGrid::followDataset);
    // A row being inserted, or no longer, is one row more or less for the
    // scroll bar even where the window does not show it.
    connect(dataset, &Dataset::stateChanged, this, [this] {
        placeScrollBar();
        followDataset();
    });
    // A reset keeps the dataset row at the top where it can; a reset that
    // moves the window is followed by whoever moved it.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_resetTop = m_model->firstRow() + m_topRow;
        m_insertedFrom = 0;
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_topRow = std::clamp(m_resetTop - m_model->firstRow(), 0, std::max(0, m_model->rowCount() - 1));
        if (m_moving)
            return;
        placeScrollBar();
        followDataset();
    });
    // The view moves its own current row off a removed row (the row being
    // inserted, once stored or discarded); the dataset's row is what counts.
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] {
        m_syncing = false;
        followDataset();
    });
    // Rows that arrive above those in view (the rows before a window kept
    // around the current row) push the view down with them, so what the
    // user looks at stays where it is.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        if (rowAt(0) < 0 || first > m_topRow)
            return;
        m_topRow += last - first + 1;
        updateGeometries();
    });
    // Rows that came outside the window (or above it, moving it) change the scroll bar only.
    connect(dataset, &Dataset::rowsInserted, this, &DataGrid::placeScrollBar);
    connect(dataset, &Dataset::readFailed, this, &DataGrid::reportReadFailure);
    // The row indicator's two rows are painted again, nothing else.
    connect(m_model, &DatasetModel::currentRowMarked, this, [this](int old, int now) {
        QWidget *header = verticalHeader()->viewport();
        for (int row : {old, now}) {
            if (row < 0 || row >= m_model->rowCount())
                continue;
            const int y = verticalHeader()->sectionViewportPosition(row);
            header->update(0, y, header->width(), verticalHeader()->sectionSize(row));
        }
    });
    // Rows added below those in view change the scroll bar only: laid out and
    // painted again, the grid would look the same.
    // (The headers hear of inserted rows before the view does: where they
    // go is taken from the announcement before.) The row indicator repaints
    // all of itself for new sections wherever they go, so its updates are
    // off while they are added below the view; turned on again without
    // setUpdatesEnabled(), which would repaint it all the same.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex &, int first) {
        m_insertedFrom = first;
        QWidget *indicator = verticalHeader()->viewport();
        const int lastShown = rowAt(viewport()->height() - 1);
        m_indicatorHeld = lastShown >= 0 && first > lastShown && indicator->updatesEnabled();
        if (m_indicatorHeld)
            indicator->setAttribute(Qt::WA_UpdatesDisabled, true);
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] {
        if (std::exchange(m_indicatorHeld, false))
            verticalHeader()->viewport()->setAttribute(Qt::WA_UpdatesDisabled, false);
    });
    // The scroll bar paints its own background: moving it repaints no widget
    // beneath it (the grid's frame, the window).
    verticalScrollBar()->setAutoFillBackground(true);
    disconnect(verticalHeader(), SIGNAL(sectionCountChanged(int,int)), this, SLOT(rowCountChanged(int,int)));
    connect(verticalHeader(), &QHeaderView::sectionCountChanged, this, [this](int oldCount, int newCount) {
        const int lastShown = rowAt(viewport()->height() - 1);
        if (newCount > oldCount && lastShown >= 0 && m_insertedFrom > lastShown)
            updateGeometries();
        else
            rowCountChanged(oldCount, newCount);
    });
    // Scrolled to the last row while more may follow: the next rows are read.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        Dataset *ds = this->dataset();
        if (ds && value == verticalScrollBar()->maximum() && !ds->isComplete() && !ds->isEditing())
            ds->ensureAvailable(ds->availableCount() + rowsInView());
    });
    placeScrollBar();
    followDataset();
}

Dataset *DataGrid::dataset() const
{
    return m_model->dataset();
}

void DataGrid::followDataset()
{
    if (!dataset() || m_syncing)
        return;
    const int row = m_model->currentRow();
    if (row >= 0 && row < m_model->datasetRowCount())
        showRow(row);
    selectCurrent();
    if (currentIndex().isValid())
        scrollTo(currentIndex()); // across to its column
}

void DataGrid::selectCurrent()
{
    const int row = m_model->currentRow() - m_model->firstRow();
    const QScopedValueRollback syncing(m_syncing, true);
    const QScopedValueRollback selecting(m_selecting, true);
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clear();
        return;
    }
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    const QModelIndex target = m_model->index(row, column);
    if (currentIndex() != target)
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else if (!selectionModel()->isRowSelected(row, {}))
        selectionModel()->select(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DataGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (m_selecting || !index.isValid())
        return;
    const int row = m_model->datasetRow(index.row());
    showRow(row, hint);
    // The row is in view: what QTableView does besides is scroll across to the column.
    const QModelIndex cell = m_model->index(row - m_model->firstRow(), index.column());
    if (cell.isValid() && rowHeight(cell.row()) <= viewport()->height())
        QTableView::scrollTo(cell, EnsureVisible);
}

void DataGrid::showRow(int row, ScrollHint hint)
{
    QScrollBar *bar = verticalScrollBar();
    int top = bar->value();
    switch (hint) {
    case EnsureVisible:
        if (row < top)
            top = row;
        else if (row >= top + m_page)
            top = row - m_page + 1;
        break;
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - m_page + 1;
        break;
    case PositionAtCenter:
        top = row - m_page / 2;
        break;
    }
    top = std::clamp(top, bar->minimum(), bar->maximum());
    if (top != bar->value())
        bar->setValue(top);
    else
        showTop(top);
}

void DataGrid::showTop(int top)
{
    int first = m_model->firstRow();
    const int end = first + m_model->rowCount();
    if (top < first || (end < m_model->datasetRowCount() && top + m_page + 1 > end)) {
        // The window is moved to have the rows in view in its middle.
        const int total = m_model->datasetRowCount();
        const int moved = std::clamp(top + m_page / 2 - DatasetModel::kWindowRows / 2, 0,
                                     std::max(0, total - DatasetModel::kWindowRows));
        {
            const QScopedValueRollback moving(m_moving, true);
            m_model->setFirstRow(moved);
        }
        first = moved;
        m_topRow = top - first;
        selectCurrent();
    } else {
        m_topRow = top - first;
    }
    // As QTableView sets its rows' offset from the scroll bar: the last
    // rows, once the bar is at its end, stand at the bottom.
    QHeaderView *rows = verticalHeader();
    QScrollBar *bar = verticalScrollBar();
    const int old = rows->offset();
    if (bar->maximum() > 0 && top >= bar->maximum())
        rows->setOffsetToLastSection();
    else
        rows->setOffsetToSectionPosition(m_topRow);
    if (rows->offset() != old)
        viewport()->scroll(0, old - rows->offset());
}

void DataGrid::scrollContentsBy(int dx, int dy)
{
    if (dx)
        QTableView::scrollContentsBy(dx, 0);
    if (dy && !m_placing)
        showTop(verticalScrollBar()->value());
}

void DataGrid::updateGeometries()
{
    // QTableView sets the scroll bar over the window's rows and its rows'
    // offset from the bar: it lays out with the window's top row on a quiet
    // bar, which is then put back as it was and set over the dataset's rows.
    QScrollBar *bar = verticalScrollBar();
    const int minimum = bar->minimum();
    const int maximum = bar->maximum();
    const int value = bar->value();
    {
        const QSignalBlocker quiet(bar);
        bar->setRange(minimum, std::max(maximum, m_topRow));
        bar->setValue(m_topRow);
        QTableView::updateGeometries();
        m_page = std::max(1, bar->pageStep());
        bar->setRange(minimum, maximum);
        bar->setValue(value);
    }
    placeScrollBar();
}

void DataGrid::placeScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    {
        const QScopedValueRollback placing(m_placing, true);
        bar->setRange(0, std::max(0, m_model->datasetRowCount() - m_page));
        bar->setPageStep(m_page);
        bar->setValue(m_model->firstRow() + m_topRow);
    }
    showTop(bar->value());
}

void DataGrid::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // One row's values (the current row read again, a row stored): that row
    // is painted again, not the whole grid as a view does for any range.
    if (topLeft.isValid() && bottomRight.isValid() && topLeft.row() == bottomRight.row()) {
        const int y = rowViewportPosition(topLeft.row());
        const int height = rowHeight(topLeft.row());
        if (y + height > 0 && y < viewport()->height())
            viewport()->update(0, y, viewport()->width(), height);
        return;
    }
    QTableView::dataChanged(topLeft, bottomRight, roles);
}

void DataGrid::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    m_syncing = true;
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

QModelIndex DataGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // While the key set is still being read, the rows a key goes to are read
    // first: Ctrl+End reaches the real last row, not the last one read so far.
    // Likewise a move above the top of a window kept around the current row
    // reads the rows before it first.
    Dataset *ds = dataset();
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    int row = std::max(0, m_model->currentRow());
    const int page = rowsInView();
    if (ds && !ds->isPositionKnown() && !ds->isEditing()
        && (((action == MoveUp || action == MovePrevious) && row == 0) || (action == MovePageUp && row < page)
            || (action == MoveHome && control))) {
        ds->ensurePositionKnown();
        row = std::max(0, m_model->currentRow()); // the rows before the window came above it
    }
    if (ds && !ds->isComplete() && !ds->isEditing()) {
        if (action == MoveEnd && control)
            ds->ensureAvailable(std::numeric_limits<int>::max());
        else if (action == MovePageDown)
            ds->ensureAvailable(row + page);
        else if (action == MoveDown || action == MoveNext)
            ds->ensureAvailable(row + 1);
    }
    // The current row may be outside the window (scrolled away from): it is brought back first.
    if (!currentIndex().isValid())
        followDataset();
    const int last = m_model->datasetRowCount() - 1;
    int target;
    switch (action) {
    case MoveUp:
        target = row - 1;
        break;
    case MoveDown:
        target = row + 1;
        break;
    case MovePageUp:
        target = row - page;
        break;
    case MovePageDown:
        target = row + page;
        break;
    case MoveHome:
    case MoveEnd:
        if (control) {
            target = action == MoveHome ? 0 : last;
            break;
        }
        [[fallthrough]];
    default:
        // Across the row: the view's own moves.
        return QTableView::moveCursor(action, modifiers);
    }
    if (last < 0)
        return {};
    target = std::clamp(target, 0, last);
    const int column = std::max(0, currentIndex().column()); // before the window may move
    showRow(target);
    return m_model->index(target - m_model->firstRow(), column);
}

void DataGrid::reportReadFailure(const QString &message)
{
    // Often found while painting: told once the paint is over, and one box
    // at a time however many rows failed.
    if (m_reportPending)
        return;
    m_reportPending = true;
    QTimer::singleShot(0, this, [this, message] {
        Application::reportError(message);
        m_reportPending = false;
    });
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    Dataset *ds = dataset();
    if (m_syncing || !ds || !current.isValid() || m_model->datasetRow(current.row()) == m_model->currentRow())
        return;
    if (ds->isEditing()) {
        // The row being edited stays current until it is stored or discarded.
        followDataset();
        return;
    }
    m_syncing = true;
    ds->moveTo(m_model->datasetRow(current.row()));
    m_syncing = false;
}

void DataGrid::setColumnShares(QList<double> shares, int reserve)
{
    m_shares = std::move(shares);
    m_reserve = reserve;
    applyShares();
}

void DataGrid::applyShares()
{
    const int available = width() - m_reserve;
    for (int i = 0; i < m_shares.size() && i < m_model->columnCount(); ++i) {
        // Halves go to the even neighbour, as the register has always done.
        setColumnWidth(i, int(std::nearbyint(available * m_shares.at(i))));
    }
}

int DataGrid::rowsInView() const
{
    return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    if (!m_shares.isEmpty())
        applyShares();
    // A row cut off at the bottom is read with the rest.
    if (Dataset *ds = dataset())
        ds->showRows(rowsInView() + 1);
}

} // namespace lodrin
