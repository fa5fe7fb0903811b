// The occupancy windows driven as a user drives them: the arrivals from the
// register's menu and their printout, the calendar of a place from its
// booking list, its keys, its colours and a booking opened from it.

#include "bookings/BookingTest.h"
#include "datastore/Beall.h"
#include "occupancy/AgencyWindow.h"
#include "occupancy/ArrivalsWindow.h"
#include "occupancy/CalendarWindow.h"
#include "platform/DataGrid.h"
#include "report/ReportPrinting.h"

#include <QAction>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace lodrin;
using namespace lodrin::test;
using report::ReportSeam;

namespace {

const QString kCalendar = QStringLiteral("frm_Foglaltsag");

// Dates go into the INSERT statements as yyyy-MM-dd text, whatever the locale.
QString iso(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

} // namespace

// The windows are modal to the test, so each test sets up a handler with onWindow() first and then
// opens the window. The handler presses keys and copies what it sees into local variables. Most
// comparisons wait until the window is closed, because a failing QCOMPARE inside a lambda would
// leave only the lambda.
class TestOccupancyWindows : public BookingFixture
{
    Q_OBJECT

private slots:
    void arrivalsListedAndPrinted();
    void calendarFromBookingList();
    void agencyReadsRowsShown();

private:
    // Place 2 takes 4 guests. In the month after next (m_first), out of
    // reach of the arrivals' days: a stay of 3 from the 2nd to the 5th,
    // another of 1 on the 3rd (that night is full) and one of 2 on the 4th
    // (over). At place 3 Kiss Zoltán arrives in 2 days for 2 nights.
    void addStays();
    QDate m_first;
};

// Dates are counted from today, since the windows under test start from the current date. Going to
// the 1st before adding two months gives a whole month to work in: from 31 December the stays land
// in February.
void TestOccupancyWindows::addStays()
{
    const QDate today = QDate::currentDate();
    m_first = QDate(today.year(), today.month(), 1).addMonths(2);
    // The mark %1 stands twice, so a booking's key and its number are the same here. Each arg()
    // call fills the lowest marks still left, so the values below must follow in the order of the
    // marks.
    const QString insert = QStringLiteral(
        "INSERT INTO foglalas (foglalas, foglalaz, ugyfel, foglalo, dat_tol, dat_ig, nap, letszam_felnott, "
        "letszam_gyerek, ar_helyszin) VALUES (%1, %1, %2, %3, '%4', '%5', %6, %7, 0, %8)");
    // At place 2 booking 61 gives 3 guests on the nights of the 2nd, 3rd and 4th. Booking 62
    // brings the 3rd to 4, and booking 63 brings the 4th to 5.
    QVERIFY(m_store->exec(QStringList{
        QStringLiteral("UPDATE ugyfel SET letszam = 4 WHERE ugyfel = 2"),
        QStringLiteral("UPDATE ugyfel SET kapcs_telefon = '06 84 123 456' WHERE ugyfel = 3"),
        insert.arg(61).arg(2).arg(2).arg(iso(m_first.addDays(1)), iso(m_first.addDays(4))).arg(3).arg(3).arg(1000),
        insert.arg(62).arg(2).arg(2).arg(iso(m_first.addDays(2)), iso(m_first.addDays(3))).arg(1).arg(1).arg(2000),
        insert.arg(63).arg(2).arg(2).arg(iso(m_first.addDays(3)), iso(m_first.addDays(4))).arg(1).arg(2).arg(3000),
        insert.arg(64).arg(3).arg(1).arg(iso(today.addDays(2)), iso(today.addDays(4))).arg(2).arg(2).arg(15000),
    }));
}

void TestOccupancyWindows::arrivalsListedAndPrinted()
{
    addStays();
    ReportSeam::activate();
    // The result is dropped on purpose: it empties the list, so the count of runs below covers
    // only this test.
    ReportSeam::takeRuns();
    // The period is today and the two days after it. Booking 64 arrives in two days and so falls
    // on its last day.
    Beall().ErkezokNapok = 3;
    QStringList titles, rows, printed;
    QString period;
    // Everything needed from the window is copied into the variables above, as they are compared
    // after it has closed.
    onWindow(QStringLiteral("frm_Erkezok"), [&](QDialog *window) {
        titles = columnTitles(window);
        const DataGrid *grid = gridOf(window);
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            QStringList values;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                values << grid->model()->index(r, c).data().toString();
            rows << values.join(QLatin1Char('|'));
        }
        auto *label = window->findChild<QLabel *>(QStringLiteral("lbl_idoszak"));
        // The count comes from a thread.
        QTRY_VERIFY(label->text().contains(QStringLiteral("érkezés")));
        period = label->text();
        // Ctrl+K starts the printout, which ReportSeam records, and Escape then closes the window
        // so that ErkezokNyit() can return.
        press(Qt::Key_K, Qt::ControlModifier);
        press(Qt::Key_Escape);
    });
    ErkezokNyit(m_store->db);

