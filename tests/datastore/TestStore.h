#pragma once

// A fresh data folder for one test: a copy of a store made once per test
// binary (so the first user's password is hashed only once), opened on its
// own connection name.

#include "DataFolder.h"
#include "Database.h"
#include "Query.h"

#include <QAtomicInt>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QtGlobal>

namespace lodrin::test {

inline const QString kFirstUser = QStringLiteral("admin");
inline const QString kFirstPassword = QStringLiteral("Kék-Ég-42");

// The pristine store every TestStore starts from.
inline QString templateStorePath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        QString error;
        if (!dir.isValid() || !datafolder::create(dir.path(), kFirstUser, kFirstPassword, &error))
            qFatal("cannot create the template data folder: %s", qPrintable(error));
        return Database::storePath(dir.path());
    }();
    return path;
}

inline QString uniqueConnectionName(const char *prefix = "teszt")
{
    static QAtomicInt counter;
    return QStringLiteral("%1-%2").arg(QString::fromLatin1(prefix)).arg(counter.fetchAndAddRelaxed(1));
}

class TestStore
{
public:
    TestStore() : db(uniqueConnectionName())
    {
        if (!m_dir.isValid() || !QFile::copy(templateStorePath(), Database::storePath(m_dir.path())))
            qFatal("cannot copy the template data folder");
        QString error;
        if (!db.open(m_dir.path(), &error))
            qFatal("cannot open the test data folder: %s", qPrintable(error));
    }

    QString folder() const { return m_dir.path(); }

    // Inserts one row; returns its rowid, or -1 (with a warning) on failure.
    qint64 insert(const QString &table, const QVariantMap &values)
    {
        QStringList names;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            names.append(it.key());
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
                                .arg(table, names.join(QStringLiteral(", ")), names.join(QStringLiteral(", :")));
        QString error;
        if (!Query::exec(db, sql, values, &error)) {
            qWarning("insert into %s failed: %s", qPrintable(table), qPrintable(error));
            return -1;
        }
        return Query::scalar(db, QStringLiteral("SELECT last_insert_rowid()"))->toLongLong();
    }

    bool exec(const QString &sql, const QVariantMap &params = {})
    {
        QString error;
        if (Query::exec(db, sql, params, &error))
            return true;
        qWarning("%s failed: %s", qPrintable(sql), qPrintable(error));
        return false;
    }

    QVariant scalar(const QString &sql, const QVariantMap &params = {})
    {
        return Query::scalar(db, sql, params).value_or(QVariant());
    }

    int count(const QString &table) { return scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(); }

private:
    QTemporaryDir m_dir;

public:
    Database db;
};

} // namespace lodrin::test
