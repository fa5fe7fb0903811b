// The occupancy's reads and computations on a small register, on either
// engine: which nights a stay covers, capacities that are not known, the
// warning's findings and the arrivals.

#include "common/TestStore.h"
#include "occupancy/Occupancy.h"

#include <QtTest>

using namespace lodrin;
using namespace lodrin::occupancy;
using lodrin::test::TestStore;

// Lets Fullness be used as a test data column in fullness_data() and fetched in fullness().
Q_DECLARE_METATYPE(Fullness)

namespace {

// All dates of these tests are in 2025, the year of the bookings in init(), so only month and day
// are given.
QDate day(int month, int d)
{
    return QDate(2025, month, d);
}

} // namespace

// Every test starts from the same small register, rebuilt by init(), and most expected numbers
// come from adding up its five bookings by hand. A change to a row there therefore moves results
// in several tests at once.
class TestOccupancyCore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_store.reset(); }

    void guestsPerNightOfPlaces();
    void staysOfWindow();
    void check_data();
    void check();
    void warningNamesNightsAndBooking();
    void fullness_data();
    void fullness();
    void arrivals();

private:
    std::unique_ptr<TestStore> m_store;
};

// Place 1 takes 4 guests; place 2 has no capacity written, place 3 a 0.
// At place 1: A (Kiss, 3 guests) stays 1–4 July, B (Nagy, 2) 4–6 July and
// C (Nagy, 1) 3–5 July, so the night of the 3rd is full (A+C) and the 4th
// has B and C only: A leaves that morning.
void TestOccupancyCore::init()
{
    m_store = std::make_unique<TestStore>();
    QVERIFY(m_store->isValid());
    // The foglalas keys (11 to 15) and the foglalaz numbers (101 to 105) differ on purpose of the
    // checks: a test can tell which of the two was read. The NULL children, NULL price, blank
    // capacity and 0 capacity are each relied on by a test below.
    QVERIFY(m_store->exec(QStringList{
        "INSERT INTO ugyfel (ugyfel, ugyfel_nev, sorszam, letszam, kapcs_telefon, kapcs_mobil) "
        "VALUES (1, 'Napfény Panzió', 1, 4, '06 87 555 111', '06 30 111 2222')",
        "INSERT INTO ugyfel (ugyfel, ugyfel_nev, sorszam, kapcs_mobil) VALUES (2, 'Tóparti Ház', 2, '06 20 333 4444')",
        "INSERT INTO ugyfel (ugyfel, ugyfel_nev, sorszam, letszam) VALUES (3, 'Erdei Lak', 3, 0)",
        "INSERT INTO foglalo (foglalo, foglalo_nev) VALUES (1, 'Kiss Zoltán'), (2, 'Nagy Éva'), (3, 'Szabó Ilona')",
        "INSERT INTO foglalas (foglalas, foglalaz, ugyfel, foglalo, dat_tol, dat_ig, nap, letszam_felnott, letszam_gyerek, "
        "ar_helyszin) VALUES "
        "(11, 101, 1, 1, '2025-07-01', '2025-07-04', 3, 2, 1, 30000), "
        "(12, 102, 1, 2, '2025-07-04', '2025-07-06', 2, 2, 0, 20000), "
        "(13, 103, 1, 2, '2025-07-03', '2025-07-05', 2, 1, NULL, NULL), "
        "(14, 104, 2, 3, '2025-07-02', '2025-07-03', 1, 5, NULL, 5000), "
        "(15, 105, 3, 3, '2025-07-10', '2025-07-12', 2, 2, 2, 0)",
    }));
}

// The cells come back as one flat list, seven nights for each place in the order asked for. The
// night of 3 July is index 3 of the first seven, where A's 3 guests and C's 1 make 4. On the 4th
// B's 2 and C's 1 make 3.
void TestOccupancyCore::guestsPerNightOfPlaces()
{
    Reader reader(m_store->db);
    QVector<int> cells;
    QString error;
    QVERIFY2(reader.guests({1, 2, 4}, day(6, 30), 7, &cells, &error), qPrintable(error));
    // 30 June … 6 July; place 4 does not exist and has no guests.
    QCOMPARE(cells, (QVector<int>{0, 3, 3, 4, 3, 2, 0, //
                                  0, 0, 5, 0, 0, 0, 0, //
                                  0, 0, 0, 0, 0, 0, 0}));

    // The same nights from the stays as the calendar reads them.
    QList<Stay> stays;
    // The end of the window is exclusive: 30 June to 7 July covers the same seven nights as the
    // cells above, so the first seven must match.
    QVERIFY2(reader.stays(1, day(6, 30), day(7, 7), &stays, &error), qPrintable(error));
    QCOMPARE(guestsPerNight(stays, day(6, 30), 7), cells.mid(0, 7));
}

