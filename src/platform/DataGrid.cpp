#include "DataGrid.h"

#include "Dataset.h"

#include <QHeaderView>
#include <QResizeEvent>

#include <cmath>

namespace lodrin {

DataGrid::DataGrid(Dataset *dataset, QList<DatasetModel::Column> columns, QWidget *parent)
    : QTableView(parent), m_model(new DatasetModel(dataset, std::move(columns), this))
{
    setModel(m_model);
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
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setFixedWidth(16);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setHighlightSections(false);

    // The selected row looks the same with or without the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);

    connect(dataset, &Dataset::currentChanged, this, &DataGrid::followDataset);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::followDataset);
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
    const int row = ds->currentIndex();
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

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    Dataset *ds = dataset();
    if (m_syncing || !ds || !current.isValid() || current.row() == ds->currentIndex())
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

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    if (!m_shares.isEmpty())
        applyShares();
}

} // namespace lodrin
