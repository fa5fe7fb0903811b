// Fields laid over a table: lookups into another table and values
// calculated from the row.

#include "datastore/Format.h"
#include "datastore/Seged.h"
#include "datastore/Table.h"
#include "common/TestStore.h"

#include <QSignalSpy>
#include <QTest>

using namespace lodrin;
using lodrin::test::TestStore;

namespace {

// Checks fields that a Table shows beside its stored columns: a name fetched from another table by
// key, and a value computed from the row. The tests add such fields before open, then edit, post
// or delete rows and compare what the fields show. The lookup tests share the rows made here and
// the field added by addTypeLookup, and several read the whole column through lookupColumn. One
// test changes the looked-up table through a second cursor on the same connection.
void addTypesAndPlaces(TestStore &store)
{
    QVERIFY(store.insert("tipus", {{"tipus", 1}, {"tipus_nev", "Panzió"}}) > 0);
    QVERIFY(store.insert("tipus", {{"tipus", 2}, {"tipus_nev", "Hotel"}}) > 0);
    QVERIFY(store.insert("ugyfel", {{"sorszam", 1}, {"ugyfel_nev", "Fenyő"}, {"tipus", 1}}) > 0);
    QVERIFY(store.insert("ugyfel", {{"sorszam", 2}, {"ugyfel_nev", "Gólya"}, {"tipus", 2}}) > 0);
    // Key 9 has no row in tipus, so this place's lookup finds nothing.
    QVERIFY(store.insert("ugyfel", {{"sorszam", 3}, {"ugyfel_nev", "Hárs"}, {"tipus", 9}}) > 0);
    // No key at all, the other way for a lookup to come out empty.
    QVERIFY(store.insert("ugyfel", {{"sorszam", 4}, {"ugyfel_nev", "Írisz"}}) > 0);
}

void addTypeLookup(Table &t)
{
    t.setOrderFields({"sorszam"});
    // The key field, the looked-up table and that table's own key are all called tipus; tipus_nev
    // is both the new field's name and the column it shows.
    t.addLookupField("tipus_nev", "típus", "tipus", "tipus", "tipus", "tipus_nev", 25);
}

// Reads by row number, so the cursor does not have to move. It takes display texts, in which a
// null lookup appears as an empty string.
QStringList lookupColumn(Table &t)
{
    QStringList out;
    for (int row = 0; row < t.recordCount(); ++row)
        out.append(t.displayTextAt(row, t.fieldIndex("tipus_nev")));
    return out;
}

} // namespace

class TestLookupFields : public QObject
{
    Q_OBJECT

private slots:
    void lookupShowsNameOrEmpty();
    void lookupFollowsKeyWhileEditing();
    void lookupFollowsLookedUpTable();
    void lookupIsNotStored();
    void calculatedField();
};

void TestLookupFields::lookupShowsNameOrEmpty()
{
    TestStore store;
    addTypesAndPlaces(store);
    Table t(store.db, "ugyfel");
    addTypeLookup(t);
    QVERIFY2(t.open(), qPrintable(t.lastError()));

    const Field *f = t.field("tipus_nev");
    QVERIFY(f);
    QCOMPARE(f->kind, Field::Kind::Lookup);
    QCOMPARE(f->title(), QStringLiteral("típus"));
    // The unmatched key and the missing key look alike here: both give an empty text.
    QCOMPARE(lookupColumn(t), (QStringList{"Panzió", "Hotel", "", ""}));
    QCOMPARE(t.value("tipus_nev").toString(), QStringLiteral("Panzió"));
    QVERIFY(t.moveTo(2));
    // Behind the empty text the value is null, not an empty string.
    QVERIFY(t.value("tipus_nev").isNull());
}

void TestLookupFields::lookupFollowsKeyWhileEditing()
{
    TestStore store;
    addTypesAndPlaces(store);
    Table t(store.db, "ugyfel");
    addTypeLookup(t);
    QVERIFY(t.open());
    QSignalSpy changed(&t, &Dataset::fieldChanged);

    QVERIFY(t.edit());
    QVERIFY(t.setValue("tipus", 2));
    QCOMPARE(t.value("tipus_nev").toString(), QStringLiteral("Hotel"));
    // Setting the key must announce the dependent field too, or a view bound to it would keep the
    // old name. Only its presence among the signals is required, not how many there are or in what
    // order.
    QVERIFY(changed.contains(QVariantList{t.fieldIndex("tipus_nev")}));
    // Going from a known key to an unknown one and then to null must clear the name each time, not
    // leave "Hotel" standing.
    QVERIFY(t.setValue("tipus", 7));
    QVERIFY(t.value("tipus_nev").isNull());
    QVERIFY(t.setValue("tipus", QVariant()));
    QVERIFY(t.value("tipus_nev").isNull());
    QVERIFY(t.setValue("tipus", 2));
    QVERIFY(t.post());
    // The name is still right once the edit has been stored.
    QCOMPARE(t.value("tipus_nev").toString(), QStringLiteral("Hotel"));

    // A new row looks up its key too.
    QVERIFY(t.insert());
    // A new row has no key yet, and must not carry over the name from the row before it.
    QVERIFY(t.value("tipus_nev").isNull());
    QVERIFY(t.setValue("tipus", 1));
    QCOMPARE(t.value("tipus_nev").toString(), QStringLiteral("Panzió"));
}

