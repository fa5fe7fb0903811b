// Times the free query window's work on the largest table at benchmark size
// (1 000 000 bookings): `SELECT * FROM foglalas` opened on the window's own
// connection, with its stop watch on as in a run, and its first screen read,
// beside SQLite's C API counting and stepping the same statement in this
// process; and the result exported with the defaults, beside
// `sqlite3 -csv` writing the same statement to a file.
//
//   bench_sqlwindow [MAPPA]
//
// Every figure is the median of five runs after one untimed run, so both
// sides read from the system's cache ("warm"): a cold first open depends on
// the disk, not on this code. The store is the one bench_datastore uses; a
// folder without one is first filled with the benchmark data.

#include "BenchSupport.h"
#include "DataFolder.h"
#include "Database.h"
#include "DelimitedWriter.h"
#include "DemoData.h"
#include "PagedQuery.h"
#include "UserSqlConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace lodrin;
using bench::print;
using bench::statusMb;

namespace {

constexpr int kRuns = 5;
constexpr int kScreenRows = 40;
const QString kSql = QStringLiteral("SELECT * FROM foglalas");

double median(const std::function<void()> &work, int runs = kRuns)
{
    return bench::medianMs(work, runs, true); // warm: one untimed run first, for both sides
}

volatile qsizetype g_sink = 0;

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
    UserSqlConnection window;
    QString error;
    if (!window.open(folder, &error)) {
        print(error + QLatin1Char('\n'));
        return 1;
    }

    // (1) First screen: open (count) and read the first 40 rows as the grid shows them.
    PagedQuery result(window.database());
    result.setSql(kSql);
    int rows = 0;
    const double ours = median([&] {
        window.begin([] { QCoreApplication::processEvents(); });
        const bool opened = result.open();
        window.end();
        if (!opened) {
            print(QStringLiteral("open failed: %1\n").arg(result.lastError()));
            return;
        }
        rows = result.recordCount();
        qsizetype n = 0;
        for (int r = 0; r < std::min(rows, kScreenRows); ++r)
            for (int c = 0; c < result.fields().size(); ++c)
                n += result.displayTextAt(r, c).size();
        g_sink = g_sink + n;
    });
    sqlite3 *raw = Database::rawHandle(window.database().connection());
    const double floor = median([&] {
        sqlite3_stmt *count = nullptr;
        sqlite3_prepare_v2(raw, "SELECT count(*) FROM (SELECT * FROM foglalas)", -1, &count, nullptr);
        sqlite3_step(count);
        g_sink = g_sink + sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(raw, "SELECT * FROM foglalas", -1, &stmt, nullptr);
        qsizetype n = 0;
        for (int r = 0; r < kScreenRows && sqlite3_step(stmt) == SQLITE_ROW; ++r)
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                n += sqlite3_column_bytes(stmt, c) + (sqlite3_column_text(stmt, c) ? 1 : 0);
        sqlite3_finalize(stmt);
        g_sink = g_sink + n;
    });
    print(QStringLiteral("rows: %1, columns: %2\n").arg(rows).arg(result.fields().size()));
    print(QStringLiteral("first screen, PagedQuery     %1 ms   (target < 200 ms)\n").arg(ours, 8, 'f', 1));
    print(QStringLiteral("same work, SQLite C API      %1 ms\n").arg(floor, 8, 'f', 1));

    // (2) The whole result exported with the defaults, beside sqlite3 -csv.
    QTemporaryDir out;
    const QString ourFile = QDir(out.path()).filePath(QStringLiteral("eredmeny.csv"));
    const QString shellFile = QDir(out.path()).filePath(QStringLiteral("sqlite3.csv"));
    const double exportMs = median(
        [&] {
            const search::ExportOutcome outcome = search::writeDelimited(result, ourFile, search::DelimitedFormat());
            if (!outcome.ok)
                print(QStringLiteral("export failed: %1\n").arg(outcome.error));
        },
        3);
    const double shellMs = median(
        [&] {
            QProcess p;
            p.setStandardOutputFile(shellFile);
            p.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), QStringLiteral("-header"), file, kSql});
            p.waitForFinished(-1);
        },
        3);
    print(QStringLiteral("export, defaults             %1 ms  %2 MB\n")
              .arg(exportMs, 8, 'f', 0)
              .arg(double(QFileInfo(ourFile).size()) / 1e6, 0, 'f', 1));
    print(QStringLiteral("sqlite3 -csv, same statement %1 ms  %2 MB   ratio %3 (target <= 2)\n")
              .arg(shellMs, 8, 'f', 0)
              .arg(double(QFileInfo(shellFile).size()) / 1e6, 0, 'f', 1)
              .arg(exportMs / shellMs, 0, 'f', 2));
    print(QStringLiteral("peak resident memory         %1 MB   (target < 300 MB)\n").arg(statusMb("VmHWM:"), 8, 'f', 0));
    return 0;
}
