// The commission statements and the totals check on a small register, on
// either engine: which bookings a period takes by arrival or by departure,
// a reprint after the bookings changed, and stores that are all or nothing.

#include "common/TestStore.h"
#include "statements/Erasure.h"
#include "statements/Statements.h"

#include <QtTest>

using namespace lodrin;
using namespace lodrin::statements;
using lodrin::test::TestStore;

// Basis is stored in the data table of linesAtPeriodEdges and fetched back by type, so it has to
// be known to Qt's meta-type system.
Q_DECLARE_METATYPE(Basis)

class TestStatementsCore : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init before each test function and again before each data row, so a row that
    // issues, corrects or erases leaves nothing behind for the next one. A failed check in it
    // keeps the test body from running.
    void init();
    // Dropping the store here ends its life before the next init makes another. Register objects
    // are locals of the test functions and are gone by then.
    void cleanup() { m_store.reset(); }

    // Qt Test pairs this with linesAtPeriodEdges by the _data suffix, so the two names have to
    // change together.
    void linesAtPeriodEdges_data();
    void linesAtPeriodEdges();
    void placesWithoutBookings();
    void reprintAsIssued();
    void issueAllOrNothing();
    void desksIssuingAtOnce();
    void totalsCheckAndCorrection();
    void correctionAllOrNothing();
    void erasureRefusedWhileAhead_data();
    void erasureRefusedWhileAhead();
    void erasureBlanksPersonKeepsBookings();

private:
    QList<int> numbers(const CommissionStatement &s) const;
    std::unique_ptr<TestStore> m_store;
};

// Place 1 (Napfény Panzió) in July 2025: 101 leaves on the 1st, 102 comes on
// the 1st, 104 leaves on the 31st, 103 comes on the 31st, 105 is all in June.
// Place 2 has one booking in July, place 3 none. Place 1's running totals
// agree with its bookings; place 2's charge is 1 000 off.
void TestStatementsCore::init()
{
    m_store = std::make_unique<TestStore>();
    QVERIFY(m_store->isValid());
    // The expected figures below are sums of these rows. Place 1's charges are 30000 + 36000 +
    // 24000 + 40000 + 20000 = 150000 and its commissions 15000, as stored on the place. Changing
    // one booking here moves the period sums, the totals check and the reprint test alike.
    QVERIFY(m_store->exec(QStringList{
        "INSERT INTO ugyfel (ugyfel, ugyfel_nev, sorszam, ossz_dij, ossz_jut) VALUES "
        "(1, 'Napfény Panzió', 1, 150000, 15000), (2, 'Tóparti Ház', 2, 21000, 2000), (3, 'Erdei Lak', 3, NULL, NULL)",
        "INSERT INTO foglalo (foglalo, foglalo_nev) VALUES (1, 'Kiss Zoltán'), (2, 'Nagy Éva')",
        "INSERT INTO fizmod (fizmod, fizmod_nev) VALUES (1, 'átutalás'), (2, 'készpénz')",
        "INSERT INTO foglalas (foglalas, foglalaz, ugyfel, foglalo, dat_tol, dat_ig, nap, letszam_felnott, letszam_gyerek, "
        "fizmod, ossz_dij, jutalek, ossz_jut, ar_fogl, ar_helyszin) VALUES "
        "(1, 101, 1, 1, '2025-06-28', '2025-07-01', 3, 2, NULL, 1, 30000, 10, 3000, 10000, 20000), "
        "(2, 102, 1, 2, '2025-07-01', '2025-07-04', 3, 2, 1, 2, 36000, 10, 3600, 0, 36000), "
        "(3, 103, 1, 1, '2025-07-31', '2025-08-02', 2, 1, NULL, NULL, 24000, 10, 2400, 24000, 0), "
        "(4, 104, 1, 2, '2025-07-29', '2025-07-31', 2, 2, 2, 1, 40000, 10, 4000, 20000, 20000), "
        "(5, 105, 1, 1, '2025-06-20', '2025-06-22', 2, 1, NULL, 1, 20000, 10, 2000, 0, 20000), "
        "(6, 201, 2, 2, '2025-07-10', '2025-07-12', 2, 3, NULL, 2, 20000, 10, 2000, 0, 20000)",
    }));
}

