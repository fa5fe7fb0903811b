// Times what the windows do with the data layer on a store of benchmark size
// (100 000 places, 1 000 000 bookings), against the same reads done by the
// sqlite3 shell on the same file.
//
//   bench_datastore [--plans] [MAPPA]
//
// A folder without a store is first filled with the benchmark data, in a
// child process so that the memory figures below are those of the reads.

#include "BenchSupport.h"
#include "BookingStore.h"
#include "DataFolder.h"
#include "Database.h"
#include "DemoData.h"
#include "Query.h"
#include "Seged.h"
#include "SortKey.h"
#include "Table.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <functional>
#include <vector>

using namespace lodrin;
using bench::print;
using bench::statusMb;

namespace {

constexpr double kTargetMs = 50.0;
constexpr double kMemoryTargetMb = 300.0;
constexpr int kRuns = 5;
constexpr int kScreenRows = 40;

struct Timing
{
    double cold = 0;
    double median = 0;
};

double elapsedMs(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

QString g_storeFile;

// Drops the store file from the operating system's page cache, as after a
// restart; SQLite's own small page cache of the connection stays.
void evictStore()
{
    const int fd = ::open(QFile::encodeName(g_storeFile).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The first run on a cold page cache, then the median of kRuns more.
// `setup` runs untimed before each.
Timing measure(const std::function<void()> &work, const std::function<void()> &setup = {})
{
    Timing result;
    std::vector<double> runs;
    for (int i = 0; i <= kRuns; ++i) {
        if (setup)
            setup();
        if (i == 0)
            evictStore();
        QElapsedTimer t;
        t.start();
        work();
        const double ms = elapsedMs(t);
        if (i == 0)
            result.cold = ms;
        else
            runs.push_back(ms);
    }
    std::sort(runs.begin(), runs.end());
    result.median = runs[runs.size() / 2];
    return result;
}

// Whole-process wall time of the sqlite3 shell running one statement.
Timing shell(const QString &file, const QString &sql)
{
    return measure([&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            print(QStringLiteral("  sqlite3 failed: %1\n").arg(QString::fromUtf8(p.readAllStandardError())));
    });
}

volatile qsizetype g_sink = 0;

// What a grid shows on one screen: `rows` rows from `from`, every column.
void readScreen(Table &t, int from, const QList<int> &columns, int rows = kScreenRows)
{
    qsizetype n = 0;
    const int end = std::min(t.recordCount(), from + rows);
    for (int r = from; r < end; ++r)
        for (int c : columns)
            n += t.displayTextAt(r, c).size();
    g_sink = g_sink + n;
}

const QStringList kPlaceGrid = {"sorszam",  "ugyfel_nev", "tipus_nev", "terulet_nev", "cim_orszag",  "cim_irsz",
                                "cim_varos", "letszam",   "tol",       "ig",          "udulesicsekk"};
const QStringList kBookingGrid = {"foglalaz",        "dat_tol",        "dat_ig",     "nap",
                                  "foglalo_nev",     "letszam_felnott", "letszam_gyerek", "fizmod_nev",
                                  "jutalek",         "ossz_dij",       "ossz_jut"};

QList<int> columnsOf(const Table &t, const QStringList &names)
{
    QList<int> out;
    for (const QString &n : names) {
        const int i = t.fieldIndex(n);
        if (i < 0)
            print(QStringLiteral("  no field %1 in %2\n").arg(n, t.tableName()));
        out.append(i);
    }
    return out;
}

void addPlaceLookups(Table &t)
{
    t.addLookupField(QStringLiteral("tipus_nev"), QStringLiteral("típus"), QStringLiteral("tipus"),
                     QStringLiteral("tipus"), QStringLiteral("tipus"), QStringLiteral("tipus_nev"), 25);
    t.addLookupField(QStringLiteral("terulet_nev"), QStringLiteral("terület"), QStringLiteral("terulet"),
                     QStringLiteral("terulet"), QStringLiteral("terulet"), QStringLiteral("terulet_nev"), 25);
}

struct Order
{
    QString field;
    bool caseInsensitive;
    QVariant locateValue;
};

QString orderKey(const Order &o)
{
    return o.caseInsensitive ? sortKeySql(o.field) : o.field;
}

QString sqlText(const QString &s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

const QString kPlaceSelect = QStringLiteral(
    "SELECT sorszam, ugyfel_nev, (SELECT tipus_nev FROM tipus WHERE tipus.tipus = ugyfel.tipus), "
    "(SELECT terulet_nev FROM terulet WHERE terulet.terulet = ugyfel.terulet), cim_orszag, cim_irsz, cim_varos, "
    "letszam, tol, ig, udulesicsekk FROM ugyfel");

struct Row
{
    QString operation;
    Timing ours;
    Timing theirs;
};

QString fmt(double ms)
{
    return ms < 0.01 ? QStringLiteral("<0.01") : QString::number(ms, 'f', 2);
}

void printTable(const QList<Row> &rows)
{
    const QString header = QStringLiteral("%1 %2 %3 %4 %5 %6  %7\n")
                               .arg(QStringLiteral("operation"), -42)
                               .arg(QStringLiteral("cold ms"), 8)
                               .arg(QStringLiteral("median ms"), 9)
                               .arg(QStringLiteral("sqlite3 cold"), 12)
                               .arg(QStringLiteral("sqlite3 med"), 11)
                               .arg(QStringLiteral("ratio"), 6)
                               .arg(QStringLiteral("target 50 ms"));
    print(header);
    print(QString(header.size() + 4, QLatin1Char('-')) + QLatin1Char('\n'));
    for (const Row &r : rows) {
        // The target is for the usual, warm case; a cold first run over it is shown beside.
        QString verdict = r.ours.median <= kTargetMs ? QStringLiteral("OK") : QStringLiteral("MISS");
        if (r.ours.cold > kTargetMs)
            verdict += QStringLiteral(" (cold MISS)");
        const QString ratio = r.theirs.median > 0 ? QString::number(r.ours.median / r.theirs.median, 'f', 2)
                                                  : QStringLiteral("-");
        print(QStringLiteral("%1 %2 %3 %4 %5 %6  %7\n")
                  .arg(r.operation, -42)
                  .arg(fmt(r.ours.cold), 8)
                  .arg(fmt(r.ours.median), 9)
                  .arg(fmt(r.theirs.cold), 12)
                  .arg(fmt(r.theirs.median), 11)
                  .arg(ratio, 6)
                  .arg(verdict));
    }
}

void printPlan(Database &db, const QString &sql)
{
    QSqlQuery q(db.connection());
    print(QStringLiteral("  %1\n").arg(sql.left(160)));
    if (!q.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
        return;
    while (q.next())
        print(QStringLiteral("      %1\n").arg(q.value(3).toString()));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (const std::optional<int> created = bench::createStoreIfAsked(args))
        return *created;
    const bool plans = args.removeAll(QStringLiteral("--plans")) > 0;
    const QString folder = args.value(0, bench::storeFolder());
    const QString file = Database::storePath(folder);
    g_storeFile = file;

    Database db(QStringLiteral("bench"));
    if (!bench::openStore(db, folder))
        return 1;
    for (const char *table : {"ugyfel", "foglalo", "foglalas", "ugyf_megj"})
        print(QStringLiteral("%1 %2 rows\n")
                  .arg(QString::fromLatin1(table), -10)
                  .arg(Query::scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table)))
                           .value_or(QVariant())
                           .toLongLong()));
    const int places = Query::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ugyfel")).value_or(0).toInt();
    const int busiest = Query::scalar(db, QStringLiteral("SELECT ugyfel FROM foglalas GROUP BY ugyfel "
                                                         "ORDER BY COUNT(*) DESC LIMIT 1"))
                            .value_or(0)
                            .toInt();
    const int busiestCount =
        Query::scalar(db, QStringLiteral("SELECT COUNT(*) FROM foglalas WHERE ugyfel = %1").arg(busiest))
            .value_or(0)
            .toInt();
    print(QStringLiteral("busiest place: ugyfel=%1 with %2 bookings\n\n").arg(busiest).arg(busiestCount));

    const QList<Order> orders = {
        {QStringLiteral("sorszam"), false, places * 3 / 5},
        {QStringLiteral("ugyfel_nev"), true, QStringLiteral("bal")},
        {QStringLiteral("cim_orszag"), true, QStringLiteral("sk")},
        {QStringLiteral("cim_irsz"), true, QStringLiteral("82")},
    };
    QList<Row> rows;

    // (a) opening the register in each order and showing its first screen.
    for (const Order &o : orders) {
        Row r;
        r.operation = QStringLiteral("open ugyfel by %1 + %2x11").arg(o.field).arg(kScreenRows);
        r.ours = measure([&] {
            Table t(db, QStringLiteral("ugyfel"));
            addPlaceLookups(t);
            t.setOrderFields({o.field});
            if (!t.open())
                print(QStringLiteral("  open failed: %1\n").arg(t.lastError()));
            readScreen(t, 0, columnsOf(t, kPlaceGrid));
        });
        r.theirs = shell(file, kPlaceSelect + QStringLiteral(" ORDER BY %1, rowid LIMIT %2").arg(orderKey(o)).arg(kScreenRows));
        rows.append(r);
    }

    Table places1(db, QStringLiteral("ugyfel"));
    addPlaceLookups(places1);
    places1.setOrderFields({QStringLiteral("ugyfel_nev")});
    places1.open();
    const QList<int> placeColumns = columnsOf(places1, kPlaceGrid);

    // (b) the record counter of the status bar.
    {
        Row r;
        r.operation = QStringLiteral("record counter (recordCount, recNo)");
        r.ours = measure([&] { g_sink = g_sink + places1.recordCount() + places1.recNo(); });
        r.theirs = shell(file, QStringLiteral("SELECT COUNT(*) FROM ugyfel"));
        rows.append(r);
    }

    // (c) the quick search of each order, and the screen it shows.
    for (const Order &o : orders) {
        Table t(db, QStringLiteral("ugyfel"));
        addPlaceLookups(t);
        t.setOrderFields({o.field});
        t.open();
        const QList<int> columns = columnsOf(t, kPlaceGrid);
        Row r;
        const bool text = o.caseInsensitive;
        r.operation = QStringLiteral("locate %1 %2 + %3x11")
                          .arg(o.field, text ? sqlText(o.locateValue.toString()) : o.locateValue.toString())
                          .arg(kScreenRows);
        bool found = true;
        r.ours = measure(
            [&] {
                found = t.locate(o.field, o.locateValue,
                                 text ? Table::LocateOptions(Table::CaseInsensitive | Table::PartialKey)
                                      : Table::LocateOptions());
                readScreen(t, t.currentIndex(), columns);
            },
            [&] { t.first(); });
        if (!found)
            print(QStringLiteral("  locate %1 found nothing\n").arg(o.field));
        const QString key = orderKey(o);
        const QString from = text ? sqlText(sortKey(o.locateValue.toString())) : o.locateValue.toString();
        r.theirs = shell(file, kPlaceSelect
                                   + QStringLiteral(" WHERE %1 >= %2 ORDER BY %1, rowid LIMIT %3")
                                         .arg(key, from)
                                         .arg(kScreenRows));
        rows.append(r);
    }

    // (d) Ctrl+End: the last row and the screen that ends with it.
    {
        Row r;
        r.operation = QStringLiteral("last row by ugyfel_nev + %1x11").arg(kScreenRows);
        r.ours = measure(
            [&] {
                places1.last();
                readScreen(places1, std::max(0, places1.recordCount() - kScreenRows), placeColumns);
            },
            [&] { places1.first(); });
        r.theirs = shell(file, kPlaceSelect
                                   + QStringLiteral(" ORDER BY %1 DESC, rowid DESC LIMIT %2")
                                         .arg(sortKeySql(QStringLiteral("ugyfel_nev")))
                                         .arg(kScreenRows));
        rows.append(r);
    }

    // (e) the booking list of the busiest place.
    {
        Row r;
        r.operation = QStringLiteral("bookings of ugyfel=%1 (%2) + %3x11").arg(busiest).arg(busiestCount).arg(kScreenRows);
        r.ours = measure([&] {
            // As the booking list opens it.
            Table t(db, QStringLiteral("foglalas"));
            prepareBookings(t, busiest);
            if (!t.open())
                print(QStringLiteral("  open failed: %1\n").arg(t.lastError()));
            readScreen(t, 0, columnsOf(t, kBookingGrid));
        });
        r.theirs = shell(file, QStringLiteral(
                                   "SELECT foglalaz, dat_tol, dat_ig, nap, "
                                   "(SELECT foglalo_nev FROM foglalo WHERE foglalo.foglalo = foglalas.foglalo), "
                                   "letszam_felnott, letszam_gyerek, "
                                   "(SELECT fizmod_nev FROM fizmod WHERE fizmod.fizmod = foglalas.fizmod), "
                                   "jutalek, ossz_dij, ossz_jut FROM foglalas WHERE ugyfel = %1 "
                                   "ORDER BY foglalas LIMIT %2")
                                   .arg(busiest)
                                   .arg(kScreenRows));
        rows.append(r);
    }

    // (f) the next booking number.
    {
        Row r;
        r.operation = QStringLiteral("KovetkezoFoglalaz");
        r.ours = measure([&] { g_sink = g_sink + KovetkezoFoglalaz(db).value_or(0); });
        r.theirs = shell(file, QStringLiteral("SELECT MAX(foglalaz) FROM foglalas"));
        rows.append(r);
    }

    // (i) the register as the user first sees it: the program opens the
    // store (which reads the register's pages ahead on a thread of its own),
    // the login takes its two seconds, then the register opens.
    {
        Row r;
        r.operation = QStringLiteral("after login: open by sorszam + 40x11");
        // Every run starts cold: evict, open a new connection, wait as a login does.
        std::vector<double> runs;
        for (int i = 0; i < 3; ++i) {
            evictStore();
            Database fresh(QStringLiteral("bench-start"));
            QString error;
            QElapsedTimer login;
            login.start();
            if (!fresh.open(QFileInfo(file).path(), &error))
                print(QStringLiteral("  open failed: %1\n").arg(error));
            fresh.waitUntilWarm();
            print(QStringLiteral("  register pages read ahead in %1 ms\n").arg(elapsedMs(login), 0, 'f', 0));
            QThread::msleep(std::max<qint64>(0, 2000 - login.elapsed()));
            QElapsedTimer timer;
            timer.start();
            Table t(fresh, QStringLiteral("ugyfel"));
            addPlaceLookups(t);
            t.setOrderFields({QStringLiteral("sorszam")});
            if (!t.open())
                print(QStringLiteral("  open failed: %1\n").arg(t.lastError()));
            readScreen(t, 0, columnsOf(t, kPlaceGrid));
            runs.push_back(elapsedMs(timer));
        }
        r.ours.cold = runs.front();
        std::sort(runs.begin(), runs.end());
        r.ours.median = runs[runs.size() / 2];
        r.theirs = shell(file, kPlaceSelect + QStringLiteral(" ORDER BY sorszam, rowid LIMIT %1").arg(kScreenRows));
        rows.append(r);
    }

    // (h) storing a new booking together with its place's totals, as the
    // booking editor's OK does: one transaction, on disk when it returns.
    {
        Row r;
        r.operation = QStringLiteral("store booking + place totals");
        Table places(db, QStringLiteral("ugyfel"));
        addPlaceLookups(places);
        places.setOrderFields({QStringLiteral("sorszam")});
        Table bookings(db, QStringLiteral("foglalas"));
        prepareBookings(bookings, busiest);
        if (!places.open() || !bookings.open()
            || !places.locate(QStringLiteral("ugyfel"), busiest))
            print(QStringLiteral("  open failed: %1 %2\n").arg(places.lastError(), bookings.lastError()));
        r.ours = measure([&] {
            QString error;
            const int number = KovetkezoFoglalaz(db).value_or(1);
            bookings.insert();
            bookings.setValue(QStringLiteral("foglalaz"), number);
            bookings.setValue(QStringLiteral("ugyfel"), busiest);
            bookings.setValue(QStringLiteral("dat_tol"), QDate::currentDate());
            bookings.setValue(QStringLiteral("dat_ig"), QDate::currentDate().addDays(3));
            bookings.setValue(QStringLiteral("nap"), 3);
            bookings.setValue(QStringLiteral("foglalo"), 1);
            bookings.setValue(QStringLiteral("jutalek"), 10.0);
            bookings.setValue(QStringLiteral("ossz_dij"), 45000.0);
            bookings.setValue(QStringLiteral("ossz_jut"), 4500.0);
            if (!storeBookingWithTotals(bookings, places, {}, &error))
                print(QStringLiteral("  store failed: %1\n").arg(error));
        });
        r.theirs = shell(file, QStringLiteral(
                                   "BEGIN; INSERT INTO foglalas (foglalaz, ugyfel, dat_tol, dat_ig, nap, foglalo, jutalek, "
                                   "ossz_dij, ossz_jut) SELECT MAX(foglalaz) + 1, %1, date('now'), date('now', '+3 day'), 3, "
                                   "1, 10, 45000, 4500 FROM foglalas; UPDATE ugyfel SET ossz_dij = ossz_dij + 45000, "
                                   "ossz_jut = ossz_jut + 4500 WHERE ugyfel = %1; COMMIT;")
                                   .arg(busiest));
        rows.append(r);
    }

    print(QStringLiteral("cold: first run after the store file was dropped from the page cache; median: of the %1 "
                         "runs after it;\nsqlite3: the same reads by the sqlite3 shell, whole process; ratio: our "
                         "median / its median\n\n")
              .arg(kRuns));
    printTable(rows);

    // (g) memory, with the register open as the main window keeps it.
    const double rss = statusMb("VmRSS:");
    const double hwm = statusMb("VmHWM:");
    print(QStringLiteral("\nmemory: VmRSS %1 MB, VmHWM %2 MB (target %3 MB) %4\n")
              .arg(rss, 0, 'f', 1)
              .arg(hwm, 0, 'f', 1)
              .arg(kMemoryTargetMb, 0, 'f', 0)
              .arg(hwm <= kMemoryTargetMb ? QStringLiteral("OK") : QStringLiteral("MISS")));

    if (plans) {
        print(QStringLiteral("\nquery plans of the row-key loads:\n"));
        for (const Order &o : orders)
            printPlan(db, QStringLiteral("SELECT rowid FROM ugyfel ORDER BY %1, rowid").arg(orderKey(o)));
        printPlan(db, QStringLiteral("SELECT rowid FROM foglalas WHERE ugyfel = %1 ORDER BY foglalas, rowid").arg(busiest));
        printPlan(db, QStringLiteral("SELECT MAX(foglalaz) FROM foglalas"));
    }
    return 0;
}
