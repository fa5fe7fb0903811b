// The notes journal of a place, opened through MegjegyzesNyit as the
// register opens it, and its note editor: the order of the notes, what
// "Elfogad" stores and "Bezár" leaves, deleting, and the editor's keys.

#include "NotesTest.h"

#include "platform/DataGrid.h"
#include "platform/EditorBehaviour.h"
#include "notes/NotesReport.h"
#include "notes/NotesWindow.h"
#include "common/ReportBoxes.h"
#include "report/ReportFonts.h"
#include "report/ReportRun.h"

#include <QAction>
#include <QClipboard>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolBar>

using namespace lodrin;
using namespace lodrin::test;

namespace {

// Opens the notes journal of a place through MegjegyzesNyit and, for most tests, the note editor
// on top of it. Handlers nest: the journal's handler registers the editor's handler and then sends
// the key or double click that opens the editor. Values seen in either window go into locals and
// are compared once MegjegyzesNyit has returned, next to what the table holds. The report tests
// open no window; they switch on the report seam, print, and examine the recorded pages.
const QString kJournal = QStringLiteral("frm_Megjegyzes");
const QString kEditor = QStringLiteral("frm_Megjegyzes_Szerkeszt");

// The grid's rows as "date|short description".
QStringList notesShown(QWidget *journal)
{
    QStringList out;
    QAbstractItemModel *model = gridOf(journal)->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, 0).data().toString() + "|" + model->index(r, 1).data().toString();
    return out;
}

// The editor's date field, found by its object name, which is also the name of the table column it
// edits.
QDateEdit *picker(QDialog *editor)
{
    return editor->findChild<QDateEdit *>(QStringLiteral("datum"));
}

} // namespace

class TestJournal : public NotesFixture
{
    Q_OBJECT

private slots:
    // Done once before the first test, so the report tests lay out their pages with the report's
    // own fonts registered.
    void initTestCase() { report::registerReportFonts(); }

    void listsThePlaceNotesNewestFirst();
    void newNoteTakesItsPlaceInTheOrder_data();
    void newNoteTakesItsPlaceInTheOrder();
    void editStoresWhatWasTypedAndKeepsTheDate();
    void closingLeavesTheNoteAsItWas_data();
    void closingLeavesTheNoteAsItWas();
    void deleteAsksAndEmptyJournalDoesNothing();
    void editorKeysFocusAndEditActions();
    void reportListsThePlaceNotesNewestFirst_data();
    void reportListsThePlaceNotesNewestFirst();
    void longNoteRunsOnOverPages();
};

// The fixture stores the older note first, under key 1, so listing by key would give the reverse
// of the expected order. The memo is read twice to show that it follows the selected row.
void TestJournal::listsThePlaceNotesNewestFirst()
{
    QVERIFY(standOn(1));
    QString title, strip, memoFirst, memoSecond;
    QStringList columns, shown, tools, menu;
    onWindow(kJournal, [&](QDialog *journal) {
        title = journal->windowTitle();
        strip = journal->findChild<QLabel *>(QStringLiteral("lbl_ugyfel_nev"))->text();
        columns = columnTitles(journal);
        shown = notesShown(journal);
        tools = actionTexts(journal->findChild<QToolBar *>(QStringLiteral("toolBar"))->actions());
        menu = actionTexts(journal->findChild<QMenu *>(QStringLiteral("popup"))->actions());
        auto *memo = journal->findChild<QPlainTextEdit *>(QStringLiteral("megjegyzes"));
        memoFirst = memo->toPlainText();
        selectRow(journal, 1);
        memoSecond = memo->toPlainText();
        // Closes the journal from inside the handler, after everything has been copied out of it.
        press(Qt::Key_Escape);
    });
    MegjegyzesNyit(m_store->db, *m_places);

    QCOMPARE(title, QStringLiteral("Megjegyzések"));
    QCOMPARE(strip, QStringLiteral("Napfény Panzió"));
    QCOMPARE(columns, QStringList({"dátum", "rövid leírás"}));
    QCOMPARE(shown, QStringList({"2025. 03. 01.|márciusi", "2024. 12. 24.|karácsonyi"}));
    QCOMPARE(tools, QStringList({"Új", "Szerkeszt", "Töröl", "|", "Nyomtatási kép", "Nyomtat", "|", "Bezár"}));
    QCOMPARE(menu, tools);
    QCOMPARE(memoFirst, QStringLiteral("Új tulajdonos.\nTelefon: 30/123-4567"));
    QCOMPARE(memoSecond, QStringLiteral("Zárva 24-26."));
}

