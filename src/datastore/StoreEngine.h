#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>

namespace lodrin {

class StoreEngine;

// The dialects of SQL the stores speak: where they differ, the statements
// are written for the engine at hand (TableStatements, the schema).
enum class SqlDialect { SQLite, PostgreSQL };

// A column of a stored table as the store declares it, in the names of the
// catalogue (VARCHAR(25), INTEGER, FLOAT, DATE, DATETIME, TEXT, BOOLEAN).
struct StoredColumn
{
    QString name;
    QString declaredType;
};

// A value as the engine orders it: NULL first, then numbers, text, blobs.
struct SortValue
{
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;

    bool isNull() const { return kind == Kind::Null; }
};

// A prepared statement of the store's engine, which finalizes itself, or
// with Reuse::Keep goes back to the engine (reset, bindings cleared) to
// serve the next statement of the same text without parsing it again.
class Statement
{
public:
    enum class Reuse { Once, Keep };

    // What an engine gives for one prepared statement.
    class Prepared
    {
    public:
        virtual ~Prepared() = default;
        virtual void bind(const QVariantList &values, int first) = 0;
        virtual void bind(int parameter, const SortValue &value) = 0;
        virtual void bind(int parameter, qint64 value) = 0;
        virtual bool step() = 0;
        virtual void reset() = 0;
        virtual bool failed() const = 0;
        virtual QString error() const = 0;
        virtual qint64 int64(int column) const = 0;
        virtual SortValue value(int column) const = 0;
        virtual QVariant variant(int column) const = 0;
        // What a result grid needs of a statement a user typed.
        virtual bool isReadOnly() const = 0;
        virtual int columnCount() const = 0;
        virtual QString columnName(int column) const = 0;
        // The column's type as its table declares it; empty for an expression.
        virtual QString declaredType(int column) const = 0;
    };

    Statement() = default;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // False, with error(), when the text does not prepare or there is no engine.
    bool prepare(StoreEngine *engine, const QString &sql, Reuse reuse = Reuse::Once);
    // Binds `values` from parameter `first` (counted from 1) on.
    void bind(const QVariantList &values, int first = 1)
    {
        if (m_prepared)
            m_prepared->bind(values, first);
    }
    void bind(int parameter, const SortValue &value)
    {
        if (m_prepared)
            m_prepared->bind(parameter, value);
    }
    void bind(int parameter, qint64 value)
    {
        if (m_prepared)
            m_prepared->bind(parameter, value);
    }
    // True with a row; false at the end or on failure (then failed()).
    bool step() { return m_prepared && m_prepared->step(); }
    void reset()
    {
        if (m_prepared)
            m_prepared->reset();
    }
    bool failed() const { return m_prepared ? m_prepared->failed() : !m_error.isEmpty(); }
    QString error() const { return m_prepared ? m_prepared->error() : m_error; }

    qint64 int64(int column) const { return m_prepared->int64(column); }
    SortValue value(int column) const { return m_prepared->value(column); }
    // The column as Qt holds it: integer, double, text, bytes or null.
    QVariant variant(int column) const { return m_prepared->variant(column); }

private:
    std::unique_ptr<Prepared> m_prepared;
    QString m_error; // why the text did not prepare
};

// What the cursors need of a store's engine beside plain SQL: statements
// kept prepared and stepped a row at a time (key sets are long runs of row
// ids, and per-row calls through QSqlQuery cost several times the engine's
// own work), read transactions, and the engine's order of values. One
// implementation per engine; the cursors know only this.
class StoreEngine
{
public:
    virtual ~StoreEngine() = default;

    virtual SqlDialect dialect() const = 0;

    // Null, with the engine's message in `error`, when the text does not prepare.
    virtual std::unique_ptr<Statement::Prepared> prepare(const QString &sql, Statement::Reuse reuse, QString *error) = 0;
    // The first statement of a text a user typed; `restBlank` says whether
    // only blanks, comments and empty statements follow it. Null with the
    // engine's message in `error` when it does not prepare, null with an
    // empty `error` when the text holds no statement.
    virtual std::unique_ptr<Statement::Prepared> prepareFirst(const QString &text, bool *restBlank, QString *error) = 0;
    // A connection of its own to the same store, for a thread: it can only
    // read (no store, no other file, no setting), and once `stop` is set its
    // running statement ends with a failure. Null with the engine's message.
    // Touches nothing of this connection: it may be called on any thread
    // while this engine lives, and opens there.
    virtual std::unique_ptr<StoreEngine> openReader(const std::atomic<bool> *stop, QString *error) const = 0;
    // Starts a read transaction unless the connection is in one already
    // (false then: nothing to end).
    virtual bool beginRead() = 0;
    virtual void endRead() = 0;
    // Negative, zero or positive as `a` comes before, with or after `b` in
    // an ascending ORDER BY of the engine: NULL first, numbers by value,
    // text by its UTF-8 bytes (every engine stores text in that order).
    int compare(const SortValue &a, const SortValue &b) const;
    // The columns of `table` as stored, in their order, without the row id;
    // empty for a table the store lacks. False with the engine's message.
    virtual bool storedColumns(const QString &table, QList<StoredColumn> *columns, QString *error) = 0;
    // Runs the statements of `script` one after another, each to its end;
    // false with the engine's message at the first that fails.
    virtual bool runScript(const QString &script, QString *error) = 0;

    // For a connection that runs the statements a user types: the engine
    // refuses there what plain SQL could use to damage the file, and every
    // statement that reaches another file (`refusedOtherFile` is called
    // then). False with the engine's message.
    virtual bool guardUserStatements(std::function<void()> refusedOtherFile, QString *error) = 0;
    // Calls `progress` every few microseconds of a statement's work (null:
    // no more); once it returns true, the statement stops with a failure.
    virtual void watchProgress(std::function<bool()> progress) = 0;
    // For a connection of its own that shows a user's queries (the free
    // query's): a query prepared once (Reuse::Once) hands its rows over as
    // they are stepped, where the engine would send the whole result before
    // its first row. A query stepped part way holds a read transaction until
    // it ends or is reset, so nothing but reads may run on the connection
    // meanwhile. (A file's engine steps every statement on demand.)
    virtual void stepQueriesOnDemand() {}

    // A server's connection can be lost (a file's cannot): then every
    // statement fails until reconnect() opens it again, as a new session
    // (whatever transaction it was in is gone).
    virtual bool connectionLost() const { return false; }
    virtual bool reconnect() { return true; }
};

// One read transaction over the statements of one operation. Outside a
// transaction the engine locks the file and checks that it is unchanged at
// every statement, which costs more than a short read itself. Does nothing
// when the connection is in a transaction already. A scope holds reads
// only, and calls nothing that may store: a store inside it would not be
// on disk until the scope ends.
class ReadScope
{
public:
    explicit ReadScope(StoreEngine *engine) : m_engine(engine && engine->beginRead() ? engine : nullptr) {}
    ~ReadScope()
    {
        if (m_engine)
            m_engine->endRead();
    }
    ReadScope(const ReadScope &) = delete;
    ReadScope &operator=(const ReadScope &) = delete;

private:
    StoreEngine *m_engine;
};

} // namespace lodrin
