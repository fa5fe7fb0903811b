// Copying a store between a data folder and a server: every row with its
// row id both ways, nothing on the server after a failed copy.

#include "common/ServerDatabase.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/Schema.h"
#include "datastore/StoreCopy.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace lodrin;

namespace {

// Every row of every table, in row id order, as text.
QStringList contents(Database &db)
{
    // A table that cannot be read adds its error text to the list instead of stopping, so a
    // comparison with a readable store fails and shows why. After a failed exec, next() gives no
    // row.
    QStringList out;
    for (const TableDef &t : schema::tables()) {
        // The row id is read as a column and also gives the order, so two lists are equal only if
        // the copied rows kept their ids. The same SELECT runs on the server, where rowid has to
        // be a real column, as PostgreSQL has none built in.
        QStringList columns{QStringLiteral("rowid")};
        for (const ColumnDef &c : t.columns)
            columns.append(c.name);
        QSqlQuery q(db.connection());
        if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns.join(QStringLiteral(", ")), t.name)))
            out.append(t.name + QStringLiteral(": ") + q.lastError().text());
        while (q.next()) {
            QStringList row{t.name};
            // NULL gets a text of its own, because toString() would turn it into the same empty
            // text as a blank value.
            for (int i = 0; i < q.record().count(); ++i)
                row.append(q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out.append(row.join(QLatin1Char('|')));
        }
    }
    return out;
}

bool run(Database &db, const QStringList &statements)
{
    // Stops at the first statement that fails and logs it with its error, since a QVERIFY around
    // run() would print only the call.
    for (const QString &sql : statements) {
        QString error;
        if (!db.exec(sql, &error)) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(error));
            return false;
        }
    }
    return true;
}

} // namespace

class TestStoreCopy : public QObject
{
    Q_OBJECT
private slots:
    void roundTripKeepsEveryRow();
    void failedUploadLeavesServerEmpty();
};

void TestStoreCopy::roundTripKeepsEveryRow()
{
    test::ServerDatabase server;
    REQUIRE_SERVER_DATABASE(server);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("eredeti"));
    QString error;
    QVERIFY2(datafolder::create(folder, QStringLiteral("teszt"), QStringLiteral("Titok123"), &error), qPrintable(error));
    {
        // The block ends before the upload, so the Database that wrote the rows is destroyed by
        // the time the folder is copied.
        Database db(QStringLiteral("eredeti"));
        QVERIFY2(db.open(folder, &error), qPrintable(error));
        // Gaps in the ids, blanks, accents, fractions and dates.
        QVERIFY(run(db, {"INSERT INTO ugyfel (ugyfel, sorszam, ugyfel_nev, jutalek, ossz_dij) VALUES (3, 7, 'Őrség Ház', 12.5, 1000)",
                         "INSERT INTO ugyfel (ugyfel, sorszam, ugyfel_nev) VALUES (40, 8, NULL)",
                         "INSERT INTO foglalas (foglalas, foglalaz, ugyfel, dat_tol, dat_ig, jutalek) "
                         "VALUES (5, 1, 3, '2026-07-01', '2026-07-05', 7.25)",
                         "INSERT INTO tipus (tipus, tipus_nev) VALUES (2, 'Kúria')",
                         "INSERT INTO tipus (tipus, tipus_nev) VALUES (9, 'Tanya')",
                         "DELETE FROM tipus WHERE tipus = 2"}));
    }
    QVERIFY2(storecopy::upload(folder, server.connectionString(), &error), qPrintable(error));

    Database onServer(QStringLiteral("kiszolgalo"));
    QVERIFY2(onServer.open(StoreAddress::server(folder, server.connectionString()), &error), qPrintable(error));
    // A new row takes the next key and row id after the copied ones.
    QVERIFY(run(onServer, {"INSERT INTO ugyfel (sorszam) VALUES (9)", "INSERT INTO tipus (tipus) VALUES (10)"}));
    // Key 40 is the greatest one copied, so the new place must get 41; a counter left at its start
    // would give 1. Two types were inserted in the folder, so the new row id has to be above 2
    // although only one of them is left.
    QSqlQuery q(onServer.connection());
    QVERIFY(q.exec("SELECT (SELECT max(ugyfel) FROM ugyfel), (SELECT rowid FROM tipus WHERE tipus = 10)") && q.next());
    QCOMPARE(q.value(0).toInt(), 41);
    QVERIFY(q.value(1).toInt() > 2);
    // Takes the two probe rows out again, or the server would hold rows that the folder lacks in
    // the comparisons below.
    QVERIFY(run(onServer, {"DELETE FROM ugyfel WHERE sorszam = 9", "DELETE FROM tipus WHERE tipus = 10"}));

    const QString back = dir.filePath(QStringLiteral("vissza"));
    QVERIFY2(storecopy::download(StoreAddress::server(back, server.connectionString()), back, &error), qPrintable(error));
    Database original(QStringLiteral("eredeti-2"));
    Database copied(QStringLiteral("vissza"));
    QVERIFY(original.open(folder) && copied.open(back));
    // The source folder itself is the expected value. Its size is checked first, because two empty
    // lists would compare equal too.
    const QStringList expected = contents(original);
    QCOMPARE(expected.size(), 5); // two places, a booking, a type, the user
    QCOMPARE(contents(onServer), expected);
    QCOMPARE(contents(copied), expected);
}

void TestStoreCopy::failedUploadLeavesServerEmpty()
{
    test::ServerDatabase server;
    REQUIRE_SERVER_DATABASE(server);
    QTemporaryDir dir;
    QString error;
    QVERIFY2(datafolder::create(dir.path(), QStringLiteral("teszt"), QStringLiteral("Titok123"), &error), qPrintable(error));
    {
        // SQLite keeps a text longer than its column; the server refuses it.
        Database db(QStringLiteral("tul-hosszu"));
        QVERIFY(db.open(dir.path(), &error));
        QVERIFY(run(db, {QStringLiteral("INSERT INTO tipus (tipus, tipus_nev) VALUES (1, '%1')").arg(QString(300, u'x'))}));
    }
    QVERIFY(!storecopy::upload(dir.path(), server.connectionString(), &error));
    QVERIFY2(error.contains(QStringLiteral("tipus")), qPrintable(error));
    Database onServer(QStringLiteral("ures"));
    QVERIFY(onServer.open(StoreAddress::server(dir.path(), server.connectionString()), &error));
    QSqlQuery q(onServer.connection());
    // Counts tables, not rows: after the failure even empty tables must be gone.
    QVERIFY(q.exec("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'") && q.next());
    QCOMPARE(q.value(0).toInt(), 0);

    // A database that holds a store already is refused as it is.
    QVERIFY(datafolder::createOnServer(server.connectionString(), QStringLiteral("teszt"), QStringLiteral("Titok123"), &error));
    // Succeeds only if the table is there now, though this connection was opened while the
    // database had none.
    QVERIFY(run(onServer, {"DELETE FROM tipus"}));
    // The folder still has the 300-letter name, so this upload could not succeed in any case; the
    // error text shows that the store already there was the reason.
    QVERIFY(!storecopy::upload(dir.path(), server.connectionString(), &error));
    QVERIFY2(error.contains(QStringLiteral("már van")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestStoreCopy)
#include "TestStoreCopy.moc"
