// The code lists (place types, areas, payment modes) through their entry
// routines, driven as a user drives them: keys, clicks, typing. Every
// behaviour runs over the three members, which share one window pattern.
// Each test has a fresh data folder with the same four rows in each list.

#include "masterdata/CodeLists.h"
#include "common/GuiTest.h"
#include "common/SeamGuard.h"
#include "common/StoreLock.h"
#include "common/TestStore.h"

#include "platform/EditorBehaviour.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolBar>

#include <memory>

using namespace lodrin;
using namespace lodrin::test;

namespace {

// What differs between the three lists. The tests take a Member by its index and build SQL, object
// names and expected captions from it, so a fourth list would need a new entry here and a higher
// bound in the loops that count to 3.
struct Member
{
    QString table; // also the key field
    // Serves both as the column holding the name and as the object name of the edit in the editor;
    // nameEdit() relies on the two being equal.
    QString nameField;
    QString caption;
    // Expected twice: as the title of the grid's single column and as the label beside the name
    // edit.
    QString title;
    QString editorCaption;
    // True where the new key is already in the row while its editor is open; false where the key
    // is known only after the row is stored.
    bool numbered;
    int (*open)(Database &, int, bool, QWidget *);
    // Null where the list has no variant that hands back the name; openList() then uses open, and
    // the caller's string stays untouched.
    int (*openName)(Database &, int, bool, QString &, QWidget *);
};

// The order counts: numberTakenMeanwhileIsReplaced() takes entry 0 for the list numbered in
// advance, and the data rows store these indexes.
const Member kMembers[] = {
    {QStringLiteral("tipus"), QStringLiteral("tipus_nev"), QStringLiteral("Szálláshely típusok"),
     QStringLiteral("típus"), QStringLiteral("Szálláshely típus"), true, TorzsTipusNyit, TorzsTipusNyitNev},
    {QStringLiteral("terulet"), QStringLiteral("terulet_nev"), QStringLiteral("Területek"), QStringLiteral("terület"),
     QStringLiteral("Terület"), false, TorzsTeruletNyit, TorzsTeruletNyitNev},
    {QStringLiteral("fizmod"), QStringLiteral("fizmod_nev"), QStringLiteral("Fizetési típusok"),
     QStringLiteral("fizetési mód"), QStringLiteral("Fizetési módok"), false, TorzsFiztipNyit, nullptr},
};

// Name order: Abony (9), Budapest (5), Bük (7), Zánka (2).
const QStringList kNamesInOrder = {QStringLiteral("Abony"), QStringLiteral("Budapest"), QStringLiteral("Bük"),
                                   QStringLiteral("Zánka")};

QPushButton *button(QDialog *editor, const char *name)
{
    return editor->findChild<QPushButton *>(QLatin1String(name));
}

// Gives null if the editor has no edit named after the column.
QLineEdit *nameEdit(QDialog *editor, const Member &m)
{
    return editor->findChild<QLineEdit *>(m.nameField);
}

// Replaces the whole text of the focused edit.
void retypeFocused(const QString &text)
{
    // Selecting everything first lets the first typed character replace the old text; otherwise
    // the new name would be added to the old one.
    press(Qt::Key_A, Qt::ControlModifier);
    type(text);
}

} // namespace

// Apart from numberTakenMeanwhileIsReplaced(), which concerns just the numbered list, each test is
// fed by a _data function whose "member" column is an index into kMembers. The test scripts the
// list window, and within that script the editor, then calls openList(), which returns once the
// list is closed. Checks on the captured values and on the stored rows follow.
class TestCodeLists : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsOnInitialRowAndAcceptsIt_data();
    void startsOnInitialRowAndAcceptsIt();
    void rowsSavedBeforeClosingStay_data();
    void rowsSavedBeforeClosingStay();
    void newRowKey_data();
    void newRowKey();
    void enterAcceptsOnlyWhenChoosing_data();
    void enterAcceptsOnlyWhenChoosing();
    void findBoxLocatesByPrefix_data();
    void findBoxLocatesByPrefix();
    void refusedStoreKeepsEditorOpen_data();
    void refusedStoreKeepsEditorOpen();
    void numberTakenMeanwhileIsReplaced();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void editChangesCurrentRow_data();
    void editChangesCurrentRow();
    void doubleClickAcceptsWhenChoosing_data();
    void doubleClickAcceptsWhenChoosing();
    void editorEnterMovesAndEscCancels_data();
    void editorEnterMovesAndEscCancels();

