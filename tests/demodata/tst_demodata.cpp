/*
 * Fills a small demo store once, in a temporary folder and with a fixed seed, then opens it and
 * checks what the fill left there. The checks read that one store through SQL and change nothing
 * in it, so they do not depend on each other's order, but they all need the set-up to have
 * succeeded. The rules on rows are a table of queries that count offenders. Repeatability is
 * tested apart from this store, on in-memory databases that are filled, dumped to text and rolled
 * back.
 */
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "demodata/DemoData.h"
#include "datastore/Password.h"
#include "datastore/Schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace lodrin;

class TestDemoData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rowCountsFollowTheScale();
    void placeTotalsAreTheSumsOfTheirBookings();
    void invariants_data();
    void invariants();
    void textsFitTheirColumns();
    void storeIsWholeWithEveryIndex();
    void firstUserKeepsAHashedPassword();
    void sameSeedGivesSameRows();

private:
    QVariant scalar(const QString &sql);

    static inline const QString kPassword = QStringLiteral("Demo-jelszo-1");
    QTemporaryDir m_dir;
    Database m_db{QStringLiteral("demodata-test")};
};

// Qt Test runs this before the other slots and skips them when it fails. The lambda hands the fill
// to datafolder::create(), so the rows are part of making the folder, and m_db is opened on the
// finished store afterwards.
void TestDemoData::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    const bool created = datafolder::create(m_dir.path(), QStringLiteral("demo"), kPassword, &error,
                                            [](QSqlDatabase &db, QString *e) {
                                                return demodata::fill(db, demodata::smallScale(), 7, e);
                                            });
    QVERIFY2(created, qPrintable(error));
    QVERIFY2(m_db.open(m_dir.path(), &error), qPrintable(error));
}

// A failed query and one without a row both end as an invalid QVariant, which toInt() turns into
// 0. A caller that expects 0 therefore has to test isValid() first, as invariants() does.
QVariant TestDemoData::scalar(const QString &sql)
{
    QSqlQuery q(m_db.connection());
    if (!q.exec(sql) || !q.next()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return QVariant();
    }
    return q.value(0);
}

void TestDemoData::rowCountsFollowTheScale()
{
    const demodata::Scale s = demodata::smallScale();
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ugyfel")).toInt(), s.places);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM foglalo")).toInt(), s.bookers);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM foglalas")).toInt(), s.bookings);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ugyf_megj")).toInt(), s.notes);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tulajdonos")).toInt(), 1);
    // Only a lower bound is asked of these two tables, so their lists may grow without a change
    // here.
    QVERIFY(scalar(QStringLiteral("SELECT COUNT(*) FROM cimke")).toInt() >= 2);
    QVERIFY(scalar(QStringLiteral("SELECT COUNT(*) FROM irsz")).toInt() >= 200);
}

void TestDemoData::placeTotalsAreTheSumsOfTheirBookings()
{
    QSqlQuery q(m_db.connection());
    // The LEFT JOIN keeps places that have no booking, and COALESCE turns their NULL sum into 0,
    // which is then what such a place must have stored.
    QVERIFY(q.exec(QStringLiteral(
        "SELECT u.ugyfel, u.ossz_dij, u.ossz_jut, COALESCE(SUM(f.ossz_dij), 0), COALESCE(SUM(f.ossz_jut), 0) "
        "FROM ugyfel u LEFT JOIN foglalas f ON f.ugyfel = u.ugyfel GROUP BY u.ugyfel")));
    int places = 0;
    double grandTotal = 0;
    while (q.next()) {
        ++places;
        const int place = q.value(0).toInt();
        // Columns 1 and 2 are the stored totals, 3 and 4 the sums in the same order: k = 0
        // compares the fees (1 with 3), k = 1 the commissions (2 with 4).
        for (int k = 0; k < 2; ++k) {
            const double stored = q.value(1 + k).toDouble();
            const double summed = q.value(3 + k).toDouble();
            QVERIFY2(qAbs(stored - summed) <= 1e-6,
                     qPrintable(QStringLiteral("place %1: stored %2, bookings sum to %3")
                                    .arg(place).arg(stored, 0, 'f', 6).arg(summed, 0, 'f', 6)));
        }
        grandTotal += q.value(1).toDouble();
    }
    QCOMPARE(places, demodata::smallScale().places);
    // Without this, a fill that left every fee at 0 would pass the comparisons above.
    QVERIFY(grandTotal > 0);
}

