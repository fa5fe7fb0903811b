// Times find, filter and the delimited export over the register at benchmark
// size (100 000 places), the export side by side with `sqlite3 -csv` writing
// the same columns of the same rows in the same order.
//
//   bench_search [MAPPA]
//
// The store is the one bench_datastore uses; a folder without one is first
// filled with the benchmark data, in a child process.

#include "BenchSupport.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "search/DelimitedWriter.h"
#include "demodata/DemoData.h"
#include "search/Find.h"
#include "places/PlacesTable.h"
#include "datastore/Query.h"
#include "datastore/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace lodrin;
using bench::print;
using bench::statusMb;
using bench::verdict;

namespace {

constexpr int kRuns = 3;
constexpr int kScreenRows = 40;
// How often the export window lets pending clicks through (ExportWindow.cpp).
constexpr double kEventsEveryMs = 25.0;

double elapsedMs(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The median of kRuns runs.
double median(const std::function<void()> &work)
{
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        runs.push_back(elapsedMs(t));
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

void openRegister(Table &t)
{
    setUpPlacesTable(t);
    if (!t.open())
        print(QStringLiteral("  open failed: %1\n").arg(t.lastError()));
}

volatile qsizetype g_sink = 0;

void readScreen(Table &t)
{
    qsizetype n = 0;
    for (int r = 0; r < std::min(t.recordCount(), kScreenRows); ++r)
        for (int c = 0; c < 11; ++c)
            n += t.displayTextAt(r, c).size();
    g_sink = g_sink + n;
}

// The export's columns as one SELECT: the stored columns, memos as the
// export writes them, then the two looked-up names; in the register's order.
QString sameColumnsSql(Table &t)
{
    QStringList cols;
    for (const Field &f : t.fields()) {
        if (f.kind == Field::Kind::Lookup)
            cols.append(QStringLiteral("(SELECT %1 FROM %2 l WHERE l.%3 = u.%4)")
                            .arg(f.lookupResult, f.lookupTable, f.lookupKey, f.keyField));
        else if (f.type == FieldType::Memo)
            cols.append(QStringLiteral("'BLOB'"));
        else
            cols.append(QStringLiteral("u.") + f.name);
    }
    return QStringLiteral("SELECT %1 FROM ugyfel u ORDER BY u.sorszam, u.rowid").arg(cols.join(QStringLiteral(", ")));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (const std::optional<int> created = bench::createStoreIfAsked(args))
        return *created;
    const QString folder = args.value(0, bench::storeFolder());
    const QString file = Database::storePath(folder);
    Database db(QStringLiteral("bench"));
    if (!bench::openStore(db, folder))
        return 1;
    db.waitUntilWarm();
    QTemporaryDir out;
    Table places(db, QStringLiteral("ugyfel"));
    openRegister(places);
    print(QStringLiteral("places: %1, fields: %2\n\n").arg(places.recordCount()).arg(places.fields().size()));

    // (0) What the export and the find cost beyond reading the rows.
    {
        const double ms = median([&] {
            qsizetype n = 0;
            places.readRows(0, places.recordCount() - 1, [&](int, const QVector<QVariant> &values) {
                n += values.size();
                return true;
            });
            g_sink = g_sink + n;
        });
        print(QStringLiteral("reading every row alone  %1 ms\n").arg(ms, 8, 'f', 0));
    }

    // (1) Export of the whole register with the defaults, against sqlite3 -csv.
    const QString ours = out.filePath(QStringLiteral("ours.csv"));
    search::ExportOutcome outcome;
    const double exportMs = median([&] { outcome = search::writeDelimited(places, ours, {}); });
    if (!outcome.ok)
        print(QStringLiteral("  export failed: %1\n").arg(outcome.error));
    const QString theirs = out.filePath(QStringLiteral("sqlite3.csv"));
    const QString sql = sameColumnsSql(places);
    const double shellMs = median([&] {
        QProcess p;
        p.setStandardOutputFile(theirs);
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), QStringLiteral("-header"), file, sql});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            print(QStringLiteral("  sqlite3 failed: %1\n").arg(QString::fromUtf8(p.readAllStandardError())));
    });
    const double ratio = exportMs / shellMs;
    print(QStringLiteral("export, defaults          %1 ms  %2 rows  %3 MB\n")
              .arg(exportMs, 8, 'f', 0)
              .arg(outcome.rows)
              .arg(double(QFileInfo(ours).size()) / 1e6, 0, 'f', 1));
    print(QStringLiteral("sqlite3 -csv, same rows   %1 ms              %2 MB\n")
              .arg(shellMs, 8, 'f', 0)
              .arg(double(QFileInfo(theirs).size()) / 1e6, 0, 'f', 1));
    print(QStringLiteral("ratio %1 (target within 2x) %2\n\n").arg(ratio, 0, 'f', 2).arg(verdict(ratio <= 2.0)));