void TestJournal::newNoteTakesItsPlaceInTheOrder_data()
{
    // One row of data is one new note: the date to pick and the whole list expected afterwards.
    // The new note is always called "új", so it can be told from the fixture's two.
    QTest::addColumn<QDate>("date"); // null: the picker left as it opened
    QTest::addColumn<QStringList>("order");

    const QString today = QDate::currentDate().toString("yyyy. MM. dd.");
    // Puts today first, which holds as long as today is later than the fixture's newest note,
    // 2025-03-01.
    QTest::newRow("today, picker untouched") << QDate() << QStringList({today + "|új", "2025. 03. 01.|márciusi",
                                                                        "2024. 12. 24.|karácsonyi"});
    QTest::newRow("between the two") << QDate(2025, 1, 15) << QStringList({"2025. 03. 01.|márciusi", "2025. 01. 15.|új",
                                                                           "2024. 12. 24.|karácsonyi"});
    // The new note has the highest key yet belongs at the bottom, so the date decides before the
    // order of entry does.
    QTest::newRow("earlier than all") << QDate(2023, 6, 30) << QStringList({"2025. 03. 01.|márciusi",
                                                                           "2024. 12. 24.|karácsonyi",
                                                                           "2023. 06. 30.|új"});
    // Of one day, the note entered last comes first.
    QTest::newRow("same day as the newest") << QDate(2025, 3, 1) << QStringList({"2025. 03. 01.|új",
                                                                                "2025. 03. 01.|márciusi",
                                                                                "2024. 12. 24.|karácsonyi"});
}

void TestJournal::newNoteTakesItsPlaceInTheOrder()
{
    QFETCH(QDate, date);
    QFETCH(QStringList, order);
    QVERIFY(standOn(1));
    QStringList shown;
    QString current, pickerOnOpen;
    // The editor's handler must be in place before Insert is pressed below, since that key opens
    // the editor.
    onWindow(kJournal, [&](QDialog *journal) {
        onWindow(kEditor, [&](QDialog *editor) {
            pickerOnOpen = picker(editor)->date().toString(Qt::ISODate);
            retype(editor, QStringLiteral("rovid"), QStringLiteral("új"));
            // A null QDate is not valid, so the "untouched" row skips the picker and relies on the
            // date it opened with.
            if (date.isValid()) {
                // Back into the picker, and "Elfogad" without leaving it.
                press(Qt::Key_Tab, Qt::ShiftModifier);
                picker(editor)->setDate(date);
            }
            // Ctrl+Return is the key for "Elfogad". With the focus still in the picker, the date
            // just set must be stored all the same.
            press(Qt::Key_Return, Qt::ControlModifier);
        });
        press(Qt::Key_Insert);
        activeModal();
        shown = notesShown(journal);
        // Column 1 of the current row: after storing, the cursor has to stand on the new note
        // wherever the order put it, for instance in the middle for 2025-01-15.
        current = currentText(journal, 1);
    });
    MegjegyzesNyit(m_store->db, *m_places);

    QCOMPARE(pickerOnOpen, QDate::currentDate().toString(Qt::ISODate));
    QCOMPARE(shown, order);
    QCOMPARE(current, QStringLiteral("új"));
    const QDate stored = date.isValid() ? date : QDate::currentDate();
    // The fixture uses keys 1 and 2, so a higher key can belong to the new note alone.
    QCOMPARE(rows("SELECT ugyfel, datum, rovid FROM ugyf_megj WHERE ugyf_megj > 2"),
             QStringList{"1|" + stored.toString(Qt::ISODate) + "|új"});
}

