// The user list and its editor through the entry routine, driven as a user
// drives them: keys, clicks, typing. Message boxes are answered through the
// dialog seam. Each test has a fresh data folder with the users "anna",
// "teszt" and "zoli". Passwords are only ever compared as booleans.

#include "users/UserAdmin.h"

#include "common/GuiTest.h"
#include "common/SeamGuard.h"
#include "common/TestStore.h"

#include "platform/EditorBehaviour.h"
#include "datastore/Password.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyle>
#include <QToolBar>

#include <memory>

using namespace lodrin;
using namespace lodrin::test;

namespace {

// Nine characters, so it fits the first password box, which stops at ten. The stored hash is made
// from it, and later checks verify against it to show that anna's password was left alone.
const QString kAnnaPassword = QStringLiteral("Anna-2024");
// Expected boxes are written as kind, title and text joined by bars, the form in which
// shownBoxes() hands them back.
const QString kIncomplete = QStringLiteral("Error|Hiba|Hiányos adat megadás");
const QString kMismatch = QStringLiteral("Error|Hiba|Hibás jelszó megadás");

// Finds a box by object name. The names are part of what these tests rely on: findChild gives null
// for an unknown name or another widget type, and the callers use the result directly.
QLineEdit *box(QDialog *editor, const char *name)
{
    return editor->findChild<QLineEdit *>(QLatin1String(name));
}

QPushButton *button(QDialog *editor, const char *name)
{
    return editor->findChild<QPushButton *>(QLatin1String(name));
}

// The user's part of the editor: the name (left as it is when null) and the
// password typed into both boxes, then OK.
void enterAndConfirm(QDialog *editor, const QString &name, const QString &first, const QString &second)
{
    // Null and empty differ here. A null name leaves the box untouched, while the empty string of
    // the "new, empty name" row is still passed on to be typed, so that case really confirms an
    // empty name.
    if (!name.isNull())
        retype(box(editor, "DBEdit1"), name);
    retype(box(editor, "DBEdit2"), first);
    retype(box(editor, "Edit1"), second);
    QTest::mouseClick(button(editor, "btnOK"), Qt::LeftButton);
}

// Visible action names of a tool bar or menu, "|" for a separator.
QStringList layoutOf(const QList<QAction *> &actions)
{
    // Hidden actions are dropped, so the result is what the user sees. Order is kept, which lets
    // one expected list check both the tool bar and the popup menu.
    QStringList out;
    for (QAction *a : actions)
        if (a->isVisible())
            out.append(a->isSeparator() ? QStringLiteral("|") : a->objectName());
    return out;
}

} // namespace

// Most tests follow one pattern: a handler for the list is set up with driveModal, FelhasznaloNyit
// then opens the list, and the handler leaves its findings in local variables that are compared
// after the call has returned. Handlers for the editor are nested in the one for the list.
class TestUserAdmin : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around every test function and around each row of its data, so
    // no row sees what another one stored.
    void init();
    void cleanup();

    void listAsShown();
    // Qt Test pairs a function with its rows by the _data suffix. Renaming one without the other
    // leaves the test without its rows.
    void editorOpensOnCommand_data();
    void editorOpensOnCommand();
    void storesHashedPassword_data();
    void storesHashedPassword();
    void refusedOkKeepsRowPending_data();
    void refusedOkKeepsRowPending();
    void refusedNameCanBeCorrected();
    void cancelStoresNothing_data();
    void cancelStoresNothing();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void passwordBoxesStartEmptyAndShowStars();
    void enterMovesInTabOrderAndHighlights();
    void hiddenPromptShowsStars();

private:
    // These helpers query the table directly, so a test can tell what was stored from what the
    // grid shows.
    QStringList storedNames();
    bool passwordMatches(const QString &user, const QString &typed);
    bool otherColumnsBlank(const QString &user);

    std::unique_ptr<TestStore> m_store;
};

void TestUserAdmin::init()
{
    // Switched on before a window can open, so that a message box is recorded and answered by the
    // seam instead of waiting for a user.
    DialogSeam::activate();
    m_store = std::make_unique<TestStore>();
    QVERIFY(m_store->isValid());
    // Only anna and zoli are added here; "teszt" comes with the TestStore. Anna gets values in the
    // other columns so that an edit can be seen to keep them. Zoli has just a name and a password.
    QVERIFY(m_store->exec({QStringLiteral("INSERT INTO felhasznalo (felhasznalo, felhasznalo_nev, jelszo, "
                                          "rendszergazda, torzsszerkeszt) VALUES ('anna', 'Kiss Anna', '%1', 'I', 'I')")
                               .arg(password::hash(kAnnaPassword)),
                           QStringLiteral("INSERT INTO felhasznalo (felhasznalo, jelszo) VALUES ('zoli', '%1')")
                               .arg(password::hash(QStringLiteral("Zoli-1")))}));
}

