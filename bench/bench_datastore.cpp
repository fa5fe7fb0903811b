// Times the register as the windows use it through the data layer, at
// 10 000, 100 000 or 1 000 000 places (with a fifth as many bookers, ten
// bookings and two notes per place), beside SQLite's C API doing the same
// work in this process on a connection of its own to the same file: the same
// statements, rows and columns. The sqlite3 shell running those statements as
// a whole process is a second column.
//
//   bench_datastore [--places 10000|100000|1000000|all] [--plans] [MAPPA]
//
// Each size has its own store (build/bench/data-register-N), made once in a
// child process and kept. It is only read: storing is timed on a copy made
// for the run. Cold: the store file dropped from the system's cache and a new
// connection, on both sides. Warm: the median of five runs after one untimed
// run. --plans prints SQLite's plan of every statement of the C API column.

#include "BenchRegister.h"
#include "BenchSupport.h"
#include "bookings/BookingStore.h"
#include "datastore/Database.h"
#include "demodata/DemoData.h"
#include "datastore/Seged.h"
#include "datastore/SortKey.h"
#include "datastore/Table.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace lodrin;
using bench::print;
using bench::statusMb;
using bench::withSpaces;

namespace {

constexpr int kRuns = 5;
constexpr int kColdRuns = 3;
constexpr int kPagesDown = 5;
constexpr int kScreenRows = 40;
constexpr int kLoginMs = 2000;
constexpr double kWarmGoalMs = 20.0;
constexpr double kColdGoalMs = 50.0;
constexpr double kRatioGoal = 3.0;
constexpr double kMemoryGoalMb = 300.0;
const QList<int> kSizes = {10000, 100000, 1000000};

volatile qint64 g_sink = 0;

double elapsedMs(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> runs)
{
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// ---------------------------------------------------------------------------
// The store file in the system's cache.

// Drops the file's pages from the system's cache, as after a restart. Pages
// of a file still open are dropped as well when they are clean, and a commit
// with synchronous=FULL leaves them so; cachedShare() shows that it worked.
void dropFromCache(const QString &file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The share of the file's pages in the system's cache, from 0 to 1.
double cachedShare(const QString &file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0)
        return -1;
    struct stat st = {};
    ::fstat(fd, &st);
    void *map = st.st_size > 0 ? ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (map == MAP_FAILED)
        return -1;
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((size_t(st.st_size) + page - 1) / page);
    const bool ok = ::mincore(map, size_t(st.st_size), resident.data()) == 0;
    ::munmap(map, size_t(st.st_size));
    if (!ok)
        return -1;
    return double(std::count_if(resident.begin(), resident.end(), [](unsigned char c) { return c & 1; }))
           / double(resident.size());
}

// ---------------------------------------------------------------------------
// The two sides.

// SQLite's C API on a connection of its own, set up as every connection to
// the store is.
class CApi
{
public:
    CApi(const QString &file, bool writable)
    {
        const int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr) != SQLITE_OK)
            print(QStringLiteral("  sqlite3_open_v2 failed: %1\n").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
        for (const char *pragma : Database::kDurabilityPragmas)
            sqlite3_exec(m_db, pragma, nullptr, nullptr, nullptr);
        // The schema is read now, as our side reads it when the store opens.
        bench::stepAll(m_db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    }
    ~CApi() { sqlite3_close(m_db); }
    CApi(const CApi &) = delete;
    CApi &operator=(const CApi &) = delete;

    void run(const QStringList &statements)
    {
        for (const QString &sql : statements)
            g_sink = g_sink + bench::stepAll(m_db, sql);
    }

    // The first row's values as text.
    QStringList firstRow(const QString &sql)
    {
        QStringList out;
        sqlite3_stmt *stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                out.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c))));
        sqlite3_finalize(stmt);
        return out;
    }

    int countRows(const QString &sql)
    {
        int n = 0;
        sqlite3_stmt *stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW)
                ++n;
        sqlite3_finalize(stmt);
        return n;
    }

    void printPlan(const QString &sql)
    {
        print(QStringLiteral("  %1\n").arg(sql.size() > 150 ? sql.left(75) + QStringLiteral(" ... ") + sql.right(70)
                                                            : sql));
        sqlite3_stmt *stmt = nullptr;
        const QByteArray utf8 = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
            print(QStringLiteral("      %1\n").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
        while (sqlite3_step(stmt) == SQLITE_ROW)
            print(QStringLiteral("      %1\n")
                      .arg(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)))));
        sqlite3_finalize(stmt);
    }

