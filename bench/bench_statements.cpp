// Times the commission statements at benchmark size (by default 1 000 000
// places and 10 000 000 bookings): a month's statement of the busiest place
// from the action to its first page shown in the preview, and the totals
// check over every place, each beside SQLite's C API running the same
// statement on the same connection; and the month's statements of every
// place written as one PDF, beside a bare QPainter loop drawing the same
// pages (three of each in turn: medians and their ratio).
//
//   bench_statements [--places N] [MAPPA]
//
// A folder without the store is first filled with the benchmark data.

#include "BareReport.h"
#include "BenchSupport.h"
#include "datastore/Database.h"
#include "datastore/Query.h"
#include "report/DatasetRows.h"
#include "report/ReportLayout.h"
#include "report/ReportOutput.h"
#include "report/ReportPreview.h"
#include "reports/ReportParts.h"
#include "statements/StatementLines.h"
#include "statements/StatementWindow.h"
#include "statements/Statements.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

using namespace lodrin;
using namespace lodrin::statements;
using bench::print;

namespace {

// The month's statement and its C API counterpart both use this count; the totals check and the
// PDF pair take three runs each.
constexpr int kRuns = 9;
// Keep it odd, so that median() returns a true middle run: with 3 values it reads index 1 after
// sorting.
constexpr int kPdfRuns = 3;
// A factor over the bare loop's median: a bare loop of 2000 ms allows the report up to 3000 ms,
// that value included. Missing it changes the printed verdict, not the exit code.
constexpr double kPdfRatioGoal = 1.5;

// Results are added here because a write to a volatile must really happen, so the compiler cannot
// drop the work that produced them.
volatile qsizetype sink = 0;

// The caller decides met, since one goal is an absolute time and the other a multiple of the
// floor. With ours 50 and floor 20 the ratio column reads 2.5×; a floor of zero prints 0.0×
// instead of dividing. The operation text is substituted first, so it must not hold place markers
// such as %2, which the later arg calls would fill.
void line(const QString &operation, double ours, double floor, const QString &goal, bool met)
{
    print(QStringLiteral("%1 %2 %3 %4  %5 (%6)\n")
              .arg(operation, -46)
              .arg(QString::number(ours, 'f', 2), 9)
              .arg(QString::number(floor, 'f', 2), 10)
              .arg(QString::number(floor > 0 ? ours / floor : 0, 'f', 1) + QStringLiteral("×"), 7)
              .arg(bench::verdict(met), goal));
}

// Takes a copy, so sorting leaves the caller's vector in run order. An even count gives the upper
// of the two middle values (index 2 of 4), and an empty vector makes at() throw.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Gives yyyy-MM-dd, whose text order is also date order, as the >= and <= on dat_tol in the
// hand-written SQL need.
QString iso(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

} // namespace

int main(int argc, char *argv[])
{
    // The preview is a widget: offscreen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is constructed, so the variable above has to
    // be set before it.
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // The test is whether a value is present, not what it is: an exit code of 0 also ends the
    // program here.
    if (const std::optional<int> created = bench::createStoreIfAsked(args))
        return *created;
    Database db(QStringLiteral("bench"));
    const int places = bench::openSizedStore(args, 1000000, QStringLiteral("usage: bench_statements [--places N] [MAPPA]\n"), db);
    // Zero ends with exit code 2 and a negative result with 1; only a positive number of places
    // goes on to the measurements.
    if (places <= 0)
        return places == 0 ? 2 : 1;
    // The handle belongs to db's connection, so both sides share one page cache, and it must not
    // be used after db.close().
    sqlite3 *raw = Database::rawHandle(db.connection());
    // A missing value turns into a null QVariant, which the callers' conversions read as 0 or an
    // empty string.
    const auto scalar = [&db](const QString &sql) { return Query::scalar(db, sql).value_or(QVariant()); };
    const int busiest = bench::busiestPlace(db);
    // The busiest month of that place, by arrival.
    const QDate month = QDate::fromString(
        scalar(QStringLiteral("SELECT substr(dat_tol, 1, 7) || '-01' FROM foglalas WHERE ugyfel = %1 "
                              "GROUP BY substr(dat_tol, 1, 7) ORDER BY COUNT(*) DESC LIMIT 1")
                   .arg(busiest))
            .toString(),
        Qt::ISODate);
    // Both ends of the period are inclusive: from 2024-02-01, adding 29 - 1 days gives 2024-02-29.
    const QDate last = month.addDays(month.daysInMonth() - 1);
    print(QStringLiteral("%1 bookings over %2 places; the busiest place, ugyfel=%3, month %4\n\n")
              .arg(bench::withSpaces(scalar(QStringLiteral("SELECT COUNT(*) FROM foglalas")).toLongLong()))
              .arg(bench::withSpaces(scalar(QStringLiteral("SELECT COUNT(*) FROM ugyfel")).toLongLong()))
              .arg(busiest)
              .arg(month.toString(QStringLiteral("yyyy-MM"))));
    print(QStringLiteral("%1 %2 %3 %4\n")
              .arg(QStringLiteral("operation (median of %1 warm runs)").arg(kRuns), -46)
              .arg(QStringLiteral("ours ms"), 9)
              .arg(QStringLiteral("C API ms"), 10)
              .arg(QStringLiteral("ratio"), 7));

    // The statement: composed, its rows, the agency, the layout and the
    // preview with its first page painted.
    int lines = 0;
    const double statement = bench::medianMs(
        [&] {
            // All objects are built inside the lambda, so every run pays for the whole path again.
            // They are destroyed in reverse order, the preview before the layout and the layout
            // before its rows; keep the declarations in this order.
            QList<CommissionStatement> list;
            QString error;
            if (!Register(db).compose({busiest}, month, last, Basis::Arrival, &list, &error))
                print(QStringLiteral("  compose failed: %1\n").arg(error));
            lines = list.isEmpty() ? 0 : int(list.first().lines.size());
            Agency agency;
            readAgency(db, &agency, &error);
            StatementLines rows;
            rows.setStatements(list);
            report::DatasetRows source(rows);
            report::ReportLayout layout(TqrElszamolas(agency, list), source, QDateTime::currentDateTime());
            report::ReportPreview preview(layout);
            preview.show();
            // grab() renders the widget before it returns, which puts the painting inside the
            // timed span without an event loop. The child is found by its object name, so renaming
            // it in the preview breaks this line.
            sink = sink + preview.findChild<QWidget *>(QStringLiteral("pageView"))->grab().width();
        },
        kRuns, true);
    // Keep this in step with the query behind compose(), or the two times stop being comparable.
    // The outer joins keep bookings that have no matching foglalo or fizmod row, and the last sort
    // key settles ties between equal dat_tol and foglalaz.
    const QString linesSql =
        QStringLiteral("SELECT foglalas.foglalaz, foglalo.foglalo_nev, foglalas.dat_tol, foglalas.dat_ig, coalesce(foglalas.nap, 0), "
                       "coalesce(foglalas.letszam_felnott, 0) + coalesce(foglalas.letszam_gyerek, 0), fizmod.fizmod_nev, "
                       "coalesce(foglalas.ossz_dij, 0), coalesce(foglalas.jutalek, 0), coalesce(foglalas.ossz_jut, 0), "
                       "coalesce(foglalas.ar_fogl, 0), coalesce(foglalas.ar_helyszin, 0) FROM foglalas "
                       "LEFT OUTER JOIN foglalo ON (foglalo.foglalo = foglalas.foglalo) "
                       "LEFT OUTER JOIN fizmod ON (fizmod.fizmod = foglalas.fizmod) "
                       "WHERE foglalas.ugyfel = %1 AND foglalas.dat_tol >= '%2' AND foglalas.dat_tol <= '%3' "
                       "ORDER BY foglalas.dat_tol, foglalas.foglalaz, foglalas.foglalas")
            .arg(busiest)
            .arg(iso(month), iso(last));
    const double statementFloor = bench::medianMs([&] { sink = sink + bench::stepAll(raw, linesSql); }, kRuns, true);
    // The floor only steps the rows, with no layout or painting, so the goal is a fixed time and
    // the ratio is just shown.
    line(QStringLiteral("month statement, %1 lines, first page shown").arg(lines), statement, statementFloor,
           QStringLiteral("< 100 ms"), statement < 100);

    // The totals check over every place: one grouping of the bookings
    // joined to the places.
    int differing = 0;
    const double totals = bench::medianMs(
        [&] {
            QList<TotalsRow> rows;
            QString error;
            if (!totalsDifferences(db, 0, &rows, &error))
                print(QStringLiteral("  totals failed: %1\n").arg(error));
            differing = int(rows.size());
        },
        3, true);
    // Places without bookings stay in through the outer join with sums of 0, so a stored total of
    // 120 there counts as differing. The 0.005 limit absorbs floating-point noise: 100.004 against
    // 100 passes, 100.01 is listed.
    const QString totalsSql = QStringLiteral(
        "SELECT ugyfel.ugyfel, ugyfel.ugyfel_nev, coalesce(ugyfel.ossz_dij, 0), coalesce(ugyfel.ossz_jut, 0), "
        "coalesce(s.dij, 0), coalesce(s.jut, 0) FROM ugyfel LEFT OUTER JOIN "
        "(SELECT ugyfel, sum(ossz_dij) AS dij, sum(ossz_jut) AS jut FROM foglalas GROUP BY ugyfel) s "
        "ON (s.ugyfel = ugyfel.ugyfel) WHERE (abs(coalesce(ugyfel.ossz_dij, 0) - coalesce(s.dij, 0)) >= 0.005 "
        "OR abs(coalesce(ugyfel.ossz_jut, 0) - coalesce(s.jut, 0)) >= 0.005) ORDER BY ugyfel.ugyfel_nev, ugyfel.ugyfel");
    const double totalsFloor = bench::medianMs([&] { sink = sink + bench::stepAll(raw, totalsSql); }, 3, true);
    line(QStringLiteral("totals check, all places (%1 differ)").arg(bench::withSpaces(differing)), totals, totalsFloor,
           QStringLiteral("≤ 2× C API"), totals <= 2 * totalsFloor);

    // Every place's statement of the month as one PDF (the register without
    // a filter), beside the bare loop over the same rows.
    QElapsedTimer composing;
    // Covers reading the ids, composing, the agency and filling the rows; this time is printed
    // separately and is not part of the PDF figures.
    composing.start();
    QList<int> everyPlace;
    {
        Query ids(db);
        ids.setSql(QStringLiteral("SELECT ugyfel FROM ugyfel ORDER BY ugyfel"));
        ids.open();
        for (int row = 0; row < ids.recordCount(); ++row)
            everyPlace.append(ids.valueAt(row, 0).toInt());
    }
    QList<CommissionStatement> all;
    QString error;
    // A failure here ends the program, unlike in the timed runs above, because both PDF sides draw
    // from this list.
    if (!Register(db).compose(everyPlace, month, last, Basis::Arrival, &all, &error)) {
        print(QStringLiteral("compose failed: %1\n").arg(error));
        return 1;
    }
    Agency agency;
    readAgency(db, &agency, &error);
    StatementLines allRows;
    allRows.setStatements(all);
    print(QStringLiteral("\nevery place's statement of %1: %2 places, %3 lines, composed in %4 s\n")
              .arg(month.toString(QStringLiteral("yyyy-MM")))
              .arg(bench::withSpaces(all.size()))
              .arg(bench::withSpaces(allRows.recordCount()))
              .arg(composing.elapsed() / 1000.0, 0, 'f', 1));
    const report::ReportDescription description = TqrElszamolas(agency, all);
    // The directory and its PDFs are deleted when this goes out of scope; each run writes to the
    // same two file names.
    QTemporaryDir out;
    std::vector<double> bareMs, reportMs;
    int barePages = 0, reportPages = 0;
    // Alternating the two sides within each run spreads slow drift in machine load over both.
    for (int run = 1; run <= kPdfRuns; ++run) {
        report::DatasetRows source(allRows);
        QElapsedTimer t;
        t.start();
        barePages = bench::drawBareReport(description, source, out.filePath(QStringLiteral("bare.pdf")),
                                          QDateTime::currentDateTime());
        bareMs.push_back(t.nsecsElapsed() / 1e6);
        // Restarting the clock leaves the bare loop out, while building the layout counts towards
        // the report's time.
        t.start();
        report::ReportLayout layout(description, source, QDateTime::currentDateTime());
        if (!report::writePdf(layout, out.filePath(QStringLiteral("report.pdf")), &error, &reportPages))
            print(QStringLiteral("  PDF failed: %1\n").arg(error));
        reportMs.push_back(t.nsecsElapsed() / 1e6);
        print(QStringLiteral("  run %1: bare loop %2 ms (%3 pages), report %4 ms (%5 pages)\n")
                  .arg(run)
                  .arg(bareMs.back(), 0, 'f', 0)
                  .arg(barePages)
                  .arg(reportMs.back(), 0, 'f', 0)
                  .arg(reportPages));
    }
    // The ratio is taken between the two medians, not run by run: bare 100, 110, 200 and report
    // 150, 140, 160 give 150 / 110, about 1.36.
    const double bare = median(bareMs), full = median(reportMs);
    print(QStringLiteral("every place as PDF, median of %1: report %2 ms, bare loop %3 ms: %4× (%5 ≤ %6×)\n")
              .arg(kPdfRuns)
              .arg(full, 0, 'f', 0)
              .arg(bare, 0, 'f', 0)
              .arg(full / bare, 0, 'f', 2)
              .arg(bench::verdict(full <= kPdfRatioGoal * bare))
              .arg(kPdfRatioGoal));
    db.close();
    return 0;
}
