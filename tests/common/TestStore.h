#pragma once

#include "DataFolder.h"
#include "Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

namespace lodrin::test {

// A fresh data folder in a temporary directory with one user ("teszt",
// password "Titok123"), and a Database open on it. Each test makes its own.
class TestStore
{
public:
    static inline const QString kUser = QStringLiteral("teszt");
    static inline const QString kPassword = QStringLiteral("Titok123");

    TestStore()
    {
        QString error;
        m_ok = m_dir.isValid() && datafolder::create(m_dir.path(), kUser, kPassword, &error);
        if (m_ok)
            m_ok = db.open(m_dir.path(), &error);
        if (!m_ok)
            qWarning("TestStore: %s", qPrintable(error));
    }

    bool isValid() const { return m_ok; }
    QString folder() const { return m_dir.path(); }

    // Runs statements that set up the rows a test needs; fails the test on error.
    bool exec(const QStringList &statements)
    {
        QSqlQuery q(db.connection());
        for (const QString &sql : statements) {
            if (!q.exec(sql)) {
                qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
                return false;
            }
        }
        return true;
    }
    bool exec(const QString &sql) { return exec(QStringList{sql}); }

    QVariant scalar(const QString &sql)
    {
        QSqlQuery q(db.connection());
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;

public:
    Database db{QStringLiteral("teszt-") + QUuid::createUuid().toString(QUuid::WithoutBraces)};
};

} // namespace lodrin::test
