// Times the archive of the benchmark data folder (100 000 places, 1 000 000
// bookings) against `zip -1 -r` of the same folder, side by side: the
// archive within 1.5 times the reference is the target. Ours also syncs the
// archive to disk and reads every entry back against its checksum.
//
//   bench_archive [MAPPA]
//
// The store is the one bench_datastore uses; a folder without one is first
// filled with the benchmark data.

#include "BenchSupport.h"
#include "datastore/Database.h"
#include "shell/core/Archive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lodrin;
using bench::print;

namespace {

constexpr int kRuns = 3;
constexpr double kTargetRatio = 1.5;

// Takes a copy, so sorting leaves the caller's runs in order; of three runs it returns the second.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Comes before all else, since ensureStore starts this same program with "--create" and waits
    // for its exit code.
    if (const std::optional<int> created = bench::createStoreIfAsked(args))
        return *created;
    const QString folder = args.value(0, bench::storeFolder());
    if (!bench::ensureStore(folder))
        return 1;
    // Checked up front, so a machine without the reference tool stops before any run is timed.
    if (QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty()) {
        print(QStringLiteral("zip is not installed (scripts/setup.sh installs it).\n"));
        return 1;
    }
    bench::printLoadAverage();
    qint64 folderSize = 0;
    // Adds up the files directly in the folder, hidden ones too; the sum is only printed and plays
    // no part in the ratio.
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        folderSize += f.size();
    print(QStringLiteral("data folder %1: %2 MB\n\n").arg(folder).arg(double(folderSize) / 1048576.0, 0, 'f', 1));

    // Removed with both archives when main returns, so their sizes are read before that.
    QTemporaryDir out;
    const QString ours = out.filePath(QStringLiteral("lodrin.zip"));
    const QString reference = out.filePath(QStringLiteral("zip-1.zip"));
    std::vector<double> oursMs, referenceMs;
    // The two sides take turns within a run, so a slow change in the machine's load falls on both
    // and not on one alone.
    for (int run = 0; run < kRuns; ++run) {
        // zip updates an archive that already exists; without the removal, later runs would time
        // an update instead of a fresh archive.
        QFile::remove(reference);
        QElapsedTimer t;
        // Started before the process, so launching zip counts in the reference time.
        t.start();
        QProcess zip;
        // Together with "." below, this makes the entry names relative to the data folder.
        zip.setWorkingDirectory(folder);
        zip.start(QStringLiteral("zip"), {QStringLiteral("-1"), QStringLiteral("-r"), QStringLiteral("-q"), reference,
                                          QStringLiteral(".")});
        if (!zip.waitForFinished(-1) || zip.exitCode() != 0) {
            print(QStringLiteral("zip failed: %1\n").arg(QString::fromLocal8Bit(zip.readAllStandardError())));
            return 1;
        }
        referenceMs.push_back(double(t.nsecsElapsed()) / 1e6);

        t.restart();
        const ArchiveResult r = archiveDataFolder(StoreAddress::folderStore(folder), ours);
        oursMs.push_back(double(t.nsecsElapsed()) / 1e6);
        // A failure ends the program, so the time just stored never reaches a median.
        if (!r.ok()) {
            print(QStringLiteral("archive failed: %1\n").arg(r.error));
            return 1;
        }
        print(QStringLiteral("run %1: zip -1 -r %2 ms, archive %3 ms\n")
                  .arg(run + 1)
                  .arg(referenceMs.back(), 0, 'f', 0)
                  .arg(oursMs.back(), 0, 'f', 0));
    }
    // The ratio of the medians, not the median of the ratios: ours 900, 1000, 1200 against 700,
    // 750, 800 gives 1000 / 750 = 1.33, within the target.
    const double ratio = median(oursMs) / median(referenceMs);
    print(QStringLiteral("\nmedian of %1: zip -1 -r %2 ms (%3 MB), archive %4 ms (%5 MB)\n")
              .arg(kRuns)
              .arg(median(referenceMs), 0, 'f', 0)
              .arg(double(QFileInfo(reference).size()) / 1048576.0, 0, 'f', 1)
              .arg(median(oursMs), 0, 'f', 0)
              .arg(double(QFileInfo(ours).size()) / 1048576.0, 0, 'f', 1));
    print(QStringLiteral("archive / zip -1 -r = %1 (target at most %2): %3\n")
              .arg(ratio, 0, 'f', 2)
              .arg(kTargetRatio, 0, 'f', 1)
              .arg(ratio <= kTargetRatio ? QStringLiteral("met") : QStringLiteral("MISSED")));
    // A missed target still exits with 0; 1 is kept for a store, a zip or an archive that failed.
    return 0;
}