// Keeps the order of the statement's lines, so comparing the result with a list checks the sorting
// as well as the selection.
QList<int> TestStatementsCore::numbers(const CommissionStatement &s) const
{
    QList<int> out;
    for (const Line &l : s.lines)
        out.append(l.number);
    return out;
}

void TestStatementsCore::linesAtPeriodEdges_data()
{
    QTest::addColumn<Basis>("basis");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<double>("charge");
    QTest::addColumn<double>("onSite");
    // Both days of the period count; each basis by its own date, in its order.
    QTest::newRow("érkezés") << Basis::Arrival << QList<int>{102, 104, 103} << 100000.0 << 56000.0;
    // By departure 101 comes in, since it leaves on 1 July, and 103 drops out, since it leaves on
    // 2 August. The charge is 30000 + 36000 + 40000 = 106000 and the part paid on site 20000 +
    // 36000 + 20000 = 76000. By arrival the charge is 36000 + 40000 + 24000 = 100000.
    QTest::newRow("távozás") << Basis::Departure << QList<int>{101, 102, 104} << 106000.0 << 76000.0;
}

void TestStatementsCore::linesAtPeriodEdges()
{
    QFETCH(Basis, basis);
    QFETCH(QList<int>, expected);
    QFETCH(double, charge);
    QFETCH(double, onSite);
    Register reg(m_store->db);
    QList<CommissionStatement> out;
    QString error;
    QVERIFY2(reg.compose({1}, QDate(2025, 7, 1), QDate(2025, 7, 31), basis, &out, &error), qPrintable(error));
    QCOMPARE(out.size(), 1);
    const CommissionStatement &s = out.first();
    QCOMPARE(s.placeName, QStringLiteral("Napfény Panzió"));
    // A composed statement has number 0 until issue gives it one.
    QCOMPARE(s.number, 0);
    QCOMPARE(numbers(s), expected);
    QCOMPARE(s.totals.charge, charge);
    // Holds because all the bookings in the fixture carry a 10 percent commission; a booking with
    // another rate would need its own expected column.
    QCOMPARE(s.totals.commission, charge / 10);
    QCOMPARE(s.totals.onSite, onSite);
    // Charge splits into deposit and on-site payment without remainder: by arrival 100000 = 44000
    // + 56000, by departure 106000 = 30000 + 76000.
    QCOMPARE(s.totals.charge, s.totals.deposit + s.totals.onSite);
    // A line carries the booking as stored, blanks as empty or nought.
    const Line &l102 = s.lines.at(expected.indexOf(102));
    // Booking 102 is in both periods, so it can be checked on either basis. The two threes are its
    // nights and its guests, two adults and one child counted together.
    QCOMPARE(l102, (Line{102, QStringLiteral("Nagy Éva"), QDate(2025, 7, 1), QDate(2025, 7, 4), 3, 3,
                         QStringLiteral("készpénz"), 36000, 10, 3600, 0, 36000}));
    // By arrival the last line is 103, whose payment mode is NULL in the store. By departure the
    // last line is 104, which has one, so the check would fail there.
    if (basis == Basis::Arrival)
        QCOMPARE(s.lines.last().payment, QString());
}

void TestStatementsCore::placesWithoutBookings()
{
    Register reg(m_store->db);
    QList<CommissionStatement> out;
    QString error;
    QVERIFY2(reg.compose({3, 2, 1}, QDate(2025, 7, 1), QDate(2025, 7, 31), Basis::Arrival, &out, &error), qPrintable(error));
    // Of several places, those with no booking in the period have no statement.
    QCOMPARE(out.size(), 2);
    // The places were asked for as 3, 2, 1, and the statements follow that order rather than the
    // place number.
    QCOMPARE(out.at(0).place, 2);
    QCOMPARE(out.at(1).place, 1);
    // Asked for alone, a place has one, empty.
    QVERIFY2(reg.compose({3}, QDate(2025, 7, 1), QDate(2025, 7, 31), Basis::Arrival, &out, &error), qPrintable(error));
    // The list still held two statements from the call before, so a size of one also shows that
    // compose replaces its content instead of appending.
    QCOMPARE(out.size(), 1);
    QVERIFY(out.first().lines.isEmpty());
    QCOMPARE(out.first().totals, Sums{});
}