private:
    sqlite3 *m_db = nullptr;
};

// Our side: the data folder opened as the program opens it, and the cursors
// an operation keeps from its untimed preparation to its timed work.
struct Ours
{
    Ours(const QString &folder, bool awaitReadAhead) : db(QStringLiteral("bench-%1").arg(++s_connections))
    {
        QString error;
        if (!db.open(folder, &error))
            print(QStringLiteral("  open failed: %1\n").arg(error));
        if (awaitReadAhead)
            db.waitUntilWarm();
    }

    static inline int s_connections = 0;
    Database db;
    // Destroyed before the connection they read from.
    std::unique_ptr<Table> cursor;      // the register
    std::unique_ptr<Table> bookings;    // the booking list of a place
    std::unique_ptr<Table> otherPlaces; // a second window over the places
};

// Lets the cursor finish reading its key set, as the event loop does.
void awaitKeySet(Table &t)
{
    g_sink = g_sink + t.recordCount();
}

const QStringList &kPlaceGrid = bench::placeGrid();
const QStringList kBookingGrid = {"foglalaz",    "dat_tol",         "dat_ig",         "nap",
                                  "foglalo_nev", "letszam_felnott", "letszam_gyerek", "fizmod_nev",
                                  "jutalek",     "ossz_dij",        "ossz_jut"};

// The same columns as SQLite reads them, the looked-up names as the cursor reads them.
const QString kPlaceColumns = QStringLiteral(
    "SELECT sorszam, ugyfel_nev, (SELECT l.tipus_nev FROM tipus l WHERE l.tipus = ugyfel.tipus LIMIT 1), "
    "(SELECT l.terulet_nev FROM terulet l WHERE l.terulet = ugyfel.terulet LIMIT 1), cim_orszag, cim_irsz, "
    "cim_varos, letszam, tol, ig, udulesicsekk FROM ugyfel");
const QString kBookingColumns = QStringLiteral(
    "SELECT foglalaz, dat_tol, dat_ig, nap, "
    "(SELECT l.foglalo_nev FROM foglalo l WHERE l.foglalo = foglalas.foglalo LIMIT 1), letszam_felnott, "
    "letszam_gyerek, (SELECT l.fizmod_nev FROM fizmod l WHERE l.fizmod = foglalas.fizmod LIMIT 1), jutalek, "
    "ossz_dij, ossz_jut FROM foglalas");

// What a grid shows: its columns of the rows from `from`, one screen.
void readScreen(Table &t, int from, const QStringList &grid = kPlaceGrid)
{
    g_sink = g_sink + bench::readScreen(t, from, kScreenRows, grid);
}

// The register as the main window opens it.
std::unique_ptr<Table> openRegister(Database &db, const QString &order)
{
    return bench::openRegister(db, order, kScreenRows);
}

struct Order
{
    QString field;
    bool caseInsensitive;
    QString typed; // what the quick search is given; empty: a number picked by the size
};

const QList<Order> kOrders = {
    {QStringLiteral("sorszam"), false, QString()},
    {QStringLiteral("ugyfel_nev"), true, QStringLiteral("bal")},
    {QStringLiteral("cim_orszag"), true, QStringLiteral("sk")},
    {QStringLiteral("cim_irsz"), true, QStringLiteral("82")},
};
const Order &kByName = kOrders.at(1);

QString keySql(const Order &o)
{
    return o.caseInsensitive ? sortKeySql(o.field) : o.field;
}

QString ascending(const Order &o)
{
    return keySql(o) + QStringLiteral(", rowid");
}

QString descending(const Order &o)
{
    return keySql(o) + QStringLiteral(" DESC, rowid DESC");
}

QString sqlText(const QString &s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString placeScreen(const QString &where, const QString &orderBy, int rows = kScreenRows)
{
    return kPlaceColumns + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where)
           + QStringLiteral(" ORDER BY %1 LIMIT %2").arg(orderBy).arg(rows);
}

// ---------------------------------------------------------------------------
// Operations and their timings.

// One line of the table: our side's untimed preparation and timed work, and
// the statements SQLite's C API runs for the same rows (the shell too).
struct Operation
{
    QString name;
    std::function<void(Ours &)> prepare;
    std::function<void(Ours &)> work;
    QStringList capiPrepare;
    QStringList capi;
    bool writes = false; // runs on the copy
    bool goals = true;   // the speed goals apply
    int repeats = 1;     // the work does it this many times; the figures are per time
};

struct Timing
{
    double cold = -1;
    double warm = -1;
};