void TestUserAdmin::cleanup()
{
    // Runs after a failed test too, so the next one starts with a new store and with the seams in
    // a known state, even after the test that switches the dialog seam off itself.
    m_store.reset();
    switchSeamsOff();
}

QStringList TestUserAdmin::storedNames()
{
    QStringList out;
    QSqlQuery q(m_store->db.connection());
    // Sorted by the query, so expected lists must be in name order whatever the order of
    // insertion. A failed query yields an empty list, which none of the comparisons accept.
    q.exec(QStringLiteral("SELECT felhasznalo FROM felhasznalo ORDER BY felhasznalo"));
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

bool TestUserAdmin::passwordMatches(const QString &user, const QString &typed)
{
    QSqlQuery q(m_store->db.connection());
    q.prepare(QStringLiteral("SELECT jelszo FROM felhasznalo WHERE felhasznalo = ?"));
    q.addBindValue(user);
    // Gives false for a missing user as well as for a wrong password. A negated call therefore
    // proves something only next to a positive one for the same user.
    return q.exec() && q.next() && password::verify(q.value(0).toString(), typed) == password::Check::Match;
}

bool TestUserAdmin::otherColumnsBlank(const QString &user)
{
    QSqlQuery q(m_store->db.connection());
    q.prepare(QStringLiteral("SELECT felhasznalo_nev, rendszergazda, torzsszerkeszt FROM felhasznalo "
                             "WHERE felhasznalo = ?"));
    q.addBindValue(user);
    // True needs an existing row with all three columns null. One filled column is enough for
    // false, and so is a missing row.
    return q.exec() && q.next() && q.value(0).isNull() && q.value(1).isNull() && q.value(2).isNull();
}

void TestUserAdmin::listAsShown()
{
    QString name, title, current;
    QStringList columns, rows, tools, menu, hints;
    // The starting values are the opposite of what is expected, so the test fails if the handler
    // did not run.
    bool fixed = false, gridFocused = false, hasFind = true, closedByEsc = false;
    // Nothing is checked inside the handler. A failing QCOMPARE or QVERIFY returns from the
    // function it stands in, here just the lambda, and would skip the Escape that closes the list.
    driveModal([&](QDialog *list) {
        name = list->objectName();
        title = list->windowTitle();
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        fixed = list->minimumSize() == list->maximumSize();
        columns = columnTitles(list);
        rows = shownRows(list);
        current = currentText(list);
        gridFocused = list->findChild<DataGrid *>(QStringLiteral("grid"))->hasFocus();
        hasFind = listOf(list)->findBox() != nullptr;
        auto *toolBar = list->findChild<QToolBar *>(QStringLiteral("toolBar"));
        tools = layoutOf(toolBar->actions());
        menu = layoutOf(listOf(list)->popupMenu()->actions());
        for (QAction *a : toolBar->actions())
            if (a->isVisible() && !a->isSeparator())
                hints.append(a->toolTip());
        press(Qt::Key_Escape);
        closedByEsc = !list->isVisible();
    });
    // The handler has to be set up before this call, and the variables hold their results only
    // once it has returned with the list closed.
    FelhasznaloNyit(m_store->db, nullptr);

    QCOMPARE(name, QStringLiteral("frm_Felhasznalo"));
    QCOMPARE(title, QStringLiteral("Felhasználók adatai"));
    QVERIFY(fixed);
    QCOMPARE(columns, QStringList{QStringLiteral("Felhasználó")});
    QCOMPARE(rows, QStringList({QStringLiteral("anna"), QStringLiteral("teszt"), QStringLiteral("zoli")}));
    QCOMPARE(current, QStringLiteral("anna"));
    QVERIFY(gridFocused);
    QVERIFY(!hasFind);
    const QStringList layout = {QStringLiteral("aUj"), QStringLiteral("aSzerkeszt"), QStringLiteral("aTorol"),
                                QStringLiteral("|"), QStringLiteral("aBezar")};
    QCOMPARE(tools, layout);
    QCOMPARE(menu, layout);
    QCOMPARE(hints, QStringList({QStringLiteral("Új Felhasználó"), QStringLiteral("Szerkeszt"),
                                 QStringLiteral("Töröl"), QStringLiteral("Bezár")}));
    QVERIFY(closedByEsc);
}

void TestUserAdmin::editorOpensOnCommand_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<QString>("nameShown");
    // The null name stands for an empty box, since QString compares null and empty as equal. Row 1
    // is selected in this case too, so it also shows that a new user does not start from the
    // selected one.
    QTest::newRow("Insert") << "Insert" << true << QString();
    QTest::newRow("F2") << "F2" << false << "teszt";
    QTest::newRow("Enter in the grid") << "Enter" << false << "teszt";
    QTest::newRow("double click") << "double click" << false << "teszt";
}

