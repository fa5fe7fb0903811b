// The states of a table cursor and its edit cycle: insert, edit, post,
// cancel, remove, emptying, refresh, and the position of the current row.

#include "datastore/Table.h"
#include "common/TestStore.h"

#include <QSignalSpy>
#include <QTest>

using namespace lodrin;
using lodrin::test::TestStore;

namespace {

void addNames(TestStore &store, const QStringList &names)
{
    // Numbers the names from 1 in list order, so a second call on the same store starts at 1
    // again. A QVERIFY that fails here leaves only this helper; the calling test is marked as
    // failed but runs on.
    int sorszam = 1;
    for (const QString &n : names)
        QVERIFY(store.insert("ugyfel", {{"ugyfel_nev", n}, {"sorszam", sorszam++}}) > 0);
}

} // namespace

// Each test builds its own TestStore and shares no rows with the others; the slots ending in _data
// supply the parameters of the slot they are named after. The cycle under test goes from Browse to
// Insert or Edit and back by post() or cancel(), while a refused post() stays in the editing state
// with the typed values.
class TestTableEdit : public QObject
{
    Q_OBJECT

private slots:
    void insertPostTakesKeyAndPlace();
    void editPostMovesRowInOrder();
    void editCancelRestores();
    void insertCancelStoresNothing();
    void postFailureKeepsEdit_data();
    void postFailureKeepsEdit();
    void emptyTextStoredAsNull();
    void twoFieldKeyRefusesSamePair();
    void textKeyMustHaveAValue_data();
    void textKeyMustHaveAValue();
    void removeMovesToNextRow_data();
    void removeMovesToNextRow();
    void removeOnEmptyTableFails();
    void editOnEmptyTableInserts();
    void emptyTableRemovesAllRows();
    void refreshSeesOtherConnection();
    void secondDeskChangeIsNotOverwritten();
    void otherDesksStoresAppearWithoutRefresh();
    void lostServerConnectionKeepsTheTyping();
    void countAndPosition();
    void walkSetsEofAndBof();
    void openCursorsFollowEachOther();
    void quietWhileControlsDisabled();
    void transactionRollsBackUnlessCommitted();
};

void TestTableEdit::insertPostTakesKeyAndPlace()
{
    TestStore store;
    addNames(store, {"Anna", "Cecil", "Dénes"});
    // The greatest key is read from the store rather than assumed, and the new row is expected to
    // get exactly one more.
    const int before = store.scalar("SELECT max(ugyfel) FROM ugyfel").toInt();

    Table t(store.db, "ugyfel");
    t.setOrderFields({"ugyfel_nev"});
    QVERIFY(t.open());
    QSignalSpy posted(&t, &Dataset::afterPost);

    QVERIFY(t.insert());
    QCOMPARE(t.state(), Dataset::State::Insert);
    // The key is still NULL while the row is being typed; it is known only after post().
    QVERIFY(t.value("ugyfel").isNull());
    QVERIFY(t.setValue("ugyfel_nev", "Béla"));
    QVERIFY(t.setValue("sorszam", 4));
    QVERIFY(t.setValue("ugyfel", 999)); // the store gives the key, whatever was typed
    QVERIFY2(t.post(), qPrintable(t.lastError()));

    QCOMPARE(t.state(), Dataset::State::Browse);
    QCOMPARE(posted.count(), 1);
    QCOMPARE(t.recordCount(), 4);
    // recNo() counts from 1: Béla sorts between Anna and Cecil, so the new row is second of four
    // and stays the current one.
    QCOMPARE(t.recNo(), 2);
    QCOMPARE(t.value("ugyfel_nev").toString(), QStringLiteral("Béla"));
    QCOMPARE(t.value("ugyfel").toInt(), before + 1);
    // Asks the store itself, since the cursor could be showing its own buffer.
    QCOMPARE(store.scalar("SELECT ugyfel_nev FROM ugyfel WHERE ugyfel = " + QString::number(before + 1)).toString(),
             QStringLiteral("Béla"));
}

