// Read-only queries with named parameters, and the static helpers.

#include "datastore/Query.h"
#include "common/TestStore.h"

#include <QSqlQuery>
#include <QTest>

using namespace lodrin;
using lodrin::test::TestStore;

namespace {

// Stores the five bookings whose numbers, dates and fees the expected values below are worked out
// from. QVERIFY leaves a function with a bare return, so this must stay void; after a failed
// insert the test is marked failed, but the caller runs on.
void addBookings(TestStore &store)
{
    struct Row { int foglalaz; int ugyfel; QDate tol; QDate ig; double dij; };
    // The dates sit on the edges of July 2026: 1 begins in June and ends in July, 2 begins on the
    // first day, 3 on the last, 4 on the day after, and 5 belongs to the year before. Changing a
    // date or fee changes what several tests expect.
    const Row rows[] = {
        {1, 10, QDate(2026, 6, 28), QDate(2026, 7, 2), 40000},
        {2, 10, QDate(2026, 7, 1), QDate(2026, 7, 8), 91000.5},
        {3, 11, QDate(2026, 7, 31), QDate(2026, 8, 3), 30000},
        {4, 11, QDate(2026, 8, 1), QDate(2026, 8, 2), 12000},
        {5, 12, QDate(2025, 7, 15), QDate(2025, 7, 20), 55000},
    };
    for (const Row &r : rows)
        QVERIFY(store.insert("foglalas", {{"foglalaz", r.foglalaz},
                                          {"ugyfel", r.ugyfel},
                                          {"dat_tol", r.tol},
                                          {"dat_ig", r.ig},
                                          {"ossz_dij", r.dij}})
                > 0);
}

// Walks the whole result from its first row and leaves the query at its end. The numbers keep the
// order of the rows, so comparing the list also checks ORDER BY; an empty result is at eof at once
// and gives an empty list.
QList<int> bookingNumbers(Query &q)
{
    QList<int> out;
    for (q.first(); !q.eof(); q.next())
        out.append(q.value("foglalaz").toInt());
    return out;
}

} // namespace

// Each test builds a store of its own, mostly filled by addBookings, and runs statements on it
// through Query. One group opens a query and moves about in its rows, the other uses the static
// calls that need no open result. Parameters are bound before open(), which runs the statement and
// reads the result whole; later changes show only after another open(). The expected counts rest
// on the store holding nothing but what the test put there.
class TestQuery : public QObject
{
    Q_OBJECT

private slots:
    void namedParameters_data();
    void namedParameters();
    void resultColumnsTyped();
    void browsesReadOnly();
    void reopenSeesNewRows();
    void errorsCarryEngineMessage_data();
    void errorsCarryEngineMessage();
    void execAndScalar();
    void textsReachTheStoreAsTheyAre();
};

void TestQuery::namedParameters_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QList<int>>("expected");

    // BETWEEN takes in both ends, so July 2026 finds booking 2 (1 July) and booking 3 (31 July).
    // Booking 1 runs into July but begins on 28 June, and only dat_tol is asked about.
    const QString period = QStringLiteral(
        "SELECT foglalaz FROM foglalas WHERE dat_tol BETWEEN :d1 AND :d2 ORDER BY foglalaz");
    QTest::newRow("July 2026") << period << QVariantMap{{"d1", QDate(2026, 7, 1)}, {"d2", QDate(2026, 7, 31)}}
                               << QList<int>{2, 3};
    QTest::newRow("one day") << period << QVariantMap{{"d1", QDate(2026, 8, 1)}, {"d2", QDate(2026, 8, 1)}}
                             << QList<int>{4};
    QTest::newRow("names with colon") << period
                                      << QVariantMap{{":d1", QDate(2025, 1, 1)}, {":d2", QDate(2025, 12, 31)}}
                                      << QList<int>{5};
    // With the bounds the wrong way round no date fits: the query still opens, with no rows.
    QTest::newRow("empty period") << period << QVariantMap{{"d1", QDate(2026, 7, 31)}, {"d2", QDate(2026, 7, 1)}}
                                  << QList<int>();
    // One bound value must fill both places of :nap. On 1 July bookings 1 (28 June to 2 July) and
    // 2 (1 to 8 July) are both running.
    QTest::newRow("repeated name")
        << QStringLiteral("SELECT foglalaz FROM foglalas WHERE dat_tol <= :nap AND dat_ig >= :nap ORDER BY foglalaz")
        << QVariantMap{{"nap", QDate(2026, 7, 1)}} << QList<int>{1, 2};
    // The comparison is strict, so booking 4, ending on 2 August itself, stays out and only 3 is
    // left.
    QTest::newRow("number and date")
        << QStringLiteral("SELECT foglalaz FROM foglalas WHERE ugyfel = :u AND dat_ig > :d ORDER BY foglalaz DESC")
        << QVariantMap{{"u", 11}, {"d", QDate(2026, 8, 2)}} << QList<int>{3};
    // Written into the statement as it stands, this text would make the condition true for all
    // five bookings; bound as a value it matches none.
    QTest::newRow("text that looks like SQL")
        << QStringLiteral("SELECT foglalaz FROM foglalas WHERE ugyfel = :u ORDER BY foglalaz")
        << QVariantMap{{"u", "10 OR 1=1"}} << QList<int>();
}