void TestUserAdmin::editorOpensOnCommand()
{
    QFETCH(QString, how);
    QFETCH(bool, inserting);
    QFETCH(QString, nameShown);

    QString objectName, title, name;
    Dataset::State state = Dataset::State::Inactive;
    bool listStillOpen = false;
    driveModal([&](QDialog *list) {
        // Rows count from 0, so this is "teszt". Moving away from anna, the row that is current on
        // opening, shows that the editor follows the selection.
        selectRow(list, 1);
        // Set up before the key or click that opens the editor, because the press does not come
        // back until the editor is done.
        driveModal([&](QDialog *editor) {
            objectName = editor->objectName();
            title = editor->windowTitle();
            name = box(editor, "DBEdit1")->text();
            // The list's table is read while the editor is open: its state tells whether a new row
            // or an existing one is being edited.
            state = listOf(list)->table().state();
            press(Qt::Key_Escape);
        });
        if (how == QLatin1String("Insert"))
            press(Qt::Key_Insert);
        else if (how == QLatin1String("F2"))
            press(Qt::Key_F2);
        else if (how == QLatin1String("Enter"))
            press(Qt::Key_Return);
        else {
            // Mouse events of an item view belong to its viewport, and visualRect gives viewport
            // coordinates, so the double click lands in the middle of the "teszt" cell.
            auto *grid = list->findChild<DataGrid *>(QStringLiteral("grid"));
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                               grid->visualRect(grid->model()->index(1, 0)).center());
        }
        // The Escape sent to the editor must have closed the editor alone. A second one is then
        // needed for the list.
        listStillOpen = list->isVisible();
        press(Qt::Key_Escape);
    });
    FelhasznaloNyit(m_store->db, nullptr);

    QCOMPARE(objectName, QStringLiteral("frm_FelhasznaloSzerkeszt"));
    QCOMPARE(title, QStringLiteral("Felhasználó adatainak szerkesztése"));
    QCOMPARE(state, inserting ? Dataset::State::Insert : Dataset::State::Edit);
    QCOMPARE(name, nameShown);
    QVERIFY(listStillOpen);
}

void TestUserAdmin::storesHashedPassword_data()
{
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("new user") << true << QStringLiteral("béla") << QStringLiteral("Új-jelszó1")
                              << QStringList({"anna", "béla", "teszt", "zoli"});
    // "Jelszo-789" is exactly ten characters, the longest that the first box takes whole. The
    // 11-character row among the refused cases is its counterpart.
    QTest::newRow("new user, 10 characters") << true << QStringLiteral("csaba") << QStringLiteral("Jelszo-789")
                                             << QStringList({"anna", "csaba", "teszt", "zoli"});
    QTest::newRow("rename and new password") << false << QStringLiteral("pál") << QStringLiteral("Pal")
                                             << QStringList({"pál", "teszt", "zoli"});
    // The null name leaves DBEdit1 alone, so the row stays anna's and only the password changes.
    QTest::newRow("password only") << false << QString() << QStringLiteral("másik")
                                   << QStringList({"anna", "teszt", "zoli"});
}

