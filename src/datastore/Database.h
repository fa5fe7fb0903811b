#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "datastore/StoreEngine.h"

#include <memory>

struct sqlite3;

namespace lodrin {

class IndexWarmer;
class StoreEngine;

// Where a program's store is: the data folder's own SQLite file (one desk),
// or a store on a PostgreSQL server that several desks share. The data
// folder holds the documents and exports either way.
struct StoreAddress
{
    SqlDialect engine = SqlDialect::SQLite;
    QString folder;
    QString connection; // the server's libpq connection string
    QString password;   // typed at the start when the server asks for one; never written anywhere

    static StoreAddress folderStore(const QString &folder) { return {SqlDialect::SQLite, folder, {}, {}}; }
    static StoreAddress server(const QString &folder, const QString &connection)
    {
        return {SqlDialect::PostgreSQL, folder, connection, {}};
    }
};

// The engine's own message of a failed statement. The driver's note of the
// call that failed is left out: it reads "Unable to fetch row" (in Hungarian)
// even for a failed store.
QString engineMessage(const QSqlError &error);
// The message of a statement that failed because the server's connection
// is gone, with the engine's own words.
QString lostConnectionMessage(const QString &engineText);
// Runs `statements` in order up to the first that fails; its engine's message in `error`.
bool execAll(const QSqlDatabase &db, const QStringList &statements, QString *error);

// A change to rows of one table, as the cursors over it need to follow it.
struct RowChange
{
    enum class Kind { Unknown, Inserted, Updated, Deleted };

    QString table;
    QObject *source = nullptr;
    Kind kind = Kind::Unknown; // Unknown: any row of the table may have changed
    qint64 rowId = 0;
    QStringList columns;             // Updated: the columns written, in lower case
    QHash<QString, QVariant> before; // Updated, Deleted: the stored values before, by lower-case column
};

// The one connection to a data folder. Every table and query of a program
// attaches to it; changes made through it are announced with tableChanged()
// so that open cursors over the same or a looked-up table can follow.
class Database : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kFileName = "regiszter.sqlite";

    explicit Database(const QString &connectionName = QStringLiteral("regiszter"), QObject *parent = nullptr);
    ~Database() override;

    // Whether open() reads the register's first screens into the system's
    // cache on a thread (IndexWarmer): the register's connection does.
    enum class WarmUp { Yes, No };

    // Opens the store of `folder`. Fails, with the reason in `error`, when the
    // folder holds no store or the file is not a usable database.
    bool open(const QString &folder, QString *error = nullptr, WarmUp warmUp = WarmUp::Yes);
    // Opens the store at `address`: on a server, fails with the server's
    // message when it cannot be reached or holds no store.
    bool open(const StoreAddress &address, QString *error = nullptr, WarmUp warmUp = WarmUp::Yes);
    // Closes every table and query on the connection first (closing()).
    void close();
    bool isOpen() const;

    QString folder() const { return m_address.folder; }
    const StoreAddress &address() const { return m_address; }
    QSqlDatabase connection() const;
    // The engine behind the connection, for the cursors' reads; null while closed.
    StoreEngine *engine() const;

    // A table's columns as the store has them (name, declared type), read
    // once per version of the store's schema; false, with `error`, when they
    // cannot be read. Empty for a table the store lacks.
    bool storedColumns(const QString &table, QList<StoredColumn> *columns, QString *error);
    // The engine's own handle of an open connection, which the engine wraps
    // (the data layer reads only through engine()); the tests and benchmarks
    // use it to set up or time the C API itself. Null when the connection is
    // not an open SQLite one.
    static sqlite3 *rawHandle(const QSqlDatabase &connection);
    static QString storePath(const QString &folder);

    // Runs one statement without parameters; the engine's message on failure.
    bool exec(const QString &sql, QString *error = nullptr);

    // Announce that rows of `table` were stored or deleted by `source`.
    // Inside a Transaction the announcement waits for the commit (and is
    // dropped by a rollback), so no cursor follows a change that may not stay.
    void notifyChanged(const QString &table, QObject *source);
    // Announce a change to one known row; held the same way.
    void notifyChanged(const RowChange &change);

    // Applies the connection settings every store relies on: each committed
    // change is on disk before the call that made it returns.
    static bool configure(QSqlDatabase &db, QString *error);
    // The part of those settings that makes a commit durable, for the
    // connections that are not QSqlDatabase ones (run them first on each).
    static const char *const kDurabilityPragmas[2];

    // Waits until the store's pages that the register needs are in the
    // system's cache (they are read on a thread of their own after open()).
    void waitUntilWarm();

signals:
    void tableChanged(const lodrin::RowChange &change);
    // The connection is about to close: every cursor on it closes now.
    void closing();

private:
    bool openServer(const StoreAddress &address, QString *error);
    // Hears, on a connection of its own, of the rows the other desks store,
    // and announces each as a change from no cursor.
    void listenToOtherDesks(const StoreAddress &address);
    void onOtherDeskStored(const QString &payload);
    // A server's lost connection opened again, outside a unit of stores.
    void reconnectIfLost();

    friend class Transaction;
    // The announcements of a unit of stores: held while it is open, sent
    // when it commits; a rollback sends instead one change of every table it
    // stored to, from no cursor, so that those that stored read again too.
    void holdChanges();
    void sendHeldChanges();
    void dropHeldChanges();

    QString m_connectionName;
    StoreAddress m_address;
    QString m_listenerName; // the connection that hears of the other desks' stores
    int m_serverProcess = 0; // this connection's process on the server
    bool m_reconnecting = false;
    bool m_holding = false;
    QList<RowChange> m_held;
    std::unique_ptr<IndexWarmer> m_warmer;
    std::unique_ptr<StoreEngine> m_engine;
};

// Rolls back unless commit() was called: a unit of stores that is all or
// nothing. The other cursors hear of its stores when it commits.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isActive() const { return m_active; }
    bool commit(QString *error = nullptr);
    void rollback();

private:
    Database &m_db;
    bool m_active = false;
};

} // namespace lodrin
