#pragma once

#include "report/RowSource.h"

#include <QMetaObject>

namespace lodrin {
class Dataset;
}

namespace lodrin::report {

// The rows of one of our cursors (a Table or a Query) as a report's rows, in
// the cursor's order and under its filter. A Table reads them a page at a
// time as the layout asks; the cursor's current row does not move. A row it
// cannot read is the report's failure, not a row of blanks.
class DatasetRows : public RowSource
{
public:
    explicit DatasetRows(Dataset &dataset);
    ~DatasetRows() override;
    DatasetRows(const DatasetRows &) = delete;
    DatasetRows &operator=(const DatasetRows &) = delete;

    int rowCount() override;
    int fieldIndex(const QString &name) const override;
    QVariant value(int row, int field) override;
    QString displayText(int field, const QVariant &value) override;
    QString failure() const override { return m_failure; }

private:
    Dataset &m_dataset;
    QMetaObject::Connection m_readFailed;
    QString m_failure;
};

} // namespace lodrin::report
