// Notes and documents reached from the register: the quick note that needs
// no journal, the notes button's drop-down, and nothing made without a place.

#include "platform/Application.h"
#include "datastore/Beall.h"
#include "notes/DocumentsWindow.h"
#include "common/GuiTest.h"
#include "shell/MainWindow.h"
#include "notes/NotesWindow.h"
#include "common/SeamGuard.h"
#include "datastore/Seged.h"
#include "datastore/Table.h"
#include "common/TestStore.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace lodrin;
using namespace lodrin::test;

// Each test gets its own store from init() and opens the main window itself with open(), after its
// rows are inserted, so the window starts on the data the test wants. Keys and direct calls then
// go through m_window, and the results are read back from m_store.
class TestRegisterNotes : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestStore> m_store;
    std::unique_ptr<Tfrm_Main> m_window;
    QTemporaryDir m_program;

    // Keys sent later rely on the window being active, so this waits for the activation. A failing
    // QVERIFY here leaves only this helper, not the test that called it.
    void open()
    {
        m_window = std::make_unique<Tfrm_Main>(m_store->db, QStringLiteral("admin"));
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

private slots:
    void initTestCase()
    {
        Application::installHungarian(qApp);
        setProgramMappa(m_program.path());
    }

    // The settings behind Beall() are shared by the whole process, so they are put back to
    // defaults before each test. The data folder is then pointed at the new store's folder.
    void init()
    {
        m_store = std::make_unique<TestStore>();
        QVERIFY(m_store->isValid());
        Beall() = TBeall();
        Beall().TeljesKep = false;
        Beall().AdatMappa = m_store->folder();
        DialogSeam::activate();
    }

    // The window was built on m_store->db, so it has to go before the store does.
    void cleanup()
    {
        m_window.reset();
        m_store.reset();
        switchSeamsOff();
    }

    void quickNoteIsInTheJournalNextTime();
    void nothingIsMadeWithoutAPlace();
};

// Only place 2 has an earlier note, and the window is moved to place 2. The name in the editor and
// the rows in the journal therefore show that the current place is used and not the first one.
void TestRegisterNotes::quickNoteIsInTheJournalNextTime()
{
    QVERIFY(m_store->exec(
        {QStringLiteral("INSERT INTO ugyfel (ugyfel, ugyfel_nev, sorszam) VALUES (1, 'Napfény Panzió', 1)"),
         QStringLiteral("INSERT INTO ugyfel (ugyfel, ugyfel_nev, sorszam) VALUES (2, 'Tóparti Ház', 2)"),
         QStringLiteral("INSERT INTO ugyf_megj (ugyfel, datum, rovid) VALUES (2, '2025-03-01', 'régi')")}));
    open();
    QVERIFY(m_window->places().locate(QStringLiteral("ugyfel"), 2));

    auto *bar = m_window->findChild<QToolBar *>(QStringLiteral("searchToolBar"));
    auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(m_window->action(QStringLiteral("aMegjegyzes"))));
    QVERIFY(button && button->menu());
    QStringList dropDown;
    for (QAction *a : button->menu()->actions())
        dropDown << a->objectName();
    QCOMPARE(dropDown, QStringList({"aMegjegyzes", "aMegjegyzesUj"}));

    QString strip;
    // The handler must be in place before the key is sent, because strip is compared straight
    // after keyClick() returns.
    onWindow(QStringLiteral("frm_Megjegyzes_Szerkeszt"), [&](QDialog *editor) {
        strip = editor->findChild<QLabel *>(QStringLiteral("lbl_ugyfel_nev"))->text();
        // One Tab leads to the field stored as rovid, and Ctrl+Return saves the note, which the
        // last query of this test confirms.
        press(Qt::Key_Tab);
        type(QStringLiteral("gyors jegyzet"));
        press(Qt::Key_Return, Qt::ControlModifier);
    });
    QTest::keyClick(m_window.get(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(strip, QStringLiteral("Tóparti Ház"));

    QStringList listed;
    // The offscreen platform does not hand the activation back as a window manager does.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    onWindow(QStringLiteral("frm_Megjegyzes"), [&](QDialog *journal) { listed = shownRows(journal); });
    QTest::keyClick(m_window.get(), Qt::Key_M, Qt::ControlModifier);
    // The new note carries today's date and stands above the one of 1 March 2025, so the journal
    // is expected newest first.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy. MM. dd."));
    QCOMPARE(listed, QStringList({today, QStringLiteral("2025. 03. 01.")}));
    // The leading 2 shows that the quick note went to the place current in the window, with the
    // date filled in as today.
    QCOMPARE(m_store->rows(QStringLiteral("SELECT ugyfel, datum, rovid FROM ugyf_megj WHERE rovid LIKE 'gyors%'")),
             QStringList{QStringLiteral("2|%1|gyors jegyzet").arg(QDate::currentDate().toString(Qt::ISODate))});
}

void TestRegisterNotes::nothingIsMadeWithoutAPlace()
{
    open();
    // The store has no place in it here, so the window has no current one and the three actions
    // must be disabled.
    for (const char *name : {"aCsatolt", "aMegjegyzes", "aMegjegyzesUj"})
        QVERIFY2(!m_window->action(QString::fromLatin1(name))->isEnabled(), name);

    // Reached by other ways than the greyed actions, the routines do nothing too.
    QString opened;
    // If a window did open, it would be closed and its name kept, so the test fails on the name
    // instead of waiting for a user.
    whenModal([&opened](QWidget *w) { opened = w->objectName(); w->close(); }, 20);
    MegjegyzesNyit(m_store->db, m_window->places(), m_window.get());
    addQuickNote(m_store->db, m_window->places(), m_window.get());
    showAttachedDocuments(m_store->db, m_window->places(), m_window.get());
    // Gives a window that opens with a delay time to turn up before opened is checked.
    QTest::qWait(300);
    QVERIFY(opened.isEmpty());
    QCOMPARE(m_store->count(QStringLiteral("ugyf_megj")) + m_store->count(QStringLiteral("megj")), 0);
    QVERIFY(DialogSeam::takeShown().isEmpty());
}

QTEST_MAIN(TestRegisterNotes)
#include "tst_registernotes.moc"
