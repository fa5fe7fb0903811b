// The commission statement window driven as a user drives it: the basis
// switched, the statements issued, sent to each place's contact and
// previewed, and a reprint after the booking changed.

#include "bookings/BookingTest.h"
#include "platform/Mail.h"
#include "report/ReportPrinting.h"
#include "statements/StatementWindow.h"
#include "statements/TotalsWindow.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace lodrin;
using namespace lodrin::statements;
using namespace lodrin::test;
using report::ReportSeam;

// Drives the statement window and the totals window over the fixture's store: rows are set up by
// SQL, actions and buttons triggered, and the results read back from the windows, the tables, the
// mails caught by MailSeam and the pages caught by ReportSeam. Answers to questions have to be
// queued in DialogSeam before the trigger that asks them. The first test is one chain, in which
// the statements issued early on are what the mails and the reprint are later compared with.
class TestStatementWindow : public BookingFixture
{
    Q_OBJECT

private slots:
    void issuedSentAndReprinted();
    void totalsCorrectedOnlyWhenAsked();
};

namespace {

// The place keys and booking numbers of the window's rows, "összesen" for a total.
QStringList shownRows(Tfrm_Elszamolas &window)
{
    StatementLines &lines = window.lines();
    QStringList out;
    for (int r = 0; r < lines.recordCount(); ++r) {
        // A total row has no booking number, so its foglalo_nev text stands in: booking 41 of
        // place 2 gives "2:41", its total "2:összesen".
        const QVariant number = lines.valueAt(r, lines.fieldIndex(QStringLiteral("foglalaz")));
        out << QStringLiteral("%1:%2").arg(lines.valueAt(r, lines.fieldIndex(QStringLiteral("ugyfel"))).toInt())
                   .arg(number.isNull() ? lines.valueAt(r, lines.fieldIndex(QStringLiteral("foglalo_nev"))).toString()
                                        : number.toString());
    }
    return out;
}

} // namespace

// Place 1 gets a stay from 29 June to 2 July and only its owner's address;
// place 2 (booking 41, 1–8 July) its contact's.
void TestStatementWindow::issuedSentAndReprinted()
{
    // Booking 44 runs from June into July, so whether it belongs to July depends on the basis
    // chosen, while booking 41 lies wholly in July and shows under both.
    QVERIFY(m_store->exec(QStringList{
        QStringLiteral("UPDATE ugyfel SET tul_emil = 'tulaj@napfeny.hu' WHERE ugyfel = 1"),
        QStringLiteral("UPDATE ugyfel SET kapcs_emil = 'iroda@toparti.hu', tul_emil = 'tulaj@toparti.hu' WHERE ugyfel = 2"),
        QStringLiteral("INSERT INTO foglalas (foglalas, foglalaz, ugyfel, dat_tol, dat_ig, nap, foglalo, ossz_dij, ossz_jut) "
                       "VALUES (4, 44, 1, '2025-06-29', '2025-07-02', 3, 1, 30000, 3000)"),
    }));
    Tfrm_Elszamolas window(m_store->db, {1, 2, 3}, QDate(2025, 7, 1), QDate(2025, 7, 31), QStringLiteral("kata"));
    QVERIFY2(window.error().isEmpty(), qPrintable(window.error()));
    window.show();
    // Place 3 was asked for as well but has no rows under either basis, so it gets no total
    // either.
    QCOMPARE(shownRows(window), (QStringList{"2:41", "2:összesen"}));
    window.basisBox()->setCurrentIndex(1);
    QCOMPARE(shownRows(window), (QStringList{"1:44", "1:összesen", "2:41", "2:összesen"}));

    DialogSeam::queueAnswer(true);
    trigger(window.action(QStringLiteral("aKiallit")));
    // A copy kept as issued; the reprint below is compared with it after the booking has changed.
    const QList<CommissionStatement> issued = window.lines().statements();
    // One statement for each place with rows, numbered from 1 in the order of the rows; place 3
    // uses up no number.
    QCOMPARE(issued.size(), 2);
    QCOMPARE(issued.at(0).number, 1);
    QCOMPARE(issued.at(1).number, 2);
    // Under the user who logged in, not the system's account.
    QCOMPARE(m_store->rows(QStringLiteral("SELECT felhasznalo FROM elszamolas ORDER BY elszamolas")),
             (QStringList{"kata", "kata"}));
    // Issued lines are final: neither the basis can be switched nor a second set issued from this
    // window.
    QVERIFY(!window.basisBox()->isEnabled());
    QVERIFY(!window.action(QStringLiteral("aKiallit"))->isEnabled());
    const QString state = window.findChild<QLabel *>(QStringLiteral("lbl_allapot"))->text();
    QVERIFY2(state.contains(QStringLiteral("sorszám: 00001–00002")), qPrintable(state));

    QList<QStringList> mails;
    // The handler stands in for a successful send. It holds a reference to the local list, so it
    // is removed right after the trigger, before a failing check can leave the function.
    MailSeam::setHandler([&](const QStringList &args) {
        mails << args;
        return true;
    });
    trigger(window.action(QStringLiteral("aLevel")));
    MailSeam::clear();
    QCOMPARE(mails.size(), 2);
    const QString folder = QDir::temp().filePath(QStringLiteral("lodrin-elszamolas/"));
    // Place 1 has only an owner's address and is written to there; place 2 has both, and the
    // contact's comes first.
    for (const auto &[mail, number, address] : {std::tuple{mails.at(0), "00001", "tulaj@napfeny.hu"},
                                                std::tuple{mails.at(1), "00002", "iroda@toparti.hu"}}) {
        const QString name = QStringLiteral("Jutalék elszámolás ") + QLatin1String(number);
        QCOMPARE(mail, (QStringList{"--utf8", "--subject", name, "--attach", folder + name + ".pdf", address}));
        // size() is 0 for a missing file too, so this also proves that the PDF was written.
        QVERIFY(QFileInfo(folder + name + ".pdf").size() > 0);
    }

    // The booking changes; the reprint is the statement as issued, and its
    // printout says it is no invoice.
    QVERIFY(m_store->exec(QStringLiteral("UPDATE foglalas SET ossz_dij = 99999, dat_ig = '2025-09-01' WHERE foglalaz = 41")));
    // This constructor takes a statement number instead of places and a period.
    Tfrm_Elszamolas again(m_store->db, 2);
    QVERIFY2(again.error().isEmpty(), qPrintable(again.error()));
    QCOMPARE(again.lines().statements(), QList<CommissionStatement>{issued.at(1)});
    // The basis is restored with the statement, here the second one it was issued under.
    QCOMPARE(again.basisBox()->currentIndex(), 1);
    ReportSeam::activate();
    // Drops runs recorded earlier, so that the count below is of this preview alone.
    ReportSeam::takeRuns();
    trigger(again.action(QStringLiteral("aNyomtatKep")));
    const QList<ReportSeam::Run> runs = ReportSeam::takeRuns();
    QCOMPARE(runs.size(), 1);
    QStringList printed;
    for (const auto &page : runs.first().contents)
        printed += page.texts();
    for (const char *text : {"Tóparti Ház", "00002", "12 345", "926", "nem számla"})
        QVERIFY2(printed.filter(QString::fromUtf8(text)).size() > 0, text);
    // The old amount was found as "12 345", so the new one would be printed in this same form if
    // it had got in.
    QVERIFY(printed.filter(QStringLiteral("99 999")).isEmpty());

    // An unknown number still constructs a window; the failure is told by error(), with the number
    // in it.
    Tfrm_Elszamolas none(m_store->db, 9);
    QVERIFY2(none.error().contains(QStringLiteral("Nincs 9.")), qPrintable(none.error()));
}

