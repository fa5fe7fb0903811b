// The shared helpers: NULL-safe conversions and number allocation.

#include "datastore/Seged.h"
#include "datastore/Table.h"
#include "common/TestStore.h"

#include <QTest>

#include <memory>

using namespace lodrin;
using lodrin::test::TestStore;

// Checks the conversions of column values to text and numbers, then the giving out of numbers.
// KovetkezoAzon proposes the highest stored number plus one without reserving it; postNumbered
// stores the row and, if another desk has taken the number meanwhile, gives it the next one and
// says so in a notice. The later tests therefore let a second connection store between those two
// steps, and at last let several threads do so at once.
class TestSeged : public QObject
{
    Q_OBJECT

private slots:
    void nullConversions_data();
    void nullConversions();
    void notANumberThrows_data();
    void notANumberThrows();
    void nextPlaceNumber();
    void nextPlaceNumberAfterDeletingHighest();
    void nextNumberNamesMatchedWithoutCase();
    void nextNumberRefusesUnknownNames_data();
    void nextNumberRefusesUnknownNames();
    void nextBookingNumber();
    void numberStoredMeanwhileIsReplaced_data();
    void numberStoredMeanwhileIsReplaced();
    void refusedStoreKeepsShownNumber();
    void desksStoringAtOnceNeverShareANumber();
};

namespace {

// Table and column, then the two phrases the notice to the user is built from: what the number is
// called and what the new row is called.
const NumberedColumn kNumbered{QStringLiteral("ugyfel"), QStringLiteral("sorszam"), QStringLiteral("sorszámot"),
                               QStringLiteral("az új szálláshely")};

// A second desk on the same store.
std::unique_ptr<Database> otherDesk(const Database &db)
{
    // Qt keeps connections by name, and adding one under a name in use replaces the first, so each
    // desk needs a name of its own.
    auto desk = std::make_unique<Database>(lodrin::test::uniqueConnectionName("masik"));
    QString error;
    // A failure is only logged here and the desk is returned closed; the caller must check
    // isOpen().
    if (!desk->open(db.address(), &error, Database::WarmUp::No))
        qWarning("second desk: %s", qPrintable(error));
    return desk;
}

// Starts a new row of `table` showing MAX+1 of the column, as the windows do.
bool startNumbered(Table &table, const NumberedColumn &numbered)
{
    // The number is only shown, not held: nothing is stored until the row is posted, so two desks
    // may be shown the same one. If no number can be had, no row is started.
    const std::optional<int> next = KovetkezoAzon(table.database(), numbered.table, numbered.column);
    return next && table.insert() && table.setValue(numbered.column, *next);
}

} // namespace

void TestSeged::nullConversions_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("asString");
    QTest::addColumn<int>("asInt");
    QTest::addColumn<double>("asFloat");

    QTest::newRow("invalid") << QVariant() << "" << 0 << 0.0;
    // A QVariant made from a type alone is a null that still knows its type, unlike the invalid
    // one above; both must convert to empty text and zero.
    QTest::newRow("null integer column") << QVariant(QMetaType::fromType<int>()) << "" << 0 << 0.0;
    QTest::newRow("null float column") << QVariant(QMetaType::fromType<double>()) << "" << 0 << 0.0;
    QTest::newRow("null text column") << QVariant(QMetaType::fromType<QString>()) << "" << 0 << 0.0;
    QTest::newRow("integer") << QVariant(42) << "42" << 42 << 42.0;
    QTest::newRow("negative") << QVariant(-7) << "-7" << -7 << -7.0;
    QTest::newRow("number as text") << QVariant("17") << "17" << 17 << 17.0;
    QTest::newRow("whole float") << QVariant(3.0) << "3" << 3 << 3.0;
    QTest::newRow("largest 32-bit") << QVariant(qlonglong(2147483647)) << "2147483647" << 2147483647 << 2147483647.0;
    // 2147483648 does not fit an int and the minus is applied only afterwards, hence the LL and
    // the cast.
    QTest::newRow("smallest 32-bit, as text") << QVariant("-2147483648") << "-2147483648" << int(-2147483648LL)
                                              << -2147483648.0;
    // A decimal text with nothing after the point is whole enough for NullInt, while NullStr
    // leaves the text as it is.
    QTest::newRow("whole number as decimal text") << QVariant("12.0") << "12.0" << 12 << 12.0;
}

void TestSeged::nullConversions()
{
    QFETCH(QVariant, value);
    QFETCH(QString, asString);
    QFETCH(int, asInt);
    QFETCH(double, asFloat);

    QCOMPARE(NullStr(value), asString);
    QCOMPARE(NullInt(value), asInt);
    QCOMPARE(NullFloat(value), asFloat);
}

