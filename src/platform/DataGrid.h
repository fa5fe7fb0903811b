#pragma once

#include "platform/DatasetModel.h"

#include <QTableView>

namespace lodrin {

// A read-only grid over a dataset that keeps its current row and the
// dataset's current row the same, whichever side moves. Whole rows are
// selected and the selection stays visible when the grid has no focus.
// Rows that cannot be read are reported through the general error report.
//
// The view is given a window of the dataset's rows (DatasetModel), moved as
// the grid scrolls; the vertical scroll bar counts the dataset's rows, its
// value the row at the top. Model rows are window rows: datasetModel()
// turns them into the dataset's.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    // `columnWidth`: every column starts that wide (0: the style's width).
    // No `columns`: every field of the dataset, as DatasetModel shows them.
    DataGrid(Dataset *dataset, QList<DatasetModel::Column> columns, QWidget *parent = nullptr, int columnWidth = 0);

    DatasetModel *datasetModel() const { return m_model; }
    Dataset *dataset() const;

    // Each column's width becomes (grid width − reserve) × share at every
    // resize; an empty list leaves widths to the user.
    void setColumnShares(QList<double> shares, int reserve);

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles = {}) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void followDataset();
    // The view's current row made the dataset's (none while that is outside
    // the window), without scrolling.
    void selectCurrent();
    // Scrolls so that dataset row `row` is in view.
    void showRow(int row, ScrollHint hint = EnsureVisible);
    // Dataset row `top` at the top, the window moved first if it does not hold the rows in view.
    void showTop(int top);
    // The scroll bar set over the dataset's rows, its value the top row.
    void placeScrollBar();
    int rowsInView() const;
    void applyShares();
    void reportReadFailure(const QString &message);

    DatasetModel *m_model;
    QList<double> m_shares;
    int m_reserve = 0;
    int m_insertedFrom = 0; // the first of the rows inserted last
    int m_topRow = 0; // the model row at the top
    int m_resetTop = 0; // the dataset row at the top before a reset
    int m_page = 1; // rows wholly in view
    bool m_placing = false; // the scroll bar is being set to the view
    bool m_moving = false; // the window is being moved
    bool m_selecting = false; // the current row is being selected without scrolling
    bool m_indicatorHeld = false; // the row indicator's updates are off for rows below the view
    bool m_syncing = false;
    bool m_reportPending = false;
};

} // namespace lodrin
