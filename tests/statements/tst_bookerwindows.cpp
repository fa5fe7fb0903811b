// What the bookers register offers on one booker, driven as a user drives
// it: the booker's bookings at every place with their sums, their data on
// request as one PDF and their erasure; and the same for a place's contact.

#include "bookings/BookingTest.h"
#include "datastore/Query.h"
#include "masterdata/BookersRegister.h"
#include "platform/ListWindow.h"
#include "report/ReportPrinting.h"
#include "statements/BookerHistory.h"
#include "statements/PersonalData.h"
#include "report/DatasetRows.h"
#include "report/PageCanvas.h"
#include "report/ReportLayout.h"
#include "reports/ReportParts.h"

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
    void bookerDataAsOnePdf();
    void bookerErasureAskedOrRefused();
    void contactDataAndErasure();

private:
    // Opens the bookers register on `booker` with its own actions and runs `drive` in it.
    void inRegister(int booker, std::function<void(ListWindow &)> drive)
    {
        onWindow(kChooser, [drive](QDialog *d) { drive(*listOf(d)); });
        TorzsFoglaloNyit(m_store->db, booker, false, nullptr, bookerRegisterActions());
    }
};

namespace {

// Every text that `description` prints over `rows`.
QStringList renderedTexts(const report::ReportDescription &description, Dataset &rows)
{
    report::DatasetRows source(rows);
    report::ReportLayout layout(description, source, QDateTime(QDate(2026, 3, 5), QTime(14, 7)));
    report::RecordingCanvas canvas;
    layout.render(canvas);
    QStringList out;
    for (const auto &page : canvas.pages())
        out += page.texts();
    return out;
}

// Whether `path` holds a PDF.
bool isPdf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-";
}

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

// Ctrl+Shift+A writes one PDF where the user says; it holds every field of
// the booker (the long remark whole) and every booking of theirs.
void TestBookerWindows::bookerDataAsOnePdf()
{
    const QString remark = QStringLiteral("Csendes szobát kér, ") + QStringLiteral("mindig a hátsó épületben; ").repeated(8);
    QVERIFY(m_store->exec(QStringLiteral("UPDATE foglalo SET cim_irsz = '8230', cim_varos = 'Balatonfüred', "
                                         "cim_cim = 'Fő utca 1.', mobil = '+36 30 111 2222', telefon = '87/123-456', "
                                         "emil = 'kiss.zoltan@pelda.hu', megjegyzes = :m WHERE foglalo = 1"),
                          {{QStringLiteral("m"), remark}}));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kiss.pdf"));
    DialogSeam::queueFile(path);
    inRegister(1, [](ListWindow &) { press(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier); });
    QVERIFY(isPdf(path));

    // What that PDF is laid out from.
    QString name, error;
    PersonFields fields;
    Query bookings(m_store->db);
    QVERIFY2(bookerFields(m_store->db, 1, &name, &fields, &error) && openBookerBookings(bookings, 1, &error),
             qPrintable(error));
    const QStringList printed =
        renderedTexts(TqrMegrendeloFoglalasai(Agency{}, QStringLiteral("Személyes adatok"), name, bookingSums(bookings), fields),
                      bookings);
    const QString all = printed.join(QLatin1Char(' ')).simplified();
    for (const QString &text : {QStringLiteral("Kiss Zoltán"), QStringLiteral("8230"), QStringLiteral("Balatonfüred"),
                                QStringLiteral("Fő utca 1."), QStringLiteral("+36 30 111 2222"), QStringLiteral("87/123-456"),
                                QStringLiteral("kiss.zoltan@pelda.hu"), remark.simplified(), QStringLiteral("00042"),
                                QStringLiteral("00043"), QStringLiteral("Tóparti Ház")})
        QVERIFY2(all.contains(text), qPrintable(text));
}