// Changes the text of the older note and leaves its date alone. Opening an existing note must show
// the note's own date, not today's as for a new one.
void TestJournal::editStoresWhatWasTypedAndKeepsTheDate()
{
    QVERIFY(standOn(1));
    QString pickerOnOpen, strip;
    onWindow(kJournal, [&](QDialog *journal) {
        onWindow(kEditor, [&](QDialog *editor) {
            pickerOnOpen = picker(editor)->date().toString(Qt::ISODate);
            strip = editor->findChild<QLabel *>(QStringLiteral("lbl_ugyfel_nev"))->text();
            retype(editor, QStringLiteral("rovid"), QStringLiteral("karácsony"));
            // Clicks the viewport because that is the child of a QPlainTextEdit which receives
            // mouse events; the click moves the focus into the memo.
            QTest::mouseClick(editor->findChild<QPlainTextEdit *>(QStringLiteral("megjegyzes"))->viewport(),
                              Qt::LeftButton);
            // Goes to the end of the text, so what is typed next is appended to "Zárva 24-26." and
            // does not split it.
            press(Qt::Key_End, Qt::ControlModifier);
            type(QStringLiteral(" Szilveszterkor nyitva."));
            // "Elfogad" with the focus still in the memo.
            trigger(editor, QStringLiteral("aElfogad"));
        });
        // Row 1 is the older note, key 1, which is the key the query below asks for.
        doubleClickRow(journal, 1);
    });
    MegjegyzesNyit(m_store->db, *m_places);

    QCOMPARE(pickerOnOpen, QStringLiteral("2024-12-24"));
    QCOMPARE(strip, QStringLiteral("Napfény Panzió"));
    QCOMPARE(rows("SELECT datum, rovid, megjegyzes FROM ugyf_megj WHERE ugyf_megj = 1"),
             QStringList{"2024-12-24|karácsony|Zárva 24-26. Szilveszterkor nyitva."});
    // Still two rows: the edit changed the note and added none.
    QCOMPARE(m_store->count("ugyf_megj"), 2);
}

// The three ways out of the editor that store nothing: the key, the action and the window frame.
void TestJournal::closingLeavesTheNoteAsItWas_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("Bezár") << "Bezár";
    QTest::newRow("frame") << "frame";
}

void TestJournal::closingLeavesTheNoteAsItWas()
{
    QFETCH(QString, how);
    QVERIFY(standOn(1));
    QStringList shown;
    bool editing = true;
    onWindow(kJournal, [&](QDialog *journal) {
        onWindow(kEditor, [&](QDialog *editor) {
            // The journal opens on its newest note, 2025-03-01. Had 2020-01-01 been kept, that
            // note would drop below 2024-12-24, so both the table and the grid would show it.
            picker(editor)->setDate(QDate(2020, 1, 1));
            if (how == "Esc")
                press(Qt::Key_Escape);
            else if (how == "Bezár")
                trigger(editor, QStringLiteral("aBezar"));
            else
                editor->close();
        });
        press(Qt::Key_F2);
        activeModal();
        shown = notesShown(journal);
        // Leaving the editor must also end the edit on the journal's cursor, not merely hide the
        // typed values.
        editing = static_cast<Tfrm_Megjegyzes *>(journal)->notes().isEditing();
    });
    MegjegyzesNyit(m_store->db, *m_places);

    QCOMPARE(rows("SELECT datum, rovid FROM ugyf_megj ORDER BY ugyf_megj"),
             QStringList({"2024-12-24|karácsonyi", "2025-03-01|márciusi"}));
    QCOMPARE(shown, QStringList({"2025. 03. 01.|márciusi", "2024. 12. 24.|karácsonyi"}));
    QVERIFY(!editing);
}

