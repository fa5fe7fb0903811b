/*
 * Drives the main window over a store of its own: a test puts places into the ugyfel table, opens
 * the window, fires actions, keys or mouse events, and compares the grid, the status panels and
 * the stored rows with what it expects. Grid, detail panel and counter follow one shared table
 * cursor, so moving that cursor is the usual way to exercise them together. Rows go in before
 * open(), or need a refresh() afterwards to be seen. A handler for a modal dialog is armed before
 * the action that opens it, while message boxes are recorded by DialogSeam and read back later.
 * init() gives each test a fresh store and fresh settings, and cleanup() takes the window down
 * before the store.
 */
#include "platform/Application.h"
#include "datastore/Beall.h"
#include "platform/DataGrid.h"
#include "datastore/Database.h"
#include "platform/DatasetModel.h"
#include "platform/Dialogs.h"
#include "platform/ElidedLabel.h"
#include "platform/Launcher.h"
#include "shell/MainWindow.h"
#include "report/ReportRun.h"
#include "common/GuiTest.h"
#include "datastore/Seged.h"
#include "common/SeamGuard.h"
#include "common/StoreLock.h"
#include "datastore/Table.h"
#include "common/TestStore.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QMenu>
#include <QStatusTipEvent>
#include <QWheelEvent>
#include <QtTest>

using namespace lodrin;

namespace {

// Inserts places by name; sorszam follows the order given, aktiv as listed.
QStringList places(const QList<std::pair<QString, QString>> &nameAndActive)
{
    // Fixed values that tests rely on: the postcode is 9000 minus the number, so the second place
    // has 8998, and the first place alone gets a mail address. An empty active flag is stored as
    // NULL, which is a different case from 'N'.
    QStringList sql;
    int n = 0;
    for (const auto &[name, active] : nameAndActive) {
        ++n;
        sql << QStringLiteral("INSERT INTO ugyfel (ugyfel_nev, sorszam, aktiv, cim_orszag, cim_irsz, kapcs_emil) "
                              "VALUES ('%1', %2, %3, 'H', '%4', %5)")
                   .arg(name)
                   .arg(n)
                   .arg(active.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + active + QLatin1Char('\''))
                   .arg(9000 - n)
                   .arg(n == 1 ? QStringLiteral("'info@napfeny.hu'") : QStringLiteral("NULL"));
    }
    return sql;
}

} // namespace

// QtTest runs the private slots in the order they are declared, with init() before and cleanup()
// after each test. The helpers above them are no slots, so they are not taken for tests.
class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestStore> m_store;
    // Works on the database inside m_store, so it must be destroyed first. Declaring it after
    // m_store keeps that order even when cleanup() does not run, because members are destroyed in
    // reverse.
    std::unique_ptr<Tfrm_Main> m_window;
    // Program folder for the whole run. It belongs to the test object and not to init(), so the
    // path set once in initTestCase() stays valid for all tests; the folder is deleted with the
    // object.
    QTemporaryDir m_program;

    // Builds and shows the window for the user "admin". tbl(), panel() and search() reach through
    // m_window, so they may be used only after this call. Settings in Beall() that the window
    // should start with have to be set before it.
    Tfrm_Main &open()
    {
        m_window = std::make_unique<Tfrm_Main>(m_store->db, QStringLiteral("admin"));
        m_window->show();
        m_window->activateWindow();
        // Focus checks depend on an active window, hence the wait. Its result does not stop the
        // test here: when activation times out, the test goes on and any check that needed the
        // focus decides.
        [[maybe_unused]] bool active = QTest::qWaitForWindowActive(m_window.get());
        return *m_window;
    }
    // The window's own table and not a copy: moving its cursor moves the grid and the detail panel
    // too. moveTo() and currentIndex() count from 0, recNo() from 1.
    Table &tbl() { return m_window->places(); }
    // Status panels by number: 0 holds "count / position", 1 the sort order, 2 the hint of the
    // action pointed at.
    QString panel(int i) { return m_window->findChild<QLabel *>(QStringLiteral("panel%1").arg(i))->text(); }
    QLineEdit *search() { return m_window->findChild<QLineEdit *>(QStringLiteral("Edit1")); }
    // Types into the quick-search box one character at a time, as a user does.
    void type(const QString &text)
    {
        // The character travels as the text of the event with no real key code, so 'á' arrives
        // just as 'a' does. "BAL" reaches the box as three events, leaving "B", "BA" and "BAL" in
        // turn, and the search has to cope with each stage.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, search(), Qt::Key_unknown, QString(c), {});
    }

