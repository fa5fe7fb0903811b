// The find window over the register's table, driven by keys: its place at the
// main window's corner, the direction that turns into "Lefelé", the messages.

#include "search/FindWindow.h"
#include "common/GuiTest.h"
#include "common/SeamGuard.h"
#include "SearchTest.h"

#include <QButtonGroup>
#include <QRadioButton>

using namespace lodrin;
using namespace lodrin::test;

// Drives the find window by keys over an open table and checks what the user would see: where it
// sits, how the direction changes, and which messages appear. Each test registers its driver first
// and then calls KeresNyit, which runs the window while the driver acts in it. The window moves
// the current place of the table it is given, so the tests read the outcome from that shared
// table.
class TestFindWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sitsInTheCorner();
    void searchesAgainBelowTheFind();
    void emptyTextIsRefused();

private:
    std::unique_ptr<TestStore> m_store;
    // Works on the store's database, so it is declared after the store and is released before it.
    std::unique_ptr<Table> m_places;
};

void TestFindWindow::init()
{
    DialogSeam::activate();
    m_store = std::make_unique<TestStore>();
    QVERIFY(m_store->isValid());
    QVERIFY(addFourPlaces(*m_store));
    m_places = std::make_unique<Table>(m_store->db, QStringLiteral("ugyfel"));
    setUpPlacesTable(*m_places);
    QVERIFY(m_places->open());
}

void TestFindWindow::cleanup()
{
    m_places.reset();
    m_store.reset();
    switchSeamsOff();
}

void TestFindWindow::sitsInTheCorner()
{
    const QPoint corner(900, 700);
    QRect frame;
    QString focus;
    driveModal([&](QDialog *w) {
        // Measured while the window is open, and with its title bar and borders included. QRect
        // counts its last pixel as inside: a frame 300 wide would start at 601 to end at 900.
        frame = w->frameGeometry();
        focus = focusName();
        QCOMPARE(w->windowTitle(), QStringLiteral("Általános keresés"));
        press(Qt::Key_Escape);
    });
    KeresNyit(*m_places, corner, nullptr);
    QCOMPARE(frame.bottomRight(), corner);
    QCOMPARE(focus, QStringLiteral("Edit1"));
}

void TestFindWindow::searchesAgainBelowTheFind()
{
    QStringList steps;
    driveModal([&](QDialog *w) {
        auto *first = w->findChild<QRadioButton *>(QStringLiteral("rg1_0"));
        auto *down = w->findChild<QRadioButton *>(QStringLiteral("rg1_1"));
        QVERIFY(first && first->isChecked());
        type(QStringLiteral("EGER"));
        // The first Return searches from the top, finds place 3 and moves the direction to down.
        // The second therefore goes on to 4, and the third finds nothing below, stays on 4 and
        // shows the message.
        for (int i = 0; i < 3; ++i) {
            press(Qt::Key_Return);
            steps.append(QStringLiteral("%1 %2 %3")
                             .arg(m_places->value(QStringLiteral("sorszam")).toInt())
                             .arg(down->isChecked() ? QStringLiteral("Lefelé") : QStringLiteral("?"))
                             .arg(shownBoxes().join(QLatin1Char(','))));
        }
        press(Qt::Key_Escape);
    });
    KeresNyit(*m_places, QPoint(800, 600), nullptr);
    // The first two steps end in a space because no box had been shown, which leaves the last part
    // empty.
    QCOMPARE(steps, (QStringList{QStringLiteral("3 Lefelé "), QStringLiteral("4 Lefelé "),
                                 QStringLiteral("4 Lefelé Info|Üzenet|A keresés elérte a tartomány elejét/végét.")}));
}

void TestFindWindow::emptyTextIsRefused()
{
    // Starts on 2 so that a search from the top, or any other move, would show in the final check.
    QVERIFY(m_places->locate(QStringLiteral("sorszam"), 2));
    QStringList boxes;
    bool stillFirst = false;
    driveModal([&](QDialog *w) {
        press(Qt::Key_Return);
        // Read before Escape, so that the list holds only what Return brought up. The direction
        // has to stay as it was, since no search took place.
        boxes = shownBoxes();
        stillFirst = w->findChild<QRadioButton *>(QStringLiteral("rg1_0"))->isChecked();
        press(Qt::Key_Escape);
    });
    KeresNyit(*m_places, QPoint(800, 600), nullptr);
    QCOMPARE(boxes, QStringList{QStringLiteral("Error|Hiba|Add meg a keresendő szöveget!")});
    QVERIFY(stillFirst);
    QCOMPARE(m_places->value(QStringLiteral("sorszam")).toInt(), 2);
}

QTEST_MAIN(TestFindWindow)
#include "tst_findwindow.moc"
