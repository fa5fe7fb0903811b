#pragma once

// Another program writing to the store: while a StoreLock lives, a second
// connection holds the store's exclusive lock (on a server: every table's),
// and the store's own connection gives up waiting for it after `waitMs`
// (instead of seconds).

#include "common/TestStore.h"
#include "datastore/Schema.h"

#include <QFile>

#include <sqlite3.h>

namespace lodrin::test {

class StoreLock
{
public:
    explicit StoreLock(TestStore &store, int waitMs = 20) : m_store(store)
    {
        if (TestStore::onServer()) {
            lockOnServer(waitMs);
            return;
        }
        sqlite3_busy_timeout(Database::rawHandle(store.db.connection()), waitMs);
        const QByteArray path = QFile::encodeName(Database::storePath(store.folder()));
        m_ok = sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
               && sqlite3_busy_timeout(m_db, 5000) == SQLITE_OK
               && sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~StoreLock()
    {
        if (!m_server.isEmpty()) {
            {
                QSqlDatabase other = QSqlDatabase::database(m_server, false);
                other.rollback();
                other.close();
            }
            QSqlDatabase::removeDatabase(m_server);
            m_store.db.exec(QStringLiteral("SET lock_timeout = '3s'"));
            return;
        }
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
        sqlite3_busy_timeout(Database::rawHandle(m_store.db.connection()), 3000);
    }
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

    bool isLocked() const { return m_ok; }
    // The engine's words for a statement that gave up waiting for the lock.
    static QString waitedInVain()
    {
        return TestStore::onServer() ? QStringLiteral("canceling statement due to lock timeout")
                                     : QStringLiteral("database is locked");
    }

private:
    void lockOnServer(int waitMs)
    {
        QStringList tables;
        for (const TableDef &t : schema::tables())
            tables.append(t.name);
        m_server = uniqueConnectionName("zarolo");
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_server);
        other.setConnectOptions(m_store.db.address().connection);
        QSqlQuery q(other);
        m_ok = m_store.db.exec(QStringLiteral("SET lock_timeout = %1").arg(waitMs)) && other.open() && other.transaction()
               && q.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(tables.join(QStringLiteral(", "))));
    }

    TestStore &m_store;
    sqlite3 *m_db = nullptr;
    QString m_server; // the locking connection on a server
    bool m_ok = false;
};

} // namespace lodrin::test
