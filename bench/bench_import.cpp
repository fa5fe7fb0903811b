// The import of a Paradox data folder of benchmark size: 100 000 places,
// 20 000 bookers, 1 000 000 bookings and 200 000 notes, with memos, written
// by the tests' fixture writer over pxlib into build/bench/paradox-100000
// (once, in a child process, and kept). Prints the import's time and peak
// resident memory against their targets (60 s, 300 MB), and beside them the
// time pxlib alone takes to read the same tables record by record
// (PX_get_record and its field getters; no memos, which it cannot read here)
// and the time of our reader over every field, memos included.
//
//   bench_import [PARADOX_MAPPA]

#include "BenchSupport.h"
#include "maintenance/Maintenance.h"
#include "paradox/ParadoxTable.h"
#include "ParadoxWriter.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <vector>

extern "C" {
#include <paradox.h>
}

using namespace lodrin;
using bench::print;

namespace {

// The count is part of the default folder's name, so a new value here leads to a newly written
// folder. The other three counts are not: after changing one of them, a folder that already has
// its marker is used as it stands until it is deleted.
constexpr int kPlaces = 100000;
constexpr int kBookers = 20000;
constexpr int kBookings = 1000000;
constexpr int kNotes = 200000;
constexpr double kTargetSeconds = 60;
constexpr double kTargetMb = 300;
// Name of an empty file created after the last table. Its presence alone decides whether the
// folder is reused, so a run stopped halfway leaves no marker and the next run writes the tables
// again.
const QString kDoneMarker = QStringLiteral("kesz");

const QStringList kWords{
    QStringLiteral("Napfény"), QStringLiteral("Őrség"),   QStringLiteral("Tűzrakó"), QStringLiteral("Kúria"),
    QStringLiteral("Vendégház"), QStringLiteral("Panzió"), QStringLiteral("Erdőszéli"), QStringLiteral("Üdülő"),
    QStringLiteral("Balatoni"), QStringLiteral("Hegyvidéki"), QStringLiteral("Szőlőskert"), QStringLiteral("Ház"),
};
const QStringList kCities{QStringLiteral("Siófok"), QStringLiteral("Eger"), QStringLiteral("Őriszentpéter"),
                          QStringLiteral("Hévíz"), QStringLiteral("Tihany"), QStringLiteral("Gyula")};

// Draws with repetition, one draw for each word. The number of draws matters: asking for one word
// more shifts every later value taken from the same generator.
QString words(QRandomGenerator &r, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out.append(kWords[r.bounded(int(kWords.size()))]);
    return out.join(QLatin1Char(' '));
}

// Calls the row function with the numbers 1 to rows, which the callers use as keys, and stops at
// the first record the writer refuses. The name must be one the schema knows, since the definition
// is dereferenced at once.
bool writeTable(const QString &folder, const QString &name, int rows,
                const std::function<QVariantMap(int, QRandomGenerator &)> &row)
{
    const TableDef *table = schema::table(name);
    // Columns and the number of key fields come from the application's own schema. A schema change
    // therefore reaches the benchmark only when the folder is written anew.
    test::ParadoxWriter writer(QDir(folder).filePath(name + QStringLiteral(".DB")),
                               test::ParadoxWriter::columnsFor(*table), 1250, int(table->primaryKey.size()));
    // Each table has its own generator, seeded from its name, so a change in the draws of one
    // table leaves the values of the others alone.
    QRandomGenerator r(quint32(qHash(name)));
    for (int i = 1; i <= rows; ++i)
        if (!writer.add(row(i, r)))
            return false;
    return true;
}

// Bookings spread over the places with fees known beforehand, so that the
// places' totals can match them; every thousandth place's do not, as in a
// real folder, and the import lists those.
int placeOf(int booking)
{
    // 7919 shares no factor with 100 000, so any 100 000 consecutive bookings reach each place
    // once, and the million gives each place ten. Booking 1 falls on place 7920, booking 13 on
    // 2948 (102 947 modulo 100 000, plus 1). The product reaches about 7.9 billion, beyond a
    // 32-bit int, hence the widening before the multiplication.
    return 1 + int((qint64(booking) * 7919) % kPlaces);
}

double feeOf(int booking)
{
    // Runs from 10 000 to 290 000 in whole ten thousands: booking 1 costs 20 000, booking 28 costs
    // 290 000 and booking 29 is back at 10 000. Whole amounts of this size add up exactly in a
    // double, so the order of summing cannot change a total.
    return 10000.0 * (1 + booking % 29);
}

// Runs in the child process, and its result is the exit code: 0 when all tables and the marker are
// there, otherwise 1. The tables are chained with &&, so the first failure keeps the rest from
// being written.
int writeFolder(const QString &folder)
{
    QDir().mkpath(folder);
    const QDate start(2015, 1, 1);
    // Indexed by place number, with element 0 unused. The sums are made beforehand because the
    // places are written before the bookings; that works as long as placeOf and feeOf depend on
    // the booking number alone.
    std::vector<double> totals(kPlaces + 1, 0.0);
    for (int i = 1; i <= kBookings; ++i)
        totals[size_t(placeOf(i))] += feeOf(i);
    const bool ok =
        writeTable(folder, QStringLiteral("felhasznalo"), 1, [](int, QRandomGenerator &) {
            return QVariantMap{{QStringLiteral("felhasznalo"), QStringLiteral("admin")}, {QStringLiteral("jelszo"), QStringLiteral("titok")}};
        })
        && writeTable(folder, QStringLiteral("tipus"), 10, [](int i, QRandomGenerator &r) {
               // Keys 1 to 10 are the ones the places refer to with bounded(1, 11), whose upper
               // end is excluded. The two ranges must change together.
               return QVariantMap{{QStringLiteral("tipus"), i}, {QStringLiteral("tipus_nev"), words(r, 1)}};
           })
        && writeTable(folder, QStringLiteral("fizmod"), 5, [](int i, QRandomGenerator &r) {
               // Keys 1 to 5, matched by the bookings' bounded(1, 6).
               return QVariantMap{{QStringLiteral("fizmod"), i}, {QStringLiteral("fizmod_nev"), words(r, 1)}};
           })
        && writeTable(folder, QStringLiteral("ugyfel"), kPlaces, [&totals](int i, QRandomGenerator &r) {
               // Places 1000, 2000 and so on get 1000 more than their bookings add up to, which
               // makes 100 places that disagree. Their ossz_jut, a tenth of this figure, is off by
               // 100 as well.
               const double fees = totals[size_t(i)] + (i % 1000 == 0 ? 1000.0 : 0.0);
               // The braces are evaluated left to right, so the draws follow the order of the
               // fields. The long memo is drawn for every tenth place only; the others get a null
               // value.
               return QVariantMap{{QStringLiteral("ugyfel"), i},
                                  {QStringLiteral("ugyfel_nev"), words(r, 3)},
                                  {QStringLiteral("sorszam"), i},
                                  {QStringLiteral("tipus"), r.bounded(1, 11)},
                                  {QStringLiteral("aktiv"), r.bounded(10) ? QStringLiteral("I") : QStringLiteral("N")},
                                  {QStringLiteral("cim_irsz"), QString::number(r.bounded(1000, 9999))},
                                  {QStringLiteral("cim_varos"), kCities[r.bounded(int(kCities.size()))]},
                                  {QStringLiteral("cim_cim"), words(r, 2) + QStringLiteral(" utca 1.")},
                                  {QStringLiteral("kapcsolat"), words(r, 2)},
                                  {QStringLiteral("kapcs_mobil"), QStringLiteral("+36 30 123 4567")},
                                  {QStringLiteral("jutalek"), 10.0},
                                  {QStringLiteral("ossz_dij"), fees},
                                  {QStringLiteral("ossz_jut"), fees / 10},
                                  {QStringLiteral("megjegyzes"), i % 10 == 0 ? words(r, 20) : QVariant()},
                                  {QStringLiteral("terulet"), r.bounded(1, 21)}};
           })
        && writeTable(folder, QStringLiteral("foglalo"), kBookers, [](int i, QRandomGenerator &r) {
               return QVariantMap{{QStringLiteral("foglalo"), i},
                                  {QStringLiteral("foglalo_nev"), words(r, 2)},
                                  {QStringLiteral("cim_varos"), kCities[r.bounded(int(kCities.size()))]},
                                  {QStringLiteral("emil"), QStringLiteral("vendeg%1@example.org").arg(i)}};
           })
        && writeTable(folder, QStringLiteral("foglalas"), kBookings, [start](int i, QRandomGenerator &r) {
               // Start dates run from 1 January 2015 to 19 March 2023, as the largest offset is
               // 2999 days.
               const QDate from = start.addDays(r.bounded(3000));
               // 1 to 14 nights. The same number gives both dat_ig and nap, so the two agree.
               const int nights = r.bounded(1, 15);
               // Taken from the booking number and not drawn, because the places' totals were
               // summed from the same function.
               const double fee = feeOf(i);
               // The two ar_ fields are halves of the fee and add up to ossz_dij again.
               return QVariantMap{{QStringLiteral("foglalas"), i},
                                  {QStringLiteral("foglalaz"), i},
                                  {QStringLiteral("ugyfel"), placeOf(i)},
                                  {QStringLiteral("dat_tol"), from},
                                  {QStringLiteral("dat_ig"), from.addDays(nights)},
                                  {QStringLiteral("nap"), nights},
                                  {QStringLiteral("foglalo"), r.bounded(1, kBookers + 1)},
                                  {QStringLiteral("letszam_felnott"), r.bounded(1, 5)},
                                  {QStringLiteral("letszam_gyerek"), r.bounded(0, 3)},
                                  {QStringLiteral("fizmod"), r.bounded(1, 6)},
                                  {QStringLiteral("jutalek"), 10.0},
                                  {QStringLiteral("ossz_dij"), fee},
                                  {QStringLiteral("ossz_jut"), fee / 10},
                                  {QStringLiteral("megjegyzes"), i % 20 == 0 ? words(r, 4) : QVariant()},
                                  {QStringLiteral("ar_fogl"), fee / 2},
                                  {QStringLiteral("ar_helyszin"), fee / 2}};
           })
        && writeTable(folder, QStringLiteral("ugyf_megj"), kNotes, [start](int i, QRandomGenerator &r) {
               // The + 1 lets the last place be drawn too. The memos are 3 to 39 words long, so
               // their sizes vary.
               return QVariantMap{{QStringLiteral("ugyf_megj"), i},
                                  {QStringLiteral("ugyfel"), r.bounded(1, kPlaces + 1)},
                                  {QStringLiteral("datum"), start.addDays(r.bounded(3000))},
                                  {QStringLiteral("rovid"), words(r, 3)},
                                  {QStringLiteral("megjegyzes"), words(r, r.bounded(3, 40))}};
           });
    if (!ok)
        return 1;
    QFile marker(QDir(folder).filePath(kDoneMarker));
    // Opening for writing is enough to create the file; nothing is put in it. If that fails the
    // child reports failure, although the tables are written.
    return marker.open(QIODevice::WriteOnly) ? 0 : 1;
}

// Every record through PX_get_record and the getter of each field's type.
qint64 readWithPxlib(const QString &path)
{
    // Returns the number of values that are not null, or -1 if the table cannot be opened.
    pxdoc_t *doc = PX_new();
    if (PX_open_file(doc, QFile::encodeName(path).constData()) < 0) {
        PX_delete(doc);
        return -1;
    }
    const int count = PX_get_num_fields(doc);
    pxfield_t *fields = PX_get_fields(doc);
    // One buffer serves all records, so a record's fields must be read before the next is fetched.
    std::vector<char> record(size_t(PX_get_recordsize(doc)));
    qint64 values = 0;
    const int records = PX_get_num_records(doc);
    for (int r = 0; r < records; ++r) {
        // An unreadable record ends the loop, and the count reached so far is returned.
        if (!PX_get_record(doc, r, record.data()))
            break;
        char *at = record.data();
        // The offset moves on by the length of the field just handled, before f is raised, so
        // fields of types not read here are stepped over as well.
        for (int f = 0; f < count; at += fields[f].px_flen, ++f) {
            switch (fields[f].px_ftype) {
            case pxfAlpha: {
                char *v = nullptr;
                if (PX_get_data_alpha(doc, at, fields[f].px_flen, &v) > 0 && v) {
                    ++values;
                    // The string was allocated by pxlib through the document, so it goes back
                    // through the document's own free function.
                    doc->free(doc, v);
                }
                break;
            }
            case pxfLong: case pxfAutoInc: case pxfDate: {
                long v = 0;
                // The comparison adds 1 for a value and 0 for a null or an error.
                values += PX_get_data_long(doc, at, 4, &v) > 0;
                break;
            }
            case pxfNumber: {
                double v = 0;
                values += PX_get_data_double(doc, at, 8, &v) > 0;
                break;
            }
            // Every type not named above lands here too, so this count can be lower than our
            // reader's.
            default: break; // memos: pxlib aborts on a real .MB
            }
        }
    }
    PX_close(doc);
    PX_delete(doc);
    return values;
}

// Counts the non-null values of all fields, and returns -1 on failure even if some records were
// already counted. A table without a memo file is read without one.
qint64 readWithOurs(const QString &folder, const QString &name)
{
    paradox::ParadoxTable table(QDir(folder).filePath(name + QStringLiteral(".DB")));
    const QString memo = QDir(folder).filePath(name + QStringLiteral(".MB"));
    if (QFile::exists(memo))
        table.setMemoFile(memo);
    QString error;
    if (!table.open(&error)) {
        print(error + QLatin1Char('\n'));
        return -1;
    }
    QList<int> all;
    for (int i = 0; i < table.fields().size(); ++i)
        all.append(i);
    qint64 values = 0;
    const bool ok = table.readRecords(all, [&values](int, const QVariantList &v, QString *) {
        for (const QVariant &x : v)
            values += !x.isNull();
        return true;
    }, &error);
    if (!ok)
        print(error + QLatin1Char('\n'));
    return ok ? values : -1;
}

// Feedback for a run with nobody watching: errors are printed, progress is dropped, questions are
// answered with no, and log lines are kept so that main can pick the summary out of them once the
// clock has stopped.
class Quiet : public MaintenanceFeedback
{
public:
    void setStatus(const QString &) override {}
    void startProgress(int) override {}
    void stepProgress() override {}
    void resetProgress() override {}
    void error(const QString &text) override { print(text + QLatin1Char('\n')); }
    void info(const QString &) override {}
    bool ask(const QString &) override { return false; }
    void log(const QString &line) override { lines.append(line); }
    void generalError(const QString &text) override { print(text + QLatin1Char('\n')); }
    QStringList lines;
};

} // namespace