void TestTableEdit::editPostMovesRowInOrder()
{
    TestStore store;
    addNames(store, {"Anna", "Béla", "Cecil"});
    Table t(store.db, "ugyfel");
    t.setOrderFields({"ugyfel_nev"});
    QVERIFY(t.open());
    // moveTo() counts from 0 and recNo() from 1, so this is Anna, record 1.
    QVERIFY(t.moveTo(0));

    QVERIFY(t.edit());
    QVERIFY(t.setValue("ugyfel_nev", "Zsófia"));
    QVERIFY(t.isModified());
    QVERIFY2(t.post(), qPrintable(t.lastError()));
    // The order is now Béla, Cecil, Zsófia: the cursor follows its row from record 1 to record 3,
    // and Béla moves up to index 0.
    QCOMPARE(t.recNo(), 3);
    QCOMPARE(t.value("ugyfel_nev").toString(), QStringLiteral("Zsófia"));
    QCOMPARE(t.valueAt(0, t.fieldIndex("ugyfel_nev")).toString(), QStringLiteral("Béla"));
    QCOMPARE(store.scalar("SELECT count(*) FROM ugyfel WHERE ugyfel_nev = 'Anna'").toInt(), 0);
}

void TestTableEdit::editCancelRestores()
{
    TestStore store;
    addNames(store, {"Anna", "Béla"});
    Table t(store.db, "ugyfel");
    t.setOrderFields({"ugyfel_nev"});
    QVERIFY(t.open());
    QVERIFY(t.moveTo(1));
    QSignalSpy cancelled(&t, &Dataset::afterCancel);

    QVERIFY(t.edit());
    // Aladár would sort before Anna, so a position of 2 after the cancel also shows that the row
    // was not moved by the typing.
    QVERIFY(t.setValue("ugyfel_nev", "Aladár"));
    QVERIFY(t.setValue("jutalek", 12.5));
    t.cancel();

    QCOMPARE(t.state(), Dataset::State::Browse);
    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(t.recNo(), 2);
    QCOMPARE(t.value("ugyfel_nev").toString(), QStringLiteral("Béla"));
    // addNames() leaves jutalek unset, so the value before the edit was NULL and not 0.
    QVERIFY(t.value("jutalek").isNull());
    QVERIFY(!t.isModified());
    QCOMPARE(store.scalar("SELECT count(*) FROM ugyfel WHERE ugyfel_nev = 'Béla' AND jutalek IS NULL").toInt(), 1);
}

void TestTableEdit::insertCancelStoresNothing()
{
    TestStore store;
    addNames(store, {"Anna", "Béla"});
    Table t(store.db, "ugyfel");
    t.setOrderFields({"ugyfel_nev"});
    QVERIFY(t.open());
    QVERIFY(t.moveTo(1));

    QVERIFY(t.insert());
    QVERIFY(t.setValue("ugyfel_nev", "Cili"));
    t.cancel();
    QCOMPARE(t.recordCount(), 2);
    // Cancelling an insert goes back to the row that was current before it, here the one at index
    // 1.
    QCOMPARE(t.value("ugyfel_nev").toString(), QStringLiteral("Béla"));
    QCOMPARE(store.count("ugyfel"), 2);
}

void TestTableEdit::postFailureKeepsEdit_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("keyField");
    // A QVariant, because the key is a number in one table and a text in the other.
    QTest::addColumn<QVariant>("existingKey");
    QTest::addColumn<QString>("otherField");

    QTest::newRow("type key") << "tipus" << "tipus" << QVariant(1) << "tipus_nev";
    QTest::newRow("user name") << "felhasznalo" << "felhasznalo" << QVariant(TestStore::kUser) << "felhasznalo_nev";
}

