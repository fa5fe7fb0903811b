// The booking reports: the period dialog, the list of a period in its four
// modes (print, preview, delimited export, HTML) and the confirmation, run
// straight and from the booking list's actions.

#include "bookings/BookingReports.h"
#include "BookingTest.h"
#include "report/DatasetRows.h"
#include "platform/Mail.h"
#include "bookings/PeriodDialog.h"
#include "datastore/Query.h"
#include "common/ReportBoxes.h"
#include "report/ReportFonts.h"
#include "report/ReportOutput.h"
#include "report/ReportRun.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QToolButton>

using namespace lodrin;
using namespace lodrin::test;
using report::Output;
using report::ReportSeam;

namespace {

// The texts of all pages are joined in page order, so positions in the result can be compared to
// check print order. contains() and count() on it compare a whole printed text, not a part of one:
// "0" does not match inside "00045".
QStringList texts(const ReportSeam::Run &run)
{
    QStringList out;
    for (const auto &page : run.contents)
        out += page.texts();
    return out;
}

// Place 2 gets three more bookings around July 2025: one starting the day
// before the month (ending inside it), one on its last day, one in between.
// The agency has neither postcode nor city.
const QStringList kPeriodRows{
    QStringLiteral("INSERT INTO tulajdonos (tulajdonos, cim, telefon) VALUES ('Utazz Velünk Iroda', 'Fő utca 1.', '1234567')"),
    QStringLiteral("INSERT INTO foglalas (foglalas, foglalaz, ugyfel, dat_tol, dat_ig, nap, foglalo, fizmod, jutalek, "
                   "ossz_dij, ossz_jut) VALUES (4, 44, 2, '2025-06-30', '2025-07-03', 3, 1, 1, 10, 30000, 3000)"),
    QStringLiteral("INSERT INTO foglalas (foglalas, foglalaz, ugyfel, dat_tol, dat_ig, nap, foglalo, fizmod, jutalek, "
                   "ossz_dij, ossz_jut, megjegyzes) VALUES (5, 45, 2, '2025-07-31', '2025-08-02', 2, 1, 1, 10, "
                   "1000000, 100000, 'Utolsó nap')"),
};

} // namespace

// Runs the report entry routines against a store and checks what the seams recorded instead of a
// printer, a file dialog or a mail program. QtTest calls init() before every data row, so each row
// begins after a setUp(), with kPeriodRows added and no runs left over. Routines that open a
// window block until it closes, so a test registers the window's driver with onWindow() first and
// checks the results after the call returns.
class TestBookingReports : public BookingFixture
{
    Q_OBJECT

private slots:
    // Runs once, before anything is laid out: the text widths that amountsPrintWhole() measures
    // depend on the fonts being there.
    void initTestCase() { report::registerReportFonts(); }
    void init()
    {
        // A failed check in init() makes QtTest leave out the test function for that row, so no
        // test runs on a half-filled store.
        QVERIFY(setUp());
        QVERIFY(m_store->exec(kPeriodRows));
        ReportSeam::activate();
        // The result is dropped on purpose. A row that stopped at a failed check may have left its
        // runs behind, and the tests here count runs exactly.
        ReportSeam::takeRuns();
    }