void TestUserAdmin::storesHashedPassword()
{
    QFETCH(bool, inserting);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QStringList, names);
    // The user to look up afterwards: the typed name, or anna when none is typed, as F2 without a
    // selection edits the first row.
    const QString stored = name.isNull() ? QStringLiteral("anna") : name;

    bool editorClosed = false;
    QString current;
    driveModal([&](QDialog *list) {
        driveModal([&](QDialog *editor) {
            enterAndConfirm(editor, name, password, password);
            editorClosed = !editor->isVisible();
        });
        press(inserting ? Qt::Key_Insert : Qt::Key_F2);
        // Read after the editor has closed. The list must stand on the row just stored, even where
        // a new or changed name sorts elsewhere: "béla" lands second, "csaba" too.
        current = currentText(list);
        press(Qt::Key_Escape);
    });
    FelhasznaloNyit(m_store->db, nullptr);

    QCOMPARE(shownBoxes(), QStringList());
    QVERIFY(editorClosed);
    QCOMPARE(current, stored);
    QCOMPARE(storedNames(), names);
    QVERIFY(passwordMatches(stored, password));
    // Each password in the data has small letters, so the upper-case form always differs and must
    // not match. The check before it has already shown that the user exists.
    QVERIFY(!passwordMatches(stored, password.toUpper()));
    // A new row sets nothing else; an edited one keeps what it had.
    QCOMPARE(otherColumnsBlank(stored), inserting);
}

void TestUserAdmin::refusedOkKeepsRowPending_data()
{
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message");
    QTest::newRow("edit, name only") << false << "anikó" << QString() << QString() << kIncomplete;
    // Two empty boxes count as missing data. Filling just the first, as in the next row, counts as
    // a mismatch instead.
    QTest::newRow("new, no password") << true << "dani" << QString() << QString() << kIncomplete;
    QTest::newRow("second box empty") << true << "dani" << "abc" << QString() << kMismatch;
    QTest::newRow("boxes differ") << true << "dani" << "abc" << "abd" << kMismatch;
    QTest::newRow("case differs") << false << "anna" << "abc" << "ABC" << kMismatch;
    // The first box stops at ten characters, the second does not.
    QTest::newRow("11 characters") << true << "dani" << "abcdefghijk" << "abcdefghijk" << kMismatch;
    // From here on the passwords agree, so the refusal is due to the name. A taken name and an
    // empty one bring the same message as a missing password.
    QTest::newRow("new, name taken") << true << "teszt" << "abc" << "abc" << kIncomplete;
    // F2 opens anna, the first row, so this tries to give anna the name of another stored user.
    QTest::newRow("rename to a taken name") << false << "zoli" << "abc" << "abc" << kIncomplete;
    QTest::newRow("new, empty name") << true << "" << "abc" << "abc" << kIncomplete;
}

void TestUserAdmin::refusedOkKeepsRowPending()
{
    QFETCH(bool, inserting);
    QFETCH(QString, name);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);

    QStringList boxes;
    bool editorOpen = false;
    Dataset::State state = Dataset::State::Inactive;
    driveModal([&](QDialog *list) {
        driveModal([&](QDialog *editor) {
            enterAndConfirm(editor, name, first, second);
            // Message, visibility and state are all read before the handler ends, while the
            // refused editor is still on screen. Later the row would no longer be pending.
            boxes = shownBoxes();
            editorOpen = editor->isVisible();
            state = listOf(list)->table().state();
        });
        press(inserting ? Qt::Key_Insert : Qt::Key_F2);
        press(Qt::Key_Escape);
    });
    FelhasznaloNyit(m_store->db, nullptr);

    QCOMPARE(boxes, QStringList{message});
    QVERIFY(editorOpen);
    QCOMPARE(state, inserting ? Dataset::State::Insert : Dataset::State::Edit);
    QCOMPARE(storedNames(), QStringList({"anna", "teszt", "zoli"}));
    // Anna is the user edited and "teszt" one of the taken names tried, so these two are the rows
    // that a wrongly stored attempt would change.
    QVERIFY(passwordMatches(QStringLiteral("anna"), kAnnaPassword));
    QVERIFY(passwordMatches(QStringLiteral("teszt"), TestStore::kPassword));
}

void TestUserAdmin::refusedNameCanBeCorrected()
{
    QStringList boxes;
    QString current;
    bool editorClosed = false;
    driveModal([&](QDialog *list) {
        driveModal([&](QDialog *editor) {
            // "teszt" is taken, so this first OK is refused although the passwords agree.
            enterAndConfirm(editor, QStringLiteral("teszt"), QStringLiteral("jelszó"), QStringLiteral("jelszó"));
            boxes = shownBoxes();
            // The boxes keep what was typed: only the name is corrected.
            retype(box(editor, "DBEdit1"), QStringLiteral("tamás"));
            QTest::mouseClick(button(editor, "btnOK"), Qt::LeftButton);
            // Adds what the second OK brought up. The single message expected below means that it
            // brought none, and it relies on shownBoxes() handing over each box once.
            boxes += shownBoxes();
            editorClosed = !editor->isVisible();
        });
        press(Qt::Key_Insert);
        current = currentText(list);
        press(Qt::Key_Escape);
    });
    FelhasznaloNyit(m_store->db, nullptr);

    QCOMPARE(boxes, QStringList{kIncomplete});
    QVERIFY(editorClosed);
    QCOMPARE(current, QStringLiteral("tamás"));
    // "tamás" comes as a row of its own, before "teszt", and the password check on "teszt" shows
    // that the refused attempt did not overwrite that user.
    QCOMPARE(storedNames(), QStringList({"anna", "tamás", "teszt", "zoli"}));
    QVERIFY(passwordMatches(QStringLiteral("tamás"), QStringLiteral("jelszó")));
    QVERIFY(passwordMatches(QStringLiteral("teszt"), TestStore::kPassword));
}