struct Row
{
    QString name;
    Timing ours;
    Timing capi;
    double shell = -1;
    bool goals = true;
};

// The median of kColdRuns runs, each on a new connection after the file left
// the system's cache, then the median of kRuns runs on `warm` after one
// untimed run.
template <class Side>
Timing measure(const std::function<std::unique_ptr<Side>()> &connect, Side &warm, const QString &file,
               const std::function<void(Side &)> &prepare, const std::function<void(Side &)> &work)
{
    Timing t;
    std::vector<double> coldRuns;
    for (int i = 0; i < kColdRuns; ++i) {
        const std::unique_ptr<Side> cold = connect();
        if (prepare)
            prepare(*cold);
        dropFromCache(file);
        QElapsedTimer timer;
        timer.start();
        work(*cold);
        coldRuns.push_back(elapsedMs(timer));
    }
    t.cold = median(coldRuns);
    std::vector<double> runs;
    for (int i = 0; i <= kRuns; ++i) {
        if (prepare)
            prepare(warm);
        QElapsedTimer timer;
        timer.start();
        work(warm);
        if (i > 0)
            runs.push_back(elapsedMs(timer));
    }
    t.warm = median(runs);
    return t;
}

// The shell as a whole process running the same statements, warm.
double shellMs(const QString &file, const QStringList &statements, bool writes)
{
    QStringList args{QStringLiteral("-batch")};
    if (!writes)
        args << QStringLiteral("-readonly");
    args << file << statements.join(QStringLiteral(";\n"));
    return bench::medianMs(
        [&] {
            QProcess p;
            p.setStandardOutputFile(QProcess::nullDevice());
            p.start(QStringLiteral("sqlite3"), args);
            if (!p.waitForFinished(-1) || p.exitCode() != 0)
                print(QStringLiteral("  sqlite3 failed: %1\n").arg(QString::fromUtf8(p.readAllStandardError())));
        },
        kRuns, true);
}

QString fmt(double ms)
{
    if (ms < 0)
        return QStringLiteral("-");
    return QString::number(ms, 'f', ms < 10 ? 2 : ms < 100 ? 1 : 0);
}

QString ratio(double ours, double theirs)
{
    return ours < 0 || theirs <= 0 ? QStringLiteral("-") : QString::number(ours / theirs, 'f', 1);
}

QString goalsOf(const Row &r)
{
    if (!r.goals)
        return QStringLiteral("-");
    QStringList missed;
    if (r.ours.warm > kWarmGoalMs)
        missed << QStringLiteral("warm");
    if (r.ours.cold > kColdGoalMs)
        missed << QStringLiteral("cold");
    for (const auto &[ours, theirs] : {std::pair(r.ours.warm, r.capi.warm), std::pair(r.ours.cold, r.capi.cold)})
        if (ours >= 0 && theirs > 0 && ours > kRatioGoal * theirs && !missed.contains(QStringLiteral("x3")))
            missed << QStringLiteral("x3");
    return missed.isEmpty() ? QStringLiteral("OK") : QStringLiteral("MISS ") + missed.join(QLatin1Char(','));
}

void printTable(const QList<Row> &rows)
{
    const auto line = [](const QStringList &cells) {
        const int widths[] = {-40, 9, 9, 9, 9, 6, 6, 8, 0};
        QString out;
        for (int i = 0; i < cells.size(); ++i)
            out += (i ? QStringLiteral(" ") : QString()) + QStringLiteral("%1").arg(cells.at(i), widths[i]);
        print(out + QLatin1Char('\n'));
    };
    line({QStringLiteral("operation (ms)"), QStringLiteral("ours"), QStringLiteral("ours"), QStringLiteral("C API"),
          QStringLiteral("C API"), QStringLiteral("ratio"), QStringLiteral("ratio"), QStringLiteral("shell"),
          QStringLiteral(" goals")});
    line({QString(), QStringLiteral("warm"), QStringLiteral("cold"), QStringLiteral("warm"), QStringLiteral("cold"),
          QStringLiteral("warm"), QStringLiteral("cold"), QStringLiteral("warm"), QString()});
    print(QString(112, QLatin1Char('-')) + QLatin1Char('\n'));
    for (const Row &r : rows)
        line({r.name, fmt(r.ours.warm), fmt(r.ours.cold), fmt(r.capi.warm), fmt(r.capi.cold),
              ratio(r.ours.warm, r.capi.warm), ratio(r.ours.cold, r.capi.cold), fmt(r.shell),
              QLatin1Char(' ') + goalsOf(r)});
}

// ---------------------------------------------------------------------------
// One size.

