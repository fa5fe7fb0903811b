/*
 * Opens, shares and closes the connection to a store, an SQLite file or a PostgreSQL database, and
 * tells open cursors which rows changed. open() builds the engine on a working connection, and
 * close() takes the two down in the opposite order. Changes pass through notifyChanged(), which
 * emits tableChanged() at once or, while a Transaction is open, keeps them until it ends. On a
 * server a second connection brings in what other desks stored, and engine() and connection()
 * first try to restore a lost session.
 */
#include "datastore/Database.h"

#include "datastore/IndexWarmer.h"
#include "datastore/PgEngine.h"
#include "datastore/Schema.h"
#include "datastore/SqliteEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <utility>

namespace lodrin {

Database::Database(const QString &connectionName, QObject *parent)
    : QObject(parent), m_connectionName(connectionName)
{
}

Database::~Database()
{
    close();
}

QString Database::storePath(const QString &folder)
{
    return QDir(folder).filePath(QString::fromLatin1(kFileName));
}

// The type name of the driver's handle is compared before the cast, so another driver's handle
// gives null instead of a pointer of the wrong type. The variant holds the sqlite3 pointer itself,
// hence the extra dereference.
sqlite3 *Database::rawHandle(const QSqlDatabase &connection)
{
    if (!connection.isOpen() || !connection.driver())
        return nullptr;
    const QVariant handle = connection.driver()->handle();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
               ? *static_cast<sqlite3 *const *>(handle.constData())
               : nullptr;
}

// synchronous=FULL: a committed change is on the disk when the commit
// returns, which is what the after-store flush of every table asks for. The
// rollback journal (DELETE) keeps the store one file between runs, as the
// backup and the archive expect.
const char *const Database::kDurabilityPragmas[2] = {"PRAGMA synchronous=FULL", "PRAGMA journal_mode=DELETE"};

bool Database::configure(QSqlDatabase &db, QString *error)
{
    // busy_timeout lasts only as long as the connection, so it is set at each open. A statement
    // that meets another connection's lock then waits up to 3000 ms before it fails as busy.
    return execAll(db,
                   {QString::fromLatin1(kDurabilityPragmas[0]), QString::fromLatin1(kDurabilityPragmas[1]),
                    QStringLiteral("PRAGMA busy_timeout=3000")},
                   error);
}

bool Database::open(const QString &folder, QString *error, WarmUp warmUp)
{
    return open(StoreAddress::folderStore(folder), error, warmUp);
}

bool Database::open(const StoreAddress &address, QString *error, WarmUp warmUp)
{
    // The old store goes first, so after a failed open the object is closed and not back on the
    // store it had.
    close();
    if (address.engine == SqlDialect::PostgreSQL)
        return openServer(address, error);
    const QString &folder = address.folder;
    const QString path = storePath(folder);
    // Checked beforehand because SQLite would create an empty file in place of a missing one, and
    // the open would succeed.
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = tr("Az adatbázis fájl nem található: %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(path);
    QString message;
    bool ok = db.open();
    if (!ok) {
        message = db.lastError().text();
    } else {
        QSqlQuery probe(db);
        // SQLite reads the file only when a statement needs it, so db.open() can succeed on a file
        // that is no database; reading sqlite_master brings that out here. When the probe fails,
        // configure() is skipped and `message` is still empty, so the text is taken from the
        // probe.
        ok = probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && configure(db, &message);
        if (!ok && message.isEmpty())
            message = probe.lastError().text();
    }
    if (!ok) {
        if (error)
            *error = message;
        // The local handle is emptied before the connection is removed, because removeDatabase()
        // expects no object to be using it.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        return false;
    }
    m_address = address;
    // The warmer is built on the engine, so the engine must exist first; close() resets the warmer
    // before the engine for the same reason.
    m_engine = std::make_unique<SqliteEngine>(rawHandle(db));
    if (warmUp == WarmUp::Yes)
        m_warmer = std::make_unique<IndexWarmer>(*m_engine);
    return true;
}

bool Database::openServer(const StoreAddress &address, QString *error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    // The whole libpq connection string: the driver hands its options to
    // libpq as they are (a password only ever comes from libpq's own files).
    db.setConnectOptions(address.connection);
    db.setPassword(address.password);
    // `conn` doubles as the mark of success: it is null after a failed open, an unusable driver
    // handle or a failed session set-up, so one cleanup below serves all three.
    PGconn *conn = nullptr;
    QString message;
    if (!db.open()) {
        message = engineMessage(db.lastError());
    } else {
        conn = PgEngine::driverConnection(db.driver());
        if (!conn)
            message = tr("Az adatbázis-kiszolgáló kapcsolata nem használható.");
    }
    if (conn) {
        m_engine = std::make_unique<PgEngine>(conn);
        // Messages in the server's words but never its notices on stderr.
        if (!static_cast<PgEngine *>(m_engine.get())->setUpSession(&message)) {
            // The engine works on the driver's connection, so it is dropped before that connection
            // is removed below.
            m_engine.reset();
            conn = nullptr;
        }
    }
    if (!conn) {
        if (error)
            *error = message;
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        return false;
    }
    m_address = address;
    // Set before listening starts, because onOtherDeskStored() compares it with the sender to pass
    // over this desk's own stores.
    m_serverProcess = static_cast<PgEngine *>(m_engine.get())->serverProcess();
    listenToOtherDesks(address);
    return true;
}

void Database::listenToOtherDesks(const StoreAddress &address)
{
    // The name stays set even when listening fails, since close() and reconnectIfLost() need it to
    // remove the connection.
    m_listenerName = m_connectionName + QStringLiteral("-figyelo");
    QSqlDatabase listener = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_listenerName);
    listener.setConnectOptions(address.connection);
    listener.setPassword(address.password);
    // Without it the desk still works; it sees the others' rows at a refresh.
    if (!listener.open() || !listener.driver()->subscribeToNotification(QString::fromLatin1(schema::kChangeChannel))) {
        qWarning("Lodrin: no notifications of the other desks: %s", qPrintable(engineMessage(listener.lastError())));
        return;
    }
    connect(listener.driver(), &QSqlDriver::notification, this,
            [this](const QString &, QSqlDriver::NotificationSource, const QVariant &payload) {
                onOtherDeskStored(payload.toString());
            });
}

void Database::onOtherDeskStored(const QString &payload)
{
    const QStringList parts = payload.split(QLatin1Char(' '));
    if (parts.size() != 4 || parts.at(0).toInt() == m_serverProcess)
        return;
    const TableDef *table = schema::table(parts.at(1));
    if (!table)
        return;
    RowChange change;
    change.table = table->name;
    change.rowId = parts.at(3).toLongLong();
    const QChar kind = parts.at(2).isEmpty() ? QChar() : parts.at(2).at(0);
    change.kind = kind == u'I' ? RowChange::Kind::Inserted
                  : kind == u'D' ? RowChange::Kind::Deleted
                                 : RowChange::Kind::Updated;
    // Which columns changed is not told: any of them may move the row.
    for (const ColumnDef &c : table->columns)
        change.columns.append(c.name.toLower());
    notifyChanged(change);
}

bool Database::storedColumns(const QString &table, QList<StoredColumn> *columns, QString *error)
{
    // `error` must not be null here, unlike in open(). The call uses m_engine directly, so it does
    // not go through reconnectIfLost().
    if (!m_engine) {
        *error = tr("Az adatbázis kapcsolat nem érhető el.");
        return false;
    }
    return m_engine->storedColumns(table, columns, error);
}

void Database::close()
{
    m_warmer.reset();
    if (!m_listenerName.isEmpty()) {
        QSqlDatabase::database(m_listenerName, false).close();
        QSqlDatabase::removeDatabase(std::exchange(m_listenerName, {}));
    }
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    // Sent while the connection still works, so that cursors can end their statements before the
    // engine and the connection go.
    emit closing();
    {
        // `db` is confined to this block so that it is gone when removeDatabase() runs.
        m_engine.reset();
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_address = StoreAddress();
    // Announcements still held are dropped unsent.
    m_holding = false;
    m_held.clear();
}

void Database::waitUntilWarm()
{
    if (m_warmer)
        m_warmer->wait();
}

QString lostConnectionMessage(const QString &engineText)
{
    return QObject::tr("Megszakadt a kapcsolat az adatbázis-kiszolgálóval. A beírt adatok megmaradtak: "
                       "a kiszolgáló elérhetővé válása után újra menthetők.\n%1")
        .arg(engineText)
        .trimmed();
}

// The phrases of a lost connection are looked for before the ordinary trimming, as they need the
// longer message. They are matched as English text, so the same failure worded in another language
// takes the ordinary path.
QString engineMessage(const QSqlError &error)
{
    if (error.databaseText().isEmpty())
        return error.text();
    // The server's driver, on a connection that is gone.
    for (const char *lost : {"server closed the connection", "no connection to the server",
                             "terminating connection", "could not send data to server",
                             "could not receive data from server"})
        if (error.databaseText().contains(QLatin1String(lost)))
            return lostConnectionMessage(error.databaseText().section(u'\n', 0, 0).trimmed());
    // The server's driver gives "ERROR:  message", then DETAIL lines and
    // the error code: the message is what a user can read.
    QString text = error.databaseText();
    for (const char *lead : {"ERROR:", "FATAL:"}) {
        if (text.startsWith(QLatin1String(lead))) {
            // "ERROR:  duplicate key", followed by a DETAIL line, becomes "duplicate key". Without
            // a line break indexOf() gives -1, and left(-1) keeps the whole text.
            text = text.mid(int(qstrlen(lead))).trimmed();
            return text.left(text.indexOf(u'\n')).trimmed();
        }
    }
    return text;
}

// Statements that ran before the failing one are not undone here; a caller that needs all or
// nothing must hold a transaction.
bool execAll(const QSqlDatabase &db, const QStringList &statements, QString *error)
{
    QSqlQuery q(db);
    for (const QString &sql : statements) {
        if (!q.exec(sql)) {
            if (error)
                *error = engineMessage(q.lastError());
            return false;
        }
    }
    return true;
}

bool Database::isOpen() const
{
    // The false argument keeps database() from opening the connection merely because its state is
    // asked.
    return QSqlDatabase::contains(m_connectionName) && QSqlDatabase::database(m_connectionName, false).isOpen();
}

StoreEngine *Database::engine() const
{
    // Const for the caller, yet it may renew the session underneath; the cast lets plain reading
    // code trigger that.
    const_cast<Database *>(this)->reconnectIfLost();
    return m_engine.get();
}

QSqlDatabase Database::connection() const
{
    const_cast<Database *>(this)->reconnectIfLost();
    return QSqlDatabase::database(m_connectionName, false);
}

void Database::reconnectIfLost()
{
    // Never inside a unit of stores: its earlier statements went with the
    // old session, and a COMMIT on a new one would claim them stored.
    if (m_holding || m_reconnecting || !m_engine || !m_engine->connectionLost())
        return;
    // The announcements below reach slots that may call engine() or connection() and so come back
    // here; the flag ends that inner call at once. After a failed reconnect nothing is announced,
    // and the next access tries again.
    m_reconnecting = true;
    if (m_engine->reconnect()) {
        // The new session has its own process number. With the old one, this desk would take its
        // own notifications for another desk's.
        m_serverProcess = static_cast<PgEngine *>(m_engine.get())->serverProcess();
        // Whatever the other desks stored meanwhile was not heard: hear
        // again, and every cursor reads its table again.
        if (!m_listenerName.isEmpty()) {
            QSqlDatabase::database(m_listenerName, false).close();
            QSqlDatabase::removeDatabase(std::exchange(m_listenerName, {}));
        }
        listenToOtherDesks(m_address);
        for (const TableDef &t : schema::tables())
            notifyChanged(t.name, nullptr);
    }
    m_reconnecting = false;
}

bool Database::exec(const QString &sql, QString *error)
{
    QSqlQuery q(connection());
    if (q.exec(sql))
        return true;
    if (error)
        *error = engineMessage(q.lastError());
    return false;
}

void Database::notifyChanged(const QString &table, QObject *source)
{
    RowChange change;
    change.table = table;
    change.source = source;
    notifyChanged(change);
}

void Database::notifyChanged(const RowChange &change)
{
    if (m_holding)
        m_held.append(change);
    else
        emit tableChanged(change);
}

void Database::holdChanges()
{
    // Starting clears the list, so units cannot be nested: a second call would lose the
    // announcements of the first.
    m_holding = true;
    m_held.clear();
}

void Database::sendHeldChanges()
{
    // Flag and list are reset before the first signal, because a slot may open a Transaction of
    // its own, whose holdChanges() would otherwise clear the list being walked.
    m_holding = false;
    const QList<RowChange> held = std::exchange(m_held, {});
    for (const RowChange &change : held)
        emit tableChanged(change);
}

void Database::dropHeldChanges()
{
    // Must be false before notifyChanged() is called, which would otherwise put the changes back
    // into m_held. Held changes to ugyfel, ugyfel and felhasznalo end as two signals, one for each
    // table.
    m_holding = false;
    QStringList tables;
    for (const RowChange &change : std::as_const(m_held))
        if (!tables.contains(change.table))
            tables.append(change.table);
    m_held.clear();
    for (const QString &table : std::as_const(tables))
        notifyChanged(table, nullptr);
}

Transaction::Transaction(Database &db) : m_db(db)
{
    // connection() may still renew a lost session here; once holdChanges() has run it cannot. If
    // the transaction does not start, stores are neither grouped nor held and commit() returns
    // false without a message, so callers should look at isActive().
    m_active = m_db.connection().transaction();
    if (m_active)
        m_db.holdChanges();
}

Transaction::~Transaction()
{
    rollback();
}

bool Transaction::commit(QString *error)
{
    if (!m_active)
        return false;
    QSqlDatabase c = m_db.connection();
    // A failed commit leaves m_active set, so the destructor still rolls back and has the cursors
    // read again.
    if (!c.commit()) {
        if (error)
            *error = engineMessage(c.lastError());
        return false;
    }
    m_active = false;
    m_db.sendHeldChanges();
    return true;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    // The rollback comes before the announcements, so that cursors reading again find the rows as
    // they stand without this unit.
    m_db.connection().rollback();
    m_active = false;
    m_db.dropHeldChanges();
}

} // namespace lodrin
