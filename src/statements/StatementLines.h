#pragma once

#include "datastore/Dataset.h"
#include "statements/Statements.h"

namespace lodrin::statements {

// Statements as rows for the grid, the report and the delimited export: each
// booking's line, then a line of the place's totals ("összesen").
class StatementLines : public Dataset
{
    Q_OBJECT
public:
    explicit StatementLines(QObject *parent = nullptr);

    void setStatements(const QList<CommissionStatement> &statements);
    const QList<CommissionStatement> &statements() const { return m_statements; }

    int recordCount() const override { return int(m_rows.size()); }
    QVariant valueAt(int row, int field) override { return m_rows.at(row).value(field); }

protected:
    QVector<QVariant> readRow(int index) override { return m_rows.at(index); }

private:
    QList<CommissionStatement> m_statements;
    QList<QVector<QVariant>> m_rows;
};

} // namespace lodrin::statements
