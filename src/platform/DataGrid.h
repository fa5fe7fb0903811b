#pragma once

#include "platform/DatasetModel.h"

#include <QTableView>

namespace lodrin {

// A read-only grid over a dataset that keeps its current row and the
// dataset's current row the same, whichever side moves. Whole rows are
// selected and the selection stays visible when the grid has no focus.
// Rows that cannot be read are reported through the general error report.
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

protected:
    void resizeEvent(QResizeEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles = {}) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void followDataset();
    int rowsInView() const;
    void applyShares();
    void reportReadFailure(const QString &message);

    DatasetModel *m_model;
    QList<double> m_shares;
    int m_reserve = 0;
    int m_insertedFrom = 0; // the first of the rows inserted last
    bool m_indicatorHeld = false; // the row indicator's updates are off for rows below the view
    bool m_syncing = false;
    bool m_reportPending = false;
};

} // namespace lodrin
