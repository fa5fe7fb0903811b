#pragma once

// A fresh data folder for one test, with one user (TestStore::kUser, password
// TestStore::kPassword) and a Database open on it under its own connection
// name. Every folder is a copy of a store made once per test binary, so the
// password is hashed only once.
//
// With LODRIN_TEST_ENGINE=postgresql the store is a new database on the test
// server that LODRIN_TEST_SERVER names (a libpq connection string of a user
// that may create databases), copied from a template made once per binary
// and dropped with the TestStore.

#include "common/ServerDatabase.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/IniFile.h"
#include "datastore/Query.h"
#include "datastore/ServerSettings.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QVariantMap>
#include <QtGlobal>

#include <functional>
#include <memory>

// For a test of what only SQLite has (its trace, its transaction state).
#define LODRIN_SQLITE_ONLY()                                                                                           \
    do {                                                                                                               \
        if (lodrin::test::TestStore::onServer())                                                                       \
            QSKIP("looks into SQLite itself");                                                                        \
    } while (false)

namespace lodrin::test {

inline QString uniqueConnectionName(const char *prefix = "teszt")
{
    static QAtomicInt counter;
    return QStringLiteral("%1-%2").arg(QString::fromLatin1(prefix)).arg(counter.fetchAndAddRelaxed(1));
}

class TestStore
{
public:
    static inline const QString kUser = QStringLiteral("teszt");
    static inline const QString kPassword = QStringLiteral("Titok123");

    static bool onServer() { return qEnvironmentVariable("LODRIN_TEST_ENGINE") == QLatin1String("postgresql"); }

    // The server database every TestStore on the server starts from,
    // dropped as the application ends (a static's end comes too late for
    // the driver).
    static QString templateDatabase()
    {
        static std::unique_ptr<ServerDatabase> made;
        if (!made) {
            made = std::make_unique<ServerDatabase>();
            QString error = made->error();
            if (!made->available())
                error = QString::fromLatin1(ServerDatabase::kSkipReason);
            if (!error.isEmpty() || !datafolder::createOnServer(made->connectionString(), kUser, kPassword, &error))
                qFatal("cannot create the template database: %s", qPrintable(error));
            qAddPostRoutine([] { made.reset(); });
        }
        return made->name();
    }

    // The pristine store every TestStore starts from.
    static QString templatePath()
    {
        static QTemporaryDir dir;
        static const QString path = [] {
            QString error;
            if (!dir.isValid() || !datafolder::create(dir.path(), kUser, kPassword, &error))
                qFatal("cannot create the template data folder: %s", qPrintable(error));
            return Database::storePath(dir.path());
        }();
        return path;
    }

    TestStore() : db(uniqueConnectionName())
    {
        QString error = QStringLiteral("cannot copy the template data folder");
        if (onServer()) {
            error = QStringLiteral("cannot copy the template database");
            m_server = std::make_unique<ServerDatabase>(templateDatabase());
            if (!m_server->error().isEmpty())
                error = m_server->error();
            m_connection = m_server->connectionString();
            m_ok = m_dir.isValid() && m_server->error().isEmpty()
                   && db.open(StoreAddress::server(m_dir.path(), m_connection), &error);
        } else {
            m_ok = m_dir.isValid() && QFile::copy(templatePath(), Database::storePath(m_dir.path()))
                   && db.open(m_dir.path(), &error);
        }
        if (!m_ok)
            qWarning("TestStore: %s", qPrintable(error));
    }
    ~TestStore() { db.close(); }

    bool isValid() const { return m_ok; }

    // Runs `work` at `desks` desks at the same moment, each on a connection
    // of its own to this store and in a thread of its own; `work` says what
    // failed there (empty: nothing). What failed at every desk.
    QStringList atDesksAtOnce(int desks, const std::function<QString(Database &db, int desk)> &work)
    {
        const StoreAddress address = db.address();
        QList<QString> failures(desks);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int d = 0; d < desks; ++d)
            threads.emplace_back(QThread::create([&, d] {
                Database desk(uniqueConnectionName("asztal"));
                QString error;
                failures[d] = desk.open(address, &error, Database::WarmUp::No) ? work(desk, d) : error;
                desk.close();
            }));
        for (auto &thread : threads)
            thread->start();
        QStringList failed;
        for (int d = 0; d < desks; ++d) {
            if (!threads[d]->wait(120000))
                failed.append(QStringLiteral("desk %1 did not finish").arg(d));
            if (!failures.at(d).isEmpty())
                failed.append(failures.at(d));
        }
        return failed;
    }
    QString folder() const { return m_dir.path(); }