void TestJournal::deleteAsksAndEmptyJournalDoesNothing()
{
    QVERIFY(standOn(1));
    QStringList afterNo, asked;
    onWindow(kJournal, [&](QDialog *journal) {
        // No for the first question; the second press finds nothing queued and gets Yes.
        DialogSeam::queueAnswer(false);
        press(Qt::Key_Delete, Qt::ControlModifier);
        afterNo = notesShown(journal);
        press(Qt::Key_Delete, Qt::ControlModifier); // Yes this time
        asked = shownBoxes();
    });
    MegjegyzesNyit(m_store->db, *m_places);
    QCOMPARE(afterNo.size(), 2);
    QCOMPARE(asked, QStringList({"Question|Megerősítés|Valóban töröljem a sort?",
                                 "Question|Megerősítés|Valóban töröljem a sort?"}));
    // The journal stood on its first row, the newest note, so the older one is what remains.
    QCOMPARE(rows("SELECT rovid FROM ugyf_megj"), QStringList{"karácsonyi"});

    // Place 2 has no notes: neither deleting nor editing has anything to act on.
    QVERIFY(standOn(2));
    QString opened;
    // Starts at -1, so the 0 expected below also proves that the handler ran.
    int shownRows = -1;
    onWindow(kJournal, [&](QDialog *journal) {
        shownRows = notesShown(journal).size();
        // Watches for an editor that should not appear. If one did, its name would be kept for the
        // check and it would be closed, so that the test could not hang in it.
        waitForModal(kEditor, [&](QWidget *w) { opened = w->objectName(); w->close(); }, 20);
        press(Qt::Key_Delete, Qt::ControlModifier);
        press(Qt::Key_F2);
        // Gives a wrongly opened editor time to show up and be noticed before the handler ends.
        QTest::qWait(300);
        asked = shownBoxes();
    });
    MegjegyzesNyit(m_store->db, *m_places);
    QCOMPARE(shownRows, 0);
    QVERIFY(opened.isEmpty());
    QVERIFY(asked.isEmpty());
    QCOMPARE(m_store->count("ugyf_megj"), 1);
}