void TestSeged::notANumberThrows_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("intThrows");
    QTest::addColumn<bool>("floatThrows");

    QTest::newRow("letters") << QVariant("abc") << true << true;
    // Empty text is not NULL: it throws, where a null text column gives 0.
    QTest::newRow("empty text") << QVariant("") << true << true;
    QTest::newRow("number then letters") << QVariant("12abc") << true << true;
    // A fraction is refused as an integer, not rounded or cut, but is a proper float.
    QTest::newRow("fraction as integer") << QVariant("7.5") << true << false;
    // 4294967296 is 2 to the 32nd; cut to 32 bits it would quietly become 0.
    QTest::newRow("beyond 32 bits") << QVariant(qlonglong(4294967296)) << true << false;
    QTest::newRow("beyond 32 bits, as text") << QVariant("4294967296") << true << false;
    QTest::newRow("beyond 32 bits, as float") << QVariant(5e9) << true << false;
    // One below the smallest int; wrapped round it would come out as 2147483647.
    QTest::newRow("below 32 bits") << QVariant(qlonglong(-2147483649)) << true << false;
}

void TestSeged::notANumberThrows()
{
    QFETCH(QVariant, value);
    QFETCH(bool, intThrows);
    QFETCH(bool, floatThrows);

    if (intThrows) {
        QVERIFY_THROWS_EXCEPTION(Error, NullInt(value));
        // The macro above checks only the type of the exception, so the call is made again to see
        // that its message names the refused value.
        try {
            NullInt(value);
        } catch (const Error &e) {
            QVERIFY(e.message().contains(value.toString()));
        }
    }
    if (floatThrows)
        QVERIFY_THROWS_EXCEPTION(Error, NullFloat(value));
}

void TestSeged::nextPlaceNumber()
{
    TestStore store;
    QString error;
    // With no rows there is no highest number, and counting starts at 1.
    QCOMPARE(KovetkezoAzon(store.db, "ugyfel", "sorszam", &error), std::optional<int>(1));

    QVERIFY(store.insert("ugyfel", {{"sorszam", 3}}) > 0);
    QVERIFY(store.insert("ugyfel", {{"sorszam", 7}}) > 0);
    // One more than the highest, 7; the unused numbers between 3 and 7 are not filled.
    QCOMPARE(KovetkezoAzon(store.db, "ugyfel", "sorszam", &error), std::optional<int>(8));

    // A place without a number does not count, whatever its key.
    QVERIFY(store.insert("ugyfel", {{"ugyfel_nev", "számozatlan"}}) > 0);
    QVERIFY(store.insert("ugyfel", {{"ugyfel", 500}, {"ugyfel_nev", "nagy kulcs"}}) > 0);
    QCOMPARE(KovetkezoAzon(store.db, "ugyfel", "sorszam", &error), std::optional<int>(8));

    // The key of the type list is allocated the same way.
    QCOMPARE(KovetkezoAzon(store.db, "tipus", "tipus", &error), std::optional<int>(1));
    QVERIFY(store.insert("tipus", {{"tipus", 4}, {"tipus_nev", "Hotel"}}) > 0);
    QCOMPARE(KovetkezoAzon(store.db, "tipus", "tipus", &error), std::optional<int>(5));
}

void TestSeged::nextPlaceNumberAfterDeletingHighest()
{
    TestStore store;
    Table places(store.db, "ugyfel");
    // Ordering by the number makes last() below the row with the highest one.
    places.setOrderFields({"sorszam"});
    QVERIFY(places.open());
    // Each round must see the row posted in the round before: the numbers are 1 and 2, and the
    // next would be 3.
    for (int i = 0; i < 2; ++i) {
        const auto next = KovetkezoAzon(store.db, "ugyfel", "sorszam");
        QVERIFY(next);
        QVERIFY(places.insert());
        QVERIFY(places.setValue("sorszam", *next));
        QVERIFY(places.post());
    }
    QCOMPARE(KovetkezoAzon(store.db, "ugyfel", "sorszam"), std::optional<int>(3));

    places.last();
    QCOMPARE(places.value("sorszam").toInt(), 2);
    QVERIFY(places.remove());
    // The number comes from the rows now stored, with no memory of deleted ones, so 2 is given out
    // again.
    QCOMPARE(KovetkezoAzon(store.db, "ugyfel", "sorszam"), std::optional<int>(2));
}

