#pragma once

#include "datastore/Database.h"

#include <QElapsedTimer>

#include <functional>

namespace lodrin {

// The connection that statements typed by the user run on (the free query
// window): a connection of its own to the program's store, so that nothing
// such a statement sets or leaves behind (a pragma, a stopped run) reaches
// the connection the register works through. Whoever runs a command on it
// announces the change through the program's Database.
//
// The engine refuses here what plain SQL could use to damage the file (its
// defensive mode: PRAGMA writable_schema, journal_mode=OFF, schema_version
// and the like) and every ATTACH and DETACH, so a statement reaches this
// store only. A query's rows come from the engine as they are read (on a
// server too, through a cursor), so whoever shows one closes it before
// anything else runs here.
class UserSqlConnection
{
public:
    UserSqlConnection();
    ~UserSqlConnection();
    UserSqlConnection(const UserSqlConnection &) = delete;
    UserSqlConnection &operator=(const UserSqlConnection &) = delete;

    // Opens the store of `folder`; false, with the reason in `error`.
    bool open(const StoreAddress &address, QString *error);
    Database &database() { return m_db; }

    // Between begin() and end(), a statement running on the connection calls
    // `idle` every few dozen milliseconds (a window answers its user there:
    // it must run nothing on this connection meanwhile), and after stop() the
    // statement fails: a command's transaction is rolled back.
    void begin(std::function<void()> idle);
    void end();
    void stop() { m_stopped = true; }
    // stop() was called since begin().
    bool isStopped() const { return m_stopped; }

    // The message for a statement that failed since begin(): in Hungarian
    // when it wanted another file, the engine's otherwise.
    QString message(const QString &engineMessage) const;

private:
    // While a statement runs: lets the window answer now and then; true to stop it.
    bool onProgress();

    Database m_db;
    std::function<void()> m_idle;
    QElapsedTimer m_sinceIdle;
    bool m_stopped = false;
    bool m_refusedAttach = false;
};

} // namespace lodrin
