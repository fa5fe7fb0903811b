#pragma once

// A fresh data folder for one test, with one user (TestStore::kUser, password
// TestStore::kPassword) and a Database open on it under its own connection
// name. Every folder is a copy of a store made once per test binary, so the
// password is hashed only once.

#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/Query.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QtGlobal>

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
        m_ok = m_dir.isValid() && QFile::copy(templatePath(), Database::storePath(m_dir.path()))
               && db.open(m_dir.path(), &error);
        if (!m_ok)
            qWarning("TestStore: %s", qPrintable(error));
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
        if (!exec(sql, values))
            return -1;
        return scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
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
    bool m_ok = false;

public:
    Database db;
};

} // namespace lodrin::test