// Place 1's totals have no bookings behind them; place 2's agree to the
// fraction; place 3 has blanks and no bookings.
void TestStatementWindow::totalsCorrectedOnlyWhenAsked()
{
    // A fee total with no bookings behind it brings place 3 into the list beside place 1.
    QVERIFY(m_store->exec(QStringLiteral("UPDATE ugyfel SET ossz_dij = 60000 WHERE ugyfel = 3")));
    // The 0 limits the window to no single place; rows of two places come back.
    Tfrm_Osszesitok window(m_store->db, 0, QStringLiteral("kata"));
    QVERIFY2(window.error().isEmpty(), qPrintable(window.error()));
    window.show();
    QCOMPARE(window.table()->rowCount(), 2);
    // Rows go by name, not by key: Erdei Lak comes before Napfény Panzió, which is place 1.
    QCOMPARE(window.table()->item(0, 0)->text(), QStringLiteral("Erdei Lak"));
    QCOMPARE(window.table()->item(1, 0)->text(), QStringLiteral("Napfény Panzió"));
    // The stored fee total, 50 000, stands beside the total its bookings give, 0.
    QCOMPARE(window.table()->item(1, 1)->text(), QStringLiteral("50 000,00"));
    QCOMPARE(window.table()->item(1, 2)->text(), QStringLiteral("0,00"));
    auto *fix = window.findChild<QPushButton *>(QStringLiteral("btn_javit"));

    // Declined: nothing changes. Then only the selected place.
    DialogSeam::takeShown();
    DialogSeam::queueAnswer(false);
    fix->click();
    const QList<DialogSeam::Shown> asked = DialogSeam::takeShown();
    QCOMPARE(asked.size(), 1);
    // With no row selected the question covers all listed places, by name.
    QVERIFY2(asked.first().text.contains(QStringLiteral("Erdei Lak, Napfény Panzió")), qPrintable(asked.first().text));
    QCOMPARE(window.table()->rowCount(), 2);
    window.table()->selectRow(1);
    DialogSeam::queueAnswer(true);
    fix->click();
    QCOMPARE(window.table()->rowCount(), 1);
    QCOMPARE(window.table()->item(0, 0)->text(), QStringLiteral("Erdei Lak"));
    QCOMPARE(m_store->scalar(QStringLiteral("SELECT ossz_dij FROM ugyfel WHERE ugyfel = 1")).toDouble(), 0.0);
    // The correction is also logged with old and new values of both totals: fee 50000 to 0,
    // commission 5000 to 0.
    QCOMPARE(m_store->scalar(QStringLiteral("SELECT count(*) FROM osszeg_javitas WHERE ugyfel = 1 AND regi_dij = 50000 "
                                            "AND uj_dij = 0 AND regi_jut = 5000 AND uj_jut = 0"))
                 .toInt(),
             1);
    QCOMPARE(m_store->scalar(QStringLiteral("SELECT felhasznalo FROM osszeg_javitas")).toString(), QStringLiteral("kata"));

    Tfrm_Osszesitok one(m_store->db, 2, QStringLiteral("kata"));
    QCOMPARE(one.table()->rowCount(), 0);
    // With no differing totals there is nothing to correct, so the button is off.
    QVERIFY(!one.findChild<QPushButton *>(QStringLiteral("btn_javit"))->isEnabled());
}

// The class with Q_OBJECT lives in this .cpp, so the generated .moc has to be included here, after
// it.
QTEST_MAIN(TestStatementWindow)
#include "tst_statementwindow.moc"
