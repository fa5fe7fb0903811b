#include "platform/DataGrid.h"

#include "platform/Application.h"
#include "datastore/Dataset.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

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
    connect(dataset, &Dataset::stateChanged, this, &DataGrid::followDataset);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::followDataset);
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
        const int top = rowAt(0);
        if (top < 0 || first > top)
            return;
        updateGeometries();
        const int rows = last - first + 1;
        const int step = verticalScrollMode() == ScrollPerPixel ? rowHeight(top) : 1;
        verticalScrollBar()->setValue(verticalScrollBar()->value() + rows * step);
    });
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
    followDataset();
}

Dataset *DataGrid::dataset() const
{
    return m_model->dataset();
}

void DataGrid::followDataset()
{
    Dataset *ds = dataset();
    if (!ds || m_syncing)
        return;
    const int row = m_model->currentRow();
    m_syncing = true;
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clear();
    } else {
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        const QModelIndex target = m_model->index(row, column);
        if (currentIndex() != target)
            selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else if (!selectionModel()->isRowSelected(row, {}))
            selectionModel()->select(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(target);
    }
    m_syncing = false;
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
    int row = std::max(0, currentIndex().row());
    const int page = rowsInView();
    if (ds && !ds->isPositionKnown() && !ds->isEditing()
        && (((action == MoveUp || action == MovePrevious) && row == 0) || (action == MovePageUp && row < page)
            || (action == MoveHome && modifiers.testFlag(Qt::ControlModifier)))) {
        ds->ensurePositionKnown();
        row = std::max(0, currentIndex().row()); // the rows before the window came above it
    }
    if (ds && !ds->isComplete() && !ds->isEditing()) {
        if (action == MoveEnd && modifiers.testFlag(Qt::ControlModifier))
            ds->ensureAvailable(std::numeric_limits<int>::max());
        else if (action == MovePageDown)
            ds->ensureAvailable(row + page);
        else if (action == MoveDown || action == MoveNext)
            ds->ensureAvailable(row + 1);
    }
    return QTableView::moveCursor(action, modifiers);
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
    if (m_syncing || !ds || !current.isValid() || current.row() == m_model->currentRow())
        return;
    if (ds->isEditing()) {
        // The row being edited stays current until it is stored or discarded.
        followDataset();
        return;
    }
    m_syncing = true;
    ds->moveTo(current.row());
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