void TestJournal::editorKeysFocusAndEditActions()
{
    QVERIFY(standOn(1));
    // The clipboard is shared with whatever ran before; with text left in it, Paste would not
    // start out disabled.
    QApplication::clipboard()->clear();
    QStringList focusPath, tools, memoMenu;
    QString memoText, shortText, title;
    QColor shortColour;
    bool memoHighlighted = false;
    QList<bool> inPicker, afterTyping, withSelection;
    onWindow(kJournal, [&](QDialog *) {
        onWindow(kEditor, [&](QDialog *editor) {
            title = editor->windowTitle();
            tools = actionTexts(editor->findChild<QToolBar *>(QStringLiteral("toolBar"))->actions());
            memoMenu = actionTexts(editor->findChild<QMenu *>(QStringLiteral("memoMenu"))->actions());
            // Returns the enabled flags in the order undo, cut, copy, paste. It is called at three
            // moments and must be read at once, because the flags follow the focus and the
            // selection.
            auto state = [editor] {
                QList<bool> on;
                for (const char *name : {"actUndo", "actCut", "actCopy", "actPaste"})
                    on << editor->findChild<QAction *>(QString::fromLatin1(name))->isEnabled();
                return on;
            };
            auto *rovid = editor->findChild<QLineEdit *>(QStringLiteral("rovid"));
            auto *memo = editor->findChild<QPlainTextEdit *>(QStringLiteral("megjegyzes"));

            focusPath << focusName();
            inPicker = state();
            // In the picker and in the short description, Return moves on to the next control; in
            // the memo it does not.
            press(Qt::Key_Return);
            focusPath << focusName();
            // Read while the field has the focus, since the highlight is for the focused control.
            shortColour = rovid->palette().color(QPalette::Base);
            type(QStringLiteral("ab"));
            afterTyping = state();
            press(Qt::Key_A, Qt::ControlModifier);
            withSelection = state();
            // Moves "ab" to the clipboard, which empties the field and gives the later Paste its
            // text.
            trigger(editor, QStringLiteral("actCut"));
            shortText = rovid->text();
            press(Qt::Key_Return);
            focusPath << focusName();
            // Compared on the spot and kept as a flag, because the editor is gone by the time of
            // the checks.
            memoHighlighted = memo->palette().color(QPalette::Base) == EditorBehaviour::highlightColor();
            type(QStringLiteral("x"));
            press(Qt::Key_Return); // a new line, not the next control
            trigger(editor, QStringLiteral("actPaste"));
            // Fourth entry of the path: still the memo, which proves that Return stayed inside it.
            focusPath << focusName();
            memoText = memo->toPlainText();
            press(Qt::Key_Escape);
        });
        press(Qt::Key_Insert);
    });
    MegjegyzesNyit(m_store->db, *m_places);

    QCOMPARE(title, QStringLiteral("Megjegyzés szerkesztés"));
    QCOMPARE(tools, QStringList({"Kivág", "Másol", "Beilleszt", "|", "Visszavon", "|", "Elfogad", "Bezár"}));
    QCOMPARE(memoMenu, QStringList({"Visszavon", "|", "Kivág", "Másol", "Beilleszt", "|", "Elfogad", "Bezár"}));
    QCOMPARE(focusPath, QStringList({"datum", "rovid", "megjegyzes", "megjegyzes"}));
    QCOMPARE(shortColour, EditorBehaviour::highlightColor());
    QVERIFY(memoHighlighted);
    // Undo, cut, copy, paste: nothing in the picker; undo after typing; cut
    // and copy with a selection; paste once something was cut.
    QCOMPARE(inPicker, QList<bool>({false, false, false, false}));
    QCOMPARE(afterTyping, QList<bool>({true, false, false, false}));
    QCOMPARE(withSelection, QList<bool>({true, true, true, false}));
    QCOMPARE(shortText, QString());
    // "x", the line break from Return, then the "ab" cut from the short description.
    QCOMPARE(memoText, QStringLiteral("x\nab"));
    QCOMPARE(m_store->count("ugyf_megj"), 2); // closed with "Bezár": no note
}

// Place 2 is there to show that a place without notes still prints a page and does not fail.
void TestJournal::reportListsThePlaceNotesNewestFirst_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<QStringList>("notes"); // the short descriptions, in the report's order
    QTest::newRow("two notes") << 1 << QStringList{QStringLiteral("márciusi"), QStringLiteral("karácsonyi")};
    QTest::newRow("no notes") << 2 << QStringList();
}

void TestJournal::reportListsThePlaceNotesNewestFirst()
{
    QFETCH(int, place);
    QFETCH(QStringList, notes);
    // While the seam is active, a report is recorded as a run that can be taken and examined.
    report::ReportSeam::activate();
    QVERIFY(MegjegyzesNyomtat(m_store->db, place, false, nullptr));
    const QList<report::ReportSeam::Run> runs = report::ReportSeam::takeRuns();
    // Switched off before the checks below, since a failed check returns from the test at once.
    report::ReportSeam::deactivate();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.first().title, QStringLiteral("Megjegyzések"));
    QCOMPARE(runs.first().pages, 1);
    // All texts of the single page, in the order they were recorded.
    const QStringList texts = runs.first().contents.first().texts();
    // Filtering keeps that order, so comparing with the expected list checks the sequence as well
    // as the presence of the notes.
    QStringList found;
    for (const QString &t : texts)
        if (t == QStringLiteral("márciusi") || t == QStringLiteral("karácsonyi"))
            found << t;
    QCOMPARE(found, notes);
    QVERIFY(texts.contains(QStringLiteral("qrMegjegyzes"))); // the footer, with or without notes
    QCOMPARE(texts.contains(QStringLiteral("Napfény Panzió")), place == 1);
    QCOMPARE(texts.contains(QStringLiteral("2025. 03. 01.")), place == 1); // a date, shown as dates are
}

