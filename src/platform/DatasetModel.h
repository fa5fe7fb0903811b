#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QStringList>

#include "Dataset.h"

#include <functional>

namespace lodrin {

class Dataset;

// A read-only grid model over a dataset: one column per listed field, the
// field's display format, numbers right-aligned. Follows the dataset's
// changes; rows are read on demand, so a large table costs only what is shown.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString title; // empty: the field's label
    };

    explicit DatasetModel(Dataset *dataset, QList<Column> columns, QObject *parent = nullptr);

    Dataset *dataset() const { return m_dataset; }
    int fieldOfColumn(int column) const;

    // Text colour of a row (an invalid colour: the grid's own).
    void setRowColor(std::function<QColor(int row)> rowColor) { m_rowColor = std::move(rowColor); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void resolveFields();

    QPointer<Dataset> m_dataset;
    QList<Column> m_columns;
    QList<int> m_fields;
    std::function<QColor(int)> m_rowColor;
    int m_currentRow = -1;
};

} // namespace lodrin
