// The filter: its text for every combination of ticks, the window driven by
// keys (tab order, choosing a type through the code list, "Mégsem"), and the
// register's switch that puts a filter in force and takes it away.

#include "search/FilterText.h"
#include "search/FilterWindow.h"
#include "common/GuiTest.h"
#include "common/SeamGuard.h"
#include "SearchTest.h"

#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>

using namespace lodrin;
using namespace lodrin::test;

// Checks the filter at three levels: the text built from ticks and keys, the window that collects
// them, and the switch that applies the text to a table. Each test starts with the dialog seams on
// and a fresh store of four places, and gives both up afterwards. The window tests go through
// runFilter, which lines up the key presses first, then makes the call that shows the window, and
// hands back its result and text. The switch test lines up its own windows, because it looks at
// the table's record count instead of the text.
class TestFilterWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void filterText_data();
    void filterText();
    void defaultsGiveActiveOnly();
    void tabOrder();
    void chosenTypeCountsOnlyWhenTicked();
    void cancelChangesNothing();
    void switchOnAndOff();

private:
    // Runs SzuroFeltetel with `drive` acting in the window; its result and text.
    QPair<bool, QString> runFilter(const std::function<void(QDialog *)> &drive);

    // Held by pointer so that init can build a new store for each test and each data row; nothing
    // one row changes reaches the next.
    std::unique_ptr<TestStore> m_store;
};

void TestFilterWindow::init()
{
    DialogSeam::activate();
    m_store = std::make_unique<TestStore>();
    QVERIFY(m_store->isValid());
    QVERIFY(addFourPlaces(*m_store));
}

void TestFilterWindow::cleanup()
{
    m_store.reset();
    switchSeamsOff();
}

// The steps in `drive` have to be registered before SzuroFeltetel is called, since they act while
// that call is still running. A check that fails inside `drive` returns from the lambda only, so
// results that matter are also compared by the test itself.
QPair<bool, QString> TestFilterWindow::runFilter(const std::function<void(QDialog *)> &drive)
{
    onWindow(QStringLiteral("frm_Szur"), drive);
    // A marker that no filter text equals: it tells text left alone (cancelled) from text set to
    // empty (accepted with nothing ticked).
    QString text = QStringLiteral("<untouched>");
    const bool ok = SzuroFeltetel(m_store->db, text, nullptr);
    return {ok, text};
}

// The keys are the same in every row, area 3 and type 2, whatever is ticked. In "type alone" both
// are passed and only (tipus=2) may come out, so a row also proves that an unticked key is left
// out.
void TestFilterWindow::filterText_data()
{
    QTest::addColumn<bool>("area");
    QTest::addColumn<bool>("type");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all three") << true << true << true << "(terulet=3) and (tipus=2) and (aktiv='I')";
    QTest::newRow("area alone") << true << false << false << "(terulet=3)";
    QTest::newRow("type alone") << false << true << false << "(tipus=2)";
    QTest::newRow("active alone") << false << false << true << "(aktiv='I')";
    QTest::newRow("type and active") << false << true << true << "(tipus=2) and (aktiv='I')";
    QTest::newRow("area and active") << true << false << true << "(terulet=3) and (aktiv='I')";
    // No ticks give empty text, not an "and" with nothing around it; the table has to accept that
    // as a filter too.
    QTest::newRow("nothing ticked") << false << false << false << "";
}

void TestFilterWindow::filterText()
{
    QFETCH(bool, area);
    QFETCH(bool, type);
    QFETCH(bool, active);
    QFETCH(QString, expected);
    QCOMPARE(search::szuroSzoveg(area, 3, type, 2, active), expected);
    // Whatever it is, the register's table takes it.
    Table places(m_store->db, QStringLiteral("ugyfel"));
    QVERIFY(places.open());
    QVERIFY2(places.setFilter(expected), qPrintable(places.lastError()));
}

