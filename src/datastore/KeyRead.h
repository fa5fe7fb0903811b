#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lodrin::keyread {

// The part of the cursors that reads straight through SQLite's C API: key
// sets are long runs of row ids, and per-row calls through QSqlQuery cost
// several times the engine's own work. Everything else the cursors do is
// plain SQL.

// A value as the engine orders it: NULL first, then numbers, text by its
// bytes, blobs.
struct SortValue
{
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;

    bool isNull() const { return kind == Kind::Null; }
};

// Negative, zero or positive as `a` comes before, with or after `b` in an
// ascending ORDER BY of the engine (BINARY collation).
int compare(const SortValue &a, const SortValue &b);

// Finalizes the statements kept prepared for the connection; called before
// it closes.
void releaseStatements(sqlite3 *db);

// A prepared statement that finalizes itself, or with Reuse::Keep goes back
// to the connection's kept statements (reset, bindings cleared) to serve the
// next statement of the same text without parsing it again.
class Statement
{
public:
    enum class Reuse { Once, Keep };

    Statement() = default;
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // False, with error(), when the text does not prepare.
    bool prepare(sqlite3 *db, const QString &sql, Reuse reuse = Reuse::Once);
    // Binds `values` from parameter `first` (counted from 1) on.
    void bind(const QVariantList &values, int first = 1);
    void bind(int parameter, const SortValue &value);
    void bind(int parameter, qint64 value);
    // True with a row; false at the end or on failure (then failed()).
    bool step();
    void reset();
    bool failed() const { return m_failed; }
    QString error() const;

    qint64 int64(int column) const;
    SortValue value(int column) const;
    // The column as Qt holds it: integer, double, text, bytes or null.
    QVariant variant(int column) const;

private:
    void release();

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_failed = false;
    bool m_kept = false;
    QString m_sql;
};

// One read transaction over the statements of one operation. Outside a
// transaction the engine locks the file and checks that it is unchanged at
// every statement, which costs more than a short read itself. Does nothing
// when the connection is in a transaction already. A scope holds reads
// only, and calls nothing that may store: a store inside it would not be
// on disk until the scope ends.
class ReadTransaction
{
public:
    explicit ReadTransaction(sqlite3 *db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    sqlite3 *m_db = nullptr; // set while this one holds the transaction
};

} // namespace lodrin::keyread