// A duplicate primary key: the engine refuses, and the user keeps what they typed.
void TestTableEdit::postFailureKeepsEdit()
{
    QFETCH(QString, table);
    QFETCH(QString, keyField);
    QFETCH(QVariant, existingKey);
    QFETCH(QString, otherField);

    TestStore store;
    // Only the type table needs a row to collide with. A new store already has the user kUser,
    // otherwise the post below would succeed.
    if (table == "tipus")
        QVERIFY(store.insert("tipus", {{"tipus", 1}, {"tipus_nev", "Panzió"}}) > 0);
    const int rows = store.count(table);

    Table t(store.db, table);
    QVERIFY(t.open());
    QSignalSpy posted(&t, &Dataset::afterPost);

    QVERIFY(t.insert());
    QVERIFY(t.setValue(keyField, existingKey));
    QVERIFY(t.setValue(otherField, "Begépelt érték"));
    QVERIFY(!t.post());
    // Compared without regard to case, as SQLite writes "UNIQUE constraint failed" and PostgreSQL
    // "violates unique constraint".
    QVERIFY2(t.lastError().contains("UNIQUE", Qt::CaseInsensitive), qPrintable(t.lastError()));
    // The refused row is still being inserted: both typed values stay, afterPost is not sent and
    // the store has as many rows as before.
    QCOMPARE(t.state(), Dataset::State::Insert);
    QCOMPARE(t.value(keyField), existingKey);
    QCOMPARE(t.value(otherField).toString(), QStringLiteral("Begépelt érték"));
    QCOMPARE(posted.count(), 0);
    QCOMPARE(store.count(table), rows);

    // Corrected, the same row goes in.
    QVERIFY(t.setValue(keyField, table == "tipus" ? QVariant(2) : QVariant("masik")));
    QVERIFY2(t.post(), qPrintable(t.lastError()));
    QCOMPARE(store.count(table), rows + 1);

    // An edit that runs into the key of another row fails the same way.
    QVERIFY(t.locate(keyField, table == "tipus" ? QVariant(2) : QVariant("masik")));
    QVERIFY(t.edit());
    QVERIFY(t.setValue(keyField, existingKey));
    QVERIFY(!t.post());
    // The state tells which kind of edit failed: this one began on a stored row, so it stays in
    // Edit where the first one stayed in Insert.
    QCOMPARE(t.state(), Dataset::State::Edit);
    QCOMPARE(t.value(keyField), existingKey);
    // Ends the refused edit, after which the row shows its stored values again.
    t.cancel();
    QCOMPARE(t.value(otherField).toString(), QStringLiteral("Begépelt érték"));
}

void TestTableEdit::textKeyMustHaveAValue_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("otherField");
    QTest::newRow("user") << "felhasznalo" << "felhasznalo_nev";
    QTest::newRow("label layout") << "cimke" << "oszlop";
    QTest::newRow("agency") << "tulajdonos" << "telefon";
}

// An empty name is stored as NULL, and a key of NULL would name no row.
void TestTableEdit::textKeyMustHaveAValue()
{
    QFETCH(QString, table);
    QFETCH(QString, otherField);
    TestStore store;
    // Counted beforehand, since a new store is not empty in each of these tables: it has a user
    // already.
    const int rows = store.count(table);
    Table t(store.db, table);
    QVERIFY(t.open());
    QVERIFY(t.insert());
    // Gives the new row something to store while its key stays untouched. The value itself does
    // not matter, so 3 serves for the three columns.
    QVERIFY(t.setValue(otherField, 3));
    QVERIFY(!t.post());
    // Each engine's own words: "NOT NULL constraint failed", "violates not-null constraint".
    QVERIFY2(t.lastError().contains("NOT NULL", Qt::CaseInsensitive) || t.lastError().contains("not-null"),
             qPrintable(t.lastError()));
    QCOMPARE(store.count(table), rows);
}

void TestTableEdit::emptyTextStoredAsNull()
{
    TestStore store;
    addNames(store, {"Anna"});
    Table t(store.db, "ugyfel");
    QVERIFY(t.open());
    QVERIFY(t.edit());
    // The two ways to be empty: "" is an empty text that is not null in Qt, QString() is a null
    // one. The first goes into a field that was NULL already and must not turn it into a blank;
    // the second clears the name Anna.
    QVERIFY(t.setValue("cim_varos", ""));
    QVERIFY(t.setValue("ugyfel_nev", QString()));
    QVERIFY(t.post());
    QVERIFY(t.value("ugyfel_nev").isNull());
    // IS NULL does not match an empty text, so the count of 1 proves that both fields were stored
    // as NULL.
    QCOMPARE(store.scalar("SELECT count(*) FROM ugyfel WHERE ugyfel_nev IS NULL AND cim_varos IS NULL").toInt(), 1);
}

