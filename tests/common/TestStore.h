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

#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/Query.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QtGlobal>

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

    // Runs `sql` as the test server's administrator.
    static bool serverExec(const QString &sql)
    {
        const QString name = uniqueConnectionName("teszt-admin");
        bool ok = false;
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            admin.setConnectOptions(qEnvironmentVariable("LODRIN_TEST_SERVER"));
            QSqlQuery q(admin);
            ok = admin.open() && q.exec(sql);
            if (!ok)
                qWarning("%s: %s %s", qPrintable(sql), qPrintable(admin.lastError().text()), qPrintable(q.lastError().text()));
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    }
    static QString serverConnection(const QString &database)
    {
        return qEnvironmentVariable("LODRIN_TEST_SERVER") + QStringLiteral(" dbname=") + database;
    }

    // The server database every TestStore on the server starts from.
    static QString templateDatabase()
    {
        static struct Template
        {
            QString name = QStringLiteral("lodrin_minta_%1").arg(QCoreApplication::applicationPid());
            Template()
            {
                QString error;
                if (!serverExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'").arg(name))
                    || !datafolder::createOnServer(serverConnection(name), kUser, kPassword, &error))
                    qFatal("cannot create the template database: %s", qPrintable(error));
            }
            ~Template() { serverExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name)); }
        } made;
        return made.name;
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
            static QAtomicInt serial;
            m_database = QStringLiteral("lodrin_teszt_%1_%2").arg(QCoreApplication::applicationPid()).arg(serial.fetchAndAddRelaxed(1));
            error = QStringLiteral("cannot copy the template database");
            m_ok = m_dir.isValid()
                   && serverExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_database, templateDatabase()))
                   && db.open(StoreAddress{SqlDialect::PostgreSQL, m_dir.path(), serverConnection(m_database)}, &error);
        } else {
            m_ok = m_dir.isValid() && QFile::copy(templatePath(), Database::storePath(m_dir.path()))
                   && db.open(m_dir.path(), &error);
        }
        if (!m_ok)
            qWarning("TestStore: %s", qPrintable(error));
    }
    ~TestStore()
    {
        if (m_database.isEmpty())
            return;
        db.close();
        serverExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database));
    }

    bool isValid() const { return m_ok; }
    QString folder() const { return m_dir.path(); }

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
    QString m_database; // on the server
    bool m_ok = false;

public:
    Database db;
};

} // namespace lodrin::test