// Each query counts the rows that break one rule; every count must be 0.
void TestDemoData::invariants_data()
{
    QTest::addColumn<QString>("violations");
    // COUNT(DISTINCT) passes over NULL, so the numbers 1, 1, 2, NULL give 4 - 2 + 1 = 3. Both a
    // repeated and an absent number push the result above 0.
    QTest::newRow("booking numbers unique and present")
        << "SELECT COUNT(*) - COUNT(DISTINCT foglalaz) + SUM(foglalaz IS NULL) FROM foglalas";
    // From 2025-07-04 to 2025-07-11 is 7 nights. The GLOB also refuses a date stored with a time
    // behind it, which julianday() would accept.
    QTest::newRow("nights are the days between the dates")
        << "SELECT COUNT(*) FROM foglalas WHERE julianday(dat_ig) - julianday(dat_tol) <> nap "
           "OR nap NOT BETWEEN 1 AND 14 OR dat_tol NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'";
    QTest::newRow("booker exists")
        << "SELECT COUNT(*) FROM foglalas WHERE foglalo NOT IN (SELECT foglalo FROM foglalo)";
    QTest::newRow("payment mode exists")
        << "SELECT COUNT(*) FROM foglalas WHERE fizmod NOT IN (SELECT fizmod FROM fizmod)";
    QTest::newRow("place exists")
        << "SELECT COUNT(*) FROM foglalas WHERE ugyfel NOT IN (SELECT ugyfel FROM ugyfel)";
    QTest::newRow("rate copied from the place")
        << "SELECT COUNT(*) FROM foglalas f JOIN ugyfel u ON u.ugyfel = f.ugyfel WHERE f.jutalek <> u.jutalek";
    QTest::newRow("commission is fee times rate")
        << "SELECT COUNT(*) FROM foglalas WHERE abs(ossz_jut - ossz_dij * jutalek / 100) > 1e-6";
    // A fee of 40000 with a deposit of 10000 must leave 30000. The tolerance is for floating-point
    // rounding.
    QTest::newRow("balance is fee minus deposit")
        << "SELECT COUNT(*) FROM foglalas WHERE abs(ar_helyszin - (ossz_dij - ar_fogl)) > 1e-6 "
           "OR ar_fogl < 0 OR ar_fogl > ossz_dij OR ossz_dij <= 0";
    QTest::newRow("head counts in range")
        << "SELECT COUNT(*) FROM foglalas WHERE letszam_felnott NOT BETWEEN 1 AND 6 "
           "OR letszam_gyerek NOT BETWEEN 0 AND 4";
    // This one yields 0 or 1, not a row count. Numbers 1, 2, 4 fail because the maximum 4 is not
    // the count 3; 1, 2, 2 fail on the distinct count.
    QTest::newRow("place numbers run from 1 without gaps")
        << "SELECT COUNT(*) <> COUNT(DISTINCT sorszam) OR MIN(sorszam) <> 1 OR MAX(sorszam) <> COUNT(*) FROM ugyfel";
    QTest::newRow("Hungarian address found in the postcode directory")
        << "SELECT COUNT(*) FROM ugyfel u WHERE cim_orszag = 'H' AND NOT EXISTS "
           "(SELECT 1 FROM irsz i WHERE i.irsz = u.cim_irsz AND i.varos = u.cim_varos)";
    // The pattern takes exactly five characters, with a blank allowed in the first place: " 5.01"
    // fits, "5.01" does not.
    QTest::newRow("season fits its edit mask")
        << "SELECT COUNT(*) FROM ugyfel WHERE tol NOT GLOB '[ 0-9][0-9].[0-9][0-9]' "
           "OR ig NOT GLOB '[ 0-9][0-9].[0-9][0-9]'";
    QTest::newRow("bank account is 24 digits")
        << "SELECT COUNT(*) FROM ugyfel WHERE length(bankszamla) <> 24 OR bankszamla GLOB '*[^0-9]*'";
    QTest::newRow("flags are I or N")
        << "SELECT COUNT(*) FROM ugyfel WHERE aktiv NOT IN ('I','N') OR udulesicsekk NOT IN ('I','N')";
    QTest::newRow("holiday cheques only where accepted")
        << "SELECT COUNT(*) FROM foglalas f JOIN ugyfel u ON u.ugyfel = f.ugyfel "
           "JOIN fizmod m ON m.fizmod = f.fizmod WHERE m.fizmod_nev = 'Üdülési csekk' AND u.udulesicsekk <> 'I'";
    QTest::newRow("lookups of places resolve")
        << "SELECT COUNT(*) FROM ugyfel WHERE tipus NOT IN (SELECT tipus FROM tipus) "
           "OR terulet NOT IN (SELECT terulet FROM terulet)";
    QTest::newRow("notes belong to places")
        << "SELECT COUNT(*) FROM ugyf_megj WHERE ugyfel NOT IN (SELECT ugyfel FROM ugyfel) "
           "OR datum IS NULL OR rovid IS NULL";
}

