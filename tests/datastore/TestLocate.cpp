// Locate on a table cursor: exact, case-insensitive and prefix matches (case
// aside, accents counting), the first match in the current order and under
// the filter, and no move when nothing matches.

#include "datastore/Table.h"
#include "common/StoreLock.h"
#include "common/TestStore.h"

#include <QTest>

using namespace lodrin;
using lodrin::test::TestStore;

// Checks what a Table cursor does when asked to find a row by a field's value. Each test fills its
// own TestStore, sets an order on a Table, opens it, calls locate and then looks at the row the
// cursor stands on, mostly by its sorszam. Two tests take their cases from the function of the
// same name ending in _data, which Qt Test runs first. The order, and any filter, is set before
// open. In each test the store is declared ahead of the table, so the table is destroyed first.
class TestLocate : public QObject
{
    Q_OBJECT

private slots:
    void locates_data();
    void locates();
    void accentsCount_data();
    void accentsCount();
    void matchAfterManyCandidates();
    void staysInsideFilter();
    void firstInDescendingOrder();
    void refusesUnknownFieldAndEditing();
    void failedSearchSaysWhy();
};

void TestLocate::locates_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("expectedSorszam"); // 0: nothing matches, the current row stays

    const int ci = Table::CaseInsensitive;
    const int prefix = Table::PartialKey;

    // Without options the whole value must match, letter case included, so the two rows after this
    // one miss on the same name.
    QTest::newRow("exact") << "sorszam" << "ugyfel_nev" << QVariant("Kós Károly") << 0 << 2;
    QTest::newRow("exact is case-sensitive") << "sorszam" << "ugyfel_nev" << QVariant("kós károly") << 0 << 0;
    QTest::newRow("exact is whole") << "sorszam" << "ugyfel_nev" << QVariant("Kós") << 0 << 0;
    QTest::newRow("case-insensitive") << "sorszam" << "ugyfel_nev" << QVariant("KÓS KÁROLY") << ci << 2;
    QTest::newRow("case-insensitive, accents count") << "sorszam" << "ugyfel_nev" << QVariant("kos karoly") << ci << 0;
    // "Őrsi Panzió" is the only name near this one, and its long Ő does not pass for a plain O.
    QTest::newRow("case-insensitive keeps ö apart from o")
        << "sorszam" << "ugyfel_nev" << QVariant("Orsi") << (prefix | ci) << 0;
    // Row 1, "kovács béla", is passed over for its small k, so the first match in sorszam order is
    // row 3.
    QTest::newRow("prefix, case-sensitive") << "sorszam" << "ugyfel_nev" << QVariant("Kov") << prefix << 3;
    // The same rows with case aside: now "kovács béla" counts too, and row 1 comes first.
    QTest::newRow("prefix, case-insensitive, sorszam order")
        << "sorszam" << "ugyfel_nev" << QVariant("ko") << (prefix | ci) << 1;
    // "Kós Károly" begins with "kó", not "ko", so it is no match even with case aside. Of the
    // remaining names "Kovács Anna" sorts ahead of "kovács béla".
    QTest::newRow("prefix, case-insensitive, name order, accents count")
        << "ugyfel_nev" << "ugyfel_nev" << QVariant("ko") << (prefix | ci) << 3;
    // Rows 3 and 6 are both "Kovács Anna". Equal names fall back on the order of entry, so the
    // answer is 3 and not 6.
    QTest::newRow("prefix, name order, ties by entry")
        << "ugyfel_nev" << "ugyfel_nev" << QVariant("KOVÁCS") << (prefix | ci) << 3;
    // In Hungarian "cs" sorts as one letter, and the typed text stops after its c. The prefix is
    // still compared letter by letter, so "kovács béla" matches.
    QTest::newRow("prefix ending inside a digraph")
        << "sorszam" << "ugyfel_nev" << QVariant("kovác") << (prefix | ci) << 1;
    QTest::newRow("prefix, nothing") << "sorszam" << "ugyfel_nev" << QVariant("Zs") << (prefix | ci) << 0;
    QTest::newRow("number field") << "ugyfel_nev" << "sorszam" << QVariant(4) << 0 << 4;
    // The value may arrive as text for a number field: "4" finds the same row as 4.
    QTest::newRow("number field as text") << "ugyfel_nev" << "sorszam" << QVariant("4") << 0 << 4;
    QTest::newRow("number field, nothing") << "ugyfel_nev" << "sorszam" << QVariant(99) << 0 << 0;
    // The searched field need not be the one the cursor is ordered by. Rows 1, 4 and 6 are all in
    // Pécs, and by name "Ábrahám", row 4, comes first.
    QTest::newRow("other text field, name order")
        << "ugyfel_nev" << "cim_varos" << QVariant("Pécs") << 0 << 4;
    QTest::newRow("other text field, sorszam order")
        << "sorszam" << "cim_varos" << QVariant("pécs") << ci << 1;
    // The Pécs postcodes are 7621, 7630 and 7632 for rows 4, 1 and 6, so row 4 is first again,
    // this time by postcode.
    QTest::newRow("postcode order") << "cim_irsz" << "cim_varos" << QVariant("Pécs") << 0 << 4;
}

