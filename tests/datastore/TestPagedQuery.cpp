// Queries of any size read a page at a time, repeated column names, the
// reader connection that counts them, and commands of several statements.

#include "datastore/PagedQuery.h"
#include "datastore/Query.h"
#include "datastore/ResultColumns.h"
#include "datastore/StoreEngine.h"
#include "datastore/UserSqlConnection.h"
#include "common/TestStore.h"

#include <QTest>

using namespace lodrin;
using lodrin::test::TestStore;

class TestPagedQuery : public QObject
{
    Q_OBJECT

private slots:
    void repeatedNamesGetSuffixes_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("join") << QStringList{"ugyfel", "nev", "ugyfel", "UGYFEL"}
                              << QStringList{"ugyfel", "nev", "ugyfel_1", "UGYFEL_2"};
        QTest::newRow("suffix already taken") << QStringList{"a", "a_1", "a"} << QStringList{"a", "a_1", "a_2"};
        QTest::newRow("none repeated") << QStringList{"x", "y"} << QStringList{"x", "y"};
    }

    void repeatedNamesGetSuffixes()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        QCOMPARE(uniqueColumnNames(names), expected);
    }

    void joinShowsEachColumnWithItsOwnValues()
    {
        TestStore store;
        QVERIFY(store.isValid());
        QVERIFY(store.exec(QStringLiteral("INSERT INTO ugyfel (ugyfel, ugyfel_nev, jutalek) VALUES (7, 'Hely', 10)")));
        QVERIFY(store.exec(QStringLiteral("INSERT INTO foglalas (foglalas, foglalaz, ugyfel, jutalek, dat_tol) "
                                          "VALUES (3, 1, 7, 12.5, '2026-07-01')")));
        const QString sql = QStringLiteral("SELECT * FROM ugyfel u JOIN foglalas f ON f.ugyfel = u.ugyfel");
        PagedQuery paged(store.db);
        paged.setSql(sql);
        QVERIFY2(paged.open(), qPrintable(paged.lastError()));
        Query whole(store.db);
        whole.setSql(sql);
        QVERIFY(whole.open());
        for (Dataset *q : {static_cast<Dataset *>(&paged), static_cast<Dataset *>(&whole)}) {
            QCOMPARE(q->value(QStringLiteral("jutalek")).toDouble(), 10.0);
            QCOMPARE(q->value(QStringLiteral("jutalek_1")).toDouble(), 12.5);
            QCOMPARE(q->value(QStringLiteral("ugyfel_1")).toInt(), 7);
            QCOMPARE(q->value(QStringLiteral("dat_tol")).toDate(), QDate(2026, 7, 1)); // typed as the column is
        }
    }

    // A `*` shows the tables' own columns on either engine (the server's
    // rowid column stays out of sight); a row id asked for by name is shown.
    void starShowsTheCataloguesColumns()
    {
        TestStore store;
        QVERIFY(store.isValid());
        QVERIFY(store.exec(QStringLiteral("INSERT INTO tipus (tipus, tipus_nev) VALUES (4, 'Panzió')")));
        QStringList catalogue;
        for (const ColumnDef &c : schema::table(QStringLiteral("tipus"))->columns)
            catalogue.append(c.name);
        const QList<QPair<QString, QStringList>> cases = {
            {QStringLiteral("SELECT * FROM tipus"), catalogue},
            {QStringLiteral("SELECT t.* FROM tipus t"), catalogue},
            {QStringLiteral("SELECT t.ROWID AS sor, tipus_nev FROM tipus t"), {QStringLiteral("sor"), QStringLiteral("tipus_nev")}},
            // SQLite names its row id after the key column it stands for.
            {QStringLiteral("SELECT rowid, tipus_nev FROM tipus"),
             {TestStore::onServer() ? QStringLiteral("rowid") : QStringLiteral("tipus"), QStringLiteral("tipus_nev")}},
        };
        for (const auto &[sql, expected] : cases) {
            PagedQuery paged(store.db);
            paged.setSql(sql);
            QVERIFY2(paged.open(), qPrintable(paged.lastError()));
            Query whole(store.db);
            whole.setSql(sql);
            QVERIFY2(whole.open(), qPrintable(whole.lastError()));
            for (Dataset *q : {static_cast<Dataset *>(&paged), static_cast<Dataset *>(&whole)}) {
                QStringList names;
                for (const Field &f : q->fields())
                    names.append(f.name.toLower());
                QCOMPARE(names, expected);
                QCOMPARE(q->value(QStringLiteral("tipus_nev")).toString(), QStringLiteral("Panzió"));
            }
        }
    }

    // Far jumps either way run the statement again from the page on; a
    // statement that cannot stand as a subquery steps there from its start.
    // On the connection of a user's statements the rows come as they are
    // stepped (on a server through cursors, the count's among them).
    void pagesAreReadOnDemandInEitherDirection_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("usersConnection");
        const QString fromPage = QStringLiteral("SELECT foglalaz, ossz_dij FROM foglalas ORDER BY foglalaz DESC");
        // A trailing comment and ";" must not break the count.
        const QString fromStart = QStringLiteral("SELECT foglalaz, ossz_dij FROM foglalas ORDER BY foglalaz DESC; -- utolsó");
        QTest::newRow("from the page") << fromPage << false;
        QTest::newRow("from the start") << fromStart << false;
        QTest::newRow("from the page, stepped") << fromPage << true;
        QTest::newRow("from the start, stepped") << fromStart << true;
    }

    void pagesAreReadOnDemandInEitherDirection()
    {
        QFETCH(QString, sql);
        QFETCH(bool, usersConnection);
        TestStore store;
        QVERIFY(store.isValid());
        const int page = PagedQuery::kPageRows;
        const int rows = page * 80 + 17;
        QVERIFY(store.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                          "INSERT INTO foglalas (foglalaz, ossz_dij) SELECT i, i * 10 FROM n")
                               .arg(rows)));
        UserSqlConnection user;
        QString error;
        QVERIFY2(!usersConnection || user.open(store.db.address(), &error), qPrintable(error));
        PagedQuery q(usersConnection ? user.database() : store.db);
        q.setSql(sql);
        QVERIFY2(q.open(), qPrintable(q.lastError()));
        // Ctrl+End: the count first, then the last page straight away.
        QVERIFY2(q.ensureAvailable(rows - 1), qPrintable(q.lastError()));
        QCOMPARE(q.availableCount(), rows);
        QCOMPARE(q.recordCount(), rows);
        QCOMPARE(q.valueAt(rows - 1, 1).toInt(), 10);
        QCOMPARE(q.value(QStringLiteral("foglalaz")).toInt(), rows);
        for (int row : {rows - 1, 3, page * 70 + 5, page * 3, 0, rows - 1, page * 75, page * 69 + 63, rows - 1})
            QCOMPARE(q.valueAt(row, 0).toInt(), rows - row);
        int sum = 0;
        for (int row = 0; row < rows; ++row)
            sum += q.valueAt(row, 0).toInt();
        QCOMPARE(sum, rows * (rows + 1) / 2);
        q.close();
        QVERIFY(!q.isOpen());
        QCOMPARE(q.recordCount(), 0);
    }

    // A query of the user's connection shows its first page before the rest
    // is made: one that fails at its 501st row opens, and fails only at the
    // page of that row. A result closed part way leaves the connection as it
    // was: the next command there is stored.
    void usersQueryShowsItsFirstRowsBeforeTheRest()
    {
        TestStore store;
        QVERIFY(store.isValid());
        UserSqlConnection user;
        QString error;
        QVERIFY2(user.open(store.db.address(), &error), qPrintable(error));
        PagedQuery q(user.database());
        // abs() of the smallest integer overflows on either engine, here at g = 501.
        q.setSql(QStringLiteral("SELECT g, CASE WHEN g > 500 THEN abs(g - 501 - 9223372036854775807 - 1) END AS x "
                                "FROM (WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < 1000) "
                                "SELECT g FROM s) AS t"));
        QVERIFY2(q.open(), qPrintable(q.lastError()));
        QCOMPARE(q.availableCount(), PagedQuery::kPageRows);
        const int lastWhole = 500 / PagedQuery::kPageRows * PagedQuery::kPageRows - 1;
        QVERIFY2(q.ensureAvailable(lastWhole), qPrintable(q.lastError()));
        QCOMPARE(q.valueAt(lastWhole, 0).toInt(), lastWhole + 1);
        QVERIFY(!q.ensureAvailable(lastWhole + 1));
        QVERIFY(!q.lastError().isEmpty());
        QCOMPARE(q.availableCount(), lastWhole + 1);

        // Opened again, its first page read only, and closed.
        QVERIFY2(q.open(), qPrintable(q.lastError()));
        QCOMPARE(q.valueAt(0, 0).toInt(), 1);
        q.close();
        QVERIFY2(Query::execScript(user.database(), QStringLiteral("INSERT INTO tipus (tipus, tipus_nev) VALUES (5, 'Kemping')"),
                                   &error),
                 qPrintable(error));
        QCOMPARE(store.scalar(QStringLiteral("SELECT tipus_nev FROM tipus WHERE tipus = 5")).toString(),
                 QStringLiteral("Kemping"));
    }

    void refusesWhatIsNotAQuery_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("syntax") << QStringLiteral("SELECT * FROM nincsilyen");
        QTest::newRow("a command") << QStringLiteral("DELETE FROM ugyfel");
        QTest::newRow("empty") << QStringLiteral("  ");
    }

    void refusesWhatIsNotAQuery()
    {
        QFETCH(QString, sql);
        TestStore store;
        QVERIFY(store.isValid());
        QVERIFY(store.exec(QStringLiteral("INSERT INTO ugyfel (ugyfel_nev) VALUES ('Marad')")));
        PagedQuery q(store.db);
        q.setSql(sql);
        QVERIFY(!q.open());
        QVERIFY(!q.lastError().isEmpty());
        QVERIFY(!q.isOpen());
        QCOMPARE(store.scalar(QStringLiteral("SELECT count(*) FROM ugyfel")).toInt(), 1);
    }

    // The count's connection reads the store and does nothing else, and its
    // flag stops a statement that would never end.
    void readerOnlyReadsAndStops_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("insert") << QStringLiteral("INSERT INTO ugyfel (ugyfel_nev) VALUES ('Új')");
        QTest::newRow("temporary table") << QStringLiteral("CREATE TEMP TABLE t AS SELECT 1");
        QTest::newRow("setting") << QStringLiteral("PRAGMA user_version = 7");
        QTest::newRow("other file") << QStringLiteral("ATTACH ':memory:' AS masik");
    }

    void readerOnlyReadsAndStops()
    {
        QFETCH(QString, sql);
        TestStore store;
        QVERIFY(store.isValid());
        QVERIFY(store.exec(QStringLiteral("INSERT INTO ugyfel (ugyfel_nev) VALUES ('Marad')")));
        std::atomic<bool> stop{false};
        QString error;
        const std::unique_ptr<StoreEngine> reader = store.db.engine()->openReader(&stop, &error);
        QVERIFY2(reader, qPrintable(error));

        Statement refused;
        QVERIFY(!refused.prepare(reader.get(), sql) || (!refused.step() && refused.failed()));
        QVERIFY(!refused.error().isEmpty());
        QCOMPARE(store.scalar(QStringLiteral("SELECT count(*) FROM ugyfel")).toInt(), 1);
        QCOMPARE(store.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 0);

        Statement count;
        QVERIFY(count.prepare(reader.get(), QStringLiteral("SELECT count(*) FROM ugyfel")) && count.step());
        QCOMPARE(count.int64(0), 1);

        stop = true;
        Statement endless;
        QVERIFY(endless.prepare(reader.get(), QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                                             "SELECT count(*) FROM c")));
        QVERIFY(!endless.step() && endless.failed());
    }

    void scriptRunsAllOrNothing()
    {
        TestStore store;
        QVERIFY(store.isValid());
        QString error;
        QVERIFY2(Query::execScript(store.db,
                                   QStringLiteral("INSERT INTO tipus (tipus, tipus_nev) VALUES (1, 'a');\n"
                                                  "-- megjegyzés\nINSERT INTO tipus (tipus, tipus_nev) VALUES (2, 'b;c');"),
                                   &error),
                 qPrintable(error));
        QCOMPARE(store.scalar(QStringLiteral("SELECT count(*) FROM tipus")).toInt(), 2);
        QVERIFY(!Query::execScript(store.db,
                                   QStringLiteral("DELETE FROM tipus WHERE tipus = 1; INSERT INTO tipus (tipus) VALUES (2)"),
                                   &error));
        QVERIFY2(error.contains(QStringLiteral("UNIQUE"), Qt::CaseInsensitive), qPrintable(error));
        QCOMPARE(store.scalar(QStringLiteral("SELECT count(*) FROM tipus")).toInt(), 2);
        QVERIFY(!Query::execScript(store.db, QStringLiteral("UPDATE tipus SET x = 1"), &error));
        QVERIFY(error.contains(QStringLiteral("x")));
    }
};

QTEST_GUILESS_MAIN(TestPagedQuery)
#include "TestPagedQuery.moc"
