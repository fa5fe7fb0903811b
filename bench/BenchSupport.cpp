/*
 * Supplies the benchmark programs with a store to measure, raw SQLite reads to compare against,
 * and timing and printing. A store is made by starting the same program again with `--create`:
 * ensureStore launches that child and createStoreIfAsked is the branch it takes, so a program has
 * to call the latter before anything that may need a store. openSizedStore takes the size from the
 * arguments and goes through openStore, which creates first and opens afterwards. The SQLite
 * helpers work on a connection the caller owns and finalize their own statements.
 */
#include "BenchSupport.h"

#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/Query.h"
#include "demodata/DemoData.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace lodrin::bench {

void print(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    // Flushed each time so that progress shows at once even when the output is a pipe or a file.
    std::fflush(stdout);
}

QString withSpaces(qint64 n)
{
    QString s = QString::number(n);
    // Works from the right, so an insertion does not shift the places still to come: 1234567
    // becomes "1234 567", then "1 234 567".
    for (qsizetype at = s.size() - 3; at > 0; at -= 3)
        s.insert(at, QLatin1Char(' '));
    return s;
}

QString verdict(bool ok)
{
    return ok ? QStringLiteral("OK") : QStringLiteral("MISS");
}

double statusMb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The kernel gives the figure in kB after the key: "VmRSS: 204800 kB" yields 204800 / 1024 =
    // 200.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

void printLoadAverage()
{
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (loadavg.open(QIODevice::ReadOnly))
        print(QStringLiteral("load average: %1\n").arg(QString::fromLatin1(loadavg.readAll().trimmed())));
}

QString storeFolder(int places)
{
    return QStringLiteral(LODRIN_BENCH_ROOT "/data-register-%1").arg(places);
}

std::optional<int> createStoreIfAsked(const QStringList &args)
{
    // Expects the arguments without the program's name. Any other count or first word means a
    // normal run, and the caller goes on.
    if (args.size() < 2 || args.size() > 3 || args.at(0) != QLatin1String("--create"))
        return std::nullopt;
    const int places = args.size() == 3 ? args.at(2).toInt() : kDefaultPlaces;
    QString error;
    const bool ok = datafolder::create(args.at(1), QStringLiteral("bench"), QStringLiteral("bench"), &error,
                                       [places](QSqlDatabase &db, QString *e) {
                                           return demodata::fill(db, demodata::benchScale(places), 1, e);
                                       });
    if (!ok)
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
    return ok ? 0 : 1;
}

bool ensureStore(const QString &folder, int places)
{
    // Only the store file's existence is tested; a store already there is taken as it is, whatever
    // `places` says.
    const QString file = Database::storePath(folder);
    if (QFileInfo::exists(file))
        return true;
    const demodata::Scale scale = demodata::benchScale(places);
    print(QStringLiteral("Creating %1: %2 places, %3 bookers, %4 bookings, %5 notes...\n")
              .arg(QDir::toNativeSeparators(folder))
              .arg(scale.places)
              .arg(scale.bookers)
              .arg(scale.bookings)
              .arg(scale.notes));
    QElapsedTimer t;
    t.start();
    // Filling the store in another process keeps its memory out of this one's VmHWM, a peak that
    // never falls again.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--create"), folder, QString::number(places)});
    // Waits without a time limit, as a large store can take long; a child that could not start
    // also ends up here.
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        print(QStringLiteral("Creating the store failed.\n"));
        return false;
    }
    print(QStringLiteral("Created in %1 s (%2 MB)\n\n")
              .arg(double(t.elapsed()) / 1000.0, 0, 'f', 1)
              .arg(double(QFileInfo(file).size()) / 1048576.0, 0, 'f', 0));
    return true;
}

int openSizedStore(QStringList &args, int fallback, const QString &usage, Database &db)
{
    int places = fallback;
    // Both words are taken out, so what is left first in `args` is the folder. With "--places"
    // last, the value reads as 0, one word is removed and the usage is printed. A negative number
    // is raised to 0 and ends the same way.
    if (const qsizetype at = args.indexOf(QStringLiteral("--places")); at >= 0) {
        places = std::max(0, args.value(at + 1).toInt());
        args.remove(at, std::min<qsizetype>(2, args.size() - at));
    }
    if (places == 0) {
        print(usage);
        return 0;
    }
    return openStore(db, args.value(0, storeFolder(places)), places) ? places : -1;
}

// Gives 0 when the query yields no value; between places with equally many bookings the choice is
// SQLite's.
int busiestPlace(Database &db)
{
    return Query::scalar(db, QStringLiteral("SELECT ugyfel FROM foglalas GROUP BY ugyfel ORDER BY COUNT(*) DESC LIMIT 1"))
        .value_or(QVariant())
        .toInt();
}

bool openStore(Database &db, const QString &folder, int places)
{
    if (!ensureStore(folder, places))
        return false;
    printLoadAverage();
    QString error;
    if (!db.open(folder, &error)) {
        print(error + QLatin1Char('\n'));
        return false;
    }
    return true;
}

QList<QStringList> textRows(sqlite3 *db, const QString &sql, int limit, QStringList *names)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    QList<QStringList> rows;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
        print(QStringLiteral("  sqlite3 failed: %1\n").arg(QString::fromUtf8(sqlite3_errmsg(db))));
        return rows;
    }
    const int columns = sqlite3_column_count(stmt);
    // The names come from the prepared statement, so they are filled in even when no row follows.
    if (names) {
        names->clear();
        for (int c = 0; c < columns; ++c)
            names->append(QString::fromUtf8(sqlite3_column_name(stmt, c)));
    }
    // The limit is tested before stepping, so a limit of 40 never makes SQLite look for a 41st
    // row.
    while (rows.size() < limit && sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                         sqlite3_column_bytes(stmt, c)));
        rows.append(row);
    }
    sqlite3_finalize(stmt);
    return rows;
}

qint64 stepAll(sqlite3 *db, const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
        print(QStringLiteral("  sqlite3 failed: %1\n").arg(QString::fromUtf8(sqlite3_errmsg(db))));
        return -1;
    }
    qint64 bytes = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            bytes += sqlite3_column_text(stmt, c) ? sqlite3_column_bytes(stmt, c) : 0;
    sqlite3_finalize(stmt);
    // The loop ends on an error as well as at the end of the rows; only SQLITE_DONE means that the
    // statement ran through.
    if (rc != SQLITE_DONE) {
        print(QStringLiteral("  sqlite3 failed: %1\n").arg(QString::fromUtf8(sqlite3_errmsg(db))));
        return -1;
    }
    return bytes;
}

double medianMs(const std::function<void()> &work, int runs, bool warmFirst)
{
    if (warmFirst)
        work();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // Five runs give the third smallest time, four the upper of the middle two. `runs` must be at
    // least 1, or there is no element to read.
    return times[times.size() / 2];
}

} // namespace lodrin::bench