struct Store
{
    int places = 0;
    QString folder, file;           // measured, never written
    QString copyFolder, copyFile;   // where the stores are timed
};

// Every run of the login starts cold, the same for both sides: the store is
// opened, the login takes its time, then the first screen is read and timed.
// Ours reads ahead while the login waits, as the program does; the C API's
// connection waits as long.
Row afterLogin(const Store &s)
{
    Row r;
    r.name = QStringLiteral("first screen after the login");
    std::vector<double> ours, theirs, readAhead, share;
    for (int i = 0; i < kColdRuns; ++i) {
        dropFromCache(s.file);
        QElapsedTimer login;
        login.start();
        Ours side(s.folder, false);
        side.db.waitUntilWarm();
        readAhead.push_back(elapsedMs(login));
        share.push_back(cachedShare(s.file));
        QThread::msleep(ulong(std::max<qint64>(0, kLoginMs - login.elapsed())));
        QElapsedTimer timer;
        timer.start();
        side.cursor = openRegister(side.db, QStringLiteral("sorszam"));
        readScreen(*side.cursor, 0);
        ours.push_back(elapsedMs(timer));
    }
    for (int i = 0; i < kColdRuns; ++i) {
        dropFromCache(s.file);
        QElapsedTimer login;
        login.start();
        CApi side(s.file, false);
        QThread::msleep(ulong(std::max<qint64>(0, kLoginMs - login.elapsed())));
        QElapsedTimer timer;
        timer.start();
        side.run({placeScreen(QString(), ascending(kOrders.at(0)))});
        theirs.push_back(elapsedMs(timer));
    }
    r.ours.cold = median(ours);
    r.capi.cold = median(theirs);
    print(QStringLiteral("read-ahead at the store's open: %1 ms, leaving %2 % of the file in the system's cache "
                         "(medians of %3 cold starts)\n")
              .arg(median(readAhead), 0, 'f', 0)
              .arg(100.0 * median(share), 0, 'f', 1)
              .arg(kColdRuns));
    return r;
}