void TestDemoData::invariants()
{
    QFETCH(QString, violations);
    const QVariant count = scalar(violations);
    // Tells a query that could not run from one that found no offender, as both would read as 0
    // below.
    QVERIFY(count.isValid());
    QCOMPARE(count.toLongLong(), 0);
}

void TestDemoData::textsFitTheirColumns()
{
    for (const TableDef &t : schema::tables()) {
        for (const ColumnDef &c : t.columns) {
            if (c.type != FieldType::Text || c.size <= 0)
                continue;
            // SQLite's length() counts characters of a text, not bytes, so accented letters count
            // once. An empty table gives NULL, read as 0, and passes.
            const QVariant longest = scalar(QStringLiteral("SELECT MAX(length(%1)) FROM %2").arg(c.name, t.name));
            QVERIFY2(longest.toInt() <= c.size,
                     qPrintable(QStringLiteral("%1.%2 holds %3 characters, at most %4 allowed")
                                    .arg(t.name, c.name).arg(longest.toInt()).arg(c.size)));
        }
    }
}

// The fill rebuilds the indexes of the big tables: none may be missing.
void TestDemoData::storeIsWholeWithEveryIndex()
{
    QCOMPARE(scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    for (const TableDef &t : schema::tables()) {
        for (const IndexDef &i : t.indexes + t.helperIndexes) {
            // The stored definition is compared, not just the name, so an index on the wrong
            // column fails too. A missing index gives an empty string, which differs from the
            // catalogue's statement.
            const QVariant sql = scalar(
                QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = '%1'").arg(i.name));
            QCOMPARE(sql.toString(), schema::createIndexSql(t, i));
        }
    }
}

void TestDemoData::firstUserKeepsAHashedPassword()
{
    QSqlQuery q(m_db.connection());
    QVERIFY(q.exec(QStringLiteral("SELECT felhasznalo, jelszo FROM felhasznalo")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("demo"));
    const QString stored = q.value(1).toString();
    QVERIFY(stored != kPassword);
    QCOMPARE(password::verify(stored, kPassword), password::Check::Match);
    // The demo user must be the only one.
    QVERIFY(!q.next());
}

namespace {

// Every row of every table but the users, in key order, as text.
QStringList dump(QSqlDatabase &db)
{
    QStringList rows;
    QSqlQuery q(db);
    for (const TableDef &t : schema::tables()) {
        if (t.name == QLatin1String("felhasznalo"))
            continue;
        // The fixed order lets two dumps be compared as lists, position by position.
        q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t.name));
        while (q.next()) {
            // The table's name leads the line, so equal values from two tables stay distinct.
            QStringList values{t.name};
            for (int i = 0; i < q.record().count(); ++i)
                values.append(q.value(i).toString());
            rows.append(values.join(QLatin1Char('|')));
        }
    }
    return rows;
}

// Returns the dump of a store filled in memory, or an empty list when a step fails. Each
// connection to ":memory:" has its own empty database, so two calls share nothing.
QStringList fillInMemory(quint32 seed, const QDate &today)
{
    const QString name = QUuid::createUuid().toString();
    QStringList rows;
    {
        // The inner block ends the life of this handle before removeDatabase(), which Qt requires:
        // a connection still in use there draws a warning.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        QString error;
        // The chain stops at the first failing step. The dump has to be taken before the rollback
        // below, which undoes the tables along with the rows.
        if (db.open() && db.transaction() && datafolder::createTables(db, &error)
            && datafolder::createIndexes(db, &error)
            && demodata::fill(db, demodata::Scale{15, 10, 60, 10}, seed, &error, today))
            rows = dump(db);
        else
            qWarning("fill: %s", qPrintable(error));
        db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

} // namespace

void TestDemoData::sameSeedGivesSameRows()
{
    // A fixed day keeps the dates from depending on when the test runs.
    const QDate today(2025, 3, 14);
    const QStringList first = fillInMemory(11, today);
    // Two failed fills would both be empty and so compare equal.
    QVERIFY(!first.isEmpty());
    QCOMPARE(fillInMemory(11, today), first);
    // Shows that the seed has an effect on the rows.
    QVERIFY(fillInMemory(12, today) != first);
}

QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demodata.moc"