    // The booking list proposes a month back from today, clipped to the
    // shorter month.
    void proposedPeriod_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("from");
        QTest::newRow("31 March") << QDate(2025, 3, 31) << QDate(2025, 2, 28);
        QTest::newRow("leap year") << QDate(2024, 3, 31) << QDate(2024, 2, 29);
        QTest::newRow("mid-month, across the year") << QDate(2025, 1, 15) << QDate(2024, 12, 15);
    }
    void proposedPeriod()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, from);
        // The qualification is needed: inside the class the plain name finds the test slot, which
        // hides the function of the namespace. The pair holds the start first and today,
        // unchanged, second.
        QCOMPARE(lodrin::proposedPeriod(today), std::pair(from, today));
    }

    // OK hands back what the user set (the order unchecked); Esc and
    // "Mégsem" leave both dates as they were.
    void periodDialog_data()
    {
        // "close" is the object name of the button to click; an empty one means that the Esc key
        // closes the dialog.
        QTest::addColumn<QString>("close");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("OK") << "btnOK" << true;
        QTest::newRow("Mégsem") << "btnMegsem" << false;
        QTest::newRow("Esc") << "" << false;
    }
    void periodDialog()
    {
        QFETCH(QString, close);
        QFETCH(bool, accepted);
        // Both dates go in as the proposal and come back as the answer, so they are given values
        // that differ from those set in the dialog. That way a cancel that still wrote them would
        // show.
        QDate from(2025, 3, 1), to(2025, 3, 31);
        QString caption, shown;
        // Registered before IdoszakBeker() is called, because that call does not return until the
        // dialog has closed. The lambda runs inside it, and may capture the locals by reference
        // since they outlive the call.
        onWindow(QStringLiteral("frm_Idoszak"), [&](QDialog *w) {
            caption = w->windowTitle();
            const auto edits = w->findChildren<QDateEdit *>();
            // A failed check here only leaves the lambda. onWindow() then rejects the dialog, so
            // the test goes on to the comparisons below instead of hanging.
            QCOMPARE(edits.size(), 2);
            shown = edits[0]->text();
            // The month by name, and the keys step it.
            edits[0]->setFocus();
            // press() sends the key to the focused control, and Up steps the selected section
            // only. With the month selected, 1 March becomes 1 April; with the day selected it
            // would become 2 March.
            edits[0]->setSelectedSection(QDateTimeEdit::MonthSection);
            press(Qt::Key_Up);
            shown += QStringLiteral("|") + edits[0]->text();
            // and so does the pop-up calendar.
            shown += QStringLiteral("|") + edits[0]->calendarWidget()
                                               ->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"))
                                               ->text();
            // The start is set after the end, 30 September against 1 September, to show that OK
            // neither swaps the dates nor refuses them.
            edits[0]->setDate(QDate(2025, 9, 30));
            edits[1]->setDate(QDate(2025, 9, 1));
            if (close.isEmpty())
                press(Qt::Key_Escape);
            else
                QTest::mouseClick(w->findChild<QPushButton *>(close), Qt::LeftButton);
        });
        // By the time this returns the lambda has run, so caption and shown are filled for the
        // checks that follow. The return value tells OK from both ways of cancelling.
        QCOMPARE(IdoszakBeker(from, to), accepted);
        QCOMPARE(caption, QStringLiteral("Időszak megadása"));
        QCOMPARE(shown, QStringLiteral("2025. Március 1.|2025. Április 1.|Április"));
        QCOMPARE(from, accepted ? QDate(2025, 9, 30) : QDate(2025, 3, 1));
        QCOMPARE(to, accepted ? QDate(2025, 9, 1) : QDate(2025, 3, 31));
    }

    // Bookings are chosen by their start only; the header carries the place,
    // the period as entered and the agency; the summary adds the printed rows.
    void periodList_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        // Counted apart from the other texts because contains() could not tell one zero sum from
        // two.
        QTest::addColumn<int>("zeros"); // "0" texts: the two sums of an empty list

        // Booking 44 runs from 30 June to 3 July and so overlaps the period, yet it must be
        // missing; booking 45 starts on 31 July and counts although it ends in August. The sums
        // show the same: 1 012 345 is 1 000 000 from booking 45 plus 12 345 from booking 41, and
        // 100 926 is 100 000 plus 926. Had booking 44 been counted, its 30 000 and 3 000 would be
        // in them.
        QTest::newRow("start on the last day in, day before out")
            << 2 << QDate(2025, 7, 1) << QDate(2025, 7, 31)
            << QStringList{"Tóparti Ház", "2025.07.01 - 2025.07.31", "00041", "00045", "8%", "10%", "Nagy Éva",
                           "átutalás", "Késői érkezés", "Utolsó nap", "1 012 345", "100 926", "megjegyzés", "összesen"}
            << QStringList{"00044", "00042", "00043"} << 0;
        // The reversed period is printed as entered and matches no booking. The place's name is
        // then absent too, while the summary's caption and its two zeros still print.
        QTest::newRow("start after end")
            << 2 << QDate(2025, 7, 31) << QDate(2025, 7, 1) << QStringList{"2025.07.31 - 2025.07.01", "összesen"}
            << QStringList{"00045", "00041", "Tóparti Ház", "megjegyzés"} << 2;
        QTest::newRow("place without bookings")
            << 1 << QDate(2025, 7, 1) << QDate(2025, 7, 31) << QStringList{"2025.07.01 - 2025.07.31", "összesen"}
            << QStringList{"Napfény Panzió", "megjegyzés"} << 2;
    }
    void periodList()
    {
        QFETCH(int, place);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        QFETCH(int, zeros);
        // An empty period is no failure: the routine returns true for the two rows without
        // bookings as well, and still gives one page.
        QVERIFY(FoglalasListaNyomtat(m_store->db, place, ListaKep, from, to));
        const QList<ReportSeam::Run> runs = ReportSeam::takeRuns();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs[0].output, Output::Preview);
        QCOMPARE(runs[0].title, QStringLiteral("Foglalások listája"));
        QCOMPARE(runs[0].pages, 1);
        const QStringList all = texts(runs[0]);
        // These texts are expected in each row, with bookings or without. The lone ", " is what
        // the header prints between a postcode and a city that are both missing.
        for (const QString &common :
             {QStringLiteral("Foglalások listája"), QStringLiteral("Utazz Velünk Iroda"), QStringLiteral(", "),
              QStringLiteral("jut.%"), QStringLiteral("jutalék"), QStringLiteral("oldal: 1"), QStringLiteral("qrUgyfel")})
            QVERIFY2(all.contains(common), qPrintable(common));
        for (const QString &s : shown)
            QVERIFY2(all.contains(s), qPrintable(s));
        for (const QString &s : notShown)
            QVERIFY2(!all.contains(s), qPrintable(s));
        // Only texts that are exactly "0" count, so the zeros inside booking numbers and amounts
        // do not disturb the result.
        QCOMPARE(all.count(QStringLiteral("0")), zeros);
        // In order of start: 41 (1 July) before 45 (31 July).
        if (all.contains(QStringLiteral("00041")))
            QVERIFY(all.indexOf(QStringLiteral("00041")) < all.indexOf(QStringLiteral("00045")));
        // An empty list is shown as it is, without a message box.
        QVERIFY(shownBoxes().isEmpty());
    }

    // No amount loses a digit: a total of 12 783 200 and amounts up to
    // 99 999 999 999 print whole in their boxes, on the pages and in the PDF;
    // the captions fit theirs as designed.
    void amountsPrintWhole_data()
    {
        QTest::addColumn<QList<qint64>>("charges");
        QTest::addColumn<QString>("total");
        // Two charges, 12 000 000 and 783 200, add up to a total that no single booking carries,
        // so it can only come from the summary. The other row has one charge, too large for 32
        // bits, which is its own total.
        QTest::newRow("12 783 200") << QList<qint64>{12000000, 783200} << QStringLiteral("12 783 200");
        QTest::newRow("99 999 999 999") << QList<qint64>{99999999999} << QStringLiteral("99 999 999 999");
    }
    void amountsPrintWhole()
    {
        QFETCH(QList<qint64>, charges);
        QFETCH(QString, total);
        // arg() replaces every occurrence of its marker, so %1 gives both the booking number and
        // the day of the start: 1 and 2026-01-01, then 2 and 2026-01-02. The day has room for one
        // digit, which limits a row to nine charges. Charge and commission get the same amount, so
        // both columns end in the same total.
        for (int i = 0; i < charges.size(); ++i)
            QVERIFY(m_store->exec({QStringLiteral("INSERT INTO foglalas (foglalaz, ugyfel, dat_tol, dat_ig, nap, "
                                                  "ossz_dij, ossz_jut) VALUES (%1, 1, '2026-01-0%1', '2026-01-09', 1, "
                                                  "%2, %2)")
                                       .arg(i + 1)
                                       .arg(charges.at(i))}));
        const QDate from(2026, 1, 1), to(2026, 1, 31);
        QVERIFY(FoglalasListaNyomtat(m_store->db, 1, ListaKep, from, to));
        const ReportSeam::Run run = ReportSeam::takeRuns().value(0);
        int totals = 0;
        for (const auto &item : run.contents.first().items) {
            if (item.text == total)
                ++totals;
            // Only text items have a text to measure. The small allowance takes up floating-point
            // rounding, so a text that exactly fills its box still passes.
            if (item.kind == report::RecordingCanvas::Item::Kind::Text)
                QVERIFY2(report::ReportLayout::textWidth(item.text, item.font) <= item.rect.width() + 1e-6,
                         qPrintable(item.text));
        }
        // "díj" and "jutalék" in the summary, and in the detail of a single booking
        const int times = charges.size() == 1 ? 4 : 2;
        // With two charges the total stands only in the two sums. With one, the booking's own
        // charge and commission print the same number, which makes four.
        QCOMPARE(totals, times);
        // The captions belong to the report itself, so an empty agency and no rows are enough to
        // measure them. An empty list means that none is too wide, and a failure names the ones
        // that are.
        QCOMPARE(labelsTooWide(TqrFoglalas(Agency{}, periodLabel(from, to))), QStringList());
        QCOMPARE(labelsTooWide(TqrFoglIgazol(Agency{})), QStringList());

        // The PDF part needs an outside tool. Without it the row is reported as skipped, but only
        // after the checks on the recorded page have passed.
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext is not installed");
        // The layout is built here by hand because the preview above leaves no PDF behind. The
        // order matters: the query is prepared for the same place and period, then opened, and
        // only then read as rows.
        Query query(m_store->db);
        prepareFoglalasQuery(query, 1, from, to);
        QVERIFY(query.open());
        report::DatasetRows rows(query);
        report::ReportLayout layout(TqrFoglalas(Agency{}, periodLabel(from, to)), rows, QDateTime::currentDateTime());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
        QString error;
        QVERIFY2(report::writePdf(layout, pdf, &error), qPrintable(error));
        QProcess p;
        // The "-" makes pdftotext write to its standard output, which is read below, instead of to
        // a file.
        p.start(pdftotext, {pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished());
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // This counts occurrences within the whole text, unlike the comparison of single items
        // above. A number cut off or split in the PDF would leave the count short.
        QCOMPARE(text.count(total), times);
    }

    void printGoesToThePrinter()
    {
        QVERIFY(FoglalasListaNyomtat(m_store->db, 2, ListaNyomtat, QDate(2025, 7, 1), QDate(2025, 7, 31)));
        const QList<ReportSeam::Run> runs = ReportSeam::takeRuns();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs[0].output, Output::Print);
    }

    // The delimited export gets exactly the report's rows with every column
    // of the query, the place's repeated columns named apart.
    void delimitedExport()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ki.csv"));
        QString proposed;
        // The proposed name is read before it is overtyped with a path in the temporary directory,
        // so the file is written there.
        onWindow(QStringLiteral("frm_Hatarolt"), [&](QDialog *w) {
            proposed = shownText(w, QStringLiteral("Edit1"));
            retype(w, QStringLiteral("Edit1"), path);
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
        });
        // The period starts on 31 July, so of place 2's bookings only number 45 falls into it and
        // the file holds a heading and one line.
        QVERIFY(FoglalasListaNyomtat(m_store->db, 2, ListaExcel, QDate(2025, 7, 31), QDate(2025, 8, 31)));
        QCOMPARE(proposed, QStringLiteral("Foglalások listája.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringEncoder cp1250("windows-1250");
        // The comparison is byte for byte. Each value is quoted and followed by a semicolon, the
        // last one included, and lines end in CR LF. Columns without a value give "", and the
        // remark gives the word BLOB rather than its text "Utolsó nap".
        const QByteArray expected = cp1250.encode(QStringLiteral(
            "\"foglalas\";\"foglalaz\";\"ugyfel\";\"dat_tol\";\"dat_ig\";\"nap\";\"foglalo\";\"letszam_felnott\";"
            "\"letszam_gyerek\";\"fizmod\";\"jutalek\";\"ossz_dij\";\"ossz_jut\";\"megjegyzes\";\"ar_fogl\";"
            "\"ar_helyszin\";\"ugyfel_nev\";\"foglalo_nev\";\"fizmod_nev\";\r\n"
            "\"5\";\"45\";\"2\";\"2025. 07. 31.\";\"2025. 08. 02.\";\"2\";\"1\";\"\";\"\";\"1\";\"10\";\"1000000\";"
            "\"100000\";\"BLOB\";\"\";\"\";\"Tóparti Ház\";\"Kiss Zoltán\";\"készpénz\";\r\n"));
        QCOMPARE(file.readAll(), expected);
    }

    // The HTML document: the save dialog as described, the report's texts in
    // the file; a cancelled dialog writes nothing and says nothing.
    void htmlExport()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lista.htm"));
        // Queued before the call, since the save dialog is answered from the seam and not by a
        // user.
        DialogSeam::queueFile(path);
        QVERIFY(FoglalasListaNyomtat(m_store->db, 2, ListaHtml, QDate(2025, 7, 1), QDate(2025, 7, 31)));
        const QList<DialogSeam::Shown> boxes = DialogSeam::takeShown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].kind, DialogSeam::Kind::SaveFile);
        QCOMPARE(boxes[0].caption, QStringLiteral("Html export"));
        QCOMPARE(boxes[0].text, QStringLiteral("Foglalások listája.htm"));
        QVERIFY(boxes[0].filter.contains(QStringLiteral("Html dokumentumok (*.htm)")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        for (const QString &s : {QStringLiteral("charset"), QStringLiteral("Foglalások listája"),
                                 QStringLiteral("2025.07.01 - 2025.07.31"), QStringLiteral("Tóparti Ház"),
                                 QStringLiteral("1 012 345"), QStringLiteral("összesen")})
            QVERIFY2(html.contains(s), qPrintable(s));
        // The HTML document does not pass through the seam that records prints and previews, so no
        // run may appear for it.
        QVERIFY(ReportSeam::takeRuns().isEmpty());

        // An empty optional stands for the cancelled dialog. The routine then returns false, and
        // the one box recorded is the save dialog itself, so no message followed it.
        DialogSeam::queueFile(std::nullopt);
        const QString other = dir.filePath(QStringLiteral("nincs.htm"));
        QVERIFY(!FoglalasListaNyomtat(m_store->db, 2, ListaHtml, QDate(2025, 7, 1), QDate(2025, 7, 31)));
        QCOMPARE(DialogSeam::takeShown().size(), 1);
        QVERIFY(!QFile::exists(other));
    }

    // A known booking shows its values; an unknown key (0: an empty list)
    // the headings and captions only.
    void confirmation_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("values");
        // The key is the column foglalas, while the printed number is foglalaz filled up to five
        // digits: key 1 prints as 00041. The amounts 3 000 and 9 345 add up to the 12 345 that
        // this booking contributes to the list's sum.
        QTest::newRow("booking 1") << 1
                                   << QStringList{"00041", "Nagy Éva", "Tóparti Ház", "3 000", "9 345", "átutalás"};
        QTest::newRow("no such booking") << 0 << QStringList{};
    }
    void confirmation()
    {
        QFETCH(int, key);
        QFETCH(QStringList, values);
        // An unknown key is no failure either: the routine returns true and one page is previewed.
        QVERIFY(FoglalasIgazolasNyomtat(m_store->db, key));
        const QList<ReportSeam::Run> runs = ReportSeam::takeRuns();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs[0].output, Output::Preview);
        QCOMPARE(runs[0].pages, 1);
        const QStringList all = texts(runs[0]);
        for (const QString &s :
             {QStringLiteral("Foglalás igazolás"), QStringLiteral("Utazz Velünk Iroda"), QStringLiteral("hivatkozás"),
              QStringLiteral("Szálláshely adatok"), QStringLiteral("Időszak, létszám adatok"),
              QStringLiteral("fizetési adatok"), QStringLiteral("helyszínen fizetendő"), QStringLiteral("aláírás"),
              QStringLiteral("oldal: 1")})
            QVERIFY2(all.contains(s), qPrintable(s));
        for (const QString &s : values)
            QVERIFY2(all.contains(s), qPrintable(s));
        // The loop above checks nothing when no values are given, so the row without a booking
        // needs this test that no booking's data got in.
        if (values.isEmpty())
            QVERIFY2(!all.contains(QStringLiteral("00041")) && !all.contains(QStringLiteral("Tóparti Ház")),
                     qPrintable(all.join('|')));
    }

    // "E-mail" in the confirmation's preview: the PDF named after the booking
    // number goes to the booker's address, or to nobody without one; a mail
    // program that does not answer is reported.
    void confirmationByMail_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("answers");
        QTest::newRow("booker's address") << "eva@example.org" << true;
        QTest::newRow("no address") << "" << true;
        QTest::newRow("no mail program") << "eva@example.org" << false;
    }
    void confirmationByMail()
    {
        QFETCH(QString, address);
        QFETCH(bool, answers);
        // Booker 2 is the one of booking 1, so changing this address decides where the
        // confirmation goes.
        QVERIFY(m_store->exec({QStringLiteral("UPDATE foglalo SET emil = '%1' WHERE foglalo = 2").arg(address)}));
        QStringList args;
        // The handler stands in for the mail program: it keeps the arguments for the comparison
        // below, and its return value says whether the program answered.
        MailSeam::setHandler([&](const QStringList &a) {
            args = a;
            return answers;
        });
        QVERIFY(FoglalasIgazolasNyomtat(m_store->db, 1));
        const QList<ReportSeam::Run> runs = ReportSeam::takeRuns();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs[0].actions.size(), 1);
        QCOMPARE(runs[0].actions[0].text, QStringLiteral("E-mail"));
        // The preview is only recorded, so its button is not there to click; the action is run
        // directly instead.
        runs[0].actions[0].run(nullptr);
        // The handler refers to locals of this function, so it must not stay registered after they
        // are gone.
        MailSeam::clear();

        const QString pdf = QDir::temp().filePath(QStringLiteral("lodrin-igazolas/Foglalás igazolás 00041.pdf"));
        // The order of the arguments counts, with the address last. Without an address the
        // argument is left out altogether rather than passed as an empty text.
        QStringList expected{"--utf8", "--subject", "Foglalás igazolás 00041", "--attach", pdf};
        if (!address.isEmpty())
            expected << address;
        QCOMPARE(args, expected);
        // The PDF must still be there after the action, also when no mail program answered. Its
        // first five bytes show that a PDF was really written and not just a file of that name.
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
        const QStringList boxes = shownBoxes();
        if (answers)
            QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('|')));
        else
            QVERIFY2(boxes.size() == 1 && boxes[0].contains(QStringLiteral("levelezőprogramot")),
                     qPrintable(boxes.join('|')));
    }

    // The list's actions: the period dialog proposes a month to today and a
    // cancel makes nothing; the confirmation is of the current booking.
    void listActions()
    {
        // Filled while the list is open and checked after it has closed, because a failed check
        // inside the lambda would only leave the lambda.
        QDate proposedFrom, proposedTo;
        QList<ReportSeam::Run> afterCancel, afterPreview, afterConfirm;
        runList(2, [&](QDialog *list) {
            // The shortcut on the next line opens the period dialog and returns only when it has
            // closed, so the driver must be waiting beforehand. For the same reason the runs can
            // be taken straight after the key press.
            onWindow(QStringLiteral("frm_Idoszak"), [](QDialog *) { press(Qt::Key_Escape); });
            press(Qt::Key_K, Qt::ControlModifier);
            afterCancel = ReportSeam::takeRuns();

            onWindow(QStringLiteral("frm_Idoszak"), [&](QDialog *w) {
                auto edits = w->findChildren<QDateEdit *>();
                proposedFrom = edits[0]->date();
                proposedTo = edits[1]->date();
                edits[0]->setDate(QDate(2025, 7, 1));
                edits[1]->setDate(QDate(2025, 7, 31));
                press(Qt::Key_Return);
            });
            // The dialog just closed lay over the list, and a shortcut reaches only the active
            // window, so the list is made active again first.
            activeModal();
            press(Qt::Key_K, Qt::ControlModifier);
            afterPreview = ReportSeam::takeRuns();

            activeModal();
            // This shortcut opens no period dialog, so no driver is registered for it.
            press(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
            afterConfirm = ReportSeam::takeRuns();
            list->accept();
        });
        QVERIFY(afterCancel.isEmpty());
        QCOMPARE(proposedTo, QDate::currentDate());
        QCOMPARE(proposedFrom, QDate::currentDate().addMonths(-1));
        QCOMPARE(afterPreview.size(), 1);
        // Booking 45 starts on 31 July 2025, the last day typed in, so its number shows that the
        // dates set in the dialog reached the report.
        QVERIFY(texts(afterPreview[0]).contains(QStringLiteral("00045")));
        QCOMPARE(afterConfirm.size(), 1);
        QVERIFY(texts(afterConfirm[0]).contains(QStringLiteral("Foglalás igazolás")));
        QVERIFY(texts(afterConfirm[0]).contains(QStringLiteral("00041"))); // the first booking is current
    }
};

// Supplies main() with a QApplication, which the windows need. The moc output is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestBookingReports)
#include "tst_bookingreports.moc"
