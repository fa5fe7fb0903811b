#pragma once

#include "Dataset.h"

#include <QHash>
#include <QList>

struct sqlite3_stmt;

namespace lodrin {

class Database;

// A read-only query of any size: opening it counts its rows and reads
// nothing else, rows are read a page at a time when asked for, and only a
// few pages are kept. A walk forward from row 0 to the end reads the result
// once; a jump backwards starts the statement again and skips to the page.
// Repeated column names get "_1", "_2"… (uniqueColumnNames).
class PagedQuery : public Dataset
{
    Q_OBJECT
public:
    explicit PagedQuery(Database &db, QObject *parent = nullptr);
    ~PagedQuery() override;

    void setSql(const QString &sql) { m_sql = sql; }
    QString sql() const { return m_sql; }

    // False, with the engine's message in lastError(), when the statement
    // cannot run; nothing is open then.
    bool open();
    void close();

    int recordCount() const override { return m_count; }
    QVariant valueAt(int row, int field) override;

    static constexpr int kPageRows = 256;

protected:
    QVector<QVariant> readRow(int index) override;

private:
    using Page = QVector<QVector<QVariant>>;
    const Page *page(int number);
    bool count(QString *error);
    void finalize();

    Database &m_db;
    QString m_sql;
    sqlite3_stmt *m_stmt = nullptr;
    int m_stmtRow = 0; // the row the next step returns
    int m_count = 0;
    QHash<int, Page> m_pages;
    QList<int> m_recent; // page numbers, most recently used last
};

} // namespace lodrin