private:
    static void addMemberRows();
    int openList(const Member &m, int initialKey, bool choose, QString *name = nullptr);
    QVariant keyOf(const Member &m, const QString &name);
    QStringList storedNames(const Member &m);

    std::unique_ptr<TestStore> m_store;
};

// Runs before each data row, so deletions and new rows of one test do not reach the next.
void TestCodeLists::init()
{
    DialogSeam::activate();
    m_store = std::make_unique<TestStore>();
    QVERIFY(m_store->isValid());
    for (const Member &m : kMembers) {
        // The two-argument arg() fills %1 and %2 in one pass and leaves %3 and %4 for the later
        // calls, which fill the lowest number still open. For place types the first statement
        // becomes INSERT INTO tipus (tipus, tipus_nev) VALUES (5, 'Budapest').
        const QString insert = QStringLiteral("INSERT INTO %1 (%1, %2) VALUES (%3, '%4')").arg(m.table, m.nameField);
        // Neither the keys nor the order of insertion follow the names, so a list sorted by
        // anything but name would show. The highest key is 9, which makes 10 the next one.
        QVERIFY(m_store->exec({insert.arg(5).arg(QStringLiteral("Budapest")), insert.arg(9).arg(QStringLiteral("Abony")),
                               insert.arg(2).arg(QStringLiteral("Zánka")), insert.arg(7).arg(QStringLiteral("Bük"))}));
    }
}

void TestCodeLists::cleanup()
{
    m_store.reset();
    switchSeamsOff();
}

// For tests that need no further column. The table name labels the data row, so a failure tells
// which list it came from.
void TestCodeLists::addMemberRows()
{
    QTest::addColumn<int>("member");
    for (int i = 0; i < 3; ++i)
        QTest::newRow(qPrintable(kMembers[i].table)) << i;
}

// Blocks until the list is closed, so the scripts must be set up before the call. Returns the
// accepted key, or -1 when the list was left without a choice. The name is passed on only if the
// list has an openName routine.
int TestCodeLists::openList(const Member &m, int initialKey, bool choose, QString *name)
{
    if (name && m.openName)
        return m.openName(m_store->db, initialKey, choose, *name, nullptr);
    return m.open(m_store->db, initialKey, choose, nullptr);
}