void TestQuery::namedParameters()
{
    QFETCH(QString, sql);
    QFETCH(QVariantMap, params);
    QFETCH(QList<int>, expected);

    TestStore store;
    addBookings(store);
    Query q(store.db);
    q.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bindValue(it.key(), it.value());
    // A server refuses text where it expects a number; SQLite compares it and finds nothing.
    if (TestStore::onServer() && QTest::currentDataTag() == QLatin1String("text that looks like SQL")) {
        QVERIFY(!q.open());
        QVERIFY2(q.lastError().contains(QStringLiteral("integer")), qPrintable(q.lastError()));
        return;
    }
    QVERIFY2(q.open(), qPrintable(q.lastError()));
    // The count is compared before any row is visited, so it must be known from open() on.
    QCOMPARE(q.recordCount(), expected.size());
    QCOMPARE(bookingNumbers(q), expected);
}

void TestQuery::resultColumnsTyped()
{
    TestStore store;
    addBookings(store);
    Query q(store.db);
    q.setSql("SELECT f.foglalaz, f.dat_tol, f.ossz_dij, f.ossz_dij * 7.5 / 100 AS jutalek_osszeg "
             "FROM foglalas f WHERE f.foglalaz = 2");
    // Format and label are given by column name before open(), when the result has no fields yet,
    // and must still be in force afterwards.
    q.setDisplayFormat("jutalek_osszeg", "### ### ##0");
    q.setLabel("jutalek_osszeg", "jutalék");
    QVERIFY2(q.open(), qPrintable(q.lastError()));

    // The type is compared first because toDate() would also turn ISO text into a date, hiding a
    // column that came back as a string.
    QCOMPARE(q.value("dat_tol").metaType(), QMetaType::fromType<QDate>());
    QCOMPARE(q.value("dat_tol").toDate(), QDate(2026, 7, 1));
    QCOMPARE(q.displayText("dat_tol"), QStringLiteral("2026. 07. 01."));
    QCOMPARE(q.value("ossz_dij").toDouble(), 91000.5);
    // 91000.5 * 7.5 / 100 is 6825.0375; the format has no decimals and groups by thousands.
    QCOMPARE(q.displayText("jutalek_osszeg"), QStringLiteral("6 825"));
    QCOMPARE(q.field("jutalek_osszeg")->title(), QStringLiteral("jutalék"));
}

void TestQuery::browsesReadOnly()
{
    TestStore store;
    addBookings(store);
    Query q(store.db);
    q.setSql("SELECT foglalaz FROM foglalas ORDER BY foglalaz");
    QVERIFY(q.open());
    QCOMPARE(q.state(), Dataset::State::Browse);
    QVERIFY(!q.isEditing());
    QCOMPARE(q.recordCount(), 5);
    // recNo() counts from 1, while moveTo() and valueAt() count from 0: moveTo(2) below lands on
    // booking 3 and valueAt(3, 0) reads booking 4.
    QCOMPARE(q.recNo(), 1);
    QVERIFY(!q.eof());

    q.last();
    QCOMPARE(q.recNo(), 5);
    QCOMPARE(q.value("foglalaz").toInt(), 5);
    // Stepping past the last row sets eof() but keeps the current row, so recNo() stays 5.
    q.next();
    QVERIFY(q.eof());
    QCOMPARE(q.recNo(), 5);
    QVERIFY(q.moveTo(2));
    QCOMPARE(q.value("foglalaz").toInt(), 3);
    QCOMPARE(q.valueAt(3, 0).toInt(), 4);
    QVERIFY(!q.moveTo(5));
    // Neither reading another row with valueAt() nor the refused move to index 5, one past the
    // last, has shifted the current row.
    QCOMPARE(q.value("foglalaz").toInt(), 3);

    q.close();
    QVERIFY(!q.isOpen());
    QCOMPARE(q.recordCount(), 0);

    // The closed query takes another statement. An empty result is open and valid: at both ends at
    // once, record number 0, and its values read as NULL.
    q.setSql("SELECT foglalaz FROM foglalas WHERE foglalaz > 100");
    QVERIFY(q.open());
    QVERIFY(q.isEmpty());
    QVERIFY(q.eof() && q.bof());
    QCOMPARE(q.recNo(), 0);
    QVERIFY(q.value("foglalaz").isNull());
}

void TestQuery::reopenSeesNewRows()
{
    TestStore store;
    addBookings(store);
    Query q(store.db);
    q.setSql("SELECT count(*) AS db FROM foglalas WHERE ugyfel = :u");
    q.bindValue(":u", 10);
    QVERIFY(q.open());
    QCOMPARE(q.value("db").toInt(), 2);
    QVERIFY(store.insert("foglalas", {{"foglalaz", 6}, {"ugyfel", 10}}) > 0);
    QCOMPARE(q.value("db").toInt(), 2); // read whole when opened
    // open() on an open query runs the statement again with the value still bound, and now counts
    // booking 6 too.
    QVERIFY(q.open());
    QCOMPARE(q.value("db").toInt(), 3);
    // The same parameter as ":u" above, so the new value replaces 10; place 12 has one booking.
    q.bindValue("u", 12);
    QVERIFY(q.open());
    QCOMPARE(q.value("db").toInt(), 1);
}

