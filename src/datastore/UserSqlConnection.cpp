#include "datastore/UserSqlConnection.h"

#include "datastore/StoreEngine.h"

#include <QUuid>

namespace lodrin {
namespace {

// How often a running statement lets the window answer.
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

bool UserSqlConnection::open(const StoreAddress &address, QString *error)
{
    if (!m_db.open(address, error, Database::WarmUp::No))
        return false;
    QString message;
    if (!m_db.engine()->guardUserStatements([this] { m_refusedAttach = true; }, &message)) {
        if (error)
            *error = message;
        m_db.close();
        return false;
    }
    // A query's result is shown a page at a time, and a command runs only
    // once the result before it is closed.
    m_db.engine()->stepQueriesOnDemand();
    return true;
}

void UserSqlConnection::begin(std::function<void()> idle)
{
    m_idle = std::move(idle);
    m_stopped = false;
    m_refusedAttach = false;
    m_sinceIdle.start();
    if (StoreEngine *engine = m_db.engine())
        engine->watchProgress([this] { return onProgress(); });
}

void UserSqlConnection::end()
{
    if (StoreEngine *engine = m_db.engine())
        engine->watchProgress(nullptr);
    m_idle = nullptr;
}

QString UserSqlConnection::message(const QString &engineMessage) const
{
    if (m_refusedAttach)
        return QStringLiteral("Itt csak a program adatbázisán futhat utasítás: "
                              "más adatbázis csatolása és leválasztása (ATTACH, DETACH) nem megengedett.");
    return engineMessage;
}

bool UserSqlConnection::onProgress()
{
    if (!m_stopped && m_idle && m_sinceIdle.hasExpired(kIdleMs)) {
        m_idle();
        m_sinceIdle.restart();
    }
    return m_stopped;
}

} // namespace lodrin