// A document path can be attached to a place once, and to another place as well.
void TestTableEdit::twoFieldKeyRefusesSamePair()
{
    TestStore store;
    Table docs(store.db, "megj");
    QVERIFY(docs.open());
    const QString path = QStringLiteral("/home/iroda/szerződések/Fenyő 2026.pdf");
    // The same path goes in under two places, so the path alone cannot be the key. A new store has
    // no place 7 or 8, and the document rows have to be accepted without them.
    for (int place : {7, 8}) {
        QVERIFY(docs.insert());
        QVERIFY(docs.setValue("ugyfel", place));
        QVERIFY(docs.setValue("doknev", path));
        QVERIFY(docs.setValue("datum", QDate(2026, 3, 1)));
        QVERIFY2(docs.post(), qPrintable(docs.lastError()));
    }
    // Repeats the pair of 7 and the path. The date is left out here and plays no part in the
    // refusal, which the error text has to put down to uniqueness.
    QVERIFY(docs.insert());
    QVERIFY(docs.setValue("ugyfel", 7));
    QVERIFY(docs.setValue("doknev", path));
    QVERIFY(!docs.post());
    QVERIFY2(docs.lastError().contains("UNIQUE", Qt::CaseInsensitive), qPrintable(docs.lastError()));
    QCOMPARE(store.count("megj"), 2);
}

void TestTableEdit::removeMovesToNextRow_data()
{
    // removeAt is an index from 0, expectedRecNo a position from 1. In name order the rows are
    // Anna, Béla, Cecil: removing index 1 takes Béla out, and Cecil moves up to record 2.
    QTest::addColumn<int>("removeAt");
    QTest::addColumn<QString>("expectedCurrent");
    QTest::addColumn<int>("expectedRecNo");

    QTest::newRow("first") << 0 << "Béla" << 1;
    QTest::newRow("middle") << 1 << "Cecil" << 2;
    QTest::newRow("last goes to the new last") << 2 << "Béla" << 2;
}

void TestTableEdit::removeMovesToNextRow()
{
    QFETCH(int, removeAt);
    QFETCH(QString, expectedCurrent);
    QFETCH(int, expectedRecNo);

    TestStore store;
    // Inserted in another order than the names sort in, so the positions depend on the order field
    // and not on the order of storing.
    addNames(store, {"Cecil", "Anna", "Béla"});
    Table t(store.db, "ugyfel");
    t.setOrderFields({"ugyfel_nev"});
    QVERIFY(t.open());
    QVERIFY(t.moveTo(removeAt));
    QSignalSpy deleted(&t, &Dataset::afterDelete);

    QVERIFY2(t.remove(), qPrintable(t.lastError()));
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(t.recordCount(), 2);
    QCOMPARE(t.value("ugyfel_nev").toString(), expectedCurrent);
    QCOMPARE(t.recNo(), expectedRecNo);
    QCOMPARE(store.count("ugyfel"), 2);
}

void TestTableEdit::removeOnEmptyTableFails()
{
    TestStore store;
    Table t(store.db, "ugyfel");
    QVERIFY(t.open());
    QSignalSpy deleted(&t, &Dataset::afterDelete);
    // With no current row remove() has to report failure and a reason, and must not announce a
    // deletion.
    QVERIFY(!t.remove());
    QVERIFY(!t.lastError().isEmpty());
    QCOMPARE(deleted.count(), 0);
    QCOMPARE(t.state(), Dataset::State::Browse);

    // Removing the last row leaves an empty cursor that refuses the next remove.
    addNames(store, {"Anna"});
    // The row came in through the store helper and not through this cursor, so it is read in
    // before it can be removed.
    QVERIFY(t.refresh());
    QVERIFY(t.remove());
    QCOMPARE(t.recordCount(), 0);
    // Position 0 stands for no current row, and an empty cursor is at its end and at its beginning
    // at once.
    QCOMPARE(t.recNo(), 0);
    QVERIFY(t.eof() && t.bof());
    QVERIFY(!t.remove());
}

void TestTableEdit::editOnEmptyTableInserts()
{
    TestStore store;
    Table t(store.db, "ugyfel");
    QVERIFY(t.open());
    // There is no row to edit, so edit() starts a new one; a form can call it without looking at
    // the count first.
    QVERIFY(t.edit());
    QCOMPARE(t.state(), Dataset::State::Insert);
    QVERIFY(t.setValue("ugyfel_nev", "Első"));
    QVERIFY(t.post());
    QCOMPARE(t.recordCount(), 1);
    QCOMPARE(store.count("ugyfel"), 1);
}