void TestSeged::nextNumberNamesMatchedWithoutCase()
{
    TestStore store;
    QVERIFY(store.insert("ugyfel", {{"sorszam", 12}}) > 0);
    QCOMPARE(KovetkezoAzon(store.db, "Ugyfel", "SORSZAM"), std::optional<int>(13));
}

// Table and column names cannot be bound as parameters, so they have to be checked against the
// known names before they go into a statement. The rows try plain unknown names, names that close
// the quotes and add a statement, and an expression that would be valid SQL in place of a column.
void TestSeged::nextNumberRefusesUnknownNames_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");

    QTest::newRow("unknown table") << "nincs" << "sorszam";
    QTest::newRow("unknown column") << "ugyfel" << "nincs";
    QTest::newRow("statement in table") << "ugyfel\"; DELETE FROM ugyfel; --" << "sorszam";
    QTest::newRow("statement in column") << "ugyfel" << "sorszam\") FROM ugyfel; DELETE FROM ugyfel; --";
    QTest::newRow("subquery as column") << "ugyfel" << "(SELECT count(*) FROM felhasznalo)";
    QTest::newRow("empty") << "" << "";
}

void TestSeged::nextNumberRefusesUnknownNames()
{
    QFETCH(QString, table);
    QFETCH(QString, column);

    TestStore store;
    QVERIFY(store.insert("ugyfel", {{"sorszam", 5}}) > 0);
    QString error;
    // A refusal is an empty optional with a message, not a number such as 0 or 1 that a caller
    // might store.
    QCOMPARE(KovetkezoAzon(store.db, table, column, &error), std::nullopt);
    QVERIFY(!error.isEmpty());
    // Both tables still have the one row they had, so nothing hidden in the names was run.
    QCOMPARE(store.count("ugyfel"), 1);
    QCOMPARE(store.count("felhasznalo"), 1);
}

void TestSeged::nextBookingNumber()
{
    TestStore store;
    QCOMPARE(KovetkezoFoglalaz(store.db), std::optional<int>(1));
    QVERIFY(store.insert("foglalas", {{"foglalaz", 12}, {"ugyfel", 1}}) > 0);
    QVERIFY(store.insert("foglalas", {{"foglalaz", 5}, {"ugyfel", 2}}) > 0);
    QVERIFY(store.insert("foglalas", {{"ugyfel", 3}}) > 0);
    // The highest is 12, though 5 was stored after it; the booking without a number does not
    // count.
    QCOMPARE(KovetkezoFoglalaz(store.db), std::optional<int>(13));
    // Over all places, not only one.
    QVERIFY(store.exec("DELETE FROM foglalas WHERE ugyfel = 1"));
    QCOMPARE(KovetkezoFoglalaz(store.db), std::optional<int>(6));
}

void TestSeged::numberStoredMeanwhileIsReplaced_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");

    QTest::newRow("place number") << "ugyfel" << "sorszam";
    QTest::newRow("booking number") << "foglalas" << "foglalaz";
    QTest::newRow("code list key") << "tipus" << "tipus";
}

// Two desks start a new row each, both shown the same number: both are
// stored, the second under the next number with a word to its user. A row
// being edited keeps its number, taken as it is.
void TestSeged::numberStoredMeanwhileIsReplaced()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    const NumberedColumn numbered{table, column, QStringLiteral("számot"), QStringLiteral("az új sor")};

    TestStore store;
    // With 3 stored, both desks below are shown 4.
    QVERIFY(store.insert(table, {{column, 3}}) > 0);
    const std::unique_ptr<Database> other = otherDesk(store.db);
    QVERIFY(other->isOpen());
    Table first(store.db, table);
    Table second(*other, table);
    QVERIFY(first.open() && second.open());
    QVERIFY(startNumbered(first, numbered));
    // Must come before the first desk posts, or this one would be shown 5 and there would be no
    // clash to settle.
    QVERIFY(startNumbered(second, numbered));
    QCOMPARE(second.value(column).toInt(), 4);

    QString notice, error;
    QVERIFY2(postNumbered(first, numbered, &notice, &error), qPrintable(error));
    // The first desk finds 4 still free and stores it, so there is nothing to tell its user.
    QCOMPARE(notice, QString());
    QVERIFY2(postNumbered(second, numbered, &notice, &error), qPrintable(error));
    QCOMPARE(notice, QStringLiteral("A(z) 4 számot közben egy másik munkahely kiadta; az új sor a(z) 5 számot kapta."));
    QCOMPARE(second.value(column).toInt(), 5);

    QVERIFY(second.locate(column, 3));
    QVERIFY(second.edit() && second.setValue(column, 3));
    QVERIFY2(postNumbered(second, numbered, &notice, &error), qPrintable(error));
    // The notice held the text of the post before, so postNumbered must also empty it when the
    // number stays.
    QCOMPARE(notice, QString());
    QCOMPARE(store.rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(column, table)),
             (QStringList{"3", "4", "5"}));
    other->close();
}

