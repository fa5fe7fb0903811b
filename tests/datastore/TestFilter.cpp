// The record filter: its language, what a filtered cursor shows, and that
// the values in it stay values.

#include "datastore/Filter.h"
#include "datastore/Table.h"
#include "common/TestStore.h"

#include <QTest>

using namespace lodrin;
using lodrin::test::TestStore;

namespace {

// terulet, tipus, aktiv of the places every filtered-count case runs on.
void addPlaces(TestStore &store)
{
    // The names are kept as UTF-8 literals and converted with QString::fromUtf8, so accented
    // letters reach the store intact.
    struct Row { int terulet; int tipus; const char *aktiv; const char *name; };
    // The expected counts in this file are worked out by hand from these seven rows. Four have
    // terulet 3, five have aktiv 'I', two have 'N', and only Fenyves and Diófa meet terulet 3,
    // tipus 2 and 'I' together. Adding or changing a row means recounting every case.
    const Row rows[] = {
        {3, 2, "I", "Fenyves"}, {3, 2, "N", "Tölgyes"}, {3, 1, "I", "Bükkös"},  {1, 2, "I", "Nyíres"},
        {3, 2, "I", "Diófa"},   {0, 0, "I", "Kezdő"},   {1, 1, "N", "Égeres"},
    };
    for (const Row &r : rows)
        QVERIFY(store.insert("ugyfel", {{"terulet", r.terulet},
                                        {"tipus", r.tipus},
                                        {"aktiv", QString::fromUtf8(r.aktiv)},
                                        {"ugyfel_nev", QString::fromUtf8(r.name)}})
                > 0);
}

} // namespace

// Each _data function fills the table for the test of the same name, which Qt Test then runs once
// per row. Every test that needs a cursor builds its own TestStore, so rows edited or added in one
// do not disturb the counts of another.
class TestFilter : public QObject
{
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void rejectsMalformed_data();
    void rejectsMalformed();
    void filteredCount_data();
    void filteredCount();
    void filteringOffShowsAll();
    void unknownColumnRejected();
    void editedRowLeavesFilter();
    void valuesAreNeverSql_data();
    void valuesAreNeverSql();
};

// Columns and values are parallel lists, one entry per condition in the order written. Whole
// numbers are expected as qlonglong, decimals as double and quoted text as QString.
void TestFilter::parses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QVariantList>("values");

    QTest::newRow("three conditions") << "(terulet=3) and (tipus=2) and (aktiv='I')"
                                      << QStringList{"terulet", "tipus", "aktiv"}
                                      << QVariantList{qlonglong(3), qlonglong(2), QStringLiteral("I")};
    QTest::newRow("no parentheses") << "ugyfel=17" << QStringList{"ugyfel"} << QVariantList{qlonglong(17)};
    QTest::newRow("empty") << "" << QStringList() << QVariantList();
    QTest::newRow("blank") << "   " << QStringList() << QVariantList();
    // Two quotes in a row inside quoted text stand for one, so O''Brien is read as O'Brien and the
    // text does not end at the first of them.
    QTest::newRow("quote inside text") << "(ugyfel_nev='O''Brien')" << QStringList{"ugyfel_nev"}
                                       << QVariantList{QStringLiteral("O'Brien")};
    // The joining word counts only outside quotes. Splitting the text at every "and" would cut
    // this name in two.
    QTest::newRow("'and' inside text") << "(ugyfel_nev='Kis and Nagy') and (tipus=1)"
                                       << QStringList{"ugyfel_nev", "tipus"}
                                       << QVariantList{QStringLiteral("Kis and Nagy"), qlonglong(1)};
    // The joining word is accepted in either case and blanks around names and values are dropped,
    // but the column name keeps the case it was typed in.
    QTest::newRow("spaces, upper-case AND") << "  TERULET = 3  AND tipus= 2 " << QStringList{"TERULET", "tipus"}
                                            << QVariantList{qlonglong(3), qlonglong(2)};
    QTest::newRow("decimal and negative") << "(jutalek=7.5) and (terulet=-1)" << QStringList{"jutalek", "terulet"}
                                          << QVariantList{7.5, qlonglong(-1)};
    QTest::newRow("accented text") << "(cim_varos='Győr')" << QStringList{"cim_varos"}
                                   << QVariantList{QStringLiteral("Győr")};
}

