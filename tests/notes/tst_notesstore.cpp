// The notes and links cursors as the windows set them up: the journal's
// order, the printed journal's query, and attaching documents.

#include "notes/NotesStore.h"
#include "datastore/Query.h"
#include "datastore/Table.h"
#include "common/TestStore.h"

#include <QtTest>

using namespace lodrin;
using namespace lodrin::test;

// Tests the notes store without windows, each test that needs data on a fresh TestStore. A cursor
// or query is first prepared for one place, which sets its filter and order, and is opened after
// that; attachDocument then adds links through the open cursor. Results are read back through the
// cursor and, for attached links, also by plain SQL, so that what is listed and what is stored are
// both checked.
class TestNotesStore : public QObject
{
    Q_OBJECT

private slots:
    void shortName_data();
    void shortName();
    void journalAndReportAgreeOnOrder();
    void documentsOrderedByFullPath();
    void secondAttachOfAFileIsRefused();
};

void TestNotesStore::shortName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    // For a path that begins with a drive or a network share, the name starts after the last
    // backslash.
    QTest::newRow("earlier platform") << "C:\\Docs\\Ar\\2024 arlista.pdf" << "2024 arlista.pdf";
    // No backslash here, so the colon after the drive letter has to end the folder part:
    // "C:arlista.pdf" gives "arlista.pdf".
    QTest::newRow("drive without folder") << "C:arlista.pdf" << "arlista.pdf";
    QTest::newRow("network share") << "\\\\szerver\\kozos\\szerzodes.doc" << "szerzodes.doc";
    QTest::newRow("this system") << "/home/anna/Dokumentumok/árlista 2025.pdf" << "árlista 2025.pdf";
    // Here ":" and "\" may be part of a name.
    QTest::newRow("colon in a name") << "/home/anna/megbeszélés 10:30.txt" << "megbeszélés 10:30.txt";
    // The path starts with "/", so the slash alone separates: the result is "a\b.txt" and not
    // "b.txt".
    QTest::newRow("backslash in a name") << "/home/anna/a\\b.txt" << "a\\b.txt";
    // Nothing to cut off: the name comes back whole.
    QTest::newRow("bare name") << "arlista.pdf" << "arlista.pdf";
}

void TestNotesStore::shortName()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(shortDocumentName(path), expected);
}

// Newest first; of one day, the one entered last first; other places' notes
// and notes of a key without a place are not the place's.
void TestNotesStore::journalAndReportAgreeOnOrder()
{
    TestStore store;
    QVERIFY(store.exec({"INSERT INTO ugyfel (ugyfel, ugyfel_nev, sorszam) VALUES (1, 'Napfény Panzió', 1)",
                        "INSERT INTO ugyfel (ugyfel, ugyfel_nev, sorszam) VALUES (2, 'Tóparti Ház', 2)"}));
    // Entered in mixed order on purpose. The two notes of 2025-03-01 are told apart by the order
    // of entry, and the second must be listed first. Key 9 has no row in ugyfel.
    const QList<std::tuple<int, QDate, QString>> notes{
        {1, QDate(2025, 3, 1), "márciusi első"}, {2, QDate(2025, 6, 1), "másik helyé"},
        {1, QDate(2024, 12, 24), "karácsonyi"},  {1, QDate(2025, 3, 1), "márciusi második"},
        {9, QDate(2025, 1, 1), "gazdátlan"},     {1, QDate(2025, 4, 2), "áprilisi"},
    };
    for (const auto &[place, date, text] : notes)
        QVERIFY(store.insert("ugyf_megj", {{"ugyfel", place}, {"datum", date}, {"rovid", text}}) > 0);
    const QStringList expected{"áprilisi", "márciusi második", "márciusi első", "karácsonyi"};

    Table journal(store.db, "ugyf_megj");
    // Limits the cursor to place 1 and sets its order, so it comes before open().
    prepareJournal(journal, 1);
    QVERIFY2(journal.open(), qPrintable(journal.lastError()));
    QStringList listed;
    for (int r = 0; r < journal.recordCount(); ++r)
        listed << journal.valueAt(r, journal.fieldIndex("rovid")).toString();
    QCOMPARE(listed, expected);

    Query report(store.db);
    // The printed journal has its own query, separate from the window's cursor; comparing both
    // with one list keeps the two orders from drifting apart.
    preparePlaceNotes(report, 1);
    QVERIFY2(report.open(), qPrintable(report.lastError()));
    QStringList printed;
    for (report.first(); !report.eof(); report.next())
        printed << report.value("rovid").toString() + "|" + report.value("ugyfel_nev").toString();
    QCOMPARE(printed.size(), expected.size());
    // The query also supplies the place's name, which must be the same on all its rows.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(printed.at(i), expected.at(i) + "|Napfény Panzió");

    // A note exists under key 9 but no place does. The query must still open, and give no rows.
    Query orphan(store.db);
    preparePlaceNotes(orphan, 9);
    QVERIFY(orphan.open());
    QVERIFY(orphan.isEmpty());
}

