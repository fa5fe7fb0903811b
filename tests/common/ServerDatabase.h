#pragma once

#include <QString>
#include <QTest>

namespace lodrin::test {

// A database of its own on the tests' PostgreSQL server, whose superuser's
// connection string is in LODRIN_TEST_SERVER (scripts/test.sh starts a
// private server and sets it). Constructed, it creates an empty database
// under a name no other test uses (UTF-8, C collation); destroyed, it drops
// it together with any connection a test left open on it.
class ServerDatabase
{
public:
    // Empty, or else a copy of the database `copyOf` (which no connection may hold open).
    explicit ServerDatabase(const QString &copyOf = QString());
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase &) = delete;
    ServerDatabase &operator=(const ServerDatabase &) = delete;

    // A server is given; without one a test skips (REQUIRE_SERVER_DATABASE).
    bool available() const { return !m_server.isEmpty(); }
    // Why the database could not be made; empty when it was.
    QString error() const { return m_error; }
    QString name() const { return m_name; }
    // The libpq connection string of the new database, as a desk's
    // Lodrin.ini would hold it.
    QString connectionString() const { return m_connection; }

    static constexpr const char *kSkipReason =
        "no PostgreSQL server for the tests: LODRIN_TEST_SERVER is not set (scripts/test.sh starts one)";

private:
    QString m_server;
    QString m_admin; // name of the QSqlDatabase connection to the server's own database
    QString m_name;
    QString m_connection;
    QString m_error;
};

} // namespace lodrin::test

// First thing in a test that needs a server database: skips without a
// server, fails when the database could not be created.
#define REQUIRE_SERVER_DATABASE(db)                                                                                   \
    do {                                                                                                               \
        if (!(db).available())                                                                                         \
            QSKIP(lodrin::test::ServerDatabase::kSkipReason);                                                          \
        QVERIFY2((db).error().isEmpty(), qPrintable((db).error()));                                                    \
    } while (false)
