#include "UserSqlConnection.h"

#include <QUuid>

#include <sqlite3.h>

namespace lodrin {
namespace {

// How often a running statement looks at the stop and, now and then, lets
// the window answer: every this many steps of the engine (a few microseconds).
constexpr int kProgressSteps = 1000;
constexpr int kIdleMs = 30;

} // namespace

UserSqlConnection::UserSqlConnection()
    : m_db(QStringLiteral("szabad-sql-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

UserSqlConnection::~UserSqlConnection()
{
    end();
}

bool UserSqlConnection::open(const QString &folder, QString *error)
{
    if (!m_db.open(folder, error, Database::WarmUp::No))
        return false;
    sqlite3 *raw = Database::rawHandle(m_db.connection());
    if (sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK
        || sqlite3_set_authorizer(raw, &UserSqlConnection::onAuthorize, this) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(raw));
        m_db.close();
        return false;
    }
    return true;
}

void UserSqlConnection::begin(std::function<void()> idle)
{
    m_idle = std::move(idle);
    m_stopped = false;
    m_refusedAttach = false;
    m_sinceIdle.start();
    if (sqlite3 *raw = Database::rawHandle(m_db.connection()))
        sqlite3_progress_handler(raw, kProgressSteps, &UserSqlConnection::onProgress, this);
}

void UserSqlConnection::end()
{
    if (sqlite3 *raw = Database::rawHandle(m_db.connection()))
        sqlite3_progress_handler(raw, 0, nullptr, nullptr);
    m_idle = nullptr;
}

QString UserSqlConnection::message(const QString &engineMessage) const
{
    if (m_refusedAttach)
        return QStringLiteral("Itt csak a program adatbázisán futhat utasítás: "
                              "más adatbázis csatolása és leválasztása (ATTACH, DETACH) nem megengedett.");
    return engineMessage;
}

int UserSqlConnection::onProgress(void *self)
{
    auto *c = static_cast<UserSqlConnection *>(self);
    if (!c->m_stopped && c->m_idle && c->m_sinceIdle.hasExpired(kIdleMs)) {
        c->m_idle();
        c->m_sinceIdle.restart();
    }
    // Non-zero: the engine ends the statement with SQLITE_INTERRUPT.
    return c->m_stopped ? 1 : 0;
}

int UserSqlConnection::onAuthorize(void *self, int action, const char *, const char *, const char *, const char *)
{
    if (action != SQLITE_ATTACH && action != SQLITE_DETACH)
        return SQLITE_OK;
    static_cast<UserSqlConnection *>(self)->m_refusedAttach = true;
    return SQLITE_DENY;
}

} // namespace lodrin