QList<Operation> operations(CApi &capi, const Store &s)
{
    const int count = capi.firstRow(QStringLiteral("SELECT count(*) FROM ugyfel")).value(0).toInt();
    const int middle = count / 2;
    const QString busiest =
        capi.firstRow(QStringLiteral("SELECT ugyfel FROM foglalas GROUP BY ugyfel ORDER BY count(*) DESC LIMIT 1"))
            .value(0);
    const QString numberSought = QString::number(s.places * 3 / 5);
    // A row's place in an order: its key as an SQL value, and its rowid.
    const auto rowAt = [&](const Order &o, int index) {
        return capi.firstRow(QStringLiteral("SELECT quote(%1), rowid FROM ugyfel ORDER BY %2 LIMIT 1 OFFSET %3")
                                 .arg(keySql(o), ascending(o))
                                 .arg(index));
    };
    // `rows` rows of the screen from the row with `key` and `rowId` (after it
    // unless `inclusive`), or before it. As SQLite would be asked for them:
    // the rows of the same key by rowid, then the keys beyond, each through
    // the order's index. (A row value over the key and the rowid would scan
    // the index instead.) The second statement only when the first falls
    // short, as a program would run it; the data is fixed, so that is known now.
    const auto seek = [&](const Order &o, const QString &key, const QString &rowId, bool forward, bool inclusive,
                          int rows) {
        const QString sameKey = QStringLiteral("%1 = %2 AND rowid %3 %4")
                                    .arg(keySql(o), key,
                                         forward ? (inclusive ? QStringLiteral(">=") : QStringLiteral(">"))
                                                 : QStringLiteral("<"),
                                         rowId);
        QStringList statements{
            placeScreen(sameKey, forward ? QStringLiteral("rowid") : QStringLiteral("rowid DESC"), rows)};
        const int found = capi.countRows(statements.first());
        if (found < rows)
            statements << placeScreen(QStringLiteral("%1 %2 %3").arg(keySql(o), forward ? QStringLiteral(">")
                                                                                          : QStringLiteral("<"),
                                                                    key),
                                      forward ? ascending(o) : descending(o), rows - found);
        return statements;
    };
    print(QStringLiteral("locate sorszam %1; the middle row: %2; the busiest place: ugyfel=%3 with %4 bookings\n")
              .arg(numberSought)
              .arg(middle)
              .arg(busiest,
                   capi.firstRow(QStringLiteral("SELECT count(*) FROM foglalas WHERE ugyfel = %1").arg(busiest))
                       .value(0)));

    // Where our side reads a whole key set before the timed work, SQLite
    // reads the same keys first, so both start with their caches alike.
    const auto keySet = [](const Order &o) {
        return QStringLiteral("SELECT rowid, %1 FROM ugyfel ORDER BY %2").arg(keySql(o), ascending(o));
    };
    QList<Operation> ops;
    for (const Order &o : kOrders)
        ops.append({QStringLiteral("open by %1 + screen").arg(o.field),
                    [](Ours &side) { side.cursor.reset(); },
                    [o](Ours &side) {
                        side.cursor = openRegister(side.db, o.field);
                        readScreen(*side.cursor, 0);
                    },
                    {},
                    {placeScreen(QString(), ascending(o))}});
    ops.append({QStringLiteral("key set complete by %1").arg(kByName.field),
                [](Ours &side) { side.cursor.reset(); },
                [](Ours &side) {
                    side.cursor = openRegister(side.db, kByName.field);
                    awaitKeySet(*side.cursor);
                },
                {},
                {keySet(kByName)},
                false,
                false});

    // The current row stays: the screen around it in the new order. SQLite
    // reads the row's key in that order first.
    for (const Order &to : kOrders) {
        const Order &from = to.field == kOrders.at(0).field ? kByName : kOrders.at(0);
        const QString rowId = capi.firstRow(QStringLiteral("SELECT rowid FROM ugyfel ORDER BY %1 LIMIT 1 OFFSET %2")
                                                .arg(ascending(from))
                                                .arg(middle))
                                  .value(0);
        const QString keyOfRow = QStringLiteral("SELECT quote(%1) FROM ugyfel WHERE rowid = %2").arg(keySql(to), rowId);
        const QString key = capi.firstRow(keyOfRow).value(0);
        ops.append({QStringLiteral("order %1 -> %2").arg(from.field, to.field),
                    [from, middle](Ours &side) {
                        side.cursor = openRegister(side.db, from.field);
                        awaitKeySet(*side.cursor);
                        side.cursor->moveTo(middle);
                        readScreen(*side.cursor, middle - kScreenRows / 2);
                    },
                    [to](Ours &side) {
                        side.cursor->setOrderFields({to.field});
                        readScreen(*side.cursor, side.cursor->currentIndex() - kScreenRows / 2);
                    },
                    {keySet(from)},
                    QStringList{keyOfRow} + seek(to, key, rowId, false, false, kScreenRows / 2)
                        + seek(to, key, rowId, true, true, kScreenRows / 2)});
    }

    for (const Order &o : kOrders) {
        const QString sought = o.caseInsensitive ? sqlText(sortKey(o.typed)) : numberSought;
        const QVariant value = o.caseInsensitive ? QVariant(o.typed) : QVariant(numberSought.toInt());
        const Table::LocateOptions options = o.caseInsensitive
                                                 ? Table::LocateOptions(Table::CaseInsensitive | Table::PartialKey)
                                                 : Table::LocateOptions();
        ops.append({QStringLiteral("locate %1 %2 + screen")
                        .arg(o.field, o.caseInsensitive ? sqlText(o.typed) : QStringLiteral("3/5")),
                    [o](Ours &side) {
                        side.cursor = openRegister(side.db, o.field);
                        awaitKeySet(*side.cursor);
                        readScreen(*side.cursor, 0);
                    },
                    [o, value, options](Ours &side) {
                        if (!side.cursor->locate(o.field, value, options))
                            print(QStringLiteral("  locate %1 found nothing\n").arg(o.field));
                        readScreen(*side.cursor, side.cursor->currentIndex());
                    },
                    {keySet(o)},
                    {placeScreen(QStringLiteral("%1 >= %2").arg(keySql(o), sought), ascending(o))}});
    }

    // Several pages in a row, so that rows a side has read ahead count as
    // they would for the user, not only those read before the timing.
    const QStringList top = rowAt(kByName, middle);
    QStringList pagesDown;
    for (int page = 1; page <= kPagesDown; ++page) {
        const QStringList bottom = rowAt(kByName, middle + page * kScreenRows - 1);
        pagesDown += seek(kByName, bottom.value(0), bottom.value(1), true, false, kScreenRows);
    }
    ops.append({QStringLiteral("page down by %1 (mean of %2)").arg(kByName.field).arg(kPagesDown),
                [middle](Ours &side) {
                    side.cursor = openRegister(side.db, kByName.field);
                    awaitKeySet(*side.cursor);
                    side.cursor->moveTo(middle);
                    readScreen(*side.cursor, middle);
                },
                [](Ours &side) {
                    for (int page = 0; page < kPagesDown; ++page) {
                        side.cursor->moveTo(side.cursor->currentIndex() + kScreenRows);
                        readScreen(*side.cursor, side.cursor->currentIndex());
                    }
                },
                QStringList{keySet(kByName)} + seek(kByName, top.value(0), top.value(1), true, true, kScreenRows),
                pagesDown,
                false,
                true,
                kPagesDown});
    ops.append({QStringLiteral("end (Ctrl+End) by %1").arg(kByName.field),
                [](Ours &side) {
                    side.cursor = openRegister(side.db, kByName.field);
                    awaitKeySet(*side.cursor);
                    readScreen(*side.cursor, 0);
                },
                [](Ours &side) {
                    side.cursor->last();
                    readScreen(*side.cursor, side.cursor->currentIndex() - kScreenRows + 1);
                },
                {keySet(kByName)},
                {placeScreen(QString(), descending(kByName))}});

    ops.append({QStringLiteral("bookings of the busiest place + screen"),
                [](Ours &side) { side.bookings.reset(); },
                [place = busiest.toInt()](Ours &side) {
                    side.bookings = std::make_unique<Table>(side.db, QStringLiteral("foglalas"));
                    prepareBookings(*side.bookings, place);
                    side.bookings->showFields(kBookingGrid);
                    side.bookings->showRows(kScreenRows);
                    if (!side.bookings->open())
                        print(QStringLiteral("  open failed: %1\n").arg(side.bookings->lastError()));
                    readScreen(*side.bookings, 0, kBookingGrid);
                },
                {},
                {kBookingColumns
                 + QStringLiteral(" WHERE ugyfel = %1 ORDER BY foglalas LIMIT %2").arg(busiest).arg(kScreenRows)}});
    ops.append({QStringLiteral("next booking number"),
                {},
                [](Ours &side) { g_sink = g_sink + KovetkezoFoglalaz(side.db).value_or(0); },
                {},
                {QStringLiteral("SELECT MAX(foglalaz) FROM foglalas")}});

    // As the booking editor's OK: one transaction, on disk when it returns,
    // with the register (standing on the place) and a second window over the
    // places open, as they are in the program.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString leave = QDate::currentDate().addDays(3).toString(Qt::ISODate);
    ops.append({QStringLiteral("store booking + place totals"),
                [place = busiest.toInt()](Ours &side) {
                    if (side.otherPlaces) // set up already: the next booking of the same place
                        return;
                    side.cursor = openRegister(side.db, kByName.field);
                    awaitKeySet(*side.cursor);
                    if (!side.cursor->locate(QStringLiteral("ugyfel"), place))
                        print(QStringLiteral("  no place %1\n").arg(place));
                    side.otherPlaces = openRegister(side.db, QStringLiteral("sorszam"));
                    side.bookings = std::make_unique<Table>(side.db, QStringLiteral("foglalas"));
                    prepareBookings(*side.bookings, place);
                    side.bookings->showFields(kBookingGrid);
                    side.bookings->showRows(kScreenRows);
                    if (!side.bookings->open())
                        print(QStringLiteral("  open failed: %1\n").arg(side.bookings->lastError()));
                },
                [place = busiest.toInt(), today, leave](Ours &side) {
                    Table &b = *side.bookings;
                    QString error;
                    const int number = KovetkezoFoglalaz(side.db).value_or(1);
                    b.insert();
                    b.setValue(QStringLiteral("foglalaz"), number);
                    b.setValue(QStringLiteral("ugyfel"), place);
                    b.setValue(QStringLiteral("dat_tol"), QDate::fromString(today, Qt::ISODate));
                    b.setValue(QStringLiteral("dat_ig"), QDate::fromString(leave, Qt::ISODate));
                    b.setValue(QStringLiteral("nap"), 3);
                    b.setValue(QStringLiteral("foglalo"), 1);
                    b.setValue(QStringLiteral("jutalek"), 10.0);
                    b.setValue(QStringLiteral("ossz_dij"), 45000.0);
                    b.setValue(QStringLiteral("ossz_jut"), 4500.0);
                    if (!storeBookingWithTotals(b, *side.cursor, {}, &error))
                        print(QStringLiteral("  store failed: %1\n").arg(error));
                },
                {keySet(kByName)},
                {QStringLiteral("BEGIN"),
                 QStringLiteral("INSERT INTO foglalas (foglalaz, ugyfel, dat_tol, dat_ig, nap, foglalo, jutalek, "
                                "ossz_dij, ossz_jut) SELECT MAX(foglalaz) + 1, %1, '%2', '%3', 3, 1, 10, 45000, "
                                "4500 FROM foglalas")
                     .arg(busiest, today, leave),
                 QStringLiteral("UPDATE ugyfel SET ossz_dij = ossz_dij + 45000, ossz_jut = ossz_jut + 4500 "
                                "WHERE ugyfel = %1")
                     .arg(busiest),
                 QStringLiteral("COMMIT")},
                true});
    return ops;
}