    // Where Lodrin.ini's [Server] places this store: the server's database,
    // or (the default) the folder's own file.
    ServerSettings serverSettings() const
    {
        return onServer() ? ServerSettings{SqlDialect::PostgreSQL, m_connection} : ServerSettings{};
    }
    // Writes that [Server] into the settings file `iniPath`, as a desk's
    // program folder holds it; false (with a warning) when it cannot.
    bool writeSettings(const QString &iniPath) const
    {
        IniFile ini(iniPath);
        writeServerSettings(ini, serverSettings());
        QString error;
        if (ini.save(&error))
            return true;
        qWarning("cannot write %s: %s", qPrintable(iniPath), qPrintable(error));
        return false;
    }

    // Inserts one row; returns its rowid, or -1 (with a warning) on failure.
    qint64 insert(const QString &table, const QVariantMap &values)
    {
        QStringList names;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            names.append(it.key());
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
                                .arg(table, names.join(QStringLiteral(", ")), names.join(QStringLiteral(", :")));
        if (!onServer())
            return exec(sql, values) ? scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong() : -1;
        const QVariant id = scalar(sql + QStringLiteral(" RETURNING rowid"), values);
        return id.isNull() ? -1 : id.toLongLong();
    }

    // Runs one statement; false (with a warning) on failure.
    bool exec(const QString &sql, const QVariantMap &params = {})
    {
        QString error;
        if (Query::exec(db, sql, params, &error))
            return true;
        qWarning("%s failed: %s", qPrintable(sql), qPrintable(error));
        return false;
    }

    // From now on the store refuses, with "zárolt sor", what `timing` names
    // ("BEFORE INSERT ON foglalas"), when given only the rows that `when`
    // holds for ("NEW.tipus_nev = 'Tiltott'"): a trigger in each engine's
    // own words.
    bool refuse(const QString &timing, const QString &when = {})
    {
        if (onServer())
            return exec(QStringList{"CREATE FUNCTION zar() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE 'zárolt sor'; END$$",
                                    "CREATE TRIGGER zar " + timing + " FOR EACH ROW "
                                        + (when.isEmpty() ? QString() : "WHEN (" + when + ") ") + "EXECUTE FUNCTION zar()"});
        return exec("CREATE TRIGGER zar " + timing + (when.isEmpty() ? QString() : " WHEN " + when)
                    + " BEGIN SELECT RAISE(ABORT, 'zárolt sor'); END");
    }

    // The engine's words for a row whose key is taken.
    static QString duplicateKeyMessage()
    {
        return onServer() ? QStringLiteral("duplicate key value") : QStringLiteral("UNIQUE constraint failed");
    }

    // Takes back what refuse() set on `table`.
    bool allow(const QString &table)
    {
        return exec(onServer() ? QStringList{"DROP TRIGGER zar ON " + table, "DROP FUNCTION zar()"}
                               : QStringList{"DROP TRIGGER zar"});
    }

    // From now on a transaction that inserted into `table` fails only at its
    // commit: a deferred check in each engine's words. What the engine says
    // then contains refusedAtCommitMessage().
    bool refuseAtCommit(const QString &table)
    {
        if (onServer())
            return exec(QStringList{"CREATE FUNCTION zar() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE 'zárolt sor'; END$$",
                                    "CREATE CONSTRAINT TRIGGER zar AFTER INSERT ON " + table
                                        + " DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION zar()"});
        // A deferred foreign key that each new row breaks.
        return exec(QStringList{"PRAGMA foreign_keys = ON", "CREATE TABLE szulo (id INTEGER PRIMARY KEY)",
                                "CREATE TABLE gyerek (szulo INTEGER REFERENCES szulo (id) DEFERRABLE INITIALLY DEFERRED)",
                                "CREATE TRIGGER zar AFTER INSERT ON " + table + " BEGIN INSERT INTO gyerek VALUES (-1); END"});
    }
    static QString refusedAtCommitMessage() { return onServer() ? QStringLiteral("zárolt sor") : QStringLiteral("FOREIGN KEY"); }

    // Runs the statements in order, up to the first that fails.
    bool exec(const QStringList &statements)
    {
        for (const QString &sql : statements)
            if (!exec(sql))
                return false;
        return true;
    }

    // The first column of the first row; null for no row or on failure.
    QVariant scalar(const QString &sql, const QVariantMap &params = {})
    {
        return Query::scalar(db, sql, params).value_or(QVariant());
    }

    int count(const QString &table) { return scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(); }

    // Every row of the result as "value|value|…", "<null>" for NULL.
    QStringList rows(const QString &sql)
    {
        QStringList out;
        QSqlQuery q(db.connection());
        if (!q.exec(sql))
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row.append(q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out.append(row.join(QLatin1Char('|')));
        }
        return out;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerDatabase> m_server; // dropped after `db` closes
    QString m_connection;                     // the server database's connection string
    bool m_ok = false;

public:
    Database db;
};

} // namespace lodrin::test