// A note of 200 lines runs on over the next pages under their header, every
// line once and none on a footer; lines are a line's height apart and the
// rule under the note clears its last line.
void TestJournal::longNoteRunsOnOverPages()
{
    QStringList lines;
    // Numbered lines are all different, so a line lost, repeated or swapped at a page break shows
    // up in the final comparison.
    for (int i = 1; i <= 200; ++i)
        lines.append(QStringLiteral("%1. sor: Őrség, Űrhajó").arg(i));
    // Goes to place 2, which has no notes of its own, so the report holds this note alone.
    QVERIFY(m_store->insert(QStringLiteral("ugyf_megj"),
                            {{QStringLiteral("ugyfel"), 2}, {QStringLiteral("datum"), QDate(2025, 5, 1)},
                             {QStringLiteral("rovid"), QStringLiteral("hosszú")},
                             {QStringLiteral("megjegyzes"), lines.join(QLatin1Char('\n'))}}) > 0);
    report::ReportSeam::activate();
    QVERIFY(MegjegyzesNyomtat(m_store->db, 2, false, nullptr));
    const QList<report::ReportSeam::Run> runs = report::ReportSeam::takeRuns();
    report::ReportSeam::deactivate();
    QCOMPARE(runs.size(), 1);
    QVERIFY(runs.first().pages > 1);
    QStringList printed;
    const report::RecordingCanvas::Item *previous = nullptr;
    for (const auto &page : runs.first().contents) {
        QVERIFY(page.find(QStringLiteral("Megjegyzések")));
        // Looked up with the page's own number, so a footer that carries a wrong number is not
        // found.
        const auto *footer = page.find(QStringLiteral("oldal: %1").arg(page.number));
        QVERIFY(footer);
        const double footerTop = footer->rect.top() - 8.5; // its rule, the footer's first element
        // Positions start again on a new page: its first line lies higher than the last line of
        // the page before, so the two must not be compared.
        previous = nullptr;
        for (const auto &item : page.items) {
            if (!item.text.contains(QLatin1String(". sor: ")))
                continue;
            printed.append(item.text);
            // The small allowance absorbs rounding, so a line that ends exactly at the footer
            // passes.
            QVERIFY(item.rect.bottom() <= footerTop + 1e-6);
            // 25.4 / 72 turns points into millimetres: 9 points are 3.175 mm, and 1.1 times that
            // asks for more than about 3.49 mm between the tops of neighbouring lines.
            if (previous)
                QVERIFY(item.rect.top() - previous->rect.top() > 1.1 * 9 * 25.4 / 72);
            previous = &item;
        }
        QVERIFY(printed.size() > 0); // the note starts on the first page
    }
    QCOMPARE(printed, lines);
    const auto &last = runs.first().contents.last();
    // Stays 0 if no rule is found below the note, and then the check after the loop fails.
    double rule = 0;
    // Because previous was reset for each page, it now points to the last note line of this last
    // page. The first rule recorded below it is the one under the note.
    for (const auto &item : last.items)
        if (item.kind == report::RecordingCanvas::Item::Kind::Rule && item.rect.top() > previous->rect.top()) {
            rule = item.rect.top();
            break;
        }
    // Measured from the bottom of the last line, so the rule needs a gap of at least 0.5 and may
    // not touch the text.
    QVERIFY(rule >= previous->rect.bottom() + 0.5);
    QCOMPARE(labelsTooWide(TqrMegjegyzes(Agency{})), QStringList());
}

QTEST_MAIN(TestJournal)
#include "tst_journal.moc"