    // (2) "Megállít": the longest stretch between two rows, and from the stop to the file.
    {
        QElapsedTimer sinceRow;
        double longestRow = 0;
        double stopToDone = 0;
        std::atomic<bool> stop{false};
        QElapsedTimer stopped;
        const int half = places.recordCount() / 2;
        sinceRow.start();
        search::writeDelimited(
            places, out.filePath(QStringLiteral("stopped.csv")), {},
            [&](int written) {
                longestRow = std::max(longestRow, elapsedMs(sinceRow));
                sinceRow.start();
                if (written == half) {
                    stop = true;
                    stopped.start();
                }
            },
            &stop);
        stopToDone = elapsedMs(stopped);
        // The window looks for clicks every kEventsEveryMs between two rows;
        // after the stop the rows so far are flushed to disk and renamed.
        const double answer = kEventsEveryMs + longestRow;
        print(QStringLiteral("stop: answered within %1 ms (clicks seen every %2 ms, longest row %3 ms; target 100 ms) "
                             "%4; rows so far on disk %5 ms later\n\n")
                  .arg(answer, 0, 'f', 1)
                  .arg(kEventsEveryMs, 0, 'f', 0)
                  .arg(longestRow, 0, 'f', 2)
                  .arg(verdict(answer <= 100.0))
                  .arg(stopToDone, 0, 'f', 1));
    }

    // (3) Find with no match: the longest walk.
    {
        places.first();
        bool found = true;
        const double ms = median([&] {
            found = bool(search::keres(places, QStringLiteral("nincs ilyen szöveg sehol"), search::KeresIrany::ElejetolLefele));
        });
        print(QStringLiteral("find, no match over %1    %2 ms (target 1000 ms) %3%4\n")
                  .arg(places.recordCount())
                  .arg(ms, 0, 'f', 0)
                  .arg(verdict(ms <= 1000.0))
                  .arg(found ? QStringLiteral(" (found?)") : QString()));
    }

    // (4) The filter on and off, each to the first screen.
    {
        Table t(db, QStringLiteral("ugyfel"));
        openRegister(t);
        std::vector<double> on, off;
        int filtered = 0;
        for (int i = 0; i < kRuns + 1; ++i) {
            QElapsedTimer timer;
            timer.start();
            t.setFilter(QStringLiteral("(aktiv='I')"));
            t.setFiltered(true);
            readScreen(t);
            on.push_back(elapsedMs(timer));
            filtered = t.recordCount();
            timer.start();
            t.setFiltered(false);
            readScreen(t);
            off.push_back(elapsedMs(timer));
        }
        std::sort(on.begin(), on.end());
        std::sort(off.begin(), off.end());
        const double onMs = on[on.size() / 2];
        const double offMs = off[off.size() / 2];
        print(QStringLiteral("filter (aktiv='I') on     %1 ms  %2 rows (target 50 ms) %3\n")
                  .arg(onMs, 0, 'f', 1)
                  .arg(filtered)
                  .arg(verdict(onMs <= 50.0)));
        print(QStringLiteral("filter off                %1 ms  %2 rows (target 50 ms) %3\n")
                  .arg(offMs, 0, 'f', 1)
                  .arg(t.recordCount())
                  .arg(verdict(offMs <= 50.0)));
        // The engine's own floor: the keys under that filter by the sqlite3 shell.
        const double shellOn = median([&] {
            QProcess p;
            p.setStandardOutputFile(QProcess::nullDevice());
            p.start(QStringLiteral("sqlite3"),
                    {file, QStringLiteral("SELECT rowid FROM ugyfel WHERE aktiv = 'I' ORDER BY sorszam, rowid")});
            p.waitForFinished(60000);
        });
        print(QStringLiteral("  sqlite3 shell, keys under (aktiv='I'), whole process %1 ms\n").arg(shellOn, 0, 'f', 1));
        print(QStringLiteral("filter (terulet=3) and (tipus=2) and (aktiv='I') on "));
        QElapsedTimer timer;
        timer.start();
        t.setFilter(QStringLiteral("(terulet=3) and (tipus=2) and (aktiv='I')"));
        t.setFiltered(true);
        readScreen(t);
        print(QStringLiteral("%1 ms  %2 rows\n").arg(elapsedMs(timer), 0, 'f', 1).arg(t.recordCount()));
    }

    const double hwm = statusMb("VmHWM:");
    print(QStringLiteral("\nmemory: VmHWM %1 MB (target 300 MB) %2\n").arg(hwm, 0, 'f', 1).arg(verdict(hwm <= 300.0)));
    return 0;
}