private slots:
    // Runs once before the first init(). The language and the program folder apply to the whole
    // process, and the Hungarian texts compared below depend on the former.
    void initTestCase()
    {
        Application::installHungarian(qApp);
        setProgramMappa(m_program.path());
    }

    void init()
    {
        m_store = std::make_unique<test::TestStore>();
        // A failed check in init() makes QtTest skip the test function, so no test runs against a
        // store that did not come up.
        QVERIFY(m_store->isValid());
        // The settings are one global object that the window also writes to, for example
        // SorrendMezo when the order changes. Replacing it keeps one test's town or sort order out
        // of the next.
        Beall() = TBeall();
        Beall().TeljesKep = false;
        Beall().AdatMappa = m_store->folder();
        // Active before any window exists, so a message box raised while the window opens is
        // recorded as well. Tests that count boxes therefore empty the record first if opening
        // could have added to it.
        DialogSeam::activate();
    }

    void cleanup()
    {
        // The window still listens to the database, as linksGoThroughTheLauncher shows by closing
        // it, so it goes first. This runs after a failed test too, which is why the teardown is
        // here and not at the end of the tests.
        m_window.reset();
        m_store.reset();
        test::switchSeamsOff();
    }

    void newPlaceGetsNumberAndDefaults()
    {
        // Has to come after init(), which resets the settings. The new place is expected to take
        // it over as its town without anything being typed.
        Beall().AlapVaros = QStringLiteral("Balatonfüred");
        open();
        // Armed before the trigger because the editor is modal: the action comes back only once
        // the editor has closed, and by then it is too late to type into it.
        test::whenModal([](QWidget *editor) {
            auto *name = editor->findChild<QLineEdit *>(QStringLiteral("ugyfel_nev"));
            // The name field must have the focus as soon as the editor opens, so that a user can
            // type at once.
            QCOMPARE(QApplication::focusWidget(), name);
            QTest::keyClicks(name, "Napfeny Panzio");
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        test::trigger(m_window.get(), QStringLiteral("aUj"));
        QCOMPARE(tbl().recordCount(), 1);
        QCOMPARE(tbl().value(QStringLiteral("sorszam")).toInt(), 1);
        QCOMPARE(tbl().value(QStringLiteral("ugyfel_nev")).toString(), QStringLiteral("Napfeny Panzio"));
        QCOMPARE(tbl().value(QStringLiteral("cim_varos")).toString(), QStringLiteral("Balatonfüred"));
        QCOMPARE(tbl().value(QStringLiteral("aktiv")).toString(), QStringLiteral("I"));
        QCOMPARE(tbl().value(QStringLiteral("udulesicsekk")).toString(), QStringLiteral("N"));
        // NULL converts to 0 as well, so the value alone would not tell a stored zero from a field
        // left blank. Both halves of the check are needed.
        for (const char *zero : {"jutalek", "ossz_dij", "ossz_jut", "letszam"})
            QVERIFY2(!tbl().value(QString::fromLatin1(zero)).isNull() && tbl().value(QString::fromLatin1(zero)).toDouble() == 0, zero);
        // Counted by SQL in the store, since a record that existed only in the window's table
        // would satisfy the checks above.
        QCOMPARE(m_store->scalar(QStringLiteral("SELECT count(*) FROM ugyfel")).toInt(), 1);
        QCOMPARE(panel(0), QStringLiteral("1 / 1"));
    }

    void cancelledNewPlaceUsesNoNumber()
    {
        QVERIFY(m_store->exec(places({{QStringLiteral("Alma"), QStringLiteral("I")}})));
        open();
        // Escape has to drop the row that aUj began: the store still counts one place, and the
        // table is out of edit mode again.
        test::whenModal([](QWidget *editor) { QTest::keyClick(editor, Qt::Key_Escape); });
        test::trigger(m_window.get(), QStringLiteral("aUj"));
        QCOMPARE(m_store->scalar(QStringLiteral("SELECT count(*) FROM ugyfel")).toInt(), 1);
        QVERIFY(!tbl().isEditing());

        // Alma has number 1, so the cancelled place would have been 2. The second attempt must
        // show 2 again and not 3, which proves that a number is used up by storing and not by
        // opening the editor.
        int number = 0;
        test::whenModal([this, &number](QWidget *editor) {
            number = tbl().value(QStringLiteral("sorszam")).toInt();
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        test::trigger(m_window.get(), QStringLiteral("aUj"));
        QCOMPARE(number, 2);
    }

    // Another desk stores a place under the number the new one shows: OK
    // stores the new place under the next number and says so.
    void newPlaceNumberTakenMeanwhile()
    {
        QVERIFY(m_store->exec(places({{QStringLiteral("Alma"), QStringLiteral("I")}})));
        open();
        // A second connection to the same store plays the other desk. Qt keeps SQL connections by
        // name, so it needs a name of its own or it would replace the window's.
        Database otherDesk(test::uniqueConnectionName("masik"));
        QString error;
        QVERIFY2(otherDesk.open(m_store->db.address(), &error, Database::WarmUp::No), qPrintable(error));
        int shown = 0;
        test::whenModal([&](QWidget *editor) {
            shown = tbl().value(QStringLiteral("sorszam")).toInt();
            // The timing is the point: the insert falls after the editor has shown 2 and before
            // OK. A clash is then found only while storing, and the new place must move on to 3.
            QVERIFY(Query::exec(otherDesk, QStringLiteral("INSERT INTO ugyfel (ugyfel_nev, sorszam) VALUES ('Másik', 2)")));
            QTest::keyClicks(editor->findChild<QLineEdit *>(QStringLiteral("ugyfel_nev")), "Napfeny Panzio");
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        test::trigger(m_window.get(), QStringLiteral("aUj"));
        otherDesk.close();
        QCOMPARE(shown, 2);
        // One box and no error: the clash is settled without asking, and the user learns both the
        // lost number and the one given instead.
        QCOMPARE(test::shownBoxes(),
                 QStringList{QStringLiteral("Info|Üzenet|A(z) 2 sorszámot közben egy másik munkahely kiadta; "
                                            "az új szálláshely a(z) 3 sorszámot kapta.")});
        QCOMPARE(tbl().value(QStringLiteral("ugyfel_nev")).toString(), QStringLiteral("Napfeny Panzio"));
        QCOMPARE(tbl().value(QStringLiteral("sorszam")).toInt(), 3);
        QCOMPARE(m_store->rows(QStringLiteral("SELECT sorszam, ugyfel_nev FROM ugyfel ORDER BY sorszam")),
                 (QStringList{QStringLiteral("1|Alma"), QStringLiteral("2|Másik"), QStringLiteral("3|Napfeny Panzio")}));
    }

    void failedStoreKeepsTheTypingUntilGivenUp()
    {
        // Makes the store itself reject inserts into ugyfel, so the failure comes at the moment of
        // storing and not from a check in the editor.
        QVERIFY(m_store->refuse(QStringLiteral("BEFORE INSERT ON ugyfel")));
        open();
        int opened = 0;
        // Serves both openings of the editor and arms itself again, which is why it is a named
        // std::function and not a plain lambda: a lambda cannot refer to itself by name. It
        // captures locals by reference, so it must stay in this scope until the last editor has
        // closed.
        std::function<void(QWidget *)> step = [&](QWidget *editor) {
            ++opened;
            auto *name = editor->findChild<QLineEdit *>(QStringLiteral("ugyfel_nev"));
            if (opened == 1) {
                QTest::keyClicks(name, "Tiltott");
                // Armed before the click on OK, because the click leads to the failed store and
                // the editor opening again. Without a handler waiting, that second editor would
                // stay open and block the test.
                test::whenModal(step);
                QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
            } else {
                // The second editor must still hold what was typed into the first. Cancelling here
                // is the way out, since another OK would be refused again.
                QCOMPARE(name->text(), QStringLiteral("Tiltott"));
                QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnMegsem")), Qt::LeftButton);
            }
        };
        test::whenModal(step);
        test::trigger(m_window.get(), QStringLiteral("aUj"));
        QCOMPARE(opened, 2);
        const QList<DialogSeam::Shown> shown = DialogSeam::takeShown();
        // One refused store gives one box; giving up afterwards adds none.
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().text.contains(QStringLiteral("zárolt sor")));
        QCOMPARE(m_store->scalar(QStringLiteral("SELECT count(*) FROM ugyfel")).toInt(), 0);
        QVERIFY(!tbl().isEditing());
    }

    // Editing with no current row begins a new one, but without the defaults that aUj fills in:
    // number and active flag stay NULL, which is what the count looks for.
    void editOnEmptyRegisterStartsABareRow()
    {
        open();
        test::whenModal([](QWidget *editor) {
            QTest::keyClicks(editor->findChild<QLineEdit *>(QStringLiteral("ugyfel_nev")), "Uj");
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        test::trigger(m_window.get(), QStringLiteral("aSzerkeszt"));
        QCOMPARE(m_store->scalar(QStringLiteral("SELECT count(*) FROM ugyfel WHERE sorszam IS NULL AND aktiv IS NULL")).toInt(), 1);
    }

    void deleteAsksFirst()
    {
        QVERIFY(m_store->exec(places({{QStringLiteral("Alma"), QStringLiteral("I")}, {QStringLiteral("Barack"), QStringLiteral("I")}})));
        // A booking for the first place, to see what deleting that place does to it. The key is
        // looked up by number because the insert in places() leaves it to the store.
        QVERIFY(m_store->exec(QStringLiteral("INSERT INTO foglalas (foglalaz, ugyfel) SELECT 1, ugyfel FROM ugyfel WHERE sorszam = 1")));
        open();
        // The answer is queued before the action asks. The first round says no and both places
        // stay; the second says yes, and the cursor lands on Barack, the one left.
        DialogSeam::queueAnswer(false);
        test::trigger(m_window.get(), QStringLiteral("aTorol"));
        QCOMPARE(tbl().recordCount(), 2);
        DialogSeam::queueAnswer(true);
        test::trigger(m_window.get(), QStringLiteral("aTorol"));
        QCOMPARE(tbl().recordCount(), 1);
        QCOMPARE(tbl().value(QStringLiteral("ugyfel_nev")).toString(), QStringLiteral("Barack"));
        const QList<DialogSeam::Shown> shown = DialogSeam::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).caption, QStringLiteral("Megerősítés"));
        QCOMPARE(shown.at(0).text, QStringLiteral("Valóban töröljem a sort?"));
        // The booking outlives its place: deleting from the register touches no row of foglalas.
        QCOMPARE(m_store->scalar(QStringLiteral("SELECT count(*) FROM foglalas")).toInt(), 1);
    }

    void quickSearchByName()
    {
        QVERIFY(m_store->exec(places({{QStringLiteral("Zugló Panzió"), QStringLiteral("I")},
                                      {QStringLiteral("balatoni Ház"), QStringLiteral("I")},
                                      {QStringLiteral("Bálint Vendégház"), QStringLiteral("I")},
                                      {QStringLiteral("Alma"), QStringLiteral("I")}})));
        open();
        // The search box looks in the field the register is sorted by, so the order has to be by
        // name before names can be typed. In the order by number the same box expects a number.
        m_window->chooseOrder(m_window->action(QStringLiteral("aSorrendNev")));
        QCOMPARE(panel(1), QStringLiteral("Sorrend: Szálláshely"));
        // Upper case finds "balatoni Ház", so case is ignored. The "x" that follows makes it
        // "BALx", which matches nothing, and a miss leaves the cursor where it was.
        type(QStringLiteral("BAL"));
        QCOMPARE(tbl().value(QStringLiteral("ugyfel_nev")).toString(), QStringLiteral("balatoni Ház"));
        type(QStringLiteral("x"));
        QCOMPARE(tbl().value(QStringLiteral("ugyfel_nev")).toString(), QStringLiteral("balatoni Ház"));
        search()->clear();
        // Accents count: "bál" finds the name that begins so, not the first by the order.
        type(QStringLiteral("bál"));
        QCOMPARE(tbl().value(QStringLiteral("ugyfel_nev")).toString(), QStringLiteral("Bálint Vendégház"));
        // By name the order is Alma, balatoni Ház, Bálint Vendégház, Zugló Panzió, so the place
        // found is the third of four.
        QCOMPARE(panel(0), QStringLiteral("4 / 3"));
    }

    void failedOrderChangeIsToldAndUndone()
    {
        // B is number 1 and A is number 2, so the two orders are opposite and a half-finished
        // change would show.
        QVERIFY(m_store->exec(places({{QStringLiteral("B"), QStringLiteral("I")}, {QStringLiteral("A"), QStringLiteral("I")}})));
        open();
        QVERIFY(tbl().moveTo(1));
        // Empties the record so that the boxes counted below come from the failed change alone.
        DialogSeam::takeShown();
        {
            // Another program holds the store.
            test::StoreLock lock(*m_store);
            QVERIFY(lock.isLocked());
            // Changing the order reads the register again, which the lock prevents. The inner
            // block ends the lock, so the later attempt finds the store free.
            test::trigger(m_window.get(), QStringLiteral("aSorrendNev"));
        }
        const QList<DialogSeam::Shown> shown = DialogSeam::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, DialogSeam::Kind::Error);
        QVERIFY2(shown.first().text.startsWith(QStringLiteral("Nem sikerült a sorrendet megváltoztatni:\n")), qPrintable(shown.first().text));
        // Still by number, where it was, and said so.
        QCOMPARE(panel(1), QStringLiteral("Sorrend: Sorszám"));
        // The order is kept in several places: the label, the check marks of the two actions, the
        // table and the settings. All of them must go back together, and the cursor must stay on
        // index 1.
        QVERIFY(m_window->action(QStringLiteral("aSorrendSorszam"))->isChecked());
        QVERIFY(!m_window->action(QStringLiteral("aSorrendNev"))->isChecked());
        QCOMPARE(tbl().orderFields(), QStringList{QStringLiteral("sorszam")});
        QCOMPARE(tbl().currentIndex(), 1);
        QCOMPARE(Beall().SorrendMezo, QStringLiteral("sorszam"));
        // Once the store is free, the order changes.
        test::trigger(m_window.get(), QStringLiteral("aSorrendNev"));
        QCOMPARE(panel(1), QStringLiteral("Sorrend: Szálláshely"));
        QCOMPARE(tbl().value(QStringLiteral("ugyfel_nev")).toString(), QStringLiteral("A"));
    }

    void quickSearchByNumber()
    {
        QVERIFY(m_store->exec(places({{QStringLiteral("A"), QStringLiteral("I")}, {QStringLiteral("B"), QStringLiteral("I")},
                                      {QStringLiteral("C"), QStringLiteral("I")}})));
        open();
        type(QStringLiteral("3"));
        QCOMPARE(tbl().value(QStringLiteral("ugyfel_nev")).toString(), QStringLiteral("C"));
        // The box now reads "3x", which is no number. The search reports one error and the cursor
        // stays on C.
        type(QStringLiteral("x"));
        QCOMPARE(tbl().value(QStringLiteral("ugyfel_nev")).toString(), QStringLiteral("C"));
        const QList<DialogSeam::Shown> shown = DialogSeam::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, DialogSeam::Kind::Error);
    }

    // Another program holds the store: a place whose row cannot be read is
    // shown unread in the grid and in the panel alike, told once, after one
    // wait for the lock; a quick search that cannot read says so.
    void unreadPlaceIsUnreadEverywhereAndToldOnce()
    {
        // The body replaces SQLite's busy handler through the raw connection, which means nothing
        // on another database.
        LODRIN_SQLITE_ONLY();
        QVERIFY(m_store->exec(places({{QStringLiteral("A"), QStringLiteral("I")}, {QStringLiteral("B"), QStringLiteral("I")},
                                      {QStringLiteral("C"), QStringLiteral("I")}})));
        // Fills the fields that are later expected blank. If they were empty in the store, a blank
        // label would not prove that the row went unread.
        QVERIFY(m_store->exec(QStringLiteral("UPDATE ugyfel SET cim_varos = 'Eger', cim_cim = 'Fő utca 1.', "
                                             "kapcs_emil = 'b@b.hu', honlap = 'www.b.hu' WHERE sorszam = 2")));
        open();
        // Rows as the grid reads them: only the fields it shows.
        QVERIFY(tbl().refresh());
        auto *grid = m_window->findChild<DataGrid *>(QStringLiteral("DBGrid1"));
        auto label = [this](const char *name) { return m_window->findChild<ElidedLabel *>(QString::fromLatin1(name))->text(); };
        DialogSeam::takeShown();
        // Lives outside the locked block because the busy handler keeps its address and remains
        // installed on the connection after the lock is gone.
        int waits = 0;
        {
            test::StoreLock lock(*m_store);
            QVERIFY(lock.isLocked());
            // Each statement that meets the lock waits once; here it gives up at once.
            sqlite3_busy_handler(Database::rawHandle(m_store->db.connection()), [](void *count, int tries) {
                // SQLite passes how often the handler was called before for the same lock, so 0
                // marks a new wait.
                if (tries == 0)
                    ++*static_cast<int *>(count);
                // Zero tells SQLite to stop trying, and the statement fails as busy at once.
                return 0;
            }, &waits);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());
            // Lets repaints and delayed updates run, so that a second attempt to read the row
            // would be caught by the two counts below.
            QTest::qWait(50);
            // The cursor does move to the row although it cannot be read. One wait and one box
            // mean that grid and panel share the outcome of a single read and do not each try for
            // themselves.
            QCOMPARE(tbl().currentIndex(), 1);
            QCOMPARE(waits, 1);
            QCOMPARE(DialogSeam::takeShown().size(), 1);
            // The first column carries the unreadable mark and the town column stays empty; once
            // the row can be read, that same column shows "Eger". The panel does likewise, with
            // the mark in the name label and the rest blank.
            QCOMPARE(grid->model()->index(1, 0).data().toString(), DatasetModel::unreadableText());
            QCOMPARE(grid->model()->index(1, 6).data().toString(), QString());
            QCOMPARE(label("lbl_ugyfel_nev"), DatasetModel::unreadableText());
            for (const char *blank : {"lbl_sorszam", "lbl_cim_orszag", "lbl_cim_varos", "lbl_cim_cim", "lnk_kapcs_emil", "lnk_honlap"})
                QVERIFY2(label(blank).isEmpty(), blank);

            // Counted afresh for the search, which meets the lock by itself: one wait, one error,
            // and the cursor stays on B.
            waits = 0;
            type(QStringLiteral("3"));
            QCOMPARE(waits, 1);
            const QList<DialogSeam::Shown> shown = DialogSeam::takeShown();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first().kind, DialogSeam::Kind::Error);
            QCOMPARE(tbl().currentIndex(), 1);
        }
        // Read again once the cursor comes back to it.
        tbl().first();
        QVERIFY(tbl().moveTo(1));
        QCOMPARE(label("lbl_ugyfel_nev"), QStringLiteral("B"));
        QCOMPARE(label("lbl_cim_cim"), QStringLiteral("Fő utca 1."));
        QCOMPARE(grid->model()->index(1, 6).data().toString(), QStringLiteral("Eger"));
    }

    void counterShowsCountThenPosition()
    {
        QList<std::pair<QString, QString>> many;
        // Padding to three digits gives "Hely 000" to "Hely 119".
        for (int i = 0; i < 120; ++i)
            many.append({QStringLiteral("Hely %1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("I")});
        QVERIFY(m_store->exec(places(many)));
        open();
        QCOMPARE(panel(0), QStringLiteral("120 / 1"));
        auto *grid = m_window->findChild<DataGrid *>(QStringLiteral("DBGrid1"));
        grid->setFocus();
        // The window opens on the first place, so four steps down end at position 5 while the
        // count stays 120.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(panel(0), QStringLiteral("120 / 5"));
    }

    void counterIsNeverCut()
    {
        // One recursive statement produces numbers 1 to 100000, the last row being the one where i
        // < 100000 no longer holds.
        QVERIFY(m_store->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                                             "INSERT INTO ugyfel (ugyfel_nev, sorszam) SELECT 'Hely ' || i, i FROM n")));
        open();
        // The last row gives the longest text, with six digits on both sides of the slash.
        tbl().last();
        auto *counter = m_window->findChild<QLabel *>(QStringLiteral("panel0"));
        QCOMPARE(counter->text(), QStringLiteral("100000 / 100000"));
        // The label gets its new width from a layout that runs later in the event loop, so the
        // check is repeated until it holds or times out. The width inside the frame is compared
        // with the width of the text in the label's own font.
        QTRY_VERIFY2(counter->contentsRect().width() >= counter->fontMetrics().horizontalAdvance(counter->text()),
                     qPrintable(QStringLiteral("%1 < %2").arg(counter->contentsRect().width()).arg(counter->fontMetrics().horizontalAdvance(counter->text()))));
    }

    void inactiveRowsAreGrey()
    {
        QVERIFY(m_store->exec(places({{QStringLiteral("A"), QStringLiteral("I")}, {QStringLiteral("B"), QStringLiteral("N")},
                                      {QStringLiteral("C"), QString()}})));
        open();
        auto *grid = m_window->findChild<DataGrid *>(QStringLiteral("DBGrid1"));
        // An invalid value means that the model sets no colour and the grid draws the row in its
        // normal one.
        auto colour = [grid](int row) { return grid->model()->index(row, 1).data(Qt::ForegroundRole); };
        QVERIFY(!colour(0).isValid());
        QCOMPARE(colour(1).value<QBrush>().color(), QColor(128, 128, 128));
        QVERIFY(!colour(2).isValid()); // blank counts as active
        tbl().moveTo(1);
        // The table must be in edit mode before a value is set, and post() ends it. The grey has
        // to vanish with the post alone, without a refresh.
        QVERIFY(tbl().edit());
        QVERIFY(tbl().setValue(QStringLiteral("aktiv"), QStringLiteral("I")));
        QVERIFY(tbl().post());
        QVERIFY(!colour(1).isValid());
    }

    void linksGoThroughTheLauncher()
    {
        QVERIFY(m_store->exec(places({{QStringLiteral("A"), QStringLiteral("I")}, {QStringLiteral("B"), QStringLiteral("I")}})));
        QStringList launched;
        // Stands in for the system's launcher and records the target; returning true reports
        // success. It writes to a local, so that list has to exist as long as links can be opened.
        LauncherSeam::setHandler([&launched](const QString &target) {
            launched << target;
            return true;
        });
        open();
        // Menu action and clicked label must build the same target, so two equal entries are
        // expected for the first place, the one with a mail address.
        test::trigger(m_window.get(), QStringLiteral("aLevelNeki"));
        auto *mail = m_window->findChild<ElidedLabel *>(QStringLiteral("lnk_kapcs_emil"));
        QTest::mouseClick(mail, Qt::LeftButton);
        QCOMPARE(launched, QStringList({QStringLiteral("mailto:info@napfeny.hu"), QStringLiteral("mailto:info@napfeny.hu")}));
        // The second place has no address: the action says so and launches nothing, so the list
        // stays at two.
        tbl().next();
        test::trigger(m_window.get(), QStringLiteral("aLevelNeki"));
        QCOMPARE(launched.size(), 2);
        QCOMPARE(DialogSeam::takeShown().first().text, QStringLiteral("Nincs E-Mail cím megadva."));

        // Once the database closes (as after an archive) the panel is blank and its links open nothing.
        tbl().first();
        QVERIFY(!mail->text().isEmpty());
        m_store->db.close();
        QVERIFY(mail->text().isEmpty());
        QVERIFY(m_window->findChild<ElidedLabel *>(QStringLiteral("lbl_ugyfel_nev"))->text().isEmpty());
        // Sends the signal directly, without needing text to click on. The receiver must cope with
        // a link that has no target.
        emit mail->linkActivated();
        QCOMPARE(launched.size(), 2);
    }

    // However long a place's values, the window keeps the size it opened
    // with: the panel cuts them, whole in their tooltips, and the window can
    // still be as narrow as its default width.
    void longValuesNeverWidenTheWindow()
    {
        // The phrase has 34 characters, so three of them make 102, cut to 75. The address and
        // contact fields get the first 50 of these.
        const QString longText = QStringLiteral("Hosszú érték, ahogy a mező engedi ").repeated(3).left(75);
        const QString longMail = QStringLiteral("a").repeated(60) + QStringLiteral("@hosszu-nev.hu");
        QVERIFY(m_store->exec(places({{QStringLiteral("A"), QStringLiteral("I")}, {QStringLiteral("B"), QStringLiteral("I")}})));
        QVERIFY(m_store->exec(QStringLiteral("UPDATE ugyfel SET ugyfel_nev = :t, cim_cim = :c, kapcsolat = :c, kapcs_emil = :m, "
                                             "honlap = :m, bankszamla = '117730001234567800000000' WHERE sorszam = 2"),
                              {{QStringLiteral("t"), longText}, {QStringLiteral("c"), longText.left(50)}, {QStringLiteral("m"), longMail}}));
        open();
        QCOMPARE(m_window->frameGeometry().topLeft(), QPoint(5, 5));
        QCOMPARE(m_window->size(), QSize(640, 400));
        QVERIFY(tbl().moveTo(1));
        // A layout asked for by the new texts is only posted at first. It must run before the size
        // is measured, or a window about to grow would still pass.
        QCoreApplication::processEvents();
        QCOMPARE(m_window->size(), QSize(640, 400));
        QVERIFY(m_window->minimumSizeHint().width() <= 640);
        auto *name = m_window->findChild<ElidedLabel *>(QStringLiteral("lbl_ugyfel_nev"));
        // The label shows a shortened text ending in the ellipsis character, and the tooltip keeps
        // the full value.
        QVERIFY2(name->text().endsWith(QChar(0x2026)), qPrintable(name->text()));
        QCOMPARE(name->toolTip(), longText);
        QCOMPARE(m_window->findChild<ElidedLabel *>(QStringLiteral("lnk_kapcs_emil"))->toolTip(), longMail);
        // Numbers and codes are read whole.
        QCOMPARE(m_window->findChild<ElidedLabel *>(QStringLiteral("lbl_bankszamla"))->text(), QStringLiteral("11773000-12345678-00000000"));
    }

    // A row move repaints what changed: no value of the panel nor the
    // counter lays the window out again.
    void rowMoveLaysNothingOut()
    {
        QVERIFY(m_store->exec(places({{QStringLiteral("Napfény"), QStringLiteral("I")}, {QStringLiteral("B"), QStringLiteral("I")}})));
        QVERIFY(m_store->exec(QStringLiteral("UPDATE ugyfel SET cim_cim = 'Fő utca 1.', bankszamla = '117730001234567800000000' "
                                             "WHERE sorszam = 2")));
        open();
        // Opening the window posts layouts of its own. They are worked off here so that they are
        // not blamed on the row move.
        QCoreApplication::processEvents();
        // Installed on the application, this filter sees events before their receivers do and
        // notes layout requests sent to the window or to a widget in it, as "name:class".
        struct LayoutRequests : QObject
        {
            QStringList receivers;
            QWidget *window = nullptr;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                auto *w = qobject_cast<QWidget *>(watched);
                // isAncestorOf() is false for the window itself, hence the separate comparison.
                if (event->type() == QEvent::LayoutRequest && w && (w == window || window->isAncestorOf(w)))
                    receivers << w->objectName() + QLatin1Char(':') + QString::fromLatin1(w->metaObject()->className());
                // Lets the event go on to its receiver, so the filter watches without changing
                // what happens.
                return false;
            }
        } requests;
        auto *grid = m_window->findChild<DataGrid *>(QStringLiteral("DBGrid1"));
        grid->setFocus();
        requests.window = m_window.get();
        // Installed after the focus has been set, so that just the key press and what follows from
        // it are recorded.
        qApp->installEventFilter(&requests);
        QTest::keyClick(grid, Qt::Key_Down);
        // A layout request posted while these run is delivered too.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        qApp->removeEventFilter(&requests);
        QVERIFY2(requests.receivers.isEmpty(), qPrintable(requests.receivers.join(QStringLiteral(", "))));
        auto text = [this](const char *name) { return m_window->findChild<ElidedLabel *>(QString::fromLatin1(name))->text(); };
        // The panel really did change: without these checks, a window that ignored the key would
        // pass as one that lays nothing out.
        QCOMPARE(text("lbl_ugyfel_nev"), QStringLiteral("B"));
        QCOMPARE(text("lbl_cim_cim"), QStringLiteral("Fő utca 1."));
        // The second place of places(): 9000 - 2.
        QCOMPARE(text("lbl_cim_irsz"), QStringLiteral("8998"));
        QCOMPARE(text("lbl_bankszamla"), QStringLiteral("11773000-12345678-00000000"));
        QCOMPARE(text("lnk_kapcs_emil"), QString());
        QCOMPARE(panel(0), QStringLiteral("2 / 2"));
    }

    void wheelMovesOneRowAndHintsGoToPanelTwo()
    {
        QVERIFY(m_store->exec(places({{QStringLiteral("A"), QStringLiteral("I")}, {QStringLiteral("B"), QStringLiteral("I")},
                                      {QStringLiteral("C"), QStringLiteral("I")}})));
        Application::installWheelAsKeys(qApp);
        open();
        auto *grid = m_window->findChild<DataGrid *>(QStringLiteral("DBGrid1"));
        grid->setFocus();
        auto wheel = [grid](int delta) {
            const QPointF at(grid->viewport()->rect().center());
            // A delta of 120 is one notch of a common wheel, negative towards the user. The event
            // goes to the viewport, where the grid receives its wheel events.
            QWheelEvent e(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(grid->viewport(), &e);
        };
        // One notch is one row: from 1 to 2, then to 3 and back to 2. Plain scrolling would leave
        // the cursor alone.
        wheel(-120);
        QCOMPARE(tbl().recNo(), 2);
        wheel(-120);
        wheel(120);
        QCOMPARE(tbl().recNo(), 2);

        // Sends the window the same status tip event as pointing at the action would. An empty
        // tip, as below, clears the panel.
        m_window->action(QStringLiteral("aFrissit"))->showStatusText(m_window.get());
        QCOMPARE(panel(2), QStringLiteral("Frissít"));
        QStatusTipEvent none{QString()};
        QApplication::sendEvent(m_window.get(), &none);
        QCOMPARE(panel(2), QString());
    }

    void bookingsOpenOnlyForACurrentPlace()
    {
        open();
        QString opened;
        // Armed in case the bookings window opens after all, in which case its name would be
        // caught. Waiting a while before the check gives a late window time to appear.
        test::whenModal([&opened](QWidget *w) { opened = w->objectName(); w->close(); }, 20);
        QVERIFY(!m_window->action(QStringLiteral("aFoglalas"))->isEnabled());
        m_window->action(QStringLiteral("aFoglalas"))->trigger();
        QTest::qWait(300);
        QVERIFY(opened.isEmpty());

        QVERIFY(m_store->exec(places({{QStringLiteral("A"), QStringLiteral("I")}})));
        // The place was inserted behind the window's back. Reading again makes it the current one,
        // and that enables the action.
        QVERIFY(tbl().refresh());
        QVERIFY(m_window->action(QStringLiteral("aFoglalas"))->isEnabled());
        test::whenModal([&opened](QWidget *w) { opened = w->objectName(); w->close(); });
        test::trigger(m_window.get(), QStringLiteral("aFoglalas"));
        QCOMPARE(opened, QStringLiteral("frm_Foglal"));
    }

    void menusListTheBuiltActionsInOrder()
    {
        open();
        auto names = [this](const QString &menu) {
            QStringList out;
            auto *button = m_window->findChild<QToolButton *>(QStringLiteral("menu_") + menu);
            // A missing menu gives an empty list, so the comparison fails with a readable message
            // and the test does not crash on a null button.
            if (!button)
                return out;
            for (QAction *a : button->menu()->actions())
                out << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
            return out;
        };
        QCOMPARE(names(QStringLiteral("Szálláshelyek")),
                 QStringList({"aUj", "aSzerkeszt", "aTorol", "|", "aCsatolt", "aMegjegyzes", "aFoglaltsag", "|", "aCimke", "|", "aKeres2",
                              "aKeres", "aSzakSzur", "|", "aLevelNeki", "aKapcsAdatok", "aKapcsTorles", "aExcelbe", "|",
                              "aBezar"}));
        QCOMPARE(names(QStringLiteral("Törzsadatok")),
                 QStringList({"aTorzsTerulet", "aTorzsTipus", "aTorzsFizmod", "|", "aTorzsMegrendelo", "|", "aTorzsCimke"}));
        QCOMPARE(names(QStringLiteral("Nyomtatások")), QStringList({"aNyomtat", "aTeljes", "|", "aNyomMegjegyzes"}));
        QCOMPARE(names(QStringLiteral("Rendszer")),
                 QStringList({"aBeallit", "aTulajdonos", "|", "aFelhaszn", "aSQL", "|", "aArchival"}));
        QCOMPARE(names(QStringLiteral("Eszközök")), QStringList({"aFoglalas", "aErkezok", "aIrodaFoglaltsag", "|", "aZiradadu"}));
        QCOMPARE(names(QStringLiteral("Elszámolás")),
                 QStringList({"aElszamolas", "aElszamolasMind", "|", "aElszamolasUjra", "|", "aOsszesitok"}));
        QCOMPARE(names(QStringLiteral("Súgó")), QStringList({"aSugo", "aDoksi", "|", "aFontos", "|", "aLevel", "aHonlap",
                                                             "aDeziveva", "|", "aNevjegy"}));
        QCOMPARE(m_window->action(QStringLiteral("aFoglalas"))->shortcut(), QKeySequence(Qt::Key_F4));
        QCOMPARE(m_window->action(QStringLiteral("aTorzsTipus"))->text(), QStringLiteral("Szálláshely típusok"));
        QCOMPARE(m_window->action(QStringLiteral("aUj"))->shortcut(), QKeySequence(Qt::Key_Insert));
        QCOMPARE(m_window->action(QStringLiteral("aTorol"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    }

    void printActionsRunTheirReports()
    {
        QVERIFY(m_store->exec(places({{QStringLiteral("Alma"), QStringLiteral("I")}, {QStringLiteral("Barack"), QStringLiteral("I")}})));
        // From here reports are recorded as runs that can be read back with their output kind and
        // pages.
        report::ReportSeam::activate();
        open();
        auto *button = qobject_cast<QToolButton *>(
            m_window->findChild<QToolBar *>(QStringLiteral("searchToolBar"))->widgetForAction(m_window->action(QStringLiteral("aTeljes"))));
        QVERIFY(button && button->menu());
        QStringList dropDown;
        // Flattens the two levels of the drop-down to "submenu/action"; entries without a submenu
        // are passed over.
        for (QAction *a : button->menu()->actions()) {
            if (a->menu())
                for (QAction *sub : a->menu()->actions())
                    dropDown << a->text() + QLatin1Char('/') + sub->objectName();
        }
        QCOMPARE(dropDown, QStringList({"Nyomtatási kép/aNyomtatKep", "Nyomtatási kép/aAdatlap", "Nyomtatás/aTeljes",
                                        "Nyomtatás/aNyomtat"}));
        tbl().next();
        test::trigger(m_window.get(), QStringLiteral("aAdatlap"));
        test::trigger(m_window.get(), QStringLiteral("aNyomtatKep"));
        const QList<report::ReportSeam::Run> runs = report::ReportSeam::takeRuns();
        // Switched off before the checks, because a failed check leaves the function at once.
        report::ReportSeam::deactivate();
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs.at(0).output, report::Output::Preview);
        QCOMPARE(runs.at(1).output, report::Output::Preview);
        QCOMPARE(tbl().value(QStringLiteral("ugyfel_nev")).toString(), QStringLiteral("Barack")); // the place stays current
    }

    // Without a current place the data sheet and the notes still print, for
    // key 0: a page with the header and footer only.
    void placeReportsRunOnAnEmptyRegister()
    {
        report::ReportSeam::activate();
        open();
        // These actions must stay enabled without a current place, unlike aFoglalas, which is
        // disabled then.
        for (const char *name : {"aAdatlap", "aNyomtat", "aNyomMegjegyzes"}) {
            QVERIFY2(m_window->action(QString::fromLatin1(name))->isEnabled(), name);
            test::trigger(m_window.get(), QString::fromLatin1(name));
        }
        const QList<report::ReportSeam::Run> runs = report::ReportSeam::takeRuns();
        report::ReportSeam::deactivate();
        QCOMPARE(runs.size(), 3);
        for (const report::ReportSeam::Run &run : runs) {
            QCOMPARE(run.pages, 1);
            const QStringList texts = run.contents.first().texts();
            // The title and the page number belong to the frame of the page; the section heading
            // checked next would appear only with a place to print.
            QVERIFY2(texts.contains(run.title) && texts.contains(QStringLiteral("oldal: 1")), qPrintable(run.title));
            QVERIFY(!texts.contains(QStringLiteral("Cím adatok")));
        }
        QVERIFY(DialogSeam::takeShown().isEmpty());
    }

    void filterAndExportWorkOnTheRegister()
    {
        QVERIFY(m_store->exec(places({{QStringLiteral("Alma"), QStringLiteral("I")}, {QStringLiteral("Barack"), QStringLiteral("N")}})));
        open();
        QAction *filter = m_window->action(QStringLiteral("aSzakSzur"));
        QVERIFY(filter->isCheckable() && !filter->isChecked());
        // Accepts the filter dialog as it opens. Barack is inactive, so the preset of active
        // places leaves Alma alone and the counter shows "1 / 1".
        test::whenModal([](QWidget *w) {
            QVERIFY(w->findChild<QCheckBox *>(QStringLiteral("CheckBox3"))->isChecked()); // active places only
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
        });
        test::trigger(filter);
        QVERIFY(filter->isChecked());
        QCOMPARE(panel(0), QStringLiteral("1 / 1"));

        QString proposed;
        test::whenModal([&proposed](QWidget *w) {
            proposed = w->findChild<QLineEdit *>(QStringLiteral("Edit1"))->text();
            // Escape leaves the export after the proposed file name has been read.
            QTest::keyClick(w, Qt::Key_Escape);
        });
        test::trigger(m_window.get(), QStringLiteral("aExcelbe"));
        QCOMPARE(proposed, QStringLiteral("Lodrin.csv"));

        // No handler is armed, so a dialog opening here would hold up the test. Both places are
        // back and the cursor is on the first.
        test::trigger(filter); // off again, without a dialog
        QVERIFY(!filter->isChecked());
        QCOMPARE(panel(0), QStringLiteral("2 / 1"));
    }

    void columnsFollowTheirShares()
    {
        open();
        auto *grid = m_window->findChild<DataGrid *>(QStringLiteral("DBGrid1"));
        m_window->resize(1000, 600);
        QTest::qWait(20);
        const int before = grid->columnWidth(1);
        // The column gets 0.26 of the grid's width less 33 pixels: at a width of 1000 that is 967
        // * 0.26 = 251.42, so 251.
        QCOMPARE(before, qRound((grid->width() - 33) * 0.26));
        // A width set by hand lasts until the next resize, which works out the share again from
        // the new width and not from the 30 pixels.
        grid->setColumnWidth(1, 30);
        m_window->resize(1200, 600);
        QTest::qWait(20);
        QCOMPARE(grid->columnWidth(1), int(std::nearbyint((grid->width() - 33) * 0.26)));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because a class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