// Serves two processes: called with --write and a folder it only generates the data, otherwise it
// measures, starting itself in the first role when the marker is missing.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args.at(0) == QLatin1String("--write"))
        return writeFolder(args.at(1));
    const QString folder = args.value(0, QStringLiteral(LODRIN_BENCH_ROOT "/paradox-%1").arg(kPlaces));

    if (!QFile::exists(QDir(folder).filePath(kDoneMarker))) {
        print(QStringLiteral("writing the Paradox folder %1 with pxlib (once)…\n").arg(folder));
        QElapsedTimer t;
        t.start();
        // In a child, so that the writer's memory is not counted below.
        if (QProcess::execute(app.applicationFilePath(), {QStringLiteral("--write"), folder}) != 0) {
            print(QStringLiteral("writing the folder failed\n"));
            return 1;
        }
        print(QStringLiteral("written in %1 s\n").arg(t.elapsed() / 1000.0, 0, 'f', 1));
    }
    bench::printLoadAverage();
    print(QStringLiteral("%1 places, %2 bookers, %3 bookings, %4 notes\n\n").arg(kPlaces).arg(kBookers).arg(kBookings).arg(kNotes));

    // The import goes into a subfolder that does not exist yet. The temporary parent is removed
    // with everything in it when main returns, also after a failed import.
    QTemporaryDir targetParent(QStringLiteral(LODRIN_BENCH_ROOT "/import-XXXXXX"));
    const QString target = targetParent.filePath(QStringLiteral("uj"));
    Quiet feedback;
    QElapsedTimer t;
    t.start();
    if (!Maintenance(feedback).importParadox(folder, target))
        return 1;
    const double seconds = t.elapsed() / 1000.0;
    // The high-water mark covers the whole process and does not fall again, so it has to be read
    // here, before the readers below can raise it.
    const double peak = bench::statusMb("VmHWM:");
    print(QStringLiteral("import: %1 s (target under %2 s): %3\n").arg(seconds, 0, 'f', 1).arg(kTargetSeconds).arg(bench::verdict(seconds < kTargetSeconds)));
    print(QStringLiteral("peak resident memory: %1 MB (target under %2 MB): %3\n")
              .arg(peak, 0, 'f', 0).arg(kTargetMb).arg(bench::verdict(peak > 0 && peak < kTargetMb)));
    // The table lines and the section headings of the summary.
    for (const QString &line : std::as_const(feedback.lines))
        if ((line.startsWith(QStringLiteral("  ")) && line.contains(QStringLiteral(".DB:"))) || line.endsWith(QStringLiteral(": 0"))
            || line.startsWith(QStringLiteral("Szálláshelyek")))
            print(line + QLatin1Char('\n'));

    // The import has just gone through this folder, so these times are normally those of files
    // already in the system's cache.
    print(QStringLiteral("\nreading the same tables (every field):\n"));
    for (const QString &name : {QStringLiteral("ugyfel"), QStringLiteral("foglalo"), QStringLiteral("foglalas"), QStringLiteral("ugyf_megj")}) {
        t.restart();
        const qint64 px = readWithPxlib(QDir(folder).filePath(name + QStringLiteral(".DB")));
        const double pxSeconds = t.elapsed() / 1000.0;
        t.restart();
        const qint64 ours = readWithOurs(folder, name);
        const double oursSeconds = t.elapsed() / 1000.0;
        // The two value counts are shown side by side, not compared; -1 marks a table that reader
        // could not read.
        print(QStringLiteral("  %1: pxlib alone (PX_get_record, no memos) %2 s, %3 values; our reader %4 s, %5 values\n")
                  .arg(name, -10).arg(pxSeconds, 0, 'f', 2).arg(px).arg(oursSeconds, 0, 'f', 2).arg(ours));
    }
    return 0;
}
