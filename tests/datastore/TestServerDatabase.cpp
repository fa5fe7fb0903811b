// A database of its own on the tests' PostgreSQL server: made with the
// settings the store needs, reachable through its connection string, and
// gone afterwards even with a connection still open on it.

#include "common/ServerDatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace lodrin;

namespace {

// The first column of the first row of `sql`, or the error text.
QVariant scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        return query.lastError().text();
    return query.next() ? query.value(0) : QVariant();
}

} // namespace

class TestServerDatabase : public QObject
{
    Q_OBJECT

private slots:
    void createsConnectsAndDrops();
};

void TestServerDatabase::createsConnectsAndDrops()
{
    QString name;
    {
        test::ServerDatabase server;
        REQUIRE_SERVER_DATABASE(server);
        name = server.name();

        // Left open on purpose: the drop must not wait for it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("own"));
        db.setConnectOptions(server.connectionString());
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QCOMPARE(scalar(db, QStringLiteral("SELECT current_database()")).toString(), name);
        QCOMPARE(scalar(db, QStringLiteral("SELECT pg_encoding_to_char(encoding) || ' ' || datcollate || ' ' || "
                                           "datctype FROM pg_database WHERE datname = current_database()"))
                     .toString(),
                 QStringLiteral("UTF8 C C"));
        QSqlQuery query(db);
        QVERIFY2(query.exec(QStringLiteral("CREATE TABLE varos (nev text)")), qPrintable(query.lastError().text()));
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO varos VALUES (?)")));
        query.addBindValue(QStringLiteral("Hódmezővásárhely"));
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        QCOMPARE(scalar(db, QStringLiteral("SELECT nev FROM varos")).toString(), QStringLiteral("Hódmezővásárhely"));
    }

    QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
    admin.setConnectOptions(qEnvironmentVariable("LODRIN_TEST_SERVER"));
    QVERIFY2(admin.open(), qPrintable(admin.lastError().text()));
    QSqlQuery query(admin);
    QVERIFY(query.prepare(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?")));
    query.addBindValue(name);
    QVERIFY2(query.exec() && query.next(), qPrintable(query.lastError().text()));
    QCOMPARE(query.value(0).toInt(), 0);
    // The connection left open was ended by the drop.
    QSqlQuery stale(QSqlDatabase::database(QStringLiteral("own"), false));
    QVERIFY(!stale.exec(QStringLiteral("SELECT 1")));
}

QTEST_GUILESS_MAIN(TestServerDatabase)
#include "TestServerDatabase.moc"
