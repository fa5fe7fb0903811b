// Times the notes journal at benchmark size (200 000 notes over 100 000
// places): opening the journal of the place with the most notes as the
// notes window opens it, and storing a note as "Elfogad" does, each beside
// the same statement run through SQLite's C API on the same connection.
//
//   bench_notes [MAPPA]
//
// The store is the one bench_datastore uses; a folder without one is first
// filled with the benchmark data.

#include "BenchSupport.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "demodata/DemoData.h"
#include "notes/NotesStore.h"
#include "datastore/Query.h"
#include "datastore/Table.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace lodrin;
using bench::print;

namespace {

constexpr double kTargetMs = 50.0;
constexpr int kRuns = 7;
constexpr int kScreenRows = 40;

// The median of kRuns runs, in milliseconds.
double median(const std::function<void()> &work)
{
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        runs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

volatile qsizetype sink = 0;

// SQLite's C API running `sql` on the same connection in this process: the floor of the work.
double floorMs(Database &db, const QString &sql)
{
    sqlite3 *raw = Database::rawHandle(db.connection());
    return median([&] { sink = sink + bench::stepAll(raw, sql); });
}

void report(const QString &operation, double ours, double theirs)
{
    print(QStringLiteral("%1 %2 %3  %4\n")
              .arg(operation, -44)
              .arg(QString::number(ours, 'f', 2), 9)
              .arg(QString::number(theirs, 'f', 2), 11)
              .arg(ours <= kTargetMs ? QStringLiteral("OK") : QStringLiteral("MISS")));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (const std::optional<int> created = bench::createStoreIfAsked(args))
        return *created;
    const QString folder = args.value(0, bench::storeFolder());
    Database db(QStringLiteral("bench"));
    if (!bench::openStore(db, folder))
        return 1;
    const auto scalar = [&db](const QString &sql) { return Query::scalar(db, sql).value_or(QVariant()); };
    const int busiest = scalar(QStringLiteral("SELECT ugyfel FROM ugyf_megj GROUP BY ugyfel ORDER BY COUNT(*) DESC "
                                              "LIMIT 1")).toInt();
    print(QStringLiteral("%1 notes over %2 places; the busiest place, ugyfel=%3, has %4\n\n")
              .arg(scalar(QStringLiteral("SELECT COUNT(*) FROM ugyf_megj")).toLongLong())
              .arg(scalar(QStringLiteral("SELECT COUNT(*) FROM ugyfel")).toLongLong())
              .arg(busiest)
              .arg(scalar(QStringLiteral("SELECT COUNT(*) FROM ugyf_megj WHERE ugyfel = %1").arg(busiest)).toLongLong()));
    print(QStringLiteral("%1 %2 %3  target %4 ms\n")
              .arg(QStringLiteral("operation (median of %1 runs)").arg(kRuns), -44)
              .arg(QStringLiteral("ours ms"), 9)
              .arg(QStringLiteral("C API ms"), 11)
              .arg(kTargetMs, 0, 'f', 0));

    // The journal as the notes window opens it: the cursor, a screen of the
    // grid and the current note's text.
    const double open = median([&] {
        Table notes(db, QStringLiteral("ugyf_megj"));
        prepareJournal(notes, busiest);
        if (!notes.open())
            print(QStringLiteral("  open failed: %1\n").arg(notes.lastError()));
        for (int r = 0; r < std::min(kScreenRows, notes.recordCount()); ++r)
            sink = sink + notes.displayTextAt(r, 2).size() + notes.displayTextAt(r, 3).size();
        sink = sink + notes.value(QStringLiteral("megjegyzes")).toString().size();
    });
    report(QStringLiteral("open the journal of ugyfel=%1").arg(busiest), open,
           floorMs(db, QStringLiteral("SELECT datum, rovid, megjegyzes FROM ugyf_megj WHERE ugyfel = %1 "
                                      "ORDER BY datum DESC, ugyf_megj DESC LIMIT %2")
                           .arg(busiest)
                           .arg(kScreenRows)));

    // "Elfogad" in the journal: the note stored, on disk when post() returns,
    // and the place's notes read again in their order.
    Table notes(db, QStringLiteral("ugyf_megj"));
    prepareJournal(notes, busiest);
    if (!notes.open())
        print(QStringLiteral("  open failed: %1\n").arg(notes.lastError()));
    const double store = median([&] {
        notes.insert();
        notes.setValue(QStringLiteral("ugyfel"), busiest);
        notes.setValue(QStringLiteral("datum"), QDate::currentDate());
        notes.setValue(QStringLiteral("rovid"), QStringLiteral("mérés"));
        notes.setValue(QStringLiteral("megjegyzes"), QStringLiteral("A jegyzet szövege.\nMásodik sor."));
        if (!notes.post())
            print(QStringLiteral("  store failed: %1\n").arg(notes.lastError()));
    });
    const QString insert = QStringLiteral("INSERT INTO ugyf_megj (ugyfel, datum, rovid, megjegyzes) "
                                          "VALUES (%1, date('now'), 'mérés', 'A jegyzet szövege.')")
                               .arg(busiest);
    report(QStringLiteral("store a note of ugyfel=%1").arg(busiest), store, floorMs(db, insert));
    notes.close();

    // The quick note of the register: its own cursor, opened, stored, closed.
    const double quick = median([&] {
        Table quickNotes(db, QStringLiteral("ugyf_megj"));
        prepareJournal(quickNotes, busiest);
        if (!quickNotes.open() || !quickNotes.insert() || !quickNotes.setValue(QStringLiteral("ugyfel"), busiest)
            || !quickNotes.setValue(QStringLiteral("datum"), QDate::currentDate())
            || !quickNotes.setValue(QStringLiteral("rovid"), QStringLiteral("mérés")) || !quickNotes.post())
            print(QStringLiteral("  quick note failed: %1\n").arg(quickNotes.lastError()));
    });
    report(QStringLiteral("quick note: open, store, close"), quick, floorMs(db, insert));

    // The benchmark store is shared: take the measuring notes out again.
    Query::exec(db, QStringLiteral("DELETE FROM ugyf_megj WHERE rovid = 'mérés'"));
    return 0;
}