void TestStatementsCore::reprintAsIssued()
{
    Register reg(m_store->db);
    QList<CommissionStatement> out;
    QString error;
    QVERIFY2(reg.compose({1, 2}, QDate(2025, 7, 1), QDate(2025, 7, 31), Basis::Departure, &out, &error), qPrintable(error));
    QVERIFY2(reg.issue(&out, QDate(2025, 8, 3), QStringLiteral("anna"), &error), qPrintable(error));
    // issue writes the numbers back into the list it was given, in list order, starting from 1 in
    // an empty store.
    QCOMPARE(out.at(0).number, 1);
    QCOMPARE(out.at(1).number, 2);
    // The bookings change after the issue: a charge, a booker's name, one cancelled.
    QVERIFY(m_store->exec(QStringList{"UPDATE foglalas SET ossz_dij = 99999, dat_ig = '2025-08-05' WHERE foglalaz = 102",
                                      "UPDATE foglalo SET foglalo_nev = 'Nagy Éva Mária' WHERE foglalo = 2",
                                      "DELETE FROM foglalas WHERE foglalaz = 101"}));
    for (const CommissionStatement &sent : std::as_const(out)) {
        CommissionStatement again;
        QVERIFY2(reg.issued(sent.number, &again, &error), qPrintable(error));
        // The whole statement is compared, so the charge of 36000, the old booker's name and the
        // deleted 101 must all come from what was saved at issue, not from the live bookings.
        QCOMPARE(again, sent);
    }
    QList<CommissionStatement> now;
    QVERIFY2(reg.compose({1}, QDate(2025, 7, 1), QDate(2025, 7, 31), Basis::Departure, &now, &error), qPrintable(error));
    // 101 is deleted and 102 now leaves on 5 August, outside the period, which leaves 104 of the
    // original three.
    QCOMPARE(numbers(now.first()), QList<int>{104});
    // The next issue goes on from the last number.
    QVERIFY2(reg.issue(&now, QDate(2025, 8, 4), QStringLiteral("anna"), &error), qPrintable(error));
    QCOMPARE(now.first().number, 3);
    CommissionStatement none;
    // Numbers 1 to 3 exist by now, so 7 must fail with a message naming it rather than return an
    // empty statement.
    QVERIFY(!reg.issued(7, &none, &error));
    QVERIFY2(error.contains(QStringLiteral("Nincs 7.")), qPrintable(error));
}

void TestStatementsCore::issueAllOrNothing()
{
    Register reg(m_store->db);
    QList<CommissionStatement> out;
    QString error;
    QVERIFY2(reg.compose({1, 2}, QDate(2025, 7, 1), QDate(2025, 7, 31), Basis::Arrival, &out, &error), qPrintable(error));
    // The second place's line is refused after the first statement is in.
    QVERIFY(m_store->refuse("BEFORE INSERT ON elszamolas_tetel", "NEW.foglalaz = 201"));
    QVERIFY(!reg.issue(&out, QDate(2025, 8, 3), QStringLiteral("anna"), &error));
    QVERIFY2(error.startsWith(QStringLiteral("Az elszámolás nem került mentésre")) && error.contains(QStringLiteral("zárolt sor")),
             qPrintable(error));
    // The caller's list must not keep a number that was rolled back, or it could be printed as
    // issued. The two counts below check the same for the stored heads and lines.
    QCOMPARE(out.at(0).number, 0);
    QCOMPARE(m_store->scalar("SELECT count(*) FROM elszamolas").toInt(), 0);
    QCOMPARE(m_store->scalar("SELECT count(*) FROM elszamolas_tetel").toInt(), 0);
}