// A stay still ahead refuses the erasure with the reason; once declined
// nothing changes; accepted, the question named the fields and the bookings
// that stay, and the register shows the erased name at once.
void TestBookerWindows::bookerErasureAskedOrRefused()
{
    QVERIFY(m_store->exec(QStringList{
        QStringLiteral("UPDATE foglalo SET emil = 'eva@pelda.hu', mobil = '+36 20 333 4444' WHERE foglalo = 2"),
        QStringLiteral("INSERT INTO foglalas (foglalas, foglalaz, ugyfel, dat_tol, dat_ig, foglalo) "
                       "VALUES (6, 46, 1, '2098-12-28', '2099-01-02', 1)"),
    }));
    const QStringList before = dump(QStringLiteral("foglalo"));
    DialogSeam::takeShown();
    inRegister(1, [](ListWindow &) { press(Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier); });
    QList<DialogSeam::Shown> shown = DialogSeam::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().kind, DialogSeam::Kind::Error);
    QVERIFY2(shown.first().text.contains(QStringLiteral("2099. 01. 02.")), qPrintable(shown.first().text));

    DialogSeam::queueAnswer(false);
    inRegister(2, [](ListWindow &) { press(Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier); });
    shown = DialogSeam::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().kind, DialogSeam::Kind::Question);
    for (const char *text : {"Nagy Éva", "irányítószám", "e-mail", "megjegyzés", "00041", "Törölt megrendelő 2"})
        QVERIFY2(shown.first().text.contains(QString::fromUtf8(text)), text);
    QCOMPARE(dump(QStringLiteral("foglalo")), before);

    DialogSeam::queueAnswer(true);
    QString listed;
    inRegister(2, [&](ListWindow &list) {
        press(Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
        listed = currentText(&list);
    });
    QCOMPARE(listed, QStringLiteral("Törölt megrendelő 2"));
    QCOMPARE(m_store->rows(QStringLiteral("SELECT foglalo_nev, emil, mobil FROM foglalo WHERE foglalo = 2")),
             QStringList{QStringLiteral("Törölt megrendelő 2|<null>|<null>")});
    QCOMPARE(scalar(QStringLiteral("SELECT foglalo FROM foglalas WHERE foglalaz = 41")).toInt(), 2);
}

// Place 2's contact appears at place 3 by name and at place 1 by e-mail;
// "Hegyi Kunyhó" has another contact. Erasing blanks place 2's contact only.
void TestBookerWindows::contactDataAndErasure()
{
    QVERIFY(m_store->exec(QStringList{
        QStringLiteral("UPDATE ugyfel SET kapcsolat = 'Szabó Anna', kapcs_mobil = '+36 70 555 6666', "
                       "kapcs_fax = '1/222-333', kapcs_emil = 'anna@toparti.hu' WHERE ugyfel = 2"),
        QStringLiteral("UPDATE ugyfel SET kapcsolat = 'Szabó Anna' WHERE ugyfel = 3"),
        QStringLiteral("UPDATE ugyfel SET kapcsolat = 'A. Szabó', kapcs_emil = 'anna@toparti.hu' WHERE ugyfel = 1"),
        QStringLiteral("INSERT INTO ugyfel (ugyfel, ugyfel_nev, sorszam, kapcsolat) VALUES (4, 'Hegyi Kunyhó', 4, 'Kovács Béla')"),
    }));
    QVERIFY(m_places->refresh());
    QVERIFY(m_places->locate(QStringLiteral("ugyfel"), 2));
    Query places(m_store->db);
    QString error;
    QVERIFY2(openContactPlaces(places, QStringLiteral("Szabó Anna"), QStringLiteral("anna@toparti.hu"), &error),
             qPrintable(error));
    const QStringList printed =
        renderedTexts(TqrKapcsolattarto(Agency{}, QStringLiteral("Szabó Anna"), contactFields(*m_places)), places);
    for (const char *text : {"00001", "00002", "00003", "+36 70 555 6666", "1/222-333", "anna@toparti.hu"})
        QVERIFY2(!printed.filter(QString::fromUtf8(text)).isEmpty(), text);
    QVERIFY(printed.filter(QStringLiteral("Hegyi")).isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("anna.pdf"));
    DialogSeam::queueFile(path);
    KapcsolattartoAdatai(m_store->db, *m_places, nullptr);
    QVERIFY(isPdf(path));

    DialogSeam::takeShown();
    DialogSeam::queueAnswer(true);
    KapcsolattartoTorles(*m_places, nullptr);
    const QList<DialogSeam::Shown> shown = DialogSeam::takeShown();
    QCOMPARE(shown.size(), 1);
    for (const char *text : {"Tóparti Ház", "Szabó Anna", "mobil 2.", "fax", "megmaradnak"})
        QVERIFY2(shown.first().text.contains(QString::fromUtf8(text)), text);
    QCOMPARE(m_store->rows(QStringLiteral("SELECT ugyfel_nev, kapcsolat, kapcs_mobil, kapcs_fax, kapcs_emil FROM ugyfel "
                                          "ORDER BY ugyfel")),
             (QStringList{QStringLiteral("Napfény Panzió|A. Szabó|<null>|<null>|anna@toparti.hu"),
                          QStringLiteral("Tóparti Ház|<null>|<null>|<null>|<null>"),
                          QStringLiteral("Erdei Lak|Szabó Anna|<null>|<null>|<null>"),
                          QStringLiteral("Hegyi Kunyhó|Kovács Béla|<null>|<null>|<null>")}));
    QCOMPARE(m_store->count(QStringLiteral("foglalas WHERE ugyfel = 2")), 3);
}

QTEST_MAIN(TestBookerWindows)
#include "tst_bookerwindows.moc"