void TestTableEdit::emptyTableRemovesAllRows()
{
    TestStore store;
    addNames(store, {"Anna", "Béla", "Cecil"});
    // A row in another table, to show that emptyTable() clears only the table of its cursor.
    QVERIFY(store.insert("tipus", {{"tipus", 1}, {"tipus_nev", "Hotel"}}) > 0);
    Table t(store.db, "ugyfel");
    QVERIFY(t.open());
    QVERIFY(t.emptyTable());
    QCOMPARE(t.recordCount(), 0);
    QVERIFY(t.eof());
    QCOMPARE(store.count("ugyfel"), 0);
    QCOMPARE(store.count("tipus"), 1);
}

void TestTableEdit::refreshSeesOtherConnection()
{
    TestStore store;
    addNames(store, {"Anna", "Cecil"});
    Table t(store.db, "ugyfel");
    t.setOrderFields({"ugyfel_nev"});
    QVERIFY(t.open());
    QVERIFY(t.moveTo(1));

    // Qt keeps its connections by name for the whole process, so a second connection needs a name
    // that is not in use.
    Database other(lodrin::test::uniqueConnectionName("masik"));
    QVERIFY(other.open(store.db.address()));
    QVERIFY(Query::exec(other, "INSERT INTO ugyfel (ugyfel_nev) VALUES ('Béla')"));
    QVERIFY(Query::exec(other, "UPDATE ugyfel SET cim_varos = 'Pécs' WHERE ugyfel_nev = 'Cecil'"));
    // The rows written over the other connection are not counted yet; refresh() brings them in.
    QCOMPARE(t.recordCount(), 2);

    QVERIFY(t.refresh());
    QCOMPARE(t.recordCount(), 3);
    QCOMPARE(t.value("ugyfel_nev").toString(), QStringLiteral("Cecil")); // the current row stays current
    // Béla now sorts before Cecil, so the same row has moved from record 2 to record 3.
    QCOMPARE(t.recNo(), 3);
    QCOMPARE(t.value("cim_varos").toString(), QStringLiteral("Pécs"));

    QVERIFY(Query::exec(other, "DELETE FROM ugyfel WHERE ugyfel_nev = 'Cecil'"));
    QVERIFY(t.refresh());
    QCOMPARE(t.recordCount(), 2);
    // The current row is gone and it was the last one, so the cursor falls back to the new last
    // row, record 2, just as remove() does.
    QCOMPARE(t.recNo(), 2);
    QCOMPARE(t.value("ugyfel_nev").toString(), QStringLiteral("Béla"));
}

void TestTableEdit::secondDeskChangeIsNotOverwritten()
{
    if (!TestStore::onServer())
        QSKIP("one desk: a data folder has no other desk");
    TestStore store;
    // The keys are given here, so that the checks below can name the rows by number.
    QVERIFY(store.insert("ugyfel", {{"ugyfel", 1}, {"sorszam", 1}, {"ugyfel_nev", "Régi Ház"}, {"jutalek", 10.0}}) > 0);
    QVERIFY(store.insert("ugyfel", {{"ugyfel", 2}, {"sorszam", 2}, {"ugyfel_nev", "Másik Ház"}}) > 0);
    Database otherDesk(test::uniqueConnectionName());
    QVERIFY(otherDesk.open(store.db.address()));
    Table here(store.db, "ugyfel");
    Table there(otherDesk, "ugyfel");
    for (Table *t : {&here, &there}) {
        // By sorszam the first place is the current row at both desks after open(), so the two
        // edits meet on the same row.
        t->setOrderFields({"sorszam"});
        QVERIFY(t->open());
    }

    // Both desks edit the same place; the other one stores first.
    QVERIFY(here.edit() && there.edit());
    QVERIFY(there.setValue("ugyfel_nev", "Ott írt Ház") && there.setValue("jutalek", 12.0) && there.post());
    // Three cases in one row: the name is typed at both desks, jutalek only there and the
    // telephone only here.
    QVERIFY(here.setValue("ugyfel_nev", "Itt írt Ház") && here.setValue("kapcs_telefon", "06-1-111-1111"));
    QVERIFY(!here.post());
    QVERIFY2(here.lastError().contains("másik munkahely időközben módosította"), qPrintable(here.lastError()));
    // The message also quotes the value the other desk stored, so the user can see what the typing
    // would replace.
    QVERIFY2(here.lastError().contains("Ott írt Ház"), qPrintable(here.lastError()));
    // The typing stays, the field typed only there is taken over; OK again stores both.
    QVERIFY(here.isEditing());
    QCOMPARE(here.value("ugyfel_nev").toString(), QStringLiteral("Itt írt Ház"));
    // jutalek was 10 when this edit began and was not touched here, so it now shows the 12 stored
    // at the other desk.
    QCOMPARE(here.value("jutalek").toDouble(), 12.0);
    // The second post succeeds because the failed one has taken in the other desk's row; what is
    // typed here now wins for the name.
    QVERIFY2(here.post(), qPrintable(here.lastError()));
    QCOMPARE(store.rows("SELECT ugyfel_nev, kapcs_telefon, jutalek FROM ugyfel WHERE ugyfel = 1"),
             QStringList{"Itt írt Ház|06-1-111-1111|12"});

    // A row deleted at the other desk is not stored again.
    QVERIFY(here.moveToRowId(2) && there.moveToRowId(2));
    QVERIFY(here.edit() && here.setValue("ugyfel_nev", "Új név"));
    QVERIFY(there.remove());
    // The row to be updated no longer exists. The post has to fail rather than put the place back,
    // so one row is left.
    QVERIFY(!here.post());
    QVERIFY2(here.lastError().contains("törölte"), qPrintable(here.lastError()));
    QCOMPARE(store.count("ugyfel"), 1);
}