// Two desks, each on its own connection and thread, issue the statements of
// both places again and again at the same moments: every issue succeeds,
// and no number is given twice or skipped.
void TestStatementsCore::desksIssuingAtOnce()
{
    constexpr int kDesks = 2;
    constexpr int kIssues = 15;
    // The lambda runs on the desks' threads and reports a failure as returned text, because the
    // QVERIFY macros leave with a plain return and do not fit a function that returns a string.
    const QStringList failures = m_store->atDesksAtOnce(kDesks, [](Database &db, int d) {
        Register reg(db);
        QString error;
        for (int i = 0; i < kIssues; ++i) {
            // A fresh list for each round keeps numbers from the round before out of the next
            // issue.
            QList<CommissionStatement> out;
            if (!reg.compose({1, 2}, QDate(2025, 7, 1), QDate(2025, 7, 31), Basis::Arrival, &out, &error)
                || !reg.issue(&out, QDate(2025, 8, 3), QStringLiteral("asztal%1").arg(d), &error))
                return error;
        }
        return QString();
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));

    QStringList expected;
    // 2 desks with 15 issues of 2 statements make 60, so the stored numbers must be exactly 1 to
    // 60. A gap, a repeat or a lost issue breaks the comparison.
    for (int n = 1; n <= kDesks * kIssues * 2; ++n)
        expected.append(QString::number(n));
    QCOMPARE(m_store->rows("SELECT elszamolas FROM elszamolas ORDER BY elszamolas"), expected);
    QCOMPARE(m_store->rows("SELECT felhasznalo, count(*) FROM elszamolas GROUP BY felhasznalo ORDER BY felhasznalo"),
             (QStringList{QStringLiteral("asztal0|30"), QStringLiteral("asztal1|30")}));
    // Each statement's lines are its own: place 2's one line under every even number.
    QCOMPARE(m_store->scalar("SELECT count(*) FROM elszamolas_tetel WHERE foglalaz = 201").toInt(), kDesks * kIssues);
}

void TestStatementsCore::totalsCheckAndCorrection()
{
    QList<TotalsRow> rows;
    QString error;
    QVERIFY2(totalsDifferences(m_store->db, 0, &rows, &error), qPrintable(error));
    // Place 1 agrees (its June bookings count too); place 3 has blanks and no bookings.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().place, 2);
    QCOMPARE(rows.first().storedCharge, 21000.0);
    QCOMPARE(rows.first().bookedCharge, 20000.0);
    QCOMPARE(rows.first().bookedCommission, 2000.0);
    // Place 0 above meant all places; a place number limits the check to that place. The empty
    // result also shows that rows is replaced, as it still held place 2.
    QVERIFY2(totalsDifferences(m_store->db, 1, &rows, &error), qPrintable(error));
    QVERIFY(rows.isEmpty());

    // The time is passed in and fixed, so the recorded idopont can be compared to the second.
    const QDateTime at(QDate(2025, 8, 3), QTime(9, 30));
    QVERIFY2(correctTotals(m_store->db, {2}, QStringLiteral("anna"), at, &error), qPrintable(error));
    QVERIFY2(totalsDifferences(m_store->db, 0, &rows, &error), qPrintable(error));
    QVERIFY(rows.isEmpty());
    QCOMPARE(m_store->scalar("SELECT ossz_dij FROM ugyfel WHERE ugyfel = 2").toDouble(), 20000.0);
    QCOMPARE(m_store->scalar("SELECT count(*) FROM osszeg_javitas").toInt(), 1);
    const QList<std::pair<const char *, QVariant>> recorded{
        {"ugyfel", 2},       {"regi_dij", 21000.0},   {"regi_jut", 2000.0},
        {"uj_dij", 20000.0}, {"uj_jut", 2000.0},      {"felhasznalo", QStringLiteral("anna")},
        {"idopont", QStringLiteral("2025-08-03 09:30:00")},
    };
    // Both sides are compared as text, so the column types an engine returns do not matter. The
    // query has no condition and relies on the single row counted above.
    for (const auto &[column, value] : recorded)
        QCOMPARE(m_store->scalar(QStringLiteral("SELECT %1 FROM osszeg_javitas").arg(QLatin1String(column))).toString(),
                 value.toString());
}

void TestStatementsCore::correctionAllOrNothing()
{
    // Makes place 1 differ too, so the correction has work at both places and the refusal at place
    // 2 has something to undo.
    QVERIFY(m_store->exec("UPDATE ugyfel SET ossz_dij = 1 WHERE ugyfel = 1"));
    QVERIFY(m_store->refuse("BEFORE INSERT ON osszeg_javitas", "NEW.ugyfel = 2"));
    QString error;
    QVERIFY(!correctTotals(m_store->db, {1, 2}, QStringLiteral("anna"), QDateTime::currentDateTime(), &error));
    QVERIFY2(error.contains(QStringLiteral("semmi sem változott")) && error.contains(QStringLiteral("zárolt sor")),
             qPrintable(error));
    // The wrong value 1 has to survive; 150000 here would mean that place 1 was corrected although
    // the call failed.
    QCOMPARE(m_store->scalar("SELECT ossz_dij FROM ugyfel WHERE ugyfel = 1").toDouble(), 1.0);
    QCOMPARE(m_store->scalar("SELECT count(*) FROM osszeg_javitas").toInt(), 0);
}