// A store refused after the number was replaced leaves the row pending with
// the number its user was shown; the next OK claims again.
void TestSeged::refusedStoreKeepsShownNumber()
{
    TestStore store;
    Table places(store.db, "ugyfel");
    QVERIFY(places.open());
    // The store is still empty, so the row is shown number 1.
    QVERIFY(startNumbered(places, kNumbered));
    QVERIFY(places.setValue("ugyfel_nev", "Tiltott"));
    // Takes number 1 after it was shown, so posting has to move the row on to 2 before the store
    // refuses it.
    QVERIFY(store.insert("ugyfel", {{"sorszam", 1}, {"ugyfel_nev", "Másik"}}) > 0);
    // The trigger is written for either engine and refuses only rows named "Tiltott", so the
    // insert above is untouched and the corrected name passes later.
    if (TestStore::onServer())
        QVERIFY(store.exec({"CREATE FUNCTION tilt() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE 'tiltott név'; END$$",
                            "CREATE TRIGGER tilt BEFORE INSERT ON ugyfel FOR EACH ROW WHEN (NEW.ugyfel_nev = 'Tiltott') "
                            "EXECUTE FUNCTION tilt()"}));
    else
        QVERIFY(store.exec("CREATE TRIGGER tilt BEFORE INSERT ON ugyfel WHEN NEW.ugyfel_nev = 'Tiltott' "
                           "BEGIN SELECT RAISE(ABORT, 'tiltott név'); END"));

    QString notice, error;
    QVERIFY(!postNumbered(places, kNumbered, &notice, &error));
    QVERIFY2(error.contains(QStringLiteral("tiltott név")), qPrintable(error));
    // No notice: 2 was never stored, so the user must not be told of it.
    QCOMPARE(notice, QString());
    // Still an unsaved new row with the name as typed, and its number back at 1 rather than the 2
    // that was tried.
    QCOMPARE(places.state(), Dataset::State::Insert);
    QCOMPARE(places.value("sorszam").toInt(), 1);
    QCOMPARE(places.value("ugyfel_nev").toString(), QStringLiteral("Tiltott"));

    QVERIFY(places.setValue("ugyfel_nev", "Javított"));
    QVERIFY2(postNumbered(places, kNumbered, &notice, &error), qPrintable(error));
    // Number 1 is still taken, so the second attempt moves on to 2 again and this time reports it.
    QVERIFY(notice.contains(QStringLiteral("a(z) 2 sorszámot kapta")));
    QCOMPARE(store.rows("SELECT sorszam, ugyfel_nev FROM ugyfel ORDER BY sorszam"),
             (QStringList{QStringLiteral("1|Másik"), QStringLiteral("2|Javított")}));
}

// Desks storing new places at the same moment, each on its own connection
// and thread: every place is stored, each under a number of its own.
void TestSeged::desksStoringAtOnceNeverShareANumber()
{
    TestStore store;
    constexpr int kDesks = 3;
    constexpr int kPlacesEach = 15;
    // QVERIFY cannot be used in a function that returns a value, so each desk hands back its error
    // as text, empty when all its places were stored, and the check is made afterwards for all of
    // them.
    const QStringList failures = store.atDesksAtOnce(kDesks, [](Database &db, int d) {
        Table places(db, "ugyfel");
        if (!places.open())
            return places.lastError();
        for (int i = 0; i < kPlacesEach; ++i) {
            QString notice;
            QString error;
            // The steps before postNumbered do not fill in the error; when it is empty the table's
            // own message is returned instead.
            if (!startNumbered(places, kNumbered) || !places.setValue("ugyfel_nev", QStringLiteral("%1/%2").arg(d).arg(i))
                || !postNumbered(places, kNumbered, &notice, &error))
                return error.isEmpty() ? places.lastError() : error;
        }
        return QString();
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));

    QStringList expected;
    // 3 desks with 15 places each must give exactly 1 to 45: a shared number would show as a
    // repeat, a lost place or a skipped number as a gap.
    for (int n = 1; n <= kDesks * kPlacesEach; ++n)
        expected.append(QString::number(n));
    QCOMPARE(store.rows("SELECT sorszam FROM ugyfel ORDER BY sorszam"), expected);
}

QTEST_GUILESS_MAIN(TestSeged)
#include "TestSeged.moc"