void TestNotesStore::documentsOrderedByFullPath()
{
    TestStore store;
    Table links(store.db, "megj");
    prepareDocuments(links, 1);
    QVERIFY(links.open());
    QString error;
    // Attached in an order that is neither the expected one nor its reverse, so the list cannot
    // come out right by accident.
    for (const QString &path : {QStringLiteral("C:\\B\\aaa.pdf"), QStringLiteral("C:\\A\\zzz.pdf"),
                                QStringLiteral("C:\\A\\b\\mmm.pdf")})
        QVERIFY2(attachDocument(links, 1, path, QDate(2025, 5, 6), &error), qPrintable(error));
    QStringList shown;
    for (int r = 0; r < links.recordCount(); ++r)
        shown << links.valueAt(r, links.fieldIndex("doknev_rovid")).toString();
    // By full path, "C:\A\b\mmm.pdf" comes before "C:\A\zzz.pdf" and that before "C:\B\aaa.pdf".
    // By short name, aaa.pdf would have been first.
    QCOMPARE(shown, QStringList({"mmm.pdf", "zzz.pdf", "aaa.pdf"}));
    QCOMPARE(store.rows("SELECT doknev, doknev_rovid, datum FROM megj WHERE doknev LIKE '%zzz%'"),
             QStringList{"C:\\A\\zzz.pdf|zzz.pdf|2025-05-06"});
}

void TestNotesStore::secondAttachOfAFileIsRefused()
{
    TestStore store;
    const QString file = QStringLiteral("/srv/dok/szerződés.pdf");
    // Two cursors over one table, prepared for different places, so each should count its own link
    // and not the other's.
    Table first(store.db, "megj");
    prepareDocuments(first, 1);
    Table second(store.db, "megj");
    prepareDocuments(second, 2);
    QVERIFY(first.open() && second.open());

    QString error;
    QVERIFY2(attachDocument(first, 1, file, QDate(2025, 1, 2), &error), qPrintable(error));
    QVERIFY2(attachDocument(second, 2, file, QDate(2025, 1, 2), &error), qPrintable(error));
    // Same place and file with a later date: the date does not make it a different link.
    QVERIFY(!attachDocument(first, 1, file, QDate(2025, 1, 3), &error));
    QVERIFY2(error.contains(test::TestStore::duplicateKeyMessage()), qPrintable(error)); // the engine's own message
    // The refused row must be abandoned, or the cursor would be left in an unfinished insert.
    QVERIFY(!first.isEditing());
    QCOMPARE(first.recordCount(), 1);
    QCOMPARE(second.recordCount(), 1);
    // Place 1 keeps the date of its first attach, so the refused one did not overwrite it.
    QCOMPARE(store.rows("SELECT ugyfel, datum FROM megj ORDER BY ugyfel"),
             QStringList({"1|2025-01-02", "2|2025-01-02"}));
}

// No widgets are used here, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TestNotesStore)
#include "tst_notesstore.moc"