void TestLocate::locates()
{
    QFETCH(QString, order);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(int, options);
    QFETCH(int, expectedSorszam);

    TestStore store;
    struct Row { int sorszam; const char *name; const char *city; const char *irsz; };
    const Row rows[] = {
        {1, "kovács béla", "Pécs", "7630"},
        {2, "Kós Károly", "Győr", "9021"},
        {3, "Kovács Anna", "Szeged", "6720"},
        {4, "Ábrahám", "Pécs", "7621"},
        {5, "Őrsi Panzió", "Eger", "3300"},
        {6, "Kovács Anna", "Pécs", "7632"},
    };
    for (const Row &r : rows)
        QVERIFY(store.insert("ugyfel", {{"sorszam", r.sorszam},
                                        {"ugyfel_nev", QString::fromUtf8(r.name)},
                                        {"cim_varos", QString::fromUtf8(r.city)},
                                        {"cim_irsz", QString::fromUtf8(r.irsz)}})
                > 0);

    Table t(store.db, "ugyfel");
    t.setOrderFields({order});
    QVERIFY(t.open());
    // Start from the last row. In each case that expects a match, the match lies before this row,
    // so a search that only looked onward from the current row would not find it.
    t.last();
    const int before = t.value("sorszam").toInt();

    // The options travel through the data table as a plain int and become flags again here.
    const bool found = bool(t.locate(field, value, Table::LocateOptions::fromInt(options)));
    QCOMPARE(found, expectedSorszam != 0);
    // After a miss the cursor must still be on the row it held before the call.
    QCOMPARE(t.value("sorszam").toInt(), found ? expectedSorszam : before);
    // The current row and the position agree.
    QCOMPARE(t.valueAt(t.recNo() - 1, t.fieldIndex("sorszam")).toInt(), t.value("sorszam").toInt());
}

// In name order the Hungarian order puts "Bál" before "Balaton" and "Ö" beside
// "Ő"; the search still tells them apart, as the user typed them.
void TestLocate::accentsCount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("expectedSorszam"); // 0: nothing matches

    const int ci = Table::CaseInsensitive;
    const int prefix = Table::PartialKey;
    // "Bál Vendégház" sorts ahead of "Balaton Panzió" but has an accent the typed text lacks, so
    // the search has to go past it to row 2.
    QTest::newRow("plain a passes the accented name") << "bal" << (prefix | ci) << 2;
    QTest::newRow("accented a") << "Bál" << (prefix | ci) << 1;
    // Setting case aside must cover accented letters as well: Á equals á, yet neither equals a.
    QTest::newRow("accented capital") << "BÁL V" << (prefix | ci) << 1;
    // The fourth letter of "Balaton" is a plain a, so the typed á rules out the only name that is
    // otherwise alike.
    QTest::newRow("accented, no such name") << "Balá" << (prefix | ci) << 0;
    // Öböl and Őrház begin with letters that sort side by side. Each of these two rows must reach
    // its own name and not the neighbour's.
    QTest::newRow("long ő is not ö") << "ő" << (prefix | ci) << 4;
    QTest::newRow("ö") << "Ö" << (prefix | ci) << 3;
    // Hungarian counts dz and dzs as separate letters, but someone typing "Dzs" passes through
    // "Dz" on the way, so "Dzsungel Lak" has to match at both stages.
    QTest::newRow("dz on the way to dzs") << "Dz" << (prefix | ci) << 5;
    QTest::newRow("dzs") << "dzs" << (prefix | ci) << 5;
    // Without PartialKey the typed text must cover the whole name, here with only case set aside.
    QTest::newRow("whole, case aside") << "bál vendégház" << ci << 1;
    QTest::newRow("whole, accents count") << "bal vendeghaz" << ci << 0;
}

void TestLocate::accentsCount()
{
    QFETCH(QString, typed);
    QFETCH(int, options);
    QFETCH(int, expectedSorszam);

    TestStore store;
    const char *names[] = {"Bál Vendégház", "Balaton Panzió", "Öböl Kemping", "Őrház", "Dzsungel Lak", "Dávid Ház"};
    // Numbers run from 1 in the order of the array, and the expected numbers in the data rows
    // refer to them.
    int sorszam = 0;
    for (const char *name : names)
        QVERIFY(store.insert("ugyfel", {{"sorszam", ++sorszam}, {"ugyfel_nev", QString::fromUtf8(name)}}) > 0);

    Table t(store.db, "ugyfel");
    t.setOrderFields({"ugyfel_nev"});
    QVERIFY(t.open());
    t.last();
    const int before = t.value("sorszam").toInt();

    QCOMPARE(bool(t.locate("ugyfel_nev", typed, Table::LocateOptions::fromInt(options))), expectedSorszam != 0);
    // A failed search also converts to false. The empty error shows that a false result here is a
    // true miss.
    QVERIFY(t.lastError().isEmpty());
    QCOMPARE(t.value("sorszam").toInt(), expectedSorszam != 0 ? expectedSorszam : before);
}

