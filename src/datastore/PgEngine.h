#pragma once

#include "datastore/StoreEngine.h"

#include <QHash>
#include <QStringList>

#include <optional>

class QSqlDriver;

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace lodrin {

// The engine of a store on a PostgreSQL server, straight through libpq, on
// a connection opened by Qt's driver (which stays its owner), or on a
// reader's connection of its own (openReader()).
//
// The store keeps the order of values the cursors rely on: every text
// column is declared COLLATE "C" (its bytes, as SQLite compares them), and
// the cursors' statements name where NULLs go.
class PgEngine : public StoreEngine
{
public:
    explicit PgEngine(PGconn *conn);
    ~PgEngine() override;
    PgEngine(const PgEngine &) = delete;
    PgEngine &operator=(const PgEngine &) = delete;

    SqlDialect dialect() const override { return SqlDialect::PostgreSQL; }
    std::unique_ptr<Statement::Prepared> prepare(const QString &sql, Statement::Reuse reuse, QString *error) override;
    std::unique_ptr<Statement::Prepared> prepareFirst(const QString &text, bool *restBlank, QString *error) override;
    std::unique_ptr<StoreEngine> openReader(const std::atomic<bool> *stop, QString *error) const override;
    bool beginRead() override;
    void endRead() override;
    bool storedColumns(const QString &table, QList<StoredColumn> *columns, QString *error) override;
    bool runScript(const QString &script, QString *error) override;
    bool guardUserStatements(std::function<void()> refusedOtherFile, QString *error) override;
    void watchProgress(std::function<bool()> progress) override;
    void stepQueriesOnDemand() override { m_onDemand = true; }
    bool connectionLost() const override;
    bool reconnect() override;
    // What every session of the store runs first; again after a reconnect.
    bool setUpSession(QString *error);

    PGconn *handle() const { return m_conn; }
    // The connection's process on the server, which its notifications name.
    int serverProcess() const;
    // The connection's message of its last failure, without the "ERROR:" lead.
    QString connectionError() const;

    // Runs a prepared statement to its end (watched, when a watcher is set):
    // the caller owns the result, null when the connection is lost.
    PGresult *execute(const QByteArray &name, const std::vector<const char *> &values);
    // A statement no longer used: it is dropped on the server before the
    // next statement is prepared.
    void release(const QByteArray &name);

    // A query read through a cursor `name` a batch of rows at a time, in a
    // read transaction of the engine's unless the connection is in one
    // already (the last cursor to close ends it). Every call of a cursor
    // passes the transaction it was opened in (`*transaction`): a cursor of
    // one that ended is gone. A failure ends the engine's transaction, and
    // every cursor in it.
    bool openCursor(const QByteArray &name, const QByteArray &query, int *transaction, QString *error);
    // The next `rows` rows of the cursor, which the caller owns; null with
    // the reason in `error` when they cannot be read (the cursor is gone then).
    PGresult *fetch(const QByteArray &name, int transaction, int rows, QString *error);
    void closeCursor(const QByteArray &name, int transaction);

    // The statement's text with SQLite's "?" and "?N" parameters written as
    // "$N", leaving literals, quoted names and comments alone.
    static QString numberedParameters(const QString &sql, int *count);
    // The statement's text with its parameters ("?", "?N", ":name") written
    // as the values' literals, quoted by libpq for `conn`, leaving literals,
    // quoted names, comments and "::" casts alone. Each value is a quoted
    // literal of no type, which the server types from its place as it types
    // a parameter; a parameter without a value stays as written (and fails
    // there). Nullopt when a value cannot be quoted.
    static std::optional<QString> withValues(PGconn *conn, const QString &sql, const QVariantList &values,
                                             const QVariantMap &named);
    // The connection under a QPSQL driver; null for another driver.
    static PGconn *driverConnection(const QSqlDriver *driver);
    // The first statement of `text` and whether only blanks, comments and
    // semicolons follow it; empty when the text holds none.
    static QString firstStatement(const QString &text, bool *restBlank);

private:
    bool run(const char *sql);
    void dropReleased();
    // Waits for the statement sent last (a script's results too); a watcher
    // set by watchProgress() can stop it meanwhile.
    PGresult *finish();
    // Runs one statement (watched, when a watcher is set).
    PGresult *command(const QByteArray &sql);
    // The engine's cursors failed: their transaction is rolled back.
    void dropCursors();

    PGconn *m_conn;
    bool m_ownsConnection = false;
    int m_named = 0;                         // statements named so far
    QHash<QString, QByteArray> m_kept;       // server statement of a kept text
    QList<QByteArray> m_released;            // statements to drop
    std::function<bool()> m_progress;
    bool m_onDemand = false;                 // queries step through cursors
    int m_cursors = 0;                       // cursors open in m_transaction
    int m_transaction = 0;                   // counts the transactions cursors were opened in
    bool m_ownTransaction = false;           // the open cursors' transaction is the engine's
};

} // namespace lodrin
