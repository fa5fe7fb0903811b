/*
 * Builds a new store, either as an SQLite file in a data folder or inside an empty PostgreSQL
 * database, and gives it a first user. Both ways check and hash the password before anything is
 * created, then add the user and run the optional `fill`. The schema catalogue supplies the table
 * and index statements, and the connection's driver decides their dialect. On the server the
 * tables, the rows and the indexes follow one another inside one transaction.
 */
#include "datastore/DataFolder.h"

#include "datastore/Database.h"
#include "datastore/NewStore.h"
#include "datastore/Password.h"
#include "datastore/Query.h"
#include "datastore/Schema.h"

#include <QAtomicInt>
#include <QSqlQuery>

namespace lodrin::datafolder {

// Every driver other than QPSQL counts as SQLite here, so a connection of a third driver would be
// given SQLite statements.
SqlDialect dialectOf(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QPSQL") ? SqlDialect::PostgreSQL : SqlDialect::SQLite;
}

bool createTables(QSqlDatabase &db, QString *error)
{
    const SqlDialect dialect = dialectOf(db);
    // Types come first because columns may use them, and each key trigger follows its own table,
    // since a trigger needs a table that exists. An empty trigger text means there is none to make
    // and is left out.
    QStringList statements = schema::createTypesSql(dialect);
    for (const TableDef &t : schema::tables()) {
        statements.append(schema::createTableSql(t, dialect));
        if (const QString trigger = schema::keyTriggerSql(t, dialect); !trigger.isEmpty())
            statements.append(trigger);
    }
    return execAll(db, statements, error);
}

bool createIndexes(QSqlDatabase &db, QString *error)
{
    const SqlDialect dialect = dialectOf(db);
    QStringList statements;
    for (const TableDef &t : schema::tables()) {
        statements += schema::createIndexSql(t, dialect);
        if (const QString trigger = schema::changeTriggerSql(t, dialect); !trigger.isEmpty())
            statements.append(trigger);
    }
    return execAll(db, statements, error);
}

namespace {

// Returns false so that a caller can report and leave in one statement; a null `error` drops the
// message.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// The first user's password, hashed; empty with the reason in `error`.
QString firstUserPassword(const QString &user, const QString &password, QString *error)
{
    // The comma operator runs fail() for its message, then returns the empty string that both
    // callers take as a refusal. A name of blanks alone is refused, but a password of blanks is
    // accepted, since only the name is trimmed.
    if (user.trimmed().isEmpty())
        return fail(error, QStringLiteral("Az első felhasználó neve nem lehet üres.")), QString();
    if (password.isEmpty())
        return fail(error, QStringLiteral("Az első felhasználó jelszava nem lehet üres.")), QString();
    const QString hashed = password::hash(password);
    if (hashed.isEmpty())
        fail(error, QStringLiteral("A jelszó titkosítása nem sikerült."));
    return hashed;
}

bool addFirstUser(QSqlDatabase &db, const QString &user, const QString &hashed, QString *error)
{
    // The name is stored trimmed, so " admin " goes in as "admin".
    QSqlQuery q(db);
    if (Query::execBound(q, QStringLiteral("INSERT INTO felhasznalo (felhasznalo, jelszo) VALUES (?, ?)"),
                         {user.trimmed(), hashed}))
        return true;
    return fail(error, engineMessage(q.lastError()));
}

} // namespace

bool create(const QString &folder, const QString &user, const QString &password, QString *error,
            const std::function<bool(QSqlDatabase &, QString *)> &fill)
{
    const QString hashed = firstUserPassword(user, password, error);
    if (hashed.isEmpty())
        return false;
    // An empty `fill` tests false, so then only the user is added. A given one runs after the user
    // is in, and not at all if that insert failed.
    return newstore::build(newstore::Target::file(Database::storePath(folder)),
                           [&](QSqlDatabase &db, const QString &, QString *message) {
                               return addFirstUser(db, user, hashed, message) && (!fill || fill(db, message));
                           },
                           error);
}

bool createOnServer(const QString &connection, const QString &user, const QString &password, QString *error,
                    const std::function<bool(QSqlDatabase &, QString *)> &fill)
{
    const QString hashed = firstUserPassword(user, password, error);
    if (hashed.isEmpty())
        return false;
    // Each call draws its own connection name, uj-tarolo-0 and then uj-tarolo-1, because
    // addDatabase() replaces a connection that already has the name.
    static QAtomicInt serial;
    const QString name = QStringLiteral("uj-tarolo-%1").arg(serial.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setConnectOptions(connection);
        QString message;
        if (!db.open()) {
            message = engineMessage(db.lastError());
        } else {
            QSqlQuery probe(db);
            // to_regclass gives NULL for a missing table instead of an error, so one boolean tells
            // whether ugyfel exists before any transaction starts.
            if (!probe.exec(QStringLiteral("SELECT to_regclass('ugyfel') IS NOT NULL")) || !probe.next())
                message = engineMessage(probe.lastError());
            else if (probe.value(0).toBool())
                message = QStringLiteral("Ebben az adatbázisban már van nyilvántartás.");
            // DDL is transactional on the server: the store appears whole or not at all.
            else if (!db.transaction())
                message = engineMessage(db.lastError());
            else if (createTables(db, &message) && addFirstUser(db, user, hashed, &message)
                     && (!fill || fill(db, &message)) && createIndexes(db, &message))
                ok = db.commit() || (message = engineMessage(db.lastError()), false);
            if (!ok && db.isOpen())
                db.rollback();
        }
        if (!ok)
            fail(error, message);
        db.close();
    }
    // Runs after the block has ended, when no local query or connection object still refers to the
    // name; Qt warns about removing a connection in use.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace lodrin::datafolder