// Makes sure the cache can be dropped here: what is left of the file, and
// SQLite reading the places table whole, cold and then warm.
void checkCacheDrop(CApi &capi, const QString &file)
{
    const QString scan = QStringLiteral("SELECT sum(length(ugyfel_nev)) FROM ugyfel NOT INDEXED");
    dropFromCache(file);
    const double left = cachedShare(file);
    QElapsedTimer t;
    t.start();
    capi.run({scan});
    const double cold = elapsedMs(t);
    t.restart();
    capi.run({scan});
    print(QStringLiteral("after dropping the store from the system's cache %1 % of it is left there; "
                         "the places table read whole: cold %2 ms, warm %3 ms\n")
              .arg(100.0 * left, 0, 'f', 1)
              .arg(cold, 0, 'f', 0)
              .arg(elapsedMs(t), 0, 'f', 0));
}

bool copyStore(const Store &s)
{
    QElapsedTimer t;
    t.start();
    QDir().mkpath(s.copyFolder);
    QFile::remove(s.copyFile);
    if (!QFile::copy(s.file, s.copyFile)) {
        print(QStringLiteral("The copy of the store for the stores cannot be made: %1\n").arg(s.copyFile));
        return false;
    }
    print(QStringLiteral("copied for the stores in %1 s: %2\n")
              .arg(double(t.elapsed()) / 1000.0, 0, 'f', 1)
              .arg(QDir::toNativeSeparators(s.copyFile)));
    return true;
}

