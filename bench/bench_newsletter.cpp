// The newsletter list of 100 000 places: our rebuild (the store's table in
// one transaction, emil.DB written, flushed, read back and renamed, then the
// commit) against the floor of the same work: SQLite's C API reading the same
// rows and pxlib writing the same records (in memory, as it must seek back
// for every record, then written and flushed). The target is our rebuild
// within twice the floor.
//
//   bench_newsletter [--places N] [MAPPA]
//
// The store holds places only (build/bench/data-newsletter-N, made once and
// kept); the rebuild writes its table and emil.DB there.

#include "BenchSupport.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "demodata/DemoData.h"
#include "shell/core/Newsletter.h"
#include "ParadoxWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

extern "C" {
#include <paradox.h>
}

using namespace lodrin;
using bench::print;

namespace {

constexpr int kRuns = 3;
constexpr double kTargetRatio = 2.0;

// The rows the list is made of, in its order.
const char *const kSourceSql =
    "SELECT cim, ugyfel_nev FROM ("
    "  SELECT CASE WHEN trim(coalesce(kapcs_emil, '')) <> '' THEN kapcs_emil ELSE tul_emil END AS cim,"
    "         ugyfel_nev, sorszam, ugyfel FROM ugyfel)"
    " WHERE trim(coalesce(cim, '')) <> '' ORDER BY sorszam, ugyfel";

bool ensurePlaces(const QString &folder, int places)
{
    if (QFileInfo::exists(Database::storePath(folder)))
        return true;
    print(QStringLiteral("Creating %1: %2 places...\n").arg(QDir::toNativeSeparators(folder)).arg(places));
    QElapsedTimer t;
    t.start();
    QString error;
    const demodata::Scale scale{places, places / 5, 0, 0};
    if (!datafolder::create(folder, QStringLiteral("bench"), QStringLiteral("bench"), &error,
                            [&scale](QSqlDatabase &db, QString *e) { return demodata::fill(db, scale, 1, e); })) {
        print(error + QLatin1Char('\n'));
        return false;
    }
    print(QStringLiteral("Created in %1 s\n\n").arg(double(t.elapsed()) / 1000.0, 0, 'f', 1));
    return true;
}

// The floor: the rows read through the C API and, unless `readOnly`, handed
// to pxlib, the table written and flushed. The number of records, or -1.
int floorRun(const QString &folder, const QString &out, bool readOnly = false)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(Database::storePath(folder)).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, kSourceSql, -1, &stmt, nullptr);
    int records = 0;
    {
        test::ParadoxWriter writer(out,
                                   {{QStringLiteral("emil"), pxfAlpha, 100},
                                    {QStringLiteral("nev"), pxfAlpha, 100},
                                    {QStringLiteral("kuldve"), pxfLogical, 1},
                                    {QStringLiteral("csoport"), pxfLong, 4},
                                    {QStringLiteral("vnev"), pxfAlpha, 50},
                                    {QStringLiteral("knev"), pxfAlpha, 50},
                                    {QStringLiteral("honap"), pxfLong, 4},
                                    {QStringLiteral("nap"), pxfLong, 4}});
        QVariantList values{QString(), QString(), false, 0, QVariant(), QVariant(), 0, 0};
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            values[0] = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)),
                                          sqlite3_column_bytes(stmt, 0));
            values[1] = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)),
                                          sqlite3_column_bytes(stmt, 1));
            if (!readOnly && !writer.add(values))
                return -1;
            ++records;
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    const int fd = ::open(QFile::encodeName(out).constData(), O_RDONLY);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return synced ? records : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int places = bench::kDefaultPlaces;
    if (args.size() >= 2 && args.first() == QLatin1String("--places")) {
        places = args.at(1).toInt();
        args = args.mid(2);
    }
    const QString folder = args.value(0, QStringLiteral(LODRIN_BENCH_ROOT "/data-newsletter-%1").arg(places));
    if (places <= 0 || !ensurePlaces(folder, places))
        return 1;
    bench::printLoadAverage();

    Database db;
    QString error;
    if (!db.open(folder, &error)) {
        print(error + QLatin1Char('\n'));
        return 1;
    }
    int addresses = 0;
    const double oursMs = bench::medianMs(
        [&] {
            const std::optional<int> count = rebuildNewsletterList(db, &error);
            if (!count)
                print(QStringLiteral("  rebuild failed: %1\n").arg(error));
            addresses = count.value_or(-1);
        },
        kRuns, true);
    db.close();

    const QString floorFile = QDir(folder).filePath(QStringLiteral("floor.DB"));
    int floorRecords = 0;
    const double readMs = bench::medianMs([&] { floorRun(folder, floorFile, true); }, kRuns, true);
    const double floorMs = bench::medianMs([&] { floorRecords = floorRun(folder, floorFile); }, kRuns, true);
    QFile::remove(floorFile);
    if (addresses < 0 || floorRecords != addresses) {
        print(QStringLiteral("The floor wrote %1 records, the rebuild %2.\n").arg(floorRecords).arg(addresses));
        return 1;
    }

    print(QStringLiteral("newsletter list: %1 places, %2 addresses, median of %3 warm runs\n\n")
              .arg(places)
              .arg(addresses)
              .arg(kRuns));
    print(QStringLiteral("  %1 %2 ms\n").arg(QStringLiteral("ours (table + emil.DB checked and flushed)"), -50).arg(oursMs, 8, 'f', 0));
    print(QStringLiteral("  %1 %2 ms\n").arg(QStringLiteral("floor: C API read + pxlib write + flush"), -50).arg(floorMs, 8, 'f', 0));
    print(QStringLiteral("  %1 %2 ms\n").arg(QStringLiteral("  of which the C API read"), -50).arg(readMs, 8, 'f', 0));
    const double goal = kTargetRatio * floorMs;
    print(QStringLiteral("  %1 %2 ms  %3 (%4x the floor)\n")
              .arg(QStringLiteral("goal: within %1x the floor").arg(kTargetRatio, 0, 'f', 0), -50)
              .arg(goal, 8, 'f', 0)
              .arg(bench::verdict(oursMs <= goal))
              .arg(oursMs / floorMs, 0, 'f', 2));
    return 0;
}