// Hundreds of names share the typed start's order key but not its accents:
// the one that matches, after all of them, is still found.
void TestLocate::matchAfterManyCandidates()
{
    TestStore store;
    QStringList rows;
    // The first arg fills both %1 places, key and sorszam alike. The number in the name is padded
    // to four digits, giving "Bál 0001" to "Bál 0400".
    for (int i = 1; i <= 400; ++i)
        rows << QStringLiteral("(%1, %1, 'Bál %2')").arg(i).arg(i, 4, 10, QLatin1Char('0'));
    // With the accent ignored in sorting, 9999 puts this row behind all 400 others, and it is the
    // only one with a plain a.
    rows << QStringLiteral("(401, 401, 'Bal 9999')");
    QVERIFY(store.exec(QStringLiteral("INSERT INTO ugyfel (ugyfel, sorszam, ugyfel_nev) VALUES ") + rows.join(QLatin1Char(','))));

    Table t(store.db, "ugyfel");
    t.setOrderFields({"ugyfel_nev"});
    QVERIFY(t.open());
    QVERIFY(bool(t.locate("ugyfel_nev", QStringLiteral("bal"), Table::CaseInsensitive | Table::PartialKey)));
    QCOMPARE(t.value("sorszam").toInt(), 401);
    // One digit longer than "Bal 9999", so nothing matches. Running through all the candidates
    // must end as a miss, not as an error.
    QVERIFY(!t.locate("ugyfel_nev", QStringLiteral("bal 99999"), Table::CaseInsensitive | Table::PartialKey));
    QVERIFY(t.lastError().isEmpty());
}

void TestLocate::staysInsideFilter()
{
    TestStore store;
    QVERIFY(store.insert("ugyfel", {{"sorszam", 1}, {"ugyfel_nev", "Kovács"}, {"aktiv", "N"}}) > 0);
    QVERIFY(store.insert("ugyfel", {{"sorszam", 2}, {"ugyfel_nev", "Kovács"}, {"aktiv", "I"}}) > 0);
    QVERIFY(store.insert("ugyfel", {{"sorszam", 3}, {"ugyfel_nev", "Lakatos"}, {"aktiv", "N"}}) > 0);
    QVERIFY(store.insert("ugyfel", {{"sorszam", 4}, {"ugyfel_nev", "Molnár"}, {"aktiv", "I"}}) > 0);

    Table t(store.db, "ugyfel");
    t.setOrderFields({"sorszam"});
    // Only rows 2 and 4 remain under the filter.
    QVERIFY(t.setFilter("(aktiv='I')"));
    QVERIFY(t.setFiltered(true));
    QVERIFY(t.open());
    t.last();

    // Row 1 has the same name and comes earlier by sorszam, but the filter hides it.
    QVERIFY(t.locate("ugyfel_nev", "kovács", Table::CaseInsensitive));
    QCOMPARE(t.value("sorszam").toInt(), 2);
    // Positions count from 1 and only over the filtered rows, so sorszam 2 is record 1.
    QCOMPARE(t.recNo(), 1);

    // Lakatos is in the store but outside the filter. That counts as a miss, and the cursor stays
    // on row 2.
    QVERIFY(!t.locate("ugyfel_nev", "Lakatos"));
    QCOMPARE(t.value("sorszam").toInt(), 2);
}

void TestLocate::firstInDescendingOrder()
{
    TestStore store;
    QVERIFY(store.insert("ugyf_megj", {{"ugyfel", 1}, {"datum", QDate(2024, 5, 1)}, {"rovid", "régi"}}) > 0);
    QVERIFY(store.insert("ugyf_megj", {{"ugyfel", 2}, {"datum", QDate(2026, 1, 1)}, {"rovid", "másik hely"}}) > 0);
    QVERIFY(store.insert("ugyf_megj", {{"ugyfel", 1}, {"datum", QDate(2025, 9, 9)}, {"rovid", "új"}}) > 0);
    QVERIFY(store.insert("ugyf_megj", {{"ugyfel", 1}, {"datum", QDate(2023, 2, 2)}, {"rovid", "legrégebbi"}}) > 0);

    Table notes(store.db, "ugyf_megj");
    // Newest first: 2026 belongs to ugyfel 2, then come the three notes of ugyfel 1 from 2025,
    // 2024 and 2023.
    notes.setIndexName("idx_datum_desc");
    QVERIFY(notes.open());
    // The first match in this order is the 2025 note, second in the list, although the 2024 note
    // was entered earlier.
    QVERIFY(notes.locate("ugyfel", 1));
    QCOMPARE(notes.value("rovid").toString(), QStringLiteral("új"));
    QCOMPARE(notes.recNo(), 2);
    // A date can be searched for as well, here on the last row of the order.
    QVERIFY(notes.locate("datum", QDate(2023, 2, 2)));
    QCOMPARE(notes.value("rovid").toString(), QStringLiteral("legrégebbi"));
}

