#pragma once

// What every connection to a store really runs with. While an audit lives,
// each connection this process opens to a file named regiszter… starts with
// the unsafe settings (no flush to disk, journal in memory) as if the engine
// had been built with other defaults; whatever the program does not set
// itself shows at the close, where the audit records the settings in force.
// Link PkgConfig::SQLITE3: the engine is the one the Qt driver uses.

#include <QList>
#include <QMutex>
#include <QString>

#include <sqlite3.h>

namespace lodrin::test {

class ConnectionAudit
{
public:
    struct Settings
    {
        QString file;
        bool readOnly = false;
        int synchronous = -1; // 2 is FULL
        QString journalMode;
    };

    ConnectionAudit()
    {
        state().closed.clear();
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&onOpen));
    }
    ~ConnectionAudit() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&onOpen)); }
    ConnectionAudit(const ConnectionAudit &) = delete;
    ConnectionAudit &operator=(const ConnectionAudit &) = delete;

    // The connections closed so far, in order.
    QList<Settings> closed() const
    {
        QMutexLocker lock(&state().lock);
        return state().closed;
    }

    static Settings settingsOf(sqlite3 *db)
    {
        Settings s;
        s.file = QString::fromUtf8(sqlite3_db_filename(db, "main"));
        s.readOnly = sqlite3_db_readonly(db, "main") == 1;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA synchronous", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            s.synchronous = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            s.journalMode = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return s;
    }

private:
    struct State
    {
        QMutex lock;
        QList<Settings> closed;
    };
    static State &state()
    {
        static State s;
        return s;
    }

    static bool isStore(sqlite3 *db)
    {
        const char *file = sqlite3_db_filename(db, "main");
        return file && QString::fromUtf8(file).contains(QLatin1String("regiszter"));
    }

    static int onOpen(sqlite3 *db, char **, const sqlite3_api_routines *)
    {
        if (!isStore(db))
            return SQLITE_OK;
        // Errors are ignored: a file that is no store must fail where the program opens it.
        sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode=MEMORY", nullptr, nullptr, nullptr);
        sqlite3_trace_v2(db, SQLITE_TRACE_CLOSE, &onClose, nullptr);
        return SQLITE_OK;
    }

    // Called at the start of the close, while the connection still works.
    static int onClose(unsigned, void *, void *p, void *)
    {
        const Settings s = settingsOf(static_cast<sqlite3 *>(p));
        QMutexLocker lock(&state().lock);
        state().closed.append(s);
        return 0;
    }
};

} // namespace lodrin::test
