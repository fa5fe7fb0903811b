// What the bookers register offers on one booker, driven as a user drives
// it: the booker's bookings at every place with their sums.

#include "bookings/BookingTest.h"
#include "datastore/Query.h"
#include "masterdata/BookersRegister.h"
#include "platform/ListWindow.h"
#include "report/ReportPrinting.h"
#include "statements/BookerHistory.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QtTest>

using namespace lodrin;
using namespace lodrin::test;
using report::ReportSeam;

class TestBookerWindows : public BookingFixture
{
    Q_OBJECT

private slots:
    void historyFromTheRegister();

private:
    // Opens the bookers register on `booker` with its own actions and runs `drive` in it.
    void inRegister(int booker, std::function<void(ListWindow &)> drive)
    {
        onWindow(kChooser, [drive](QDialog *d) { drive(*listOf(d)); });
        TorzsFoglaloNyit(m_store->db, booker, false, nullptr, bookerRegisterActions());
    }
};

namespace {

// Every text of the pages of the runs.
QStringList printedTexts(const QList<ReportSeam::Run> &runs)
{
    QStringList out;
    for (const ReportSeam::Run &run : runs)
        for (const auto &page : run.contents)
            out += page.texts();
    return out;
}

} // namespace

// Kiss Zoltán (booker 1) has 42 and 43 at place 2 without dates; here he
// also gets 44 at place 1 in June and 45 at place 3 in August. Nagy Éva's 41
// stays out of his list.
void TestBookerWindows::historyFromTheRegister()
{
    QVERIFY(m_store->exec(QStringList{
        QStringLiteral("INSERT INTO foglalas (foglalas, foglalaz, ugyfel, dat_tol, dat_ig, nap, foglalo, ossz_dij, ossz_jut, "
                       "ar_fogl, ar_helyszin, megjegyzes) VALUES (4, 44, 1, '2025-06-29', '2025-07-02', 3, 1, 30000, 3000, "
                       "10000, 20000, 'Erkélyes szobát kért')"),
        QStringLiteral("INSERT INTO foglalas (foglalas, foglalaz, ugyfel, dat_tol, dat_ig, nap, foglalo, ossz_dij, ossz_jut, "
                       "ar_fogl, ar_helyszin) VALUES (5, 45, 3, '2025-08-10', '2025-08-12', 2, 1, 15000, 1500, 0, 15000)"),
    }));
    ReportSeam::activate();
    ReportSeam::takeRuns();
    bool seen = false;
    inRegister(1, [&](ListWindow &list) {
        // The register's own action sits with the shared ones, in the bar and the pop-up.
        QAction *history = list.action(QStringLiteral("aFoglalasai"));
        QVERIFY(history);
        QVERIFY(list.toolBar()->actions().contains(history));
        QVERIFY(list.popupMenu()->actions().contains(history));
        onWindow(QStringLiteral("frm_MegrendeloFoglalasai"), [&](QDialog *d) {
            auto &window = *qobject_cast<Tfrm_MegrendeloFoglalasai *>(d);
            QCOMPARE(window.windowTitle(), QStringLiteral("Megrendelő foglalásai: Kiss Zoltán"));
            // Newest first, those without dates last; every place.
            QCOMPARE(shownRows(&window), (QStringList{"00045", "00044", "00043", "00042"}));
            QCOMPARE(currentText(&window, 1), QStringLiteral("Erdei Lak"));
            QCOMPARE(window.sums(), (statements::Sums{47000, 4700, 10000, 35000}));
            const QString totals = window.findChild<QLabel *>(QStringLiteral("lbl_osszesen"))->text();
            QVERIFY2(totals.contains(QStringLiteral("4 foglalás")) && totals.contains(QStringLiteral("47 000"))
                         && totals.contains(QStringLiteral("35 000")),
                     qPrintable(totals));
            press(Qt::Key_K, Qt::ControlModifier);
            seen = true;
        });
        press(Qt::Key_F4);
    });
    QVERIFY(seen);
    const QList<ReportSeam::Run> runs = ReportSeam::takeRuns();
    QCOMPARE(runs.size(), 1);
    const QStringList printed = printedTexts(runs);
    for (const char *text : {"Megrendelő foglalásai", "Kiss Zoltán", "Erdei Lak", "Napfény Panzió", "Tóparti Ház",
                             "Erkélyes szobát kért", "47 000", "4 700", "10 000", "35 000"})
        QVERIFY2(!printed.filter(QString::fromUtf8(text)).isEmpty(), text);

    // A booker without bookings: an empty list with zero sums, no failure.
    QVERIFY(m_store->exec(QStringLiteral("INSERT INTO foglalo (foglalo, foglalo_nev) VALUES (3, 'Új Vendég')")));
    Tfrm_MegrendeloFoglalasai empty(m_store->db, 3);
    QVERIFY2(empty.error().isEmpty(), qPrintable(empty.error()));
    QCOMPARE(empty.bookings().recordCount(), 0);
    QCOMPARE(empty.sums(), statements::Sums{});
}

QTEST_MAIN(TestBookerWindows)
#include "tst_bookerwindows.moc"