void TestOccupancyCore::staysOfWindow()
{
    Reader reader(m_store->db);
    QList<Stay> stays;
    QString error;
    // The night of 4 July: A leaves that day and is not in it.
    QVERIFY2(reader.stays(1, day(7, 4), day(7, 5), &stays, &error), qPrintable(error));
    // B and C are left. C arrived on the 3rd and so comes before B, which arrives on the 4th.
    QCOMPARE(stays.size(), 2);
    QCOMPARE(stays.at(0).booking, 13); // by arrival
    QCOMPARE(stays.at(0).number, 103);
    QCOMPARE(stays.at(0).guests, 1); // blank children count as none
    QCOMPARE(stays.at(0).bookerName, QStringLiteral("Nagy Éva"));
    QCOMPARE(stays.at(1).booking, 12);
    QCOMPARE(stays.at(1).arrival, day(7, 4));
    QCOMPARE(stays.at(1).departure, day(7, 6));
    // A stay covers its arrival day but not its departure day. B leaves on 6 July, so the 5th is
    // its last night.
    QVERIFY(stays.at(1).covers(day(7, 5)));
    QVERIFY(!stays.at(1).covers(day(7, 6)));

    Place place;
    QVERIFY2(reader.place(2, &place, &error), qPrintable(error));
    QCOMPARE(place.name, QStringLiteral("Tóparti Ház"));
    // A capacity that was never written reads as 0, the same value as a written 0, so both mean
    // that it is not known.
    QCOMPARE(place.capacity, 0);
    QVERIFY2(reader.place(1, &place, &error), qPrintable(error));
    QCOMPARE(place.capacity, 4);
}

// The first six columns are the booking to be checked, with booking 0 for one not saved yet. The
// last two are the expected findings in a short text or number form that check() builds from the
// real ones.
void TestOccupancyCore::check_data()
{
    QTest::addColumn<qint64>("booking");
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("booker");
    QTest::addColumn<QDate>("arrival");
    QTest::addColumn<QDate>("departure");
    QTest::addColumn<int>("guests");
    QTest::addColumn<QStringList>("over");      // "MM-dd=guests"
    QTest::addColumn<QList<int>>("sameBooker"); // booking numbers

    // On the 3rd A's 3, C's 1 and the new guest make 5, over the 4 allowed. On the 4th B's 2, C's
    // 1 and the new guest make exactly 4, which is not reported.
    QTest::newRow("full night is no warning, one more is")
        << qint64(0) << 1 << 3 << day(7, 3) << day(7, 5) << 1 << QStringList{"07-03=5"} << QList<int>{};
    // A belongs to the same booker but leaves on the 4th, so it neither adds guests to that night
    // nor counts as overlapping. The total is 2 + 1 + 1 = 4.
    QTest::newRow("departure night not counted")
        << qint64(0) << 1 << 1 << day(7, 4) << day(7, 5) << 1 << QStringList{} << QList<int>{};
    // With 0 guests the night stays at 4 and only the booker finding is left: booking 101 is A,
    // which still covers the 3rd.
    QTest::newRow("same booker over the same nights")
        << qint64(0) << 1 << 1 << day(7, 3) << day(7, 4) << 0 << QStringList{} << QList<int>{101};
    // Booking 11 is A itself. If its stored guests were counted too, the 3rd would come to 3 + 1 +
    // 3 = 7, and A would be listed as its own booker's other stay.
    QTest::newRow("edited booking's old values left out")
        << qint64(11) << 1 << 1 << day(7, 1) << day(7, 4) << 3 << QStringList{} << QList<int>{};
    // A grown to 4 guests fills the 1st and 2nd exactly. Only the 3rd, shared with C, goes over
    // with 5.
    QTest::newRow("edited booking grows over capacity")
        << qint64(11) << 1 << 1 << day(7, 1) << day(7, 4) << 4 << QStringList{"07-03=5"} << QList<int>{};
    // Three more guests on top of 3, 4, 3 and 2 give 6, 7, 6 and 5. Booking 103 comes before 102
    // because the stays are in order of arrival, not of number.
    QTest::newRow("every night above, and the booker's two")
        << qint64(0) << 1 << 2 << day(7, 2) << day(7, 6) << 3 << QStringList{"07-02=6", "07-03=7", "07-04=6", "07-05=5"}
        << QList<int>{103, 102};
    // Place 2 would have 105 guests that night, but without a known capacity there is nothing to
    // exceed.
    QTest::newRow("blank capacity is unknown") << qint64(0) << 2 << 1 << day(7, 2) << day(7, 3) << 100 << QStringList{}
                                               << QList<int>{};
    QTest::newRow("zero capacity is unknown") << qint64(0) << 3 << 1 << day(7, 10) << day(7, 11) << 100 << QStringList{}
                                              << QList<int>{};
    // Arrival and departure on the same day make no night, so neither the 9 guests nor A's stay by
    // the same booker is reported.
    QTest::newRow("no nights, nothing to check") << qint64(0) << 1 << 1 << day(7, 3) << day(7, 3) << 9 << QStringList{}
                                                 << QList<int>{};
}