void TestStatementsCore::erasureRefusedWhileAhead_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("erasable");
    // Kiss Zoltán's last booking (103) leaves on 2 August.
    QTest::newRow("the day before it leaves") << QDate(2025, 8, 1) << false;
    // Today equal to the departure day already allows the erasure; a stay counts as ahead only
    // while its last day is later than today.
    QTest::newRow("the day it leaves") << QDate(2025, 8, 2) << true;
}

void TestStatementsCore::erasureRefusedWhileAhead()
{
    QFETCH(QDate, today);
    QFETCH(bool, erasable);
    QString reason;
    // The question and the act must give the same verdict for the same day, and on refusal the
    // same text, so a window can ask first and rely on the answer.
    QCOMPARE(bookerErasable(m_store->db, 1, today, &reason), erasable);
    QString error;
    QCOMPARE(eraseBooker(m_store->db, 1, today, &error), erasable);
    if (!erasable) {
        QVERIFY2(reason.contains(QStringLiteral("folyamatban")) && reason.contains(QStringLiteral("2025. 08. 02.")),
                 qPrintable(reason));
        QCOMPARE(error, reason);
        QCOMPARE(m_store->scalar("SELECT foglalo_nev FROM foglalo WHERE foglalo = 1").toString(), QStringLiteral("Kiss Zoltán"));
    }
}

void TestStatementsCore::erasureBlanksPersonKeepsBookings()
{
    // Both bookers get the same details, so an erasure that reached beyond booker 1 would show in
    // the row of booker 2.
    QVERIFY(m_store->exec("UPDATE foglalo SET cim_irsz = '8380', cim_varos = 'Hévíz', cim_cim = 'Fő u. 1.', mobil = '06 30 111', "
                          "telefon = '06 83 222', emil = 'kiss@pelda.hu', megjegyzes = 'allergia' WHERE foglalo IN (1, 2)"));
    // The query includes the booker's number, so it also proves that the bookings stay linked to
    // the erased booker.
    const QString bookings = "SELECT foglalaz, ugyfel, foglalo, dat_tol, dat_ig, ossz_dij, ossz_jut FROM foglalas ORDER BY foglalas";
    const QStringList before = m_store->rows(bookings);
    // The store refuses the change: nothing of it stays.
    QVERIFY(m_store->refuse("BEFORE UPDATE ON foglalo"));
    QString error;
    QVERIFY(!eraseBooker(m_store->db, 1, QDate(2025, 9, 1), &error));
    QVERIFY2(error.contains(QStringLiteral("zárolt sor")), qPrintable(error));
    // Lifts the refusal so that the same erasure can now go through; the e-mail check after it
    // shows that the failed attempt left the row as it was.
    QVERIFY(m_store->allow("foglalo"));
    QCOMPARE(m_store->scalar("SELECT emil FROM foglalo WHERE foglalo = 1").toString(), QStringLiteral("kiss@pelda.hu"));

    QVERIFY2(eraseBooker(m_store->db, 1, QDate(2025, 9, 1), &error), qPrintable(error));
    QCOMPARE(m_store->rows("SELECT foglalo_nev, cim_irsz, cim_varos, cim_cim, mobil, telefon, emil, megjegyzes FROM foglalo "
                           "ORDER BY foglalo"),
             (QStringList{"Törölt megrendelő 1|<null>|<null>|<null>|<null>|<null>|<null>|<null>",
                          "Nagy Éva|8380|Hévíz|Fő u. 1.|06 30 111|06 83 222|kiss@pelda.hu|allergia"}));
    QCOMPARE(m_store->rows(bookings), before);
    QVERIFY(!erasedBookerFields().isEmpty());
}

QTEST_GUILESS_MAIN(TestStatementsCore)
#include "tst_statementscore.moc"
