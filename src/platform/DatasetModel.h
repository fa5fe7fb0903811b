#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QStringList>

#include "datastore/Dataset.h"

#include <functional>

namespace lodrin {

class Dataset;

// A read-only grid model over a dataset: one column per listed field, the
// field's display format, numbers right-aligned. Follows the dataset's
// changes; rows are read on demand, so a large table costs only what is shown.
// A row being inserted is shown as a row of its own after the stored ones,
// and a row that could not be read says so instead of showing blanks.
//
// The model's rows are a window of at most kWindowRows of the dataset's rows,
// from firstRow() on: a view keeps bytes for every row its model has, which
// for a result of ten million rows would be most of the memory. DataGrid
// moves the window under its own scroll bar.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString title; // empty: the field's label
    };

    // No `columns`: a column for every field of the dataset, titled with
    // its name, taken anew whenever the dataset's rows are reset (a query
    // whose statement changes).
    explicit DatasetModel(Dataset *dataset, QList<Column> columns, QObject *parent = nullptr);

    static constexpr int kWindowRows = 1 << 16;

    Dataset *dataset() const { return m_dataset; }
    int fieldOfColumn(int column) const;
    // The dataset's current row (the row being inserted while there is
    // one), counted in the dataset's rows as everything below is unless it
    // says model row.
    int currentRow() const;
    // The dataset's rows with the row being inserted.
    int datasetRowCount() const;
    int firstRow() const { return m_first; }
    int datasetRow(int modelRow) const { return m_first + modelRow; }
    // The window starts at `first`: a model reset.
    void setFirstRow(int first);
    static QString unreadableText() { return QStringLiteral("(nem olvasható)"); }

    // Text colour of a row (an invalid colour: the grid's own).
    void setRowColor(std::function<QColor(int row)> rowColor) { m_rowColor = std::move(rowColor); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The row indicator moved from model row `old` to `now` (either may be
    // outside the window: nothing to paint there). Said
    // instead of headerDataChanged(), which has a header lay itself out again.
    void currentRowMarked(int old, int now);

private:
    // What rows read in by the dataset do to the window, decided before
    // they come and done once they are there.
    struct Arrival
    {
        int shift = 0; // rows that came above the window
        int inserted = 0; // rows that came into it
        bool reset = false; // rows among full window's: the window is read again
    };

    void resolveFields();
    void followState();
    void currentRowMoved();
    void rowChanged(int row);
    void rowsArriving(int first, int last);
    void rowsArrived();
    int windowAround(int row) const;

    QPointer<Dataset> m_dataset;
    QList<Column> m_columns;
    bool m_everyField;
    QList<int> m_fields;
    std::function<QColor(int)> m_rowColor;
    int m_first = 0;
    int m_markedRow = -1; // model row
    Arrival m_arrival;
    bool m_inserting = false;
};

} // namespace lodrin