void TestFilter::parses()
{
    QFETCH(QString, text);
    QFETCH(QStringList, columns);
    QFETCH(QVariantList, values);

    QString error;
    const auto parsed = parseFilter(text, &error);
    // Empty and blank filters also have to return a value here, a list of no conditions, which is
    // different from the missing value that reports an error.
    QVERIFY2(parsed.has_value(), qPrintable(error));
    // The sizes are compared first because the loop indexes the parsed list by the length of the
    // expected one.
    QCOMPARE(parsed->size(), columns.size());
    for (int i = 0; i < columns.size(); ++i) {
        QCOMPARE(parsed->at(i).column, columns.at(i));
        // QVariant can find numbers of different types equal, so the type is checked on its own;
        // otherwise an int 3 could pass for a qlonglong 3.
        QCOMPARE(parsed->at(i).value.metaType(), values.at(i).metaType());
        QCOMPARE(parsed->at(i).value, values.at(i));
    }
}

// Each text breaks one rule of the language: balanced parentheses, a column left of a single
// equals sign, a quoted or numeric value on the right, and "and" as the only joining word,
// standing between two conditions.
void TestFilter::rejectsMalformed_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("unclosed parenthesis") << "(terulet=3";
    QTest::newRow("unopened parenthesis") << "terulet=3)";
    QTest::newRow("extra parenthesis") << "(terulet=3))";
    QTest::newRow("no value") << "terulet=";
    QTest::newRow("or") << "(terulet=3) or (tipus=2)";
    QTest::newRow("trailing and") << "(terulet=3) and";
    QTest::newRow("leading and") << "and (terulet=3)";
    QTest::newRow("no joining word") << "(terulet=3) (tipus=2)";
    QTest::newRow("unclosed quote") << "(aktiv='I)";
    QTest::newRow("unquoted text") << "aktiv=I";
    QTest::newRow("not equality") << "terulet<3";
    QTest::newRow("value as column") << "'I'=aktiv";
    // Twenty digits exceed the largest qlonglong, 9223372036854775807, so the number must be
    // refused rather than wrapped or clipped.
    QTest::newRow("number too large") << "terulet=99999999999999999999";
    // The first condition is valid by itself; the parser has to read to the end of the text and
    // refuse whatever is left over.
    QTest::newRow("statement after") << "terulet=3; DROP TABLE ugyfel";
}

void TestFilter::rejectsMalformed()
{
    QFETCH(QString, text);

    QString error;
    QVERIFY(!parseFilter(text, &error).has_value());
    QVERIFY(!error.isEmpty());
}

void TestFilter::filteredCount_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("count");

    QTest::newRow("all three") << "(terulet=3) and (tipus=2) and (aktiv='I')" << 2;
    QTest::newRow("area") << "(terulet=3)" << 4;
    QTest::newRow("active") << "(aktiv='I')" << 5;
    // Only Kezdő has tipus 0. Zero is compared like any other number and does not mean "no
    // condition".
    QTest::newRow("type 0") << "(tipus=0)" << 1;
    QTest::newRow("no such area") << "(terulet=42)" << 0;
    QTest::newRow("empty lets all through") << "" << 7;
    QTest::newRow("text compared exactly") << "(aktiv='i')" << 0;
    QTest::newRow("text and number") << "(ugyfel_nev='Diófa') and (tipus=2)" << 1;
}

void TestFilter::filteredCount()
{
    QFETCH(QString, filter);
    QFETCH(int, count);

    TestStore store;
    addPlaces(store);
    Table t(store.db, "ugyfel");
    t.setOrderFields({"ugyfel_nev"});
    QVERIFY(t.setFilter(filter));
    // Filter and switch are both set before open(), so the very first load must already be
    // filtered. The second cursor below takes the other path, where setFiltered() has to refresh
    // rows already loaded.
    QVERIFY(t.setFiltered(true));
    QVERIFY2(t.open(), qPrintable(t.lastError()));
    QCOMPARE(t.recordCount(), count);

    // The same on an open cursor.
    Table open(store.db, "ugyfel");
    QVERIFY(open.open());
    QCOMPARE(open.recordCount(), 7);
    QVERIFY(open.setFilter(filter));
    QVERIFY(open.setFiltered(true));
    QCOMPARE(open.recordCount(), count);
}