std::optional<QList<Row>> runSize(const Store &s, bool plans)
{
    print(QStringLiteral("\n=== %1 places ===\n").arg(withSpaces(s.places)));
    if (!bench::ensureStore(s.folder, s.places))
        return std::nullopt;
    const QFileInfo before(s.file);
    const QDateTime modified = before.lastModified();
    bench::printLoadAverage();
    {
        CApi counter(s.file, false);
        QStringList counts;
        for (const char *table : {"ugyfel", "foglalo", "foglalas", "ugyf_megj"})
            counts << QStringLiteral("%1 %2").arg(
                QString::fromLatin1(table),
                withSpaces(counter.firstRow(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(table)))
                               .value(0)
                               .toLongLong()));
        print(QStringLiteral("%1 (%2 MB): %3\n")
                  .arg(QDir::toNativeSeparators(s.file))
                  .arg(double(before.size()) / 1048576.0, 0, 'f', 0)
                  .arg(counts.join(QStringLiteral(", "))));
        checkCacheDrop(counter, s.file);
    }
    if (!copyStore(s))
        return std::nullopt;

    QList<Row> rows;
    {
        CApi capi(s.file, false);
        CApi capiCopy(s.copyFile, true);
        Ours ours(s.folder, true);
        Ours oursCopy(s.copyFolder, true);
        const QList<Operation> ops = operations(capi, s);
        if (plans) {
            print(QStringLiteral("\nSQLite's plans of the C API column:\n"));
            for (const Operation &op : ops)
                for (const QString &sql : op.capiPrepare + op.capi)
                    if (sql.startsWith(QLatin1String("SELECT")) || sql.startsWith(QLatin1String("INSERT"))
                        || sql.startsWith(QLatin1String("UPDATE")))
                        (op.writes ? capiCopy : capi).printPlan(sql);
        }
        for (const Operation &op : ops) {
            print(QStringLiteral("  %1...\n").arg(op.name));
            const QString file = op.writes ? s.copyFile : s.file;
            const QString folder = op.writes ? s.copyFolder : s.folder;
            Row r;
            r.name = op.name;
            r.goals = op.goals;
            r.ours = measure<Ours>([&] { return std::make_unique<Ours>(folder, true); }, op.writes ? oursCopy : ours,
                                   file, op.prepare, op.work);
            r.capi = measure<CApi>([&] { return std::make_unique<CApi>(file, op.writes); },
                                   op.writes ? capiCopy : capi, file,
                                   [&op](CApi &side) { side.run(op.capiPrepare); },
                                   [&op](CApi &side) { side.run(op.capi); });
            r.shell = shellMs(file, op.capi, op.writes);
            for (double *ms : {&r.ours.cold, &r.ours.warm, &r.capi.cold, &r.capi.warm, &r.shell})
                *ms /= op.repeats;
            rows.append(r);
        }
        rows.append(afterLogin(s));

        // With the register open as the main window keeps it.
        ours.cursor = openRegister(ours.db, kByName.field);
        awaitKeySet(*ours.cursor);
        const double hwm = statusMb("VmHWM:");
        print(QStringLiteral("memory with the register open: VmRSS %1 MB, VmHWM %2 MB (goal under %3 MB at "
                             "1 000 000 places) %4\n")
                  .arg(statusMb("VmRSS:"), 0, 'f', 1)
                  .arg(hwm, 0, 'f', 1)
                  .arg(kMemoryGoalMb, 0, 'f', 0)
                  .arg(bench::verdict(hwm <= kMemoryGoalMb)));
    }
    QFile::remove(s.copyFile);
    QDir().rmdir(s.copyFolder);
    const QFileInfo after(s.file);
    print(QStringLiteral("the measured store is %1\n")
              .arg(after.size() == before.size() && after.lastModified() == modified
                       ? QStringLiteral("unchanged")
                       : QStringLiteral("CHANGED: the figures of later runs are not comparable")));
    bench::printLoadAverage();
    print(QStringLiteral("\ncold: median of %1 runs, each after the store file was dropped from the system's cache, "
                         "on a new connection\n(ours: a new Database, its read-ahead finished before the drop); "
                         "warm: median of %2 after one untimed run;\nC API: the same statements on an own "
                         "sqlite3*; shell: the sqlite3 shell running them, whole process; ratio: ours / C API;\n"
                         "goals: warm under %3 ms, cold under %4 ms, within %5x of the C API. The login row: "
                         "%1 cold starts, a %6 s login.\n\n")
              .arg(kColdRuns)
              .arg(kRuns)
              .arg(kWarmGoalMs, 0, 'f', 0)
              .arg(kColdGoalMs, 0, 'f', 0)
              .arg(kRatioGoal, 0, 'f', 0)
              .arg(kLoginMs / 1000));
    printTable(rows);
    return rows;
}