    const QDate today = QDate::currentDate();
    QCOMPARE(titles, QStringList({"érkezés", "szálláshely", "telefon", "foglaló", "távozás", "éj", "fő",
                                  "helyszínen fizetendő"}));
    // Only Kiss Zoltán's stay arrives within three days from today.
    QCOMPARE(rows, QStringList{QStringLiteral("%1|Erdei Lak|06 84 123 456|Kiss Zoltán|%2|2|2|15 000")
                                   .arg(today.addDays(2).toString(QStringLiteral("yyyy. MM. dd.")),
                                        today.addDays(4).toString(QStringLiteral("yyyy. MM. dd.")))});
    QVERIFY2(period.contains(QStringLiteral("(3 nap), 1 érkezés")), qPrintable(period));
    const QList<ReportSeam::Run> runs = ReportSeam::takeRuns();
    QCOMPARE(runs.size(), 1);
    // The key is expected to lead to the preview and not straight to a printer.
    QCOMPARE(runs.first().output, report::Output::Preview);
    QCOMPARE(runs.first().title, QStringLiteral("Érkezők"));
    for (const auto &page : runs.first().contents)
        printed += page.texts();
    // The list is searched for whole entries, so each of these must be a printed text of its own
    // and not just part of a longer one.
    for (const char *text : {"Erdei Lak", "Kiss Zoltán", "06 84 123 456", "15 000"})
        QVERIFY2(printed.contains(QString::fromUtf8(text)), text);
}

// Windows are nested here: the booking list of place 2, the calendar over it and the editor over
// that. Each handler is set before the key or click that opens its window, and each window is
// closed before control goes back to the one below.
void TestOccupancyWindows::calendarFromBookingList()
{
    addStays();
    const QDate today = QDate::currentDate();
    QDate shown, afterDown, afterUps, atStays;
    QString title;
    QColor partly, full, over, free;
    QStringList boxes;
    bool editorOpened = false;
    QString editedNumber;
    runList(2, [&](QDialog *) {
        // Only registers the handler. The calendar opens with the F6 pressed further down, and the
        // handler runs then.
        onWindow(kCalendar, [&](QDialog *window) {
            auto *calendar = static_cast<Tfrm_Foglaltsag *>(window);
            shown = calendar->month();
            title = window->findChild<QLabel *>(QStringLiteral("lbl_honap"))->text();
            // One step forward gives month +1, two back give -1, and the three forward in the loop
            // end at +2, which is m_first, where the stays are.
            press(Qt::Key_PageDown);
            afterDown = calendar->month();
            press(Qt::Key_PageUp);
            press(Qt::Key_PageUp);
            afterUps = calendar->month();
            for (int i = 0; i < 3; ++i)
                press(Qt::Key_PageDown);
            atStays = calendar->month();
            MonthView *view = calendar->view();
            // One picture of the view is taken, and all four colours are read from it.
            const QImage image = view->grab().toImage();
            // Away from the text in the middle of each cell.
            auto colourOf = [&](int night) { return image.pixelColor(view->nightRect(night).topLeft() + QPoint(3, 3)); };
            // Nights are counted from 0, so 1 is the 2nd with 3 guests, 2 the 3rd with 4, 3 the
            // 4th with 5, and 5 the 6th with none.
            partly = colourOf(1);
            full = colourOf(2);
            over = colourOf(3);
            free = colourOf(5);
            // The third bar by arrival, booking 63, opens it in the editor.
            onWindow(kEditor, [&](QDialog *editor) {
                editorOpened = true;
                editedNumber = shownText(editor, QStringLiteral("foglalaz"));
                // Leaves the editor without saving, so the calendar has the keys again for the
                // Escape that follows the double click.
                QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnMegsem")), Qt::LeftButton);
            });
            // The bars are counted from 0 by arrival: 61 on the 2nd, 62 on the 3rd, and 63 on the
            // 4th is number 2.
            QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, view->stayRect(2).center());
            press(Qt::Key_Escape);
        });
        press(Qt::Key_F6);
        // Read after the calendar has closed, to show that the whole round raised no message box.
        boxes = shownBoxes();
        press(Qt::Key_Escape);
    });

    QCOMPARE(shown, QDate(today.year(), today.month(), 1));
    QVERIFY2(title.contains(QStringLiteral("Tóparti Ház")) && title.contains(QStringLiteral("férőhely: 4 fő")), qPrintable(title));
    QCOMPARE(afterDown, shown.addMonths(1));
    QCOMPARE(afterUps, shown.addMonths(-1));
    // Shows that the colours and the double click were taken in the month that has the stays.
    // Otherwise their failures would mislead.
    QCOMPARE(atStays, m_first);
    QCOMPARE(partly, fullnessColour(occupancy::Fullness::Partly));
    QCOMPARE(full, fullnessColour(occupancy::Fullness::Full));
    QCOMPARE(over, fullnessColour(occupancy::Fullness::Over));
    QCOMPARE(free, fullnessColour(occupancy::Fullness::Free));
    QVERIFY(editorOpened);
    QCOMPARE(editedNumber, QStringLiteral("00063"));
    QCOMPARE(boxes, QStringList());
}