void TestUserAdmin::cancelStoresNothing_data()
{
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("new, Mégsem") << true << false;
    QTest::newRow("new, Esc") << true << true;
    QTest::newRow("edit, Mégsem") << false << false;
    QTest::newRow("edit, Esc") << false << true;
}

void TestUserAdmin::cancelStoresNothing()
{
    QFETCH(bool, inserting);
    QFETCH(bool, byEsc);

    QString current;
    QStringList rows;
    Dataset::State state = Dataset::State::Inactive;
    driveModal([&](QDialog *list) {
        driveModal([&](QDialog *editor) {
            // A free name and two equal passwords: OK would accept this, so cancelling is the only
            // thing that keeps it from being stored.
            retype(box(editor, "DBEdit1"), QStringLiteral("új-név"));
            retype(box(editor, "DBEdit2"), QStringLiteral("abc"));
            retype(box(editor, "Edit1"), QStringLiteral("abc"));
            if (byEsc)
                press(Qt::Key_Escape);
            else
                QTest::mouseClick(button(editor, "btnCancel"), Qt::LeftButton);
        });
        press(inserting ? Qt::Key_Insert : Qt::Key_F2);
        // Browse shows that the pending row was given up along with the editor, for a new row as
        // well as for an edited one.
        state = listOf(list)->table().state();
        current = currentText(list);
        rows = shownRows(list);
        press(Qt::Key_Escape);
    });
    FelhasznaloNyit(m_store->db, nullptr);

    QCOMPARE(state, Dataset::State::Browse);
    QCOMPARE(current, QStringLiteral("anna"));
    QCOMPARE(rows, QStringList({"anna", "teszt", "zoli"}));
    // The grid and the table are compared with each other, so a change left behind in just one of
    // them is noticed.
    QCOMPARE(storedNames(), rows);
    QVERIFY(passwordMatches(QStringLiteral("anna"), kAnnaPassword));
}

void TestUserAdmin::deleteAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("yes") << true << QStringList({"anna", "zoli"});
    QTest::newRow("no") << false << QStringList({"anna", "teszt", "zoli"});
}

void TestUserAdmin::deleteAsksFirst()
{
    QFETCH(bool, yes);
    QFETCH(QStringList, names);

    QStringList rows;
    driveModal([&](QDialog *list) {
        selectRow(list, 1);
        // The answer is queued before the key, since the question comes up and is answered while
        // the key press is being handled. No nested handler is needed.
        DialogSeam::queueAnswer(yes);
        press(Qt::Key_Delete, Qt::ControlModifier);
        // Read from the open list, so the grid must have followed the deletion without being
        // reopened. The table itself is checked at the end.
        rows = shownRows(list);
        press(Qt::Key_Escape);
    });
    FelhasznaloNyit(m_store->db, nullptr);

    QCOMPARE(shownBoxes(), QStringList{QStringLiteral("Question|Megerősítés|Valóban töröljem a sort?")});
    QCOMPARE(rows, names);
    QCOMPARE(storedNames(), names);
}