// The key column bears the table's name, hence %1 twice. If no row has the name the result is
// null, which toInt() turns into 0, a key that init() never uses.
QVariant TestCodeLists::keyOf(const Member &m, const QString &name)
{
    QSqlQuery q(m_store->db.connection());
    q.prepare(QStringLiteral("SELECT %1 FROM %1 WHERE %2 = ?").arg(m.table, m.nameField));
    q.addBindValue(name);
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

QStringList TestCodeLists::storedNames(const Member &m)
{
    QStringList out;
    QSqlQuery q(m_store->db.connection());
    q.exec(QStringLiteral("SELECT %1 FROM %2").arg(m.nameField, m.table));
    while (q.next())
        out.append(q.value(0).toString());
    // The SELECT has no ORDER BY, so sorting here gives the comparisons a fixed order. It is plain
    // QString order, not the order the grid shows.
    out.sort();
    return out;
}

// Key 5 is Budapest. Neither 42 nor -1 belongs to a row, so both must start on the first row by
// name, Abony, whose key is 9.
void TestCodeLists::startsOnInitialRowAndAcceptsIt_data()
{
    QTest::addColumn<int>("member");
    QTest::addColumn<int>("initialKey");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<int>("key");
    for (int i = 0; i < 3; ++i) {
        const QString t = kMembers[i].table;
        QTest::addRow("%s found", qPrintable(t)) << i << 5 << QStringLiteral("Budapest") << 5;
        QTest::addRow("%s no such key", qPrintable(t)) << i << 42 << QStringLiteral("Abony") << 9;
        QTest::addRow("%s none", qPrintable(t)) << i << -1 << QStringLiteral("Abony") << 9;
    }
}

void TestCodeLists::startsOnInitialRowAndAcceptsIt()
{
    QFETCH(int, member);
    QFETCH(int, initialKey);
    QFETCH(QString, shownName);
    QFETCH(int, key);
    const Member &m = kMembers[member];

    QString title, current;
    QStringList columns, rows;
    driveModal([&](QDialog *list) {
        title = list->windowTitle();
        columns = columnTitles(list);
        rows = shownRows(list);
        current = currentText(list);
        press(Qt::Key_Return);
    });
    // A value that no row holds, so the check below can tell whether the routine wrote the chosen
    // name.
    QString name = QStringLiteral("előző");
    const int result = openList(m, initialKey, true, &name);

    QCOMPARE(title, m.caption);
    QCOMPARE(columns, QStringList{m.title});
    QCOMPARE(rows, kNamesInOrder);
    QCOMPARE(current, shownName);
    QCOMPARE(result, key);
    // Payment modes have no openName, so there the string still holds its starting value and is
    // not compared.
    if (m.openName)
        QCOMPARE(name, shownName);
}

void TestCodeLists::rowsSavedBeforeClosingStay_data()
{
    addMemberRows();
}

// A row saved in the editor is final: leaving the list with Escape afterwards gives no choice, yet
// the row stays in the table.
void TestCodeLists::rowsSavedBeforeClosingStay()
{
    QFETCH(int, member);
    const Member &m = kMembers[member];

    QString editorTitle, label, afterSave;
    bool typedIntoName = false, listStillOpen = false;
    driveModal([&](QDialog *list) {
        driveModal([&](QDialog *editor) {
            editorTitle = editor->windowTitle();
            QLineEdit *edit = nameEdit(editor, m);
            QVERIFY(edit);
            // The label is found through its buddy, which also proves that it is tied to the name
            // edit. Without such a label the text stays empty and the comparison with the title
            // fails.
            for (QLabel *l : editor->findChildren<QLabel *>())
                if (l->buddy() == edit)
                    label = l->text();
            typedIntoName = edit->hasFocus();
            type(QStringLiteral("Cegléd"));
            QTest::mouseClick(button(editor, "btnOK"), Qt::LeftButton);
        });
        press(Qt::Key_Insert);
        // OK may close just the editor. The list has to be visible and be the active modal window
        // again.
        listStillOpen = list->isVisible() && QApplication::activeModalWidget() == list;
        afterSave = currentText(list);
        press(Qt::Key_Escape);
    });
    QString name = QStringLiteral("előző");
    // Opened on Budapest (5) and for choosing, so the -1 expected below comes from Escape and not
    // from a lack of anything to accept. The name must stay as it was.
    const int result = openList(m, 5, true, &name);

    QCOMPARE(editorTitle, m.editorCaption);
    QCOMPARE(label, m.title);
    QVERIFY(typedIntoName);
    QVERIFY(listStillOpen);
    QCOMPARE(afterSave, QStringLiteral("Cegléd"));
    QCOMPARE(result, -1);
    QCOMPARE(name, QStringLiteral("előző"));
    QVERIFY(storedNames(m).contains(QStringLiteral("Cegléd")));
}

void TestCodeLists::newRowKey_data()
{
    addMemberRows();
}

void TestCodeLists::newRowKey()
{
    QFETCH(int, member);
    const Member &m = kMembers[member];

    // The first editor is cancelled, the second stores "Új".
    QStringList keysWhileEditing;
    driveModal([&](QDialog *list) {
        // The script for the next editor is set anew in each round, before Insert opens it.
        // Capturing `store` by reference works because Insert returns only after that editor has
        // closed, still within the same round.
        for (const bool store : {false, true}) {
            driveModal([&](QDialog *editor) {
                // Reads the key from the list's own dataset while the editor is open, that is,
                // from the row not yet stored.
                const QVariant key = listOf(list)->table().value(m.table);
                keysWhileEditing.append(key.isNull() ? QStringLiteral("none") : key.toString());
                if (store) {
                    type(QStringLiteral("Új"));
                    QTest::mouseClick(button(editor, "btnOK"), Qt::LeftButton);
                } else {
                    QTest::mouseClick(button(editor, "btnMegsem"), Qt::LeftButton);
                }
            });
            press(Qt::Key_Insert);
        }
        press(Qt::Key_Escape);
    });
    openList(m, -1, false);

    // Place types are numbered MAX+1 before the editor opens, and a cancelled
    // number is given again; the others get their key from the table on store.
    const QString expected = m.numbered ? QStringLiteral("10") : QStringLiteral("none");
    QCOMPARE(keysWhileEditing, QStringList({expected, expected}));
    // All three lists end at 10, one above the highest key of init(), whether the number came
    // before the editor or on store.
    QCOMPARE(keyOf(m, QStringLiteral("Új")).toInt(), 10);
    // Four rows from init() and "Új" make five; the cancelled editor must leave nothing behind.
    QCOMPARE(storedNames(m).size(), 5);
}

void TestCodeLists::enterAcceptsOnlyWhenChoosing_data()
{
    QTest::addColumn<int>("member");
    QTest::addColumn<bool>("choose");
    for (int i = 0; i < 3; ++i) {
        QTest::addRow("%s plain", qPrintable(kMembers[i].table)) << i << false;
        QTest::addRow("%s choose-one", qPrintable(kMembers[i].table)) << i << true;
    }
}

// The same keys are sent in both modes. When choosing, the first Enter in the find box accepts the
// row and closes the list. Otherwise the first Enter moves to the grid, the second does nothing
// that closes the list, and Escape ends it.
void TestCodeLists::enterAcceptsOnlyWhenChoosing()
{
    QFETCH(int, member);
    QFETCH(bool, choose);
    const Member &m = kMembers[member];

    bool findFocused = false, acceptShown = false, openAfterEnterInFind = false, gridFocused = false,
         openAfterEnterInGrid = false;
    driveModal([&](QDialog *list) {
        auto *find = list->findChild<QLineEdit *>(QStringLiteral("edtKeres"));
        QVERIFY(find);
        findFocused = find->hasFocus();
        // The toolbar creates the button for the action and gives null if the action is not on it,
        // so an absent button counts as not shown.
        QWidget *acceptButton = list->findChild<QToolBar *>(QStringLiteral("toolBar"))
                                    ->widgetForAction(listOf(list)->aElfogad());
        acceptShown = acceptButton && acceptButton->isVisible();
        press(Qt::Key_Return);
        openAfterEnterInFind = list->isVisible();
        // Once the list is closed there is no window left for the remaining keys, so the script
        // stops here.
        if (!openAfterEnterInFind)
            return;
        gridFocused = list->findChild<DataGrid *>(QStringLiteral("grid"))->hasFocus();
        press(Qt::Key_Return);
        openAfterEnterInGrid = list->isVisible();
        press(Qt::Key_Escape);
    });
    // The list starts on Budapest, so accepting at once has to return 5.
    const int result = openList(m, 5, choose);

    QVERIFY(findFocused);
    QCOMPARE(acceptShown, choose);
    if (choose) {
        QVERIFY(!openAfterEnterInFind);
        QCOMPARE(result, 5);
    } else {
        QVERIFY(openAfterEnterInFind);
        QVERIFY(gridFocused);
        QVERIFY(openAfterEnterInGrid);
        QCOMPARE(result, -1);
    }
}

// Capital and small letters must lead to the same row, Budapest.
void TestCodeLists::findBoxLocatesByPrefix_data()
{
    QTest::addColumn<int>("member");
    QTest::addColumn<QString>("typed");
    for (int i = 0; i < 3; ++i) {
        QTest::addRow("%s BU", qPrintable(kMembers[i].table)) << i << QStringLiteral("BU");
        QTest::addRow("%s bu", qPrintable(kMembers[i].table)) << i << QStringLiteral("bu");
    }
}

// One list goes through the whole sequence: a hit, a click on another row, a miss, and a search
// that fails. The miss and the failure must both leave the clicked row current, which the final
// Enter confirms by returning its key.
void TestCodeLists::findBoxLocatesByPrefix()
{
    QFETCH(int, member);
    QFETCH(QString, typed);
    const Member &m = kMembers[member];

    QColor background;
    bool bold = false;
    QString found, clicked, selectedOnFind, afterMiss, afterFailure;
    QStringList failureBoxes;
    driveModal([&](QDialog *list) {
        auto *find = list->findChild<QLineEdit *>(QStringLiteral("edtKeres"));
        QVERIFY(find);
        background = find->palette().color(QPalette::Base);
        bold = find->font().bold();
        type(typed);
        found = currentText(list);

        auto *grid = list->findChild<DataGrid *>(QStringLiteral("grid"));
        // visualRect() gives viewport coordinates, so the click goes to the viewport. Row 3,
        // counted from 0, is Zánka, far from the row just found.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(3, 0)).center());
        clicked = currentText(list);

        press(Qt::Key_F, Qt::ControlModifier);
        // Ctrl+F must bring the focus back with the old search text selected, so that the next
        // letter replaces it. If the focus is elsewhere the string stays empty and the comparison
        // fails.
        selectedOnFind = find->hasFocus() ? find->selectedText() : QString();
        type(QStringLiteral("q"));
        afterMiss = currentText(list);
        // A search the store does not answer says why, and stays.
        {
            // The inner block ends the lock's lifetime before Enter is pressed, so accepting the
            // row runs against a free store.
            test::StoreLock lock(*m_store);
            // Selects the "q" so that "a" is searched alone. An answered search would move to
            // Abony; staying on Zánka shows that the failed one left the row as it was.
            press(Qt::Key_F, Qt::ControlModifier);
            type(QStringLiteral("a"));
            afterFailure = currentText(list);
            failureBoxes = shownBoxes();
        }
        press(Qt::Key_Return);
    });
    const int result = openList(m, -1, true);

    QCOMPARE(background, QColor(192, 220, 192));
    QVERIFY(bold);
    QCOMPARE(found, QStringLiteral("Budapest"));
    QCOMPARE(clicked, QStringLiteral("Zánka"));
    QCOMPARE(selectedOnFind, typed);
    QCOMPARE(afterMiss, QStringLiteral("Zánka"));
    QCOMPARE(afterFailure, QStringLiteral("Zánka"));
    QCOMPARE(failureBoxes, QStringList{QStringLiteral("Error|Hiba|A keresés nem sikerült:\n") + test::StoreLock::waitedInVain()});
    // Key 2 is Zánka: the failed search changed neither the row nor what Enter accepts.
    QCOMPARE(result, 2);
}

void TestCodeLists::refusedStoreKeepsEditorOpen_data()
{
    QTest::addColumn<int>("member");
    QTest::addColumn<QString>("engineText");
    for (int i = 0; i < 3; ++i)
        QTest::addRow("%s refused name", qPrintable(kMembers[i].table)) << i << QStringLiteral("zárolt sor");
}

// The user's way out of a refused save: the editor stays open with the row pending, one box
// explains, and a corrected name is stored from the same editor.
void TestCodeLists::refusedStoreKeepsEditorOpen()
{
    QFETCH(int, member);
    QFETCH(QString, engineText);
    const Member &m = kMembers[member];

    // Refuses inserts of the name "Tiltott" alone, so the second attempt under another name can
    // pass.
    QVERIFY(m_store->refuse(QStringLiteral("BEFORE INSERT ON %1").arg(m.table),
                            QStringLiteral("NEW.%1 = 'Tiltott'").arg(m.nameField)));

    bool openAfterRefusal = false, pendingAfterRefusal = false, closedAfterFix = false;
    QStringList boxes;
    driveModal([&](QDialog *list) {
        driveModal([&](QDialog *editor) {
            type(QStringLiteral("Tiltott"));
            QTest::mouseClick(button(editor, "btnOK"), Qt::LeftButton);
            openAfterRefusal = editor->isVisible();
            // Collected before the second OK, so the list holds just what the refusal showed.
            boxes = shownBoxes();
            // The dataset must still be inserting; otherwise the second OK would have no pending
            // row to store.
            pendingAfterRefusal = listOf(list)->table().state() == Dataset::State::Insert;
            // The first OK click may have taken the focus from the edit, and retypeFocused() works
            // on whatever has it.
            QTest::mouseClick(nameEdit(editor, m), Qt::LeftButton);
            retypeFocused(QStringLiteral("Javított"));
            QTest::mouseClick(button(editor, "btnOK"), Qt::LeftButton);
            closedAfterFix = !editor->isVisible();
        });
        press(Qt::Key_Insert);
        press(Qt::Key_Escape);
    });
    openList(m, -1, false);

    QVERIFY(openAfterRefusal);
    QVERIFY(pendingAfterRefusal);
    QCOMPARE(boxes.size(), 1);
    // The fixed opening is compared exactly, while the engine's text is looked for anywhere after
    // it, since more may surround it.
    QVERIFY2(boxes.first().startsWith(QStringLiteral("Error|Hiba|Hiányos, vagy hibás adatmegadás\n")),
             qPrintable(boxes.first()));
    QVERIFY2(boxes.first().contains(engineText), qPrintable(boxes.first()));
    QVERIFY(!storedNames(m).contains(QStringLiteral("Tiltott")));
    QVERIFY(closedAfterFix);
    QVERIFY(storedNames(m).contains(QStringLiteral("Javított")));
}

// Another desk stores a type under the number the editor shows: OK stores the
// new type under the next number and says so; the other desk's row stays.
void TestCodeLists::numberTakenMeanwhileIsReplaced()
{
    // A second connection to the same store plays the other desk, so its row arrives behind the
    // list's back.
    Database otherDesk(test::uniqueConnectionName("masik"));
    QString error;
    QVERIFY2(otherDesk.open(m_store->db.address(), &error, Database::WarmUp::No), qPrintable(error));

    QVariant shownKey;
    bool closed = false;
    QStringList boxes;
    driveModal([&](QDialog *list) {
        driveModal([&](QDialog *editor) {
            // Read before the other desk inserts: this is the number given when the editor opened,
            // 9 + 1 = 10.
            shownKey = listOf(list)->table().value(QStringLiteral("tipus"));
            // Has to run while the editor is open. Earlier, the list would have counted row 10 and
            // offered 11 from the start.
            QVERIFY(Query::exec(otherDesk, QStringLiteral("INSERT INTO tipus (tipus, tipus_nev) VALUES (10, 'Másik')")));
            type(QStringLiteral("Panzió"));
            QTest::mouseClick(button(editor, "btnOK"), Qt::LeftButton);
            closed = !editor->isVisible();
            boxes = shownBoxes();
        });
        press(Qt::Key_Insert);
        press(Qt::Key_Escape);
    });
    openList(kMembers[0], -1, false);
    // Closed ahead of the checks, because a failing one returns from the test at once.
    otherDesk.close();

    QCOMPARE(shownKey.toInt(), 10);
    QVERIFY(closed);
    QCOMPARE(boxes, QStringList{QStringLiteral(
                        "Info|Üzenet|A(z) 10 azonosítót közben egy másik munkahely kiadta; az új sor a(z) 11 azonosítót kapta.")});
    // Row 10 keeps the other desk's name, and the new type sits under 11.
    QCOMPARE(m_store->rows(QStringLiteral("SELECT tipus, tipus_nev FROM tipus WHERE tipus >= 10 ORDER BY tipus")),
             (QStringList{QStringLiteral("10|Másik"), QStringLiteral("11|Panzió")}));
}

void TestCodeLists::deleteAsksFirst_data()
{
    addMemberRows();
}

void TestCodeLists::deleteAsksFirst()
{
    QFETCH(int, member);
    const Member &m = kMembers[member];

    QString afterNo, afterYes;
    driveModal([&](QDialog *list) {
        // Ctrl+Del from the find box, where it could also mean "delete word".
        type(QStringLiteral("bu"));
        // The answer has to be waiting before the key is pressed, because the question is asked
        // and answered within that key press.
        DialogSeam::queueAnswer(false);
        press(Qt::Key_Delete, Qt::ControlModifier);
        afterNo = currentText(list);
        DialogSeam::queueAnswer(true);
        press(Qt::Key_Delete, Qt::ControlModifier);
        // After the deletion the grid must stand on Bük, the row that followed Budapest in name
        // order, and not jump back to the top.
        afterYes = currentText(list);
        press(Qt::Key_Escape);
    });
    openList(m, -1, false);

    const QString question = QStringLiteral("Question|Megerősítés|Valóban töröljem a sort?");
    // One question for each key press: the refusal must not suppress the second one.
    QCOMPARE(shownBoxes(), QStringList({question, question}));
    QCOMPARE(afterNo, QStringLiteral("Budapest"));
    QCOMPARE(afterYes, QStringLiteral("Bük"));
    QCOMPARE(storedNames(m), QStringList({QStringLiteral("Abony"), QStringLiteral("Bük"), QStringLiteral("Zánka")}));
}

void TestCodeLists::editChangesCurrentRow_data()
{
    QTest::addColumn<int>("member");
    QTest::addColumn<bool>("byDoubleClick");
    for (int i = 0; i < 3; ++i) {
        QTest::addRow("%s F2", qPrintable(kMembers[i].table)) << i << false;
        QTest::addRow("%s double click", qPrintable(kMembers[i].table)) << i << true;
    }
}

// F2 and a double click must open the same editor when the list is not opened for choosing;
// doubleClickAcceptsWhenChoosing() covers the other mode.
void TestCodeLists::editChangesCurrentRow()
{
    QFETCH(int, member);
    QFETCH(bool, byDoubleClick);
    const Member &m = kMembers[member];

    QString shownInEditor, afterEdit;
    driveModal([&](QDialog *list) {
        driveModal([&](QDialog *editor) {
            shownInEditor = nameEdit(editor, m)->text();
            retypeFocused(QStringLiteral("Buda"));
            QTest::mouseClick(button(editor, "btnOK"), Qt::LeftButton);
        });
        // The list opens on key 5, which is row 1 by name, so both ways lead to Budapest.
        if (byDoubleClick)
            doubleClickRow(list, 1);
        else
            press(Qt::Key_F2);
        afterEdit = currentText(list);
        press(Qt::Key_Escape);
    });
    const int result = openList(m, 5, false);

    QCOMPARE(shownInEditor, QStringLiteral("Budapest"));
    QCOMPARE(afterEdit, QStringLiteral("Buda"));
    // The new name under the old key shows that the row was changed in place and not stored as a
    // new one.
    QCOMPARE(keyOf(m, QStringLiteral("Buda")).toInt(), 5);
    QCOMPARE(result, -1);
}

void TestCodeLists::doubleClickAcceptsWhenChoosing_data()
{
    addMemberRows();
}

void TestCodeLists::doubleClickAcceptsWhenChoosing()
{
    QFETCH(int, member);
    const Member &m = kMembers[member];

    // Row 3 is Zánka, key 2. The script sends no closing key, since the double click itself has to
    // accept the row and end the list.
    driveModal([&](QDialog *list) { doubleClickRow(list, 3); });
    QString name;
    QCOMPARE(openList(m, -1, true, &name), 2);
    if (m.openName)
        QCOMPARE(name, QStringLiteral("Zánka"));
}

void TestCodeLists::editorEnterMovesAndEscCancels_data()
{
    addMemberRows();
}

// Enter walks through the editor's controls without pressing them, so a user cannot save by typing
// Enter too often. Escape then drops the typed row.
void TestCodeLists::editorEnterMovesAndEscCancels()
{
    QFETCH(int, member);
    const Member &m = kMembers[member];

    QColor focusedBase;
    QString focusAfterFirstEnter, focusAfterSecondEnter, afterEditor;
    bool openAfterEnters = false, closedByEsc = false, browsing = false;
    driveModal([&](QDialog *list) {
        driveModal([&](QDialog *editor) {
            // The name edit has the focus when the editor opens, so its background must already be
            // the highlight colour.
            focusedBase = nameEdit(editor, m)->palette().color(QPalette::Base);
            type(QStringLiteral("Valami"));
            press(Qt::Key_Return);
            focusAfterFirstEnter = QApplication::focusWidget()->objectName();
            // The focus is on OK now; Enter has to move on to the cancel button and leave the
            // editor open.
            press(Qt::Key_Return);
            focusAfterSecondEnter = QApplication::focusWidget()->objectName();
            openAfterEnters = editor->isVisible();
            press(Qt::Key_Escape);
            closedByEsc = !editor->isVisible();
        });
        press(Qt::Key_Insert);
        // Escape must also end the pending insert in the dataset. If it stayed in Insert state,
        // the row typed here would still be waiting.
        browsing = listOf(list)->table().state() == Dataset::State::Browse;
        // The list goes back to Budapest, the row it stood on before Insert.
        afterEditor = currentText(list);
        press(Qt::Key_Escape);
    });
    openList(m, 5, false);

    QCOMPARE(focusedBase, EditorBehaviour::highlightColor());
    QCOMPARE(focusAfterFirstEnter, QStringLiteral("btnOK"));
    QCOMPARE(focusAfterSecondEnter, QStringLiteral("btnMegsem"));
    QVERIFY(openAfterEnters);
    QVERIFY(closedByEsc);
    QVERIFY(browsing);
    QCOMPARE(afterEditor, QStringLiteral("Budapest"));
    QVERIFY(!storedNames(m).contains(QStringLiteral("Valami")));
}

// Widgets need the QApplication that QTEST_MAIN creates. The moc include below belongs to the
// Q_OBJECT class declared in this .cpp.
QTEST_MAIN(TestCodeLists)
#include "tst_codelists.moc"