// 300 more places: the view holds the nights of the rows it showed only,
// in the register's order, and prints the places shown.
void TestOccupancyWindows::agencyReadsRowsShown()
{
    addStays();
    // The numbers 4 to 303 make 300 places, which with the fixture's three come to 303 rows. They
    // get no capacity and no bookings.
    QVERIFY(m_store->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 303) "
                                         "INSERT INTO ugyfel (ugyfel, ugyfel_nev, sorszam) "
                                         "SELECT i, 'Hely ' || i, i FROM n")));
    // The rows were added by SQL behind the places' back, so the list has to be read again before
    // the window is opened on it.
    QVERIFY(m_places->refresh());
    ReportSeam::activate();
    ReportSeam::takeRuns();
    int rows = 0, readAtTop = 0, readAtBottom = 0;
    QStringList names, capacities, cells;
    QList<QColor> colours;
    QString lastName;
    bool stepped = false;
    onWindow(QStringLiteral("frm_IrodaFoglaltsag"), [&](QDialog *window) {
        auto *agency = static_cast<Tfrm_IrodaFoglaltsag *>(window);
        // Moves the period to the month of the stays, so the first night column is the 1st of
        // m_first.
        window->findChild<QDateEdit *>(QStringLiteral("tol"))->setDate(m_first);
        AgencyModel *model = agency->model();
        QTRY_COMPARE(model->rowCount(), 303);
        rows = model->rowCount();
        for (int r = 0; r < 3; ++r) {
            names << model->index(r, 0).data().toString();
            capacities << model->index(r, 1).data().toString();
        }
        // Place 2 from the 1st to the 5th of m_first.
        for (int n = 0; n < 5; ++n) {
            // Row 1 is place 2. The fixed columns come first and then one column for each night,
            // so n = 1 is the night of the 2nd.
            const QModelIndex cell = model->index(1, AgencyModel::kFixedColumns + n);
            cells << cell.data().toString();
            colours << cell.data(Qt::BackgroundRole).value<QColor>();
        }
        // Lets the view paint and ask for its cells before the rows read are counted.
        QCoreApplication::processEvents();
        readAtTop = model->rowsRead();
        agency->view()->scrollToBottom();
        QCoreApplication::processEvents();
        lastName = model->index(302, 0).data().toString();
        readAtBottom = model->rowsRead();
        // The printout covers the places shown, so the view goes back to the top first. Place 2 is
        // then on paper and the last place is not.
        agency->view()->scrollToTop();
        press(Qt::Key_K, Qt::ControlModifier);
        // Ctrl+PgDn steps the period by its length; PgDn is the grid's.
        const int nights = model->nights();
        // The length of the period is taken before the step, and the first night must then move on
        // by exactly that many days.
        press(Qt::Key_PageDown, Qt::ControlModifier);
        stepped = model->first() == m_first.addDays(nights);
        press(Qt::Key_Escape);
    });
    IrodaFoglaltsagNyit(m_store->db, *m_places);

    QCOMPARE(rows, 303);
    QCOMPARE(names, QStringList({"Napfény Panzió", "Tóparti Ház", "Erdei Lak"}));
    QCOMPARE(capacities, QStringList({"", "4", ""}));
    // Each cell reads guests/capacity: 0 on the 1st, then 3, 3 + 1 = 4 and 3 + 2 = 5, and 0 on the
    // 5th, when bookings 61 and 63 leave.
    QCOMPARE(cells, QStringList({"0/4", "3/4", "4/4", "5/4", "0/4"}));
    QCOMPARE(colours, (QList<QColor>{fullnessColour(occupancy::Fullness::Free), fullnessColour(occupancy::Fullness::Partly),
                                     fullnessColour(occupancy::Fullness::Full), fullnessColour(occupancy::Fullness::Over),
                                     fullnessColour(occupancy::Fullness::Free)}));
    QCOMPARE(lastName, QStringLiteral("Hely 303"));
    // A block of rows around each screen shown, never the whole register.
    QCOMPARE(readAtTop, AgencyModel::kBlockRows);
    // The jump to the bottom may add blocks there, but the rows in between must not have been read
    // on the way.
    QVERIFY2(readAtBottom <= 3 * AgencyModel::kBlockRows, qPrintable(QString::number(readAtBottom)));
    const QList<ReportSeam::Run> runs = ReportSeam::takeRuns();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.first().title, QStringLiteral("Iroda foglaltsága"));
    QStringList printed;
    for (const auto &page : runs.first().contents)
        printed += page.texts();
    for (const char *text : {"Tóparti Ház", "5/4", "4/4"})
        QVERIFY2(printed.contains(QString::fromUtf8(text)), text);
    // The last place was on screen for a moment, so this also shows that rows already read are not
    // printed unless they are in view.
    QVERIFY(!printed.contains(QStringLiteral("Hely 303")));
    QVERIFY(stepped);
}

QTEST_MAIN(TestOccupancyWindows)
#include "tst_occupancywindows.moc"
