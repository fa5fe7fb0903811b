#pragma once

#include "datastore/Dataset.h"
#include "datastore/StoreEngine.h"

#include <QHash>
#include <QList>

#include <atomic>
#include <memory>
#include <thread>

namespace lodrin {

class Database;

// A read-only query of any size: opening it reads its first page and
// nothing else, so what a grid shows first costs the same at any size. More
// rows become available as a view reaches them (ensureAvailable()); rows are
// read a page at a time and only a few pages are kept. A walk forward from
// row 0 to the end reads the result once; a jump backwards, or far ahead,
// runs the statement again from the page on (the engine passes over the
// rows before it without reading them). The count of all rows comes apart
// from the rows: startCount() counts them in a thread, on a read-only
// connection of its own. Repeated column names get "_1", "_2"…
// (uniqueColumnNames).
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

    // Every row: the count once it is known, otherwise the statement is read
    // to its end first.
    int recordCount() const override;
    int availableCount() const override { return m_available; }
    bool isComplete() const override { return m_available == m_count; }
    bool ensureAvailable(int index) override;
    QVariant valueAt(int row, int field) override;

    // The number of all rows; -1 while it is not known.
    int knownCount() const { return m_count; }
    // Counts all rows in a thread on a read-only connection of its own;
    // countFinished() follows; nothing does when the count is known already.
    void startCount();
    // The running count ends; countFinished(false) follows.
    void stopCount();
    // Counts on the query's own connection, here and now: for a statement
    // that another connection cannot run (it reads a temporary table).
    bool countHere();

    static constexpr int kPageRows = 64;

signals:
    // The count started by startCount() ended: knownCount() holds it, or
    // lastError() says why it failed (a stopped count fails too).
    void countFinished(bool ok);
    // Around a read that steps far past the rows read so far (Ctrl+End on a
    // large result): whoever shows the query lets its user stop it there.
    void longReadStarted();
    void longReadFinished();

protected:
    QVector<QVariant> readRow(int index) override;

private:
    using Page = QVector<QVector<QVariant>>;
    struct Counter;
    const Page *page(int number);
    // Places the statement before row `target`; false when it ends or fails
    // before.
    bool seek(int target);
    // Steps the statement up to row `target` (not read); false when it ends
    // or fails before.
    bool skipTo(int target);
    // Starts the statement again from its first row.
    void rewind();
    // The statement being read: the one from a row on, or the one as typed.
    Statement::Prepared *cursor() const;
    void finishCount(int generation, bool ok, int rows, const QString &error);
    void endCount();
    void finalize();

    Database &m_db;
    QString m_sql;
    std::unique_ptr<Statement::Prepared> m_stmt;
    QList<int> m_columns; // the statement's column behind each field
    std::unique_ptr<Statement::Prepared> m_from; // the statement's rows from a row on, while read
    bool m_fromRefused = false; // the statement cannot stand as a subquery
    int m_stmtRow = 0; // the row the next step of cursor() returns
    int m_available = 0;
    int m_count = -1;
    bool m_reading = false; // a read is stepping the statement (a long one lets events in)
    QHash<int, Page> m_pages;
    QList<int> m_recent; // page numbers, most recently used last
    std::unique_ptr<Counter> m_counter;
    int m_generation = 0; // counts of an earlier result are not this one's
};

} // namespace lodrin
