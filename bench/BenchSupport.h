#pragma once

// What every benchmark program shares: printing as it goes, the store of
// benchmark size (made once, in a child process, and kept), medians, the
// load of the machine and the memory used.

#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <optional>

struct sqlite3;

namespace lodrin {
class Database;
}

namespace lodrin::bench {

void print(const QString &text);

// A count with its thousands apart: "1 000 000".
QString withSpaces(qint64 n);

// "OK" or "MISS" after a figure and its target.
QString verdict(bool ok);

// A line of /proc/self/status in MB ("VmHWM:" the peak resident memory,
// "VmRSS:" the current one); -1 when it cannot be read.
double statusMb(const char *key);

// Shared machines: the load says how far to trust the figures.
void printLoadAverage();

// The size of the benchmark store unless a program is told otherwise.
constexpr int kDefaultPlaces = 100000;

// The folder of the benchmark store with `places` places (build/bench/data-register-N).
QString storeFolder(int places = kDefaultPlaces);

// The child's part: with the arguments "--create MAPPA [PLACES]" the store
// of benchmark size is made there and the exit code returned; otherwise nullopt.
std::optional<int> createStoreIfAsked(const QStringList &args);

// Makes sure `folder` holds the benchmark store of `places` places, making
// it in a child process of this program (which must call
// createStoreIfAsked first), and says how long that took.
bool ensureStore(const QString &folder, int places = kDefaultPlaces);

// The store of a benchmark sized by "--places N" (`fallback` without it) in
// the folder left in `args` (by default that size's), made when missing and
// opened on `db`: the size; 0 with `usage` printed for a bad argument, −1
// with the reason printed when the store cannot be had.
int openSizedStore(QStringList &args, int fallback, const QString &usage, Database &db);

// The place with the most bookings in `db`.
int busiestPlace(Database &db);

// ensureStore, then the load printed and `db` opened on `folder`; false,
// with the reason printed, when the store cannot be had.
bool openStore(Database &db, const QString &folder, int places = kDefaultPlaces);

// Runs `sql` through SQLite's C API on `db`, stepping every row and reading
// every column as text: the floor of what a grid or a list does with the same
// statement. The bytes read, or -1 with the engine's message printed.
qint64 stepAll(sqlite3 *db, const QString &sql);

// The first `limit` rows of `sql` read as text through SQLite's C API, as a
// plain grid would show them, and the column names in `names` when asked:
// the floor's side of a first screen. Empty, with the engine's message
// printed, when the statement cannot run.
QList<QStringList> textRows(sqlite3 *db, const QString &sql, int limit = std::numeric_limits<int>::max(),
                            QStringList *names = nullptr);

// The median of `runs` timed runs of `work`, in milliseconds; with
// `warmFirst` one untimed run goes first, so that every timed run reads from
// the system's cache.
double medianMs(const std::function<void()> &work, int runs, bool warmFirst = false);

} // namespace lodrin::bench
