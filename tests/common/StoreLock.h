#pragma once

// Another program writing to the store: while a StoreLock lives, a second
// connection holds the store's exclusive lock, and the store's own
// connection gives up waiting for it after `waitMs` (instead of seconds).

#include "common/TestStore.h"

#include <QFile>

#include <sqlite3.h>

namespace lodrin::test {

class StoreLock
{
public:
    explicit StoreLock(TestStore &store, int waitMs = 20) : m_store(store)
    {
        sqlite3_busy_timeout(Database::rawHandle(store.db.connection()), waitMs);
        const QByteArray path = QFile::encodeName(Database::storePath(store.folder()));
        m_ok = sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
               && sqlite3_busy_timeout(m_db, 5000) == SQLITE_OK
               && sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~StoreLock()
    {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
        sqlite3_busy_timeout(Database::rawHandle(m_store.db.connection()), 3000);
    }
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

    bool isLocked() const { return m_ok; }

private:
    TestStore &m_store;
    sqlite3 *m_db = nullptr;
    bool m_ok = false;
};

} // namespace lodrin::test