void TestFilter::filteringOffShowsAll()
{
    TestStore store;
    addPlaces(store);
    Table t(store.db, "ugyfel");
    t.setOrderFields({"ugyfel_nev"});
    QVERIFY(t.open());
    QVERIFY(t.setFilter("(aktiv='N')"));
    QCOMPARE(t.recordCount(), 7); // a filter text alone filters nothing
    QVERIFY(t.setFiltered(true));
    QCOMPARE(t.recordCount(), 2);
    // The other 'N' place is Tölgyes. Hungarian order puts Égeres before it, while plain byte
    // order would put É after T.
    QCOMPARE(t.value("ugyfel_nev").toString(), QStringLiteral("Égeres"));
    QVERIFY(t.setFiltered(false));
    QCOMPARE(t.recordCount(), 7);
    // Switching the filter off keeps the cursor on its record. Had it gone back to the start of
    // the name order, it would stand on Bükkös.
    QCOMPARE(t.value("ugyfel_nev").toString(), QStringLiteral("Égeres"));
}

void TestFilter::unknownColumnRejected()
{
    TestStore store;
    addPlaces(store);

    Table t(store.db, "ugyfel");
    t.addLookupField("tipus_nev", "típus", "tipus", "tipus", "tipus", "tipus_nev", 25);
    QVERIFY(t.open());
    QVERIFY(t.setFilter("(aktiv='I')"));
    QVERIFY(t.setFiltered(true));
    QCOMPARE(t.recordCount(), 5);

    QVERIFY(!t.setFilter("(nincs_ilyen=1)"));
    QVERIFY(t.lastError().contains("nincs_ilyen"));
    QVERIFY(!t.setFilter("(tipus_nev='Hotel')")); // a lookup is not a column of the table
    // A refused filter changes nothing: the last accepted text stays in force and the cursor still
    // shows its five active places.
    QCOMPARE(t.filter(), QStringLiteral("(aktiv='I')"));
    QCOMPARE(t.recordCount(), 5);

    // Given before opening, the same filter stops the open.
    Table late(store.db, "ugyfel");
    // The results of these two calls are not checked, because the test only requires that the
    // unknown column is reported by the time open() runs.
    late.setFilter("(nincs_ilyen=1)");
    late.setFiltered(true);
    QVERIFY(!late.open());
    QVERIFY(late.lastError().contains("nincs_ilyen"));
    QVERIFY(!late.isOpen());
}

void TestFilter::editedRowLeavesFilter()
{
    TestStore store;
    addPlaces(store);
    Table t(store.db, "ugyfel");
    t.setOrderFields({"ugyfel_nev"});
    QVERIFY(t.setFilter("(aktiv='I')"));
    QVERIFY(t.setFiltered(true));
    QVERIFY(t.open());
    QVERIFY(t.locate("ugyfel_nev", "Fenyves"));
    QVERIFY(t.edit());
    QVERIFY(t.setValue("aktiv", "N"));
    QVERIFY2(t.post(), qPrintable(t.lastError()));
    // One of the five active places no longer matches after post(), so the cursor drops it without
    // being reopened.
    QCOMPARE(t.recordCount(), 4);
    // locate() searches only the rows let through by the filter. The query after it shows that the
    // place was changed, not deleted.
    QVERIFY(!t.locate("ugyfel_nev", "Fenyves"));
    QCOMPARE(store.scalar("SELECT aktiv FROM ugyfel WHERE ugyfel_nev = 'Fenyves'").toString(), QStringLiteral("N"));
}

void TestFilter::valuesAreNeverSql_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("count");

    // Once the doubled quotes are undone, the value is x' OR '1'='1, exactly the name the test
    // adds, so one row matches. Pasted into a statement unquoted, the same text would let all
    // eight rows through.
    QTest::newRow("always-true text") << "(ugyfel_nev='x'' OR ''1''=''1')" << 1;
    QTest::newRow("statement in text") << "(ugyfel_nev='a''); DELETE FROM ugyfel; --')" << 0;
    // As a value this names no place. If the quote ended the text and the dashes began a comment,
    // Fenyves would be found and the count would be 1.
    QTest::newRow("comment in text") << "(ugyfel_nev='Fenyves'' --') and (aktiv='I')" << 0;
}

void TestFilter::valuesAreNeverSql()
{
    QFETCH(QString, filter);
    QFETCH(int, count);

    TestStore store;
    addPlaces(store);
    QVERIFY(store.insert("ugyfel", {{"ugyfel_nev", "x' OR '1'='1"}}) > 0);

    Table t(store.db, "ugyfel");
    QVERIFY(t.setFilter(filter));
    QVERIFY(t.setFiltered(true));
    QVERIFY2(t.open(), qPrintable(t.lastError()));
    QCOMPARE(t.recordCount(), count);
    // Seven places from addPlaces() and the one added above: no row may have gone, whatever text
    // the filter carried.
    QCOMPARE(store.count("ugyfel"), 8);
}

QTEST_GUILESS_MAIN(TestFilter)
#include "TestFilter.moc"