// Accepts the window as it opens. Only the active tick is set at the start, so neither area nor
// type appears in the text.
void TestFilterWindow::defaultsGiveActiveOnly()
{
    const auto [ok, text] = runFilter([](QDialog *w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Szűrés"));
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    QVERIFY(ok);
    QCOMPARE(text, QStringLiteral("(aktiv='I')"));
}

void TestFilterWindow::tabOrder()
{
    // The name is read before each Tab, so the first entry is where the focus lands on opening.
    // Seven controls are read eight times: CheckBox2 at both ends shows that the order closes into
    // a ring.
    QStringList visited;
    runFilter([&](QDialog *) {
        for (int i = 0; i < 8; ++i) {
            visited.append(focusName());
            press(Qt::Key_Tab);
        }
    });
    QCOMPARE(visited, (QStringList{"CheckBox2", "BitBtn2", "CheckBox3", "Button1", "Button2", "CheckBox1", "BitBtn1",
                                   "CheckBox2"}));
}

void TestFilterWindow::chosenTypeCountsOnlyWhenTicked()
{
    // Choosing "Panzió" (key 2) in the type list, then: first not ticked, then ticked.
    for (const bool tick : {false, true}) {
        QString shownName;
        QString focusAfter;
        const auto [ok, text] = runFilter([&](QDialog *w) {
            // Set up before the click, because the code list opens as a result of it and has to
            // find its driver waiting.
            whenModal([](QWidget *list) {
                QCOMPARE(list->objectName(), QStringLiteral("frm_TorzsTipus"));
                type(QStringLiteral("pan"));
                press(Qt::Key_Return); // accepts in choose-one mode
            });
            QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("BitBtn2")), Qt::LeftButton);
            activeModal();
            shownName = shownText(w, QStringLiteral("Edit2"));
            focusAfter = focusName();
            if (tick)
                w->findChild<QCheckBox *>(QStringLiteral("CheckBox2"))->setChecked(true);
            // The active tick is on by default; taking it off leaves the type as the only possible
            // condition, so the text is either (tipus=2) or empty.
            w->findChild<QCheckBox *>(QStringLiteral("CheckBox3"))->setChecked(false);
            w->accept();
        });
        QVERIFY(ok);
        QCOMPARE(shownName, QStringLiteral("Panzió"));
        QCOMPARE(focusAfter, QStringLiteral("CheckBox3"));
        // Without the tick the chosen type is shown in the window but adds nothing to the filter.
        // A null QString compares equal to an empty one here.
        QCOMPARE(text, tick ? QStringLiteral("(tipus=2)") : QString());
    }
}

void TestFilterWindow::cancelChangesNothing()
{
    const auto [ok, text] = runFilter([](QDialog *w) {
        // A tick is changed first, so the window being given up differs from the one that opened.
        w->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(true);
        press(Qt::Key_Escape);
    });
    QVERIFY(!ok);
    QCOMPARE(text, QStringLiteral("<untouched>"));
}

// SzuresValtas returns whether a filter is in force afterwards: false after a cancel, true after
// accepting, false again once the filter is taken off. The three uses share one table, so their
// order matters.
void TestFilterWindow::switchOnAndOff()
{
    Table places(m_store->db, QStringLiteral("ugyfel"));
    setUpPlacesTable(places);
    QVERIFY(places.open());

    // "Mégsem": no filter, all four places.
    onWindow(QStringLiteral("frm_Szur"), [](QDialog *) { press(Qt::Key_Escape); });
    QVERIFY(!SzuresValtas(places, m_store->db, nullptr));
    QCOMPARE(places.recordCount(), 4);

    // The defaults: the active places only.
    onWindow(QStringLiteral("frm_Szur"), [](QDialog *w) {
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    QVERIFY(SzuresValtas(places, m_store->db, nullptr));
    // One of the four places is not active and drops out.
    QCOMPARE(places.recordCount(), 3);

    // Used again: off at once, with no window.
    bool windowShown = false;
    // This driver is expected not to run; it only records that a window came up. The flag it
    // returns is cleared after the call, so it is not left waiting for a later window.
    auto waiting = onWindow(QStringLiteral("frm_Szur"), [&](QDialog *) { windowShown = true; });
    QVERIFY(!SzuresValtas(places, m_store->db, nullptr));
    *waiting = false;
    QVERIFY(!windowShown);
    QCOMPARE(places.recordCount(), 4);
    QVERIFY(shownBoxes().isEmpty());
}

QTEST_MAIN(TestFilterWindow)
#include "tst_filterwindow.moc"