void TestUserAdmin::passwordBoxesStartEmptyAndShowStars()
{
    // Opened twice on a user with a stored password: what was typed the
    // first time is gone the second.
    QList<bool> empty, nameFocused;
    QStringList shown, labels;
    driveModal([&](QDialog *list) {
        for (int round = 0; round < 2; ++round) {
            driveModal([&](QDialog *editor) {
                nameFocused.append(box(editor, "DBEdit1")->hasFocus());
                for (const char *name : {"DBEdit2", "Edit1"}) {
                    QLineEdit *edit = box(editor, name);
                    // Looked at before typing. Two rounds with two boxes each give the four values
                    // expected below.
                    empty.append(edit->text().isEmpty());
                    retype(edit, QStringLiteral("ab1"));
                    // displayText is what the box draws, while text() would return the typed
                    // "ab1". Three characters must give three stars.
                    shown.append(edit->displayText());
                    // Labels are gathered in the first round only, so each appears once in the
                    // expected list. They are found by their buddy, which ties a label to its own
                    // box.
                    if (round == 0)
                        for (QLabel *l : editor->findChildren<QLabel *>())
                            if (l->buddy() == edit)
                                labels.append(l->text());
                }
                // Cancelled each time, so the second round opens on the same stored user and not
                // on a newly saved password.
                QTest::mouseClick(button(editor, "btnCancel"), Qt::LeftButton);
            });
            press(Qt::Key_F2);
        }
        press(Qt::Key_Escape);
    });
    FelhasznaloNyit(m_store->db, nullptr);

    QCOMPARE(nameFocused, QList<bool>({true, true}));
    QCOMPARE(empty, QList<bool>({true, true, true, true}));
    QCOMPARE(shown, QStringList(4, QStringLiteral("***")));
    QCOMPARE(labels, QStringList({QStringLiteral("Jelszó"), QStringLiteral("Jelszó még egyszer")}));
}

void TestUserAdmin::enterMovesInTabOrderAndHighlights()
{
    QStringList order;
    QList<bool> highlighted;
    QList<bool> restored;
    driveModal([&](QDialog *list) {
        driveModal([&](QDialog *editor) {
            // The normal colour is taken from Edit1 because the focus starts in DBEdit1, so Edit1
            // is not highlighted yet.
            const QColor plain = box(editor, "Edit1")->palette().color(QPalette::Base);
            QList<QLineEdit *> boxes;
            // Four steps for three boxes and OK. The cast gives null for the button, so three
            // colours are recorded but four names; the fifth name is added after the loop.
            for (int i = 0; i < 4; ++i) {
                QWidget *focused = QApplication::focusWidget();
                order.append(focused ? focused->objectName() : QString());
                if (auto *edit = qobject_cast<QLineEdit *>(focused)) {
                    boxes.append(edit);
                    highlighted.append(edit->palette().color(QPalette::Base) == EditorBehaviour::highlightColor());
                }
                press(Qt::Key_Return);
            }
            // Checked once the focus has passed all three boxes, so each must have its normal
            // colour back.
            for (QLineEdit *edit : boxes)
                restored.append(edit->palette().color(QPalette::Base) == plain);
            // Enter on OK moved on rather than storing.
            order.append(editor->isVisible() ? QApplication::focusWidget()->objectName() : QStringLiteral("closed"));
        });
        press(Qt::Key_Insert);
        press(Qt::Key_Escape);
    });
    FelhasznaloNyit(m_store->db, nullptr);

    QCOMPARE(order, QStringList({"DBEdit1", "DBEdit2", "Edit1", "btnOK", "btnCancel"}));
    QCOMPARE(highlighted, QList<bool>({true, true, true}));
    QCOMPARE(restored, QList<bool>({true, true, true}));
    // The boxes were left empty, so an Enter that confirmed would have been refused with a
    // message. No message and no new user show that it just moved the focus.
    QCOMPARE(shownBoxes(), QStringList());
    QCOMPARE(storedNames(), QStringList({"anna", "teszt", "zoli"}));
}

void TestUserAdmin::hiddenPromptShowsStars()
{
    // The real input dialog this time: the login's password change asks through it.
    DialogSeam::deactivate();
    QString shown;
    QString value;
    whenModal([&](QWidget *dialog) {
        // Typed without naming a widget, so the input field must have the focus when the dialog
        // opens.
        type(QStringLiteral("ab1"));
        if (auto *edit = dialog->findChild<QLineEdit *>())
            shown = edit->displayText();
        // Escape ends the dialog, which lets BekerSzoveg return and makes its result false.
        press(Qt::Key_Escape);
    });
    const bool accepted = BekerSzoveg(QStringLiteral("Jelszó megadása"), QStringLiteral("Add meg az új jelszót"),
                                      QString(), true, value, nullptr);

    QVERIFY(!accepted);
    // Stays empty, and so fails, if the dialog has no line edit or the handler did not run.
    QCOMPARE(shown, QStringLiteral("***"));
}

// Supplies main, which creates the application object and runs the private slots. The moc file has
// to be included after the class because a class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(TestUserAdmin)
#include "tst_useradmin.moc"