// How each operation grows with the size: ours, warm / cold.
void printGrowth(const QList<int> &sizes, const QList<QList<Row>> &results)
{
    print(QStringLiteral("\nHow each operation grows (ours, ms warm / cold):\n"));
    QString header = QStringLiteral("%1").arg(QStringLiteral("operation"), -40);
    for (int places : sizes)
        header += QStringLiteral(" %1").arg(withSpaces(places), 19);
    print(header + QLatin1Char('\n') + QString(header.size(), QLatin1Char('-')) + QLatin1Char('\n'));
    for (int i = 0; i < results.first().size(); ++i) {
        QString line = QStringLiteral("%1").arg(results.first().at(i).name, -40);
        for (const QList<Row> &rows : results) {
            const Row &r = rows.at(i);
            line += QStringLiteral(" %1").arg(fmt(r.ours.warm) + QStringLiteral(" / ") + fmt(r.ours.cold), 19);
        }
        print(line + QLatin1Char('\n'));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (const std::optional<int> created = bench::createStoreIfAsked(args))
        return *created;
    const bool plans = args.removeAll(QStringLiteral("--plans")) > 0;
    QList<int> sizes{bench::kDefaultPlaces};
    if (const qsizetype at = args.indexOf(QStringLiteral("--places")); at >= 0) {
        const QString value = args.value(at + 1);
        sizes = value == QLatin1String("all") ? kSizes : QList<int>{value.toInt()};
        args.remove(at, std::min<qsizetype>(2, args.size() - at));
    }
    if (sizes.contains(0) || sizes.first() < 0 || (sizes.size() > 1 && !args.isEmpty())) {
        print(QStringLiteral("usage: bench_datastore [--places 10000|100000|1000000|all] [--plans] [MAPPA]\n"));
        return 2;
    }

    QList<QList<Row>> results;
    for (int places : sizes) {
        Store s;
        s.places = places;
        s.folder = args.value(0, bench::storeFolder(places));
        s.file = Database::storePath(s.folder);
        s.copyFolder = s.folder + QStringLiteral("-copy");
        s.copyFile = Database::storePath(s.copyFolder);
        const std::optional<QList<Row>> rows = runSize(s, plans);
        if (!rows)
            return 1;
        results.append(*rows);
    }
    if (results.size() > 1)
        printGrowth(sizes, results);
    return 0;
}
