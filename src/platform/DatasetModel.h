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

    Dataset *dataset() const { return m_dataset; }
    int fieldOfColumn(int column) const;
    // The row of the grid that is the dataset's current row: the row being
    // inserted while there is one.
    int currentRow() const;
    static QString unreadableText() { return QStringLiteral("(nem olvasható)"); }

    // Text colour of a row (an invalid colour: the grid's own).
    void setRowColor(std::function<QColor(int row)> rowColor) { m_rowColor = std::move(rowColor); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The row indicator moved from row `old` to row `now` (-1: none). Said
    // instead of headerDataChanged(), which has a header lay itself out again.
    void currentRowMarked(int old, int now);

private:
    void resolveFields();
    void followState();
    void currentRowMoved();
    void rowChanged(int row);

    QPointer<Dataset> m_dataset;
    QList<Column> m_columns;
    bool m_everyField;
    QList<int> m_fields;
    std::function<QColor(int)> m_rowColor;
    int m_currentRow = -1;
    bool m_inserting = false;
};

} // namespace lodrin