void TestQuery::errorsCarryEngineMessage_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("serverMessage");

    QTest::newRow("no such column") << "SELECT nincs FROM ugyfel" << "no such column" << "column \"nincs\" does not exist";
    QTest::newRow("no such table") << "SELECT * FROM nincs_tabla" << "no such table"
                                   << "relation \"nincs_tabla\" does not exist";
    QTest::newRow("syntax") << "SELEKT 1" << "syntax error" << "syntax error";
    // Rests on the store already holding the user kUser. The insert is refused every time, so all
    // three ways of running it meet the same error.
    QTest::newRow("duplicate key") << QStringLiteral("INSERT INTO felhasznalo (felhasznalo) VALUES ('%1')").arg(TestStore::kUser)
                                   << "UNIQUE" << "duplicate key";
}

void TestQuery::errorsCarryEngineMessage()
{
    QFETCH(QString, sql);
    QFETCH(QString, message);
    QFETCH(QString, serverMessage);

    TestStore store;
    if (TestStore::onServer())
        message = serverMessage;
    QString error;
    QVERIFY(!Query::exec(store.db, sql, {}, &error));
    QVERIFY2(error.contains(message, Qt::CaseInsensitive), qPrintable(error));

    // Emptied so that the message left by exec() cannot satisfy the check after scalar().
    error.clear();
    QVERIFY(!Query::scalar(store.db, sql, {}, &error).has_value());
    QVERIFY2(error.contains(message, Qt::CaseInsensitive), qPrintable(error));

    Query q(store.db);
    q.setSql(sql);
    QVERIFY(!q.open());
    QVERIFY2(q.lastError().contains(message, Qt::CaseInsensitive), qPrintable(q.lastError()));
    QVERIFY(!q.isOpen());
}

void TestQuery::execAndScalar()
{
    TestStore store;
    addBookings(store);
    // Starts at -1, so a count that was never written cannot pass for a real one.
    int affected = -1;
    QString error;
    QVERIFY2(Query::exec(store.db, "UPDATE foglalas SET fizmod = :f WHERE ugyfel = :u",
                         {{"f", 2}, {"u", 11}}, &error, &affected),
             qPrintable(error));
    QCOMPARE(affected, 2);
    QCOMPARE(Query::scalar(store.db, "SELECT count(*) FROM foglalas WHERE fizmod = :f", {{"f", 2}})->toInt(), 2);
    // Bookings 1 and 2: 40000 + 91000.5.
    QCOMPARE(Query::scalar(store.db, "SELECT sum(ossz_dij) FROM foglalas WHERE ugyfel = :u", {{"u", 10}})->toDouble(),
             131000.5);

    // No row is a NULL value, not a failure.
    const auto none = Query::scalar(store.db, "SELECT foglalaz FROM foglalas WHERE ugyfel = 99");
    QVERIFY(none.has_value());
    QVERIFY(none->isNull());
}

// Whatever a text holds is stored as it is and finds itself again, through
// named and "?" parameters (on a server the values are written into the
// statement as literals).
void TestQuery::textsReachTheStoreAsTheyAre()
{
    TestStore store;
    // Each text holds something a statement could take for its own syntax: quotes, a backslash
    // before a quote, placeholders of several styles, a cast, an escape prefix, a dollar quote,
    // the opening of a comment.
    const QStringList texts{"O'Brien", "a\\'); DELETE FROM x; --", "? :nev $1 ::text", "E'x'", "\\x41 ő", "$$ /*"};
    QString error;
    for (int i = 0; i < texts.size(); ++i)
        QVERIFY2(Query::exec(store.db, "INSERT INTO tipus (tipus, tipus_nev) VALUES (:t, :nev)",
                             {{"t", i + 1}, {"nev", texts.at(i)}}, &error),
                 qPrintable(error));
    // A NULL name under key 99, outside the "tipus < 50" of the search below.
    QVERIFY(Query::exec(store.db, "INSERT INTO tipus (tipus, tipus_nev) VALUES (:t, :nev)", {{"t", 99}, {"nev", QVariant()}}));
    for (int i = 0; i < texts.size(); ++i) {
        QSqlQuery q(store.db.connection());
        QVERIFY2(Query::execBound(q, "SELECT tipus FROM tipus WHERE tipus_nev = ? AND tipus < ?", {texts.at(i), 50})
                     && q.next(),
                 qPrintable(texts.at(i)));
        // The key is the text's position plus one, so a hit on another text's row would show.
        QCOMPARE(q.value(0).toInt(), i + 1);
    }
    // Just the row with key 99: none of the texts was turned into NULL on the way.
    QCOMPARE(Query::scalar(store.db, "SELECT count(*) FROM tipus WHERE tipus_nev IS NULL")->toInt(), 1);
}

QTEST_GUILESS_MAIN(TestQuery)
#include "TestQuery.moc"
