#pragma once

#include "RowSource.h"

namespace lodrin {
class Dataset;
}

namespace lodrin::report {

// The rows of one of our cursors (a Table or a Query) as a report's rows, in
// the cursor's order and under its filter. A Table reads them a page at a
// time as the layout asks; the cursor's current row does not move.
class DatasetRows : public RowSource
{
public:
    explicit DatasetRows(Dataset &dataset) : m_dataset(dataset) {}

    int rowCount() override;
    int fieldIndex(const QString &name) const override;
    QVariant value(int row, int field) override;
    QString displayText(int field, const QVariant &value) override;

private:
    Dataset &m_dataset;
};

} // namespace lodrin::report