void TestOccupancyCore::check()
{
    QFETCH(qint64, booking);
    QFETCH(int, place);
    QFETCH(int, booker);
    QFETCH(QDate, arrival);
    QFETCH(QDate, departure);
    QFETCH(int, guests);
    QFETCH(QStringList, over);
    QFETCH(QList<int>, sameBooker);

    Findings findings;
    QString error;
    // The namespace must be written out, since inside this class a plain check would find the test
    // method of that name.
    QVERIFY2(occupancy::check(m_store->db, {booking, place, booker, arrival, departure, guests}, &findings, &error),
             qPrintable(error));
    // The nights are turned into the same "MM-dd=guests" form as the data rows, so a failure shows
    // the night and the count as text.
    QStringList gotOver;
    for (const auto &[night, count] : std::as_const(findings.overNights))
        gotOver << night.toString(QStringLiteral("MM-dd=")) + QString::number(count);
    QCOMPARE(gotOver, over);
    QList<int> gotSame;
    for (const Stay &s : std::as_const(findings.sameBooker))
        gotSame << s.number;
    QCOMPARE(gotSame, sameBooker);
    // Findings count as empty only when both lists are: either one alone is enough for a warning.
    QCOMPARE(findings.isEmpty(), over.isEmpty() && sameBooker.isEmpty());
}

void TestOccupancyCore::warningNamesNightsAndBooking()
{
    Findings findings;
    QString error;
    // The night of the 3rd has 4 guests already, so 2 more make 6. Of the booker's two stays only
    // C covers that night, as B arrives on the 4th.
    QVERIFY(occupancy::check(m_store->db, {0, 1, 2, day(7, 3), day(7, 4), 2}, &findings, &error));
    const QString text = warningText(findings);
    // Each part is looked for on its own, so the order of the parts is not tested. The booking
    // number is expected padded to five digits, 103 as 00103.
    for (const char *part : {"Napfény Panzió", "férőhelye 4 fő", "2025. 07. 03. éjszakája: 6 fő", "Nagy Éva",
                             "00103. sz. foglalás: 2025. 07. 03. – 2025. 07. 05., 1 fő", "Menti mégis"})
        QVERIFY2(text.contains(QString::fromUtf8(part)), qPrintable(text));
}

// Capacity 0 stands for not known. An empty place is still Free then, while any guests there make
// it Unknown, not Over.
void TestOccupancyCore::fullness_data()
{
    QTest::addColumn<int>("guests");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<Fullness>("expected");
    QTest::newRow("empty") << 0 << 4 << Fullness::Free;
    QTest::newRow("empty, capacity unknown") << 0 << 0 << Fullness::Free;
    QTest::newRow("partly") << 3 << 4 << Fullness::Partly;
    QTest::newRow("full") << 4 << 4 << Fullness::Full;
    QTest::newRow("over") << 5 << 4 << Fullness::Over;
    QTest::newRow("guests, capacity unknown") << 50 << 0 << Fullness::Unknown;
}

void TestOccupancyCore::fullness()
{
    QFETCH(int, guests);
    QFETCH(int, capacity);
    QFETCH(Fullness, expected);
    // Qualified for the same reason as in check(): the test method hides the function.
    QCOMPARE(occupancy::fullness(guests, capacity), expected);
}

void TestOccupancyCore::arrivals()
{
    Arrivals query(m_store->db);
    // Three days from 2 July are the 2nd, 3rd and 4th, and only the arrival day decides whether a
    // stay is listed.
    QVERIFY2(query.open(day(7, 2), 3), qPrintable(query.lastError()));
    QStringList rows;
    for (int r = 0; r < query.recordCount(); ++r) {
        QStringList values;
        // Fields are looked up by name, so the query may change its column order without breaking
        // the test. The display text is compared, with dates and amounts formatted and a NULL
        // amount left blank.
        for (const char *f : {"ugyfel_nev", "telefon", "foglalo_nev", "dat_tol", "dat_ig", "nap", "letszam", "ar_helyszin"})
            values << query.displayTextAt(r, query.fieldIndex(QString::fromLatin1(f)));
        rows << values.join(QLatin1Char('|'));
    }
    // 2–4 July by arrival; the mobile where no phone is written. A (1 July)
    // and the booking of the 10th are outside.
    QCOMPARE(rows, (QStringList{
                       QStringLiteral("Tóparti Ház|06 20 333 4444|Szabó Ilona|2025. 07. 02.|2025. 07. 03.|1|5|5 000"),
                       QStringLiteral("Napfény Panzió|06 87 555 111|Nagy Éva|2025. 07. 03.|2025. 07. 05.|2|1|"),
                       QStringLiteral("Napfény Panzió|06 87 555 111|Nagy Éva|2025. 07. 04.|2025. 07. 06.|2|2|20 000"),
                   }));
    QCOMPARE(query.field(QStringLiteral("ar_helyszin"))->label, QStringLiteral("helyszínen fizetendő"));
}

QTEST_GUILESS_MAIN(TestOccupancyCore)
#include "tst_occupancycore.moc"