void TestLocate::refusesUnknownFieldAndEditing()
{
    TestStore store;
    QVERIFY(store.insert("ugyfel", {{"sorszam", 1}, {"ugyfel_nev", "Kovács"}}) > 0);
    QVERIFY(store.insert("ugyfel", {{"sorszam", 2}, {"ugyfel_nev", "Lakatos"}}) > 0);

    Table t(store.db, "ugyfel");
    t.setOrderFields({"sorszam"});
    QVERIFY(t.open());
    QVERIFY(!t.locate("nincs_ilyen", "x"));
    // The error names the field that was asked for.
    QVERIFY(t.lastError().contains("nincs_ilyen"));

    QVERIFY(t.edit());
    QVERIFY(t.setValue("ugyfel_nev", "Kovács-Szabó"));
    // Lakatos exists in row 2, so it is the open edit that makes the search refuse. Moving away
    // would put the typed name at risk; state and value must both survive.
    QVERIFY(!t.locate("ugyfel_nev", "Lakatos"));
    QCOMPARE(t.state(), Dataset::State::Edit);
    QCOMPARE(t.value("ugyfel_nev").toString(), QStringLiteral("Kovács-Szabó"));
}

// A search the store does not answer is neither a match nor a miss: it
// fails with the engine's message, and the current row stays.
void TestLocate::failedSearchSaysWhy()
{
    TestStore store;
    for (const auto &[sorszam, name] : {std::pair{1, "Kovács"}, {2, "Lakatos"}, {3, "Szabó"}})
        QVERIFY(store.insert("ugyfel", {{"sorszam", sorszam}, {"ugyfel_nev", QString::fromUtf8(name)}}) > 0);
    Table t(store.db, "ugyfel");
    t.setOrderFields({"sorszam"});
    QVERIFY(t.open());
    // moveTo counts from 0, so this is the row with sorszam 2, the one that must stay current
    // through the failures below.
    QVERIFY(t.moveTo(1));

    // A whole text, a prefix with case aside and a number. Each one would find row 3 if the store
    // answered, so a wrong move would show.
    const struct
    {
        const char *field;
        QVariant value;
        Table::LocateOptions options;
    } searches[] = {
        {"ugyfel_nev", QStringLiteral("Szabó"), {}},
        {"ugyfel_nev", QStringLiteral("sza"), Table::CaseInsensitive | Table::PartialKey},
        {"sorszam", 3, {}},
    };
    {
        // The lock is confined to this block, so the same searches can succeed after it.
        test::StoreLock lock(store);
        QVERIFY(lock.isLocked());
        for (const auto &s : searches) {
            const Located found = t.locate(s.field, s.value, s.options);
            QCOMPARE(found.outcome(), Located::Failed);
            // Failed is false as a condition, just like NotFound. A caller who needs to tell them
            // apart has to ask for the outcome or the error.
            QVERIFY(!found);
            QVERIFY2(found.error().startsWith(QStringLiteral("A keresés nem sikerült:\n")), qPrintable(found.error()));
            QVERIFY2(found.error().endsWith(test::StoreLock::waitedInVain()), qPrintable(found.error()));
            QCOMPARE(t.lastError(), found.error());
            QCOMPARE(t.value("sorszam").toInt(), 2);
        }
    }
    for (const auto &s : searches) {
        // Step back before each search, as the previous one left the cursor on row 3 and would
        // hide a search that did not move.
        QVERIFY(t.moveTo(1));
        QCOMPARE(t.locate(s.field, s.value, s.options).outcome(), Located::Found);
        QCOMPARE(t.value("sorszam").toInt(), 3);
    }
    const Located missed = t.locate("ugyfel_nev", QStringLiteral("Nagy"));
    QCOMPARE(missed.outcome(), Located::NotFound);
    QVERIFY(missed.error().isEmpty());
    // An unknown field counts as a failure, not as a miss.
    QVERIFY(t.locate("nincs_ilyen", "x").isFailed());
}

QTEST_GUILESS_MAIN(TestLocate)
#include "TestLocate.moc"