// The code-list window stores through its own cursor on the same connection;
// the register's lookup shows the new name without being reopened.
void TestLookupFields::lookupFollowsLookedUpTable()
{
    TestStore store;
    addTypesAndPlaces(store);
    Table places(store.db, "ugyfel");
    addTypeLookup(places);
    QVERIFY(places.open());
    QCOMPARE(places.value("tipus_nev").toString(), QStringLiteral("Panzió"));
    // Created after open, so it counts only the signals caused by the changes made through the
    // other cursor.
    QSignalSpy current(&places, &Dataset::currentChanged);

    Table types(store.db, "tipus");
    QVERIFY(types.open());
    QVERIFY(types.locate("tipus", 1));
    QVERIFY(types.edit());
    QVERIFY(types.setValue("tipus_nev", "Vendégház"));
    QVERIFY(types.post());

    QCOMPARE(places.value("tipus_nev").toString(), QStringLiteral("Vendégház"));
    // The current row of places shows the renamed type, so its listeners have to be told, though
    // nothing was edited through places itself.
    QVERIFY(current.count() > 0);
    QCOMPARE(lookupColumn(places), (QStringList{"Vendégház", "Hotel", "", ""}));

    // A type added for key 9 fills the row that had none.
    QVERIFY(types.insert());
    QVERIFY(types.setValue("tipus", 9));
    QVERIFY(types.setValue("tipus_nev", "Kemping"));
    QVERIFY(types.post());
    QCOMPARE(lookupColumn(places), (QStringList{"Vendégház", "Hotel", "Kemping", ""}));

    // A deleted type leaves its places with an empty name.
    QVERIFY(types.locate("tipus", 2));
    QVERIFY(types.remove());
    QCOMPARE(lookupColumn(places), (QStringList{"Vendégház", "", "Kemping", ""}));
    // Removing a type empties the name but keeps the place: all four rows remain.
    QCOMPARE(places.recordCount(), 4);
}

void TestLookupFields::lookupIsNotStored()
{
    TestStore store;
    addTypesAndPlaces(store);
    Table t(store.db, "ugyfel");
    addTypeLookup(t);
    QVERIFY(t.open());
    QVERIFY(t.edit());
    // A lookup field refuses a value. The edit stays open, so the next field can still be set and
    // posted.
    QVERIFY(!t.setValue("tipus_nev", "Kastély"));
    QVERIFY(t.setValue("ugyfel_nev", "Fenyő Vendégház"));
    QVERIFY2(t.post(), qPrintable(t.lastError()));
    // Asked of the store directly, past the cursor: the refused name has not reached the tipus
    // table.
    QCOMPARE(store.scalar("SELECT tipus_nev FROM tipus WHERE tipus = 1").toString(), QStringLiteral("Panzió"));
    QCOMPARE(t.value("tipus_nev").toString(), QStringLiteral("Panzió"));
}

void TestLookupFields::calculatedField()
{
    TestStore store;
    QVERIFY(store.insert("ugyfel", {{"sorszam", 1}, {"ossz_dij", 12345.0}, {"jutalek", 7.5}}) > 0);
    // This row has no jutalek, so the calculation must cope with a null.
    QVERIFY(store.insert("ugyfel", {{"sorszam", 2}, {"ossz_dij", 1000.0}}) > 0);

    Table t(store.db, "ugyfel");
    t.setOrderFields({"sorszam"});
    t.addCalculatedField("jut_osszeg", "jutalék", FieldType::Float, 0, [](const Record &r) {
        // NullFloat lets a missing number count as 0, so the second row gives 1000 * 0 / 100 = 0
        // and not a null.
        return QVariant(NullFloat(r.value("ossz_dij")) * NullFloat(r.value("jutalek")) / 100);
    });
    t.setDisplayFormat("jut_osszeg", "### ### ##0");
    QVERIFY(t.open());

    // 12345 * 7.5 / 100 = 925.875. The value keeps its decimals, while the display format rounds
    // it to 926.
    QCOMPARE(t.value("jut_osszeg").toDouble(), 925.875);
    QCOMPARE(t.displayText("jut_osszeg"), QStringLiteral("926"));
    // The second row is computed from its own values while the cursor stands on the first.
    QCOMPARE(t.valueAt(1, t.fieldIndex("jut_osszeg")).toDouble(), 0.0);

    // Recomputed from the edited values, and never written.
    QVERIFY(t.edit());
    QVERIFY(t.setValue("jutalek", 10.0));
    // 12345 * 10 / 100 = 1234.5 before anything is posted. The text rounds the half up and groups
    // the thousands: "1 235".
    QCOMPARE(t.value("jut_osszeg").toDouble(), 1234.5);
    QCOMPARE(t.displayText("jut_osszeg"), QStringLiteral("1 235"));
    QVERIFY(!t.setValue("jut_osszeg", 1.0));
    QVERIFY2(t.post(), qPrintable(t.lastError()));
    QCOMPARE(t.value("jut_osszeg").toDouble(), 1234.5);
    // Moving on computes the field afresh for the second row, with nothing left over from the
    // first.
    t.next();
    QCOMPARE(t.value("jut_osszeg").toDouble(), 0.0);
}

QTEST_GUILESS_MAIN(TestLookupFields)
#include "TestLookupFields.moc"
