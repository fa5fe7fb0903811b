// The find walk over the register's table: what a place's record text holds,
// and where each direction starts, stops and ends.

#include "search/Find.h"
#include "SearchTest.h"

#include <QTest>

using namespace lodrin;
using namespace lodrin::test;
using search::KeresIrany;

// Checks the text a record is searched by and the walk that compares it, with no window involved.
// The direction is declared as a meta-type so that it can be a column of the walk's data rows.
// Each row opens its own table on a fresh store, puts it on a starting place, runs one search and
// checks both the result and the place it stopped at. The place counts even when nothing is found,
// because the walk moves the table.
Q_DECLARE_METATYPE(KeresIrany)

class TestFind : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void recordTextOfAPlace();
    void walk_data();
    void walk();
    void emptyRegisterEndsAtOnce();

private:
    // There is no cleanup here: init builds the next store before the assignment destroys the old
    // one, so two exist for a moment.
    std::unique_ptr<TestStore> m_store;
};

void TestFind::init()
{
    m_store = std::make_unique<TestStore>();
    QVERIFY(m_store->isValid());
    QVERIFY(addFourPlaces(*m_store));
}

void TestFind::recordTextOfAPlace()
{
    Table places(m_store->db, QStringLiteral("ugyfel"));
    setUpPlacesTable(places);
    QVERIFY(places.open());
    // The second argument counts records from 0, while sorszam starts at 1: record 0 is place 1,
    // and record 1 below is place 2.
    const QString text = search::recordText(places, 0);
    // Key, name and number with nothing between, lower-cased with the accents.
    QVERIFY2(text.startsWith(QStringLiteral("1fenyő lak1")), qPrintable(text));
    // Neighbouring fields run into each other; the rate with its decimal comma.
    for (const char *part : {"h8600siófok", "7,5", "wifi, parkoló", "apartman", "balaton"})
        QVERIFY2(text.contains(QString::fromUtf8(part)), part);
    QVERIFY(search::recordText(places, 1).contains(QStringLiteral("közel a tóhoz")));
}

// Both positions are sorszam keys, not record numbers, so they mean the same place with the filter
// on or off.
void TestFind::walk_data()
{
    QTest::addColumn<int>("startAt");       // sorszam of the current place
    QTest::addColumn<KeresIrany>("irany");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("activeOnly");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("endsAt");        // sorszam of the current place afterwards

    const auto top = KeresIrany::ElejetolLefele;
    const auto down = KeresIrany::Lefele;
    const auto up = KeresIrany::Felfele;
    // Starting on the last place and finding 3 shows that the search from the top ignores the
    // current place; case is folded for accented letters too.
    QTest::newRow("capitals and accents") << 4 << top << "ÁROKTŐ" << false << true << 3;
    // Matches only because the fields are joined without a separator: "h", "8600" and "siófok"
    // read as "h8600siófok".
    QTest::newRow("across two neighbouring fields") << 4 << top << "H8600Si" << false << true << 1;
    QTest::newRow("type name through the lookup") << 4 << top << "apartman" << false << true << 1;
    QTest::newRow("area name through the lookup") << 1 << down << "MÁTRA" << false << true << 2;
    QTest::newRow("remark memo") << 4 << top << "közel a" << false << true << 2;
    QTest::newRow("services memo") << 4 << top << "parkoló" << false << true << 1;
    QTest::newRow("from the top finds the current place") << 1 << top << "fenyő lak" << false << true << 1;
    // Place 1 holds "fenyő" itself, so stopping at 4 proves that the current place is not looked
    // at again.
    QTest::newRow("down starts one below") << 1 << down << "fenyő" << false << true << 4;
    QTest::newRow("up starts one above") << 4 << up << "fenyő" << false << true << 1;
    // Place 4 holds "fenyő" but not "fenyő lak": the walk tries 2, 3 and 4, and stays on the last
    // one tried.
    QTest::newRow("down past the last match ends on the last") << 1 << down << "fenyő lak" << false << false << 4;
    QTest::newRow("up past the first match ends on the first") << 3 << up << "eger" << false << false << 1;
    QTest::newRow("down on the last ends at once") << 4 << down << "fenyő" << false << false << 4;
    QTest::newRow("up on the first ends at once") << 1 << up << "fenyő" << false << false << 1;
    // With the filter on the walk sees 1, 3 and 4 only, so it ends on 4 with nothing found.
    QTest::newRow("filtered place never found") << 1 << top << "gyöngyös" << true << false << 4;
    QTest::newRow("filter skipped over") << 1 << down << "eger" << true << true << 3;
}

void TestFind::walk()
{
    QFETCH(int, startAt);
    QFETCH(KeresIrany, irany);
    QFETCH(QString, text);
    QFETCH(bool, activeOnly);
    QFETCH(bool, found);
    QFETCH(int, endsAt);

    Table places(m_store->db, QStringLiteral("ugyfel"));
    setUpPlacesTable(places);
    if (activeOnly) {
        // The condition is set and switched on before opening, so the table never shows the hidden
        // place in this test.
        QVERIFY(places.setFilter(QStringLiteral("(aktiv='I')")));
        QVERIFY(places.setFiltered(true));
    }
    QVERIFY(places.open());
    QVERIFY(places.locate(QStringLiteral("sorszam"), startAt));

    // QCOMPARE wants the same type on both sides, hence the conversion to bool.
    QCOMPARE(bool(search::keres(places, text, irany)), found);
    QCOMPARE(places.value(QStringLiteral("sorszam")).toInt(), endsAt);
}

// With no record there is no current place to start from, above or below; each direction has to
// return at once and leave the record number at 0.
void TestFind::emptyRegisterEndsAtOnce()
{
    QVERIFY(m_store->exec(QStringLiteral("DELETE FROM ugyfel")));
    Table places(m_store->db, QStringLiteral("ugyfel"));
    setUpPlacesTable(places);
    QVERIFY(places.open());
    for (KeresIrany irany : {KeresIrany::ElejetolLefele, KeresIrany::Lefele, KeresIrany::Felfele})
        QVERIFY(!search::keres(places, QStringLiteral("a"), irany));
    QCOMPARE(places.recNo(), 0);
}

// No widgets are used, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestFind)
#include "tst_find.moc"