void TestTableEdit::otherDesksStoresAppearWithoutRefresh()
{
    if (!TestStore::onServer())
        QSKIP("one desk: a data folder has no other desk");
    TestStore store;
    for (int i = 1; i <= 3; ++i)
        QVERIFY(store.insert("ugyfel", {{"ugyfel", i}, {"sorszam", i}, {"ugyfel_nev", QStringLiteral("Hely %1").arg(i)}}) > 0);
    Database otherDesk(test::uniqueConnectionName());
    QVERIFY(otherDesk.open(store.db.address()));
    Table here(store.db, "ugyfel");
    here.setOrderFields({"ugyfel_nev"});
    QVERIFY(here.open());
    // Reads the rows by index, so looking at the list does not move the current row of the cursor.
    const auto names = [&here] {
        QStringList out;
        for (int i = 0; i < here.recordCount(); ++i)
            out.append(here.valueAt(i, here.fieldIndex("ugyfel_nev")).toString());
        return out;
    };
    Table there(otherDesk, "ugyfel");
    QVERIFY(there.open());

    // A new place, a renamed one (it moves in the name order) and a deleted one.
    QVERIFY(there.insert() && there.setValue("ugyfel_nev", "Árnyas Lak") && there.setValue("sorszam", 4) && there.post());
    // QTRY_COMPARE runs the event loop until the lists agree or its time is up, which lets the
    // news from the other desk arrive. The cursor here is not refreshed by the test at any point.
    QTRY_COMPARE(names(), (QStringList{"Árnyas Lak", "Hely 1", "Hely 2", "Hely 3"}));
    // Hely 1 was second in the list; as Zöld Ház it has to leave that place and turn up at the
    // end.
    QVERIFY(there.locate("ugyfel", 1) && there.edit() && there.setValue("ugyfel_nev", "Zöld Ház") && there.post());
    QTRY_COMPARE(names(), (QStringList{"Árnyas Lak", "Hely 2", "Hely 3", "Zöld Ház"}));
    QVERIFY(there.locate("ugyfel", 2) && there.remove());
    QTRY_COMPARE(names(), (QStringList{"Árnyas Lak", "Hely 3", "Zöld Ház"}));

    // What the user is typing is left alone; the row follows after the post.
    QVERIFY(here.locate("ugyfel", 3) && here.edit() && here.setValue("kapcs_telefon", "06-30-123-4567"));
    QVERIFY(there.locate("ugyfel", 3) && there.edit() && there.setValue("ugyfel_nev", "Hegyi Ház") && there.post());
    // A fixed wait, because the value is expected not to change: a QTRY_COMPARE would pass at
    // once, before the other desk's store had a chance to arrive.
    QTest::qWait(300);
    QCOMPARE(here.value("ugyfel_nev").toString(), QStringLiteral("Hely 3"));
}

