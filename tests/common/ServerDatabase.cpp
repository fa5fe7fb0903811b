#include "common/ServerDatabase.h"

#include "datastore/ServerSettings.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace lodrin::test {
namespace {

// Runs one statement on the connection, giving the server's message on failure.
QString run(const QString &connection, const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(connection, false));
    return query.exec(sql) ? QString() : query.lastError().text();
}

} // namespace

ServerDatabase::ServerDatabase(const QString &copyOf)
{
    m_server = qEnvironmentVariable("LODRIN_TEST_SERVER");
    if (m_server.isEmpty())
        return;

    // Tests of several processes share the server, and a killed run may have
    // left its databases behind: the process id, a count and a random part.
    static QAtomicInt count;
    m_name = QStringLiteral("lodrin_test_%1_%2_%3")
                 .arg(QCoreApplication::applicationPid())
                 .arg(count.fetchAndAddRelaxed(1))
                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    m_admin = QStringLiteral("server-admin-") + m_name;

    const CheckedConnection server = checkConnection(m_server);
    if (!server.error.isEmpty()) {
        m_error = QStringLiteral("LODRIN_TEST_SERVER: ") + server.error;
        return;
    }
    // A keyword given twice takes its last value, so the parser gives the
    // server's string with this database in it.
    m_connection = checkConnection(m_server + QStringLiteral(" dbname=") + m_name).options;

    QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_admin);
    admin.setConnectOptions(server.options);
    if (!admin.open()) {
        m_error = QStringLiteral("cannot connect to %1: %2").arg(m_server, admin.lastError().text());
        return;
    }
    const QString failure = run(m_admin, copyOf.isEmpty() ? QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                                                           "LC_COLLATE 'C' LC_CTYPE 'C'")
                                                                .arg(m_name)
                                                          : QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_name, copyOf));
    if (!failure.isEmpty())
        m_error = QStringLiteral("cannot create database %1: %2").arg(m_name, failure);
}

ServerDatabase::~ServerDatabase()
{
    if (m_admin.isEmpty())
        return;
    if (m_error.isEmpty()) {
        const QString failure = run(m_admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
        if (!failure.isEmpty())
            qWarning("cannot drop test database %s: %s", qPrintable(m_name), qPrintable(failure));
    }
    QSqlDatabase::database(m_admin, false).close();
    QSqlDatabase::removeDatabase(m_admin);
}

} // namespace lodrin::test