void TestTableEdit::lostServerConnectionKeepsTheTyping()
{
    if (!TestStore::onServer())
        QSKIP("a data folder's store has no connection to lose");
    TestStore store;
    QVERIFY(store.insert("ugyfel", {{"ugyfel", 1}, {"sorszam", 1}, {"ugyfel_nev", "Régi Ház"}}) > 0);
    Table here(store.db, "ugyfel");
    QVERIFY(here.open());
    Database otherDesk(test::uniqueConnectionName());
    QVERIFY(otherDesk.open(store.db.address()));

    // The server ends this desk's sessions (its store and its listening) during an edit.
    QVERIFY(here.edit() && here.setValue("ugyfel_nev", "Új Ház"));
    // Limited to the database of this test, so other databases on the same server keep their
    // sessions; the session that runs the statement spares itself.
    QVERIFY(otherDesk.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                           "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
    // Gives the loss time to reach this side before the post.
    QTest::qWait(100);
    QVERIFY(!here.post());
    QVERIFY2(here.lastError().contains("Megszakadt a kapcsolat az adatbázis-kiszolgálóval"), qPrintable(here.lastError()));
    // A lost connection is treated like a refused row: the edit stays open with its values, so
    // nothing has to be typed again.
    QVERIFY(here.isEditing());
    QCOMPARE(here.value("ugyfel_nev").toString(), QStringLiteral("Új Ház"));

    // Back again: OK stores the typing, and the other desks are heard again.
    QVERIFY2(here.post(), qPrintable(here.lastError()));
    QCOMPARE(store.rows("SELECT ugyfel_nev FROM ugyfel"), QStringList{"Új Ház"});
    // Written from the other desk without a refresh here, so the new name can appear only if
    // listening was taken up again as well.
    QVERIFY(otherDesk.exec("UPDATE ugyfel SET ugyfel_nev = 'Ott írt Ház'"));
    QTRY_COMPARE(here.value("ugyfel_nev").toString(), QStringLiteral("Ott írt Ház"));
}

void TestTableEdit::countAndPosition()
{
    TestStore store;
    {
        // One transaction around the 120 inserts, as each would otherwise be committed separately.
        // A failed QVERIFY returns from the test, and the destructor then rolls the rows back.
        Transaction tr(store.db);
        for (int i = 1; i <= 120; ++i)
            QVERIFY(store.insert("ugyfel", {{"sorszam", i}, {"ugyfel_nev", QStringLiteral("Hely %1").arg(i)}}) > 0);
        QVERIFY(tr.commit());
    }
    Table t(store.db, "ugyfel");
    // Ordered by number, so index and name agree: by name, Hely 100 would come before Hely 2.
    t.setOrderFields({"sorszam"});
    QVERIFY(t.open());
    QCOMPARE(t.recNo(), 1);
    // Four steps from record 1 lead to record 5, while the count covers the whole table and not
    // just the rows visited.
    for (int i = 0; i < 4; ++i)
        t.next();
    QCOMPARE(t.recordCount(), 120);
    QCOMPARE(t.recNo(), 5);
    QCOMPARE(t.value("sorszam").toInt(), 5);

    // Far rows are read on demand, past the first page.
    QVERIFY(t.moveTo(99));
    QCOMPARE(t.recNo(), 100);
    QCOMPARE(t.value("ugyfel_nev").toString(), QStringLiteral("Hely 100"));
    t.last();
    QCOMPARE(t.recNo(), 120);
    QCOMPARE(t.value("sorszam").toInt(), 120);
}

void TestTableEdit::walkSetsEofAndBof()
{
    TestStore store;
    addNames(store, {"Anna", "Béla"});
    Table t(store.db, "ugyfel");
    t.setOrderFields({"ugyfel_nev"});
    QVERIFY(t.open());

    QStringList seen;
    // The step past the last row sets eof() but leaves the cursor on that row, so the loop ends
    // with record 2 still current.
    for (t.first(); !t.eof(); t.next())
        seen.append(t.value("ugyfel_nev").toString());
    QCOMPARE(seen, (QStringList{"Anna", "Béla"}));
    QCOMPARE(t.recNo(), 2);

    // From record 2 there is a row to go back to, so bof() stays false. The next prior() has
    // nowhere to go: it sets bof() and remains on record 1.
    t.prior();
    QVERIFY(!t.bof());
    QCOMPARE(t.recNo(), 1);
    t.prior();
    QVERIFY(t.bof());
    QCOMPARE(t.recNo(), 1);
}

// Two cursors over one table on one connection: a store through one is seen by the other.
void TestTableEdit::openCursorsFollowEachOther()
{
    TestStore store;
    addNames(store, {"Anna", "Cecil"});
    Table list(store.db, "ugyfel");
    list.setOrderFields({"ugyfel_nev"});
    QVERIFY(list.open());
    QVERIFY(list.moveTo(1));

    Table editor(store.db, "ugyfel");
    QVERIFY(editor.open());
    QVERIFY(editor.insert());
    QVERIFY(editor.setValue("ugyfel_nev", "Béla"));
    QVERIFY(editor.post());
    // The list has not been refreshed. It takes in the new row and keeps Cecil current, although
    // Béla now stands before it.
    QCOMPARE(list.recordCount(), 3);
    QCOMPARE(list.value("ugyfel_nev").toString(), QStringLiteral("Cecil"));

    QVERIFY(editor.locate("ugyfel_nev", "Cecil"));
    QVERIFY(editor.edit());
    QVERIFY(editor.setValue("cim_varos", "Eger"));
    QVERIFY(editor.post());
    QCOMPARE(list.value("cim_varos").toString(), QStringLiteral("Eger"));
}

// A long walk with the views held still: nothing is announced until the end,
// then the views read everything once.
void TestTableEdit::quietWhileControlsDisabled()
{
    TestStore store;
    addNames(store, {"Anna", "Béla", "Cecil"});
    Table t(store.db, "ugyfel");
    t.setOrderFields({"ugyfel_nev"});
    QVERIFY(t.open());
    // The spies are set up after open(), so the signals of opening are not counted.
    QSignalSpy current(&t, &Dataset::currentChanged);
    QSignalSpy reset(&t, &Dataset::rowsReset);

    // Disabled twice on purpose: the calls nest, and a single enableControls() must not let the
    // signals through yet.
    t.disableControls();
    t.disableControls();
    // The edited field is not the order field, so the rows keep their places during the walk and
    // each is visited once.
    for (t.first(); !t.eof(); t.next()) {
        QVERIFY(t.edit());
        QVERIFY(t.setValue("cim_varos", "Eger"));
        QVERIFY(t.post());
    }
    QVERIFY(t.insert());
    QVERIFY(t.setValue("ugyfel_nev", "Dóra"));
    QVERIFY(t.post());
    t.enableControls();
    QCOMPARE(current.count(), 0);
    QCOMPARE(reset.count(), 0);
    t.enableControls();
    // Three edits, an insert and the whole walk come down to one reset and one change of the
    // current row.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(current.count(), 1);
    // Dóra was added without a town, so three of the four rows match.
    QCOMPARE(store.scalar("SELECT count(*) FROM ugyfel WHERE cim_varos = 'Eger'").toInt(), 3);
}

void TestTableEdit::transactionRollsBackUnlessCommitted()
{
    TestStore store;
    Table t(store.db, "ugyfel");
    QVERIFY(t.open());
    {
        Transaction tr(store.db);
        QVERIFY(tr.isActive());
        QVERIFY(t.insert());
        QVERIFY(t.setValue("ugyfel_nev", "Félbehagyott"));
        QVERIFY(t.post());
        // The same connection sees its own row before the commit, so the 0 after the block is the
        // work of the rollback.
        QCOMPARE(store.count("ugyfel"), 1);
    }
    QCOMPARE(store.count("ugyfel"), 0);
    {
        // The cursor has stayed open across the rollback and has to be able to insert again.
        Transaction tr(store.db);
        QVERIFY(t.insert());
        QVERIFY(t.setValue("ugyfel_nev", "Véglegesített"));
        QVERIFY(t.post());
        QVERIFY(tr.commit());
    }
    // Only the committed row counts; the one rolled back has not come back with it.
    QCOMPARE(store.count("ugyfel"), 1);
}

QTEST_GUILESS_MAIN(TestTableEdit)
#include "TestTableEdit.moc"
