// Times the full list of places (TqrUgyfel) at benchmark size (100 000
// places): the first page in the preview, the whole list written as PDF
// beside a bare QPainter loop that draws the same texts and rules onto a
// QPdfWriter (three of each in turn: medians and their ratio), and SQLite
// reading the same rows in the same order; then the
// booking list (TqrFoglalas) of the place with the most bookings over two
// years, to its first page in the preview.
//
//   bench_reports [MAPPA]
//
// A folder without a store is first filled with the benchmark data, in a
// child process so that the memory figures are those of the reports.

#include "BenchSupport.h"
#include "bookings/BookingReports.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "report/DatasetRows.h"
#include "demodata/DemoData.h"
#include "report/PageCanvas.h"
#include "reports/PlaceReports.h"
#include "places/PlacesTable.h"
#include "datastore/Query.h"
#include "report/ReportFonts.h"
#include "report/ReportLayout.h"
#include "report/ReportOutput.h"
#include "reports/ReportParts.h"
#include "report/ReportPreview.h"
#include "datastore/Table.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPen>
#include <QPdfWriter>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace lodrin;
using bench::print;
using bench::statusMb;
using bench::verdict;

namespace {

constexpr double kFirstPageTargetMs = 1000;
constexpr double kBookingListTargetMs = 1000;
constexpr double kPdfRatioTarget = 1.5;
constexpr double kMemoryTargetMb = 300;
constexpr int kRowsPerPage = 25;
constexpr int kPdfDpi = 1200;
constexpr int kPdfRuns = 3;

const QString kListSelect = QStringLiteral(
    "SELECT ugyfel_nev, sorszam, kapcs_telefon, kapcs_mobil, cim_orszag, cim_irsz, cim_varos, "
    "(SELECT terulet_nev FROM terulet WHERE terulet.terulet = ugyfel.terulet), "
    "(SELECT tipus_nev FROM tipus WHERE tipus.tipus = ugyfel.tipus), cim_cim FROM ugyfel ORDER BY sorszam, rowid");

// The full list's pages drawn by hand, onto a QPdfWriter of the same
// resolution: every text and rule the report prints (header with the agency
// and the column captions, 25 two-line rows, footer with the page number), at
// the same places in the same faces and sizes; only the fitting of texts
// wider than their boxes is left out. The page count.
int bareLoop(Database &db, const Agency &agency, const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(kPdfDpi);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF());
    QPainter p(&writer);
    const auto px = [](double mm) { return mm * kPdfDpi / 25.4; };
    const auto face = [&](double points, bool bold = false, bool italic = false,
                          const QString &family = QStringLiteral("Tahoma")) {
        return QFont(report::qtFont(report::ReportFont{family, points, bold, italic}, kPdfDpi), &writer);
    };
    const QFont title = face(16, true), bold = face(10, true), caption = face(8, false, true), value = face(8);
    const QFont courier = face(8, false, false, QStringLiteral("Courier New"));
    const QFont *current = nullptr; // the font is set only when it changes, as a careful hand would
    QPen rulePen(Qt::black);
    rulePen.setWidthF(px(0.2));
    rulePen.setCapStyle(Qt::FlatCap);
    const auto text = [&](const QFont &font, double x, double y, double w, const QString &s,
                          Qt::Alignment align = Qt::AlignLeft) {
        if (current != &font)
            p.setFont(*(current = &font));
        p.drawText(QRectF(px(x), px(y), px(w), px(5)),
                   int(align | Qt::AlignTop) | Qt::TextSingleLine | Qt::TextDontClip, s);
    };
    const auto rule = [&](double x, double y, double w) {
        p.setPen(rulePen);
        p.drawLine(QPointF(px(x), px(y)), QPointF(px(x + w), px(y)));
        p.setPen(Qt::black);
    };
    const QString printedAt = QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd. HH:mm:ss"));
    const QString web = reportparts::makerWebAddress();
    const auto footer = [&](int page) {
        rule(10, 274.5, 190);
        text(courier, 10, 275.5, 60, QStringLiteral("Lodrin"));
        text(courier, 140, 275.5, 60, printedAt, Qt::AlignRight);
        text(courier, 80, 279, 120, QStringLiteral("Szálláshelyek listája"), Qt::AlignRight);
        text(courier, 10, 282.5, 50, QStringLiteral("oldal: %1").arg(page));
        if (!web.isEmpty())
            text(courier, 60, 282.5, 90, web, Qt::AlignHCenter);
        text(courier, 150, 282.5, 50, QStringLiteral("qrUgyfel"), Qt::AlignRight);
    };
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    q.exec(kListSelect);
    int page = 0;
    int onPage = kRowsPerPage;
    while (q.next()) {
        if (onPage == kRowsPerPage) {
            if (page > 0) {
                footer(page);
                writer.newPage();
            }
            ++page;
            onPage = 0;
            rule(10, 10, 100);
            text(title, 10, 11.5, 100, QStringLiteral("Szálláshelyek listája"));
            text(bold, 10, 20, 100, QStringLiteral("névsorban"));
            rule(10, 25.5, 100);
            rule(120, 10, 80);
            text(bold, 120, 11, 80, agency.name, Qt::AlignRight);
            text(value, 120, 16, 80, agency.irszvaros, Qt::AlignRight);
            text(value, 120, 19.8, 80, agency.cim, Qt::AlignRight);
            text(value, 120, 23.6, 80, agency.telefon, Qt::AlignRight);
            rule(120, 28, 80);
            text(caption, 10, 31, 60, QStringLiteral("Szálláshely"));
            text(caption, 72, 31, 16, QStringLiteral("sorszám"), Qt::AlignHCenter);
            text(caption, 90, 31, 28, QStringLiteral("kapcs.telefon"));
            text(caption, 118, 31, 28, QStringLiteral("kapcs.mobil"));
            text(caption, 146, 31, 54, QStringLiteral("cím"));
            rule(10, 35.2, 190);
        }
        const double y = 35.5 + onPage * 9.5;
        text(bold, 10, y + 0.6, 61, q.value(0).toString());
        // The number as the register shows it (00042).
        text(value, 72, y + 1, 16, QStringLiteral("%1").arg(q.value(1).toLongLong(), 5, 10, QLatin1Char('0')),
             Qt::AlignHCenter);
        const double xs[] = {90, 118, 146, 154, 164};
        const double ws[] = {27, 27, 8, 10, 36};
        for (int c = 2; c <= 6; ++c)
            text(value, xs[c - 2], y + 1, ws[c - 2], q.value(c).toString());
        text(caption, 10, y + 5, 11, QStringLiteral("terület"));
        text(value, 21, y + 5, 26, q.value(7).toString());
        text(caption, 48, y + 5, 8, QStringLiteral("típus"));
        text(value, 56, y + 5, 32, q.value(8).toString());
        text(value, 146, y + 5, 54, q.value(9).toString());
        rule(10, y + 9.2, 190);
        ++onPage;
    }
    footer(page);
    p.end();
    return page;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The CPU time of the process so far.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (const std::optional<int> created = bench::createStoreIfAsked(args))
        return *created;
    const QString folder = args.value(0, bench::storeFolder());
    report::registerReportFonts();
    Database db(QStringLiteral("bench"));
    if (!bench::openStore(db, folder))
        return 1;
    QString error;
    // The register as the main window holds it, open before the action.
    Table places(db, QStringLiteral("ugyfel"));
    setUpPlacesTable(places);
    if (!places.open()) {
        print(places.lastError() + QLatin1Char('\n'));
        return 1;
    }
    print(QStringLiteral("ugyfel %1 rows, register in sorszam order\n\n").arg(places.recordCount()));
    QTemporaryDir out;

    // (a) From the action to the first page painted in the preview.
    double firstPageMs = 0;
    int pagesAtFirst = 0;
    {
        QElapsedTimer t;
        t.start();
        Agency agency;
        readAgency(db, &agency, &error);
        report::DatasetRows rows(places);
        report::ReportLayout layout(TqrUgyfel(agency), rows, QDateTime::currentDateTime());
        report::ReportPreview preview(layout);
        preview.show();
        preview.findChild<QWidget *>(QStringLiteral("pageView"))->grab();
        firstPageMs = double(t.nsecsElapsed()) / 1e6;
        pagesAtFirst = preview.pageCount();
    }
    print(QStringLiteral("%1 %2 ms   target < %3 ms  %4   (%5 page laid out then)\n")
              .arg(QStringLiteral("preview: first page shown"), -40)
              .arg(firstPageMs, 8, 'f', 1)
              .arg(kFirstPageTargetMs)
              .arg(verdict(firstPageMs < kFirstPageTargetMs))
              .arg(pagesAtFirst));

    // (b) SQLite reading the same rows in the same order.
    {
        QElapsedTimer t;
        t.start();
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        q.exec(kListSelect);
        qsizetype n = 0;
        while (q.next())
            for (int c = 0; c < 10; ++c)
                n += q.value(c).toString().size();
        print(QStringLiteral("%1 %2 ms   (%3 characters)\n")
                  .arg(QStringLiteral("SQLite: the same rows, same order"), -40)
                  .arg(double(t.nsecsElapsed()) / 1e6, 8, 'f', 1)
                  .arg(n));
    }

    // (c) The bare loop and the report, in turns, three times each: the
    // medians and their ratio. CPU time is shown beside the wall clock, since
    // on a shared machine it moves less with the load.
    std::vector<double> bareMs, bareCpu, reportMs, reportCpu;
    int barePages = 0;
    int pages = 0;
    const QString barePath = out.filePath(QStringLiteral("bare.pdf"));
    const QString listPath = out.filePath(QStringLiteral("lista.pdf"));
    const auto sizeMb = [](const QString &path) { return double(QFileInfo(path).size()) / 1048576.0; };
    const auto line = [](const QString &what, double ms, double cpu, const QString &rest) {
        print(QStringLiteral("%1 %2 ms   (CPU %3 ms)   %4\n")
                  .arg(what, -40)
                  .arg(ms, 8, 'f', 1)
                  .arg(cpu, 8, 'f', 1)
                  .arg(rest));
    };
    Agency listAgency;
    readAgency(db, &listAgency, &error);
    for (int run = 1; run <= kPdfRuns; ++run) {
        QElapsedTimer t;
        double cpu = cpuMs();
        t.start();
        barePages = bareLoop(db, listAgency, barePath);
        bareMs.push_back(double(t.nsecsElapsed()) / 1e6);
        bareCpu.push_back(cpuMs() - cpu);
        line(QStringLiteral("bare QPainter loop to QPdfWriter (%1)").arg(run), bareMs.back(), bareCpu.back(),
             QStringLiteral("%1 pages, %2 MB").arg(barePages).arg(sizeMb(barePath), 0, 'f', 1));

        cpu = cpuMs();
        t.restart();
        Agency agency;
        readAgency(db, &agency, &error);
        report::DatasetRows rows(places);
        report::ReportLayout layout(TqrUgyfel(agency), rows, QDateTime::currentDateTime());
        if (!report::writePdf(layout, listPath, &error, &pages))
            print(QStringLiteral("  PDF failed: %1\n").arg(error));
        reportMs.push_back(double(t.nsecsElapsed()) / 1e6);
        reportCpu.push_back(cpuMs() - cpu);
        line(QStringLiteral("full list written as PDF (%1)").arg(run), reportMs.back(), reportCpu.back(),
             QStringLiteral("%1 pages, %2 MB").arg(pages).arg(sizeMb(listPath), 0, 'f', 1));
    }
    const double bare = median(bareMs);
    const double full = median(reportMs);
    const double ratio = full / bare;
    line(QStringLiteral("bare loop, median of %1").arg(kPdfRuns), bare, median(bareCpu), QString());
    line(QStringLiteral("full list, median of %1").arg(kPdfRuns), full, median(reportCpu),
         QStringLiteral("%1x the bare loop (CPU %2x), target <= %3x  %4")
             .arg(ratio, 0, 'f', 2)
             .arg(median(reportCpu) / median(bareCpu), 0, 'f', 2)
             .arg(kPdfRatioTarget)
             .arg(verdict(ratio <= kPdfRatioTarget)));
    bench::printLoadAverage();

    // (d) The booking list of the busiest place over two years: from the
    // query to its first page in the preview.
    {
        const QVariant busiest = Query::scalar(db, QStringLiteral("SELECT ugyfel FROM foglalas GROUP BY ugyfel "
                                                                  "ORDER BY COUNT(*) DESC LIMIT 1"))
                                     .value_or(QVariant());
        const QDate last = Query::scalar(db, QStringLiteral("SELECT MAX(dat_tol) FROM foglalas WHERE ugyfel = :p"),
                                         {{QStringLiteral("p"), busiest}})
                               .value_or(QVariant())
                               .toDate();
        const QDate first = last.addYears(-2);
        QElapsedTimer t;
        t.start();
        Agency agency;
        readAgency(db, &agency, &error);
        Query bookings(db);
        prepareFoglalasQuery(bookings, busiest.toInt(), first, last);
        if (!bookings.open()) {
            print(bookings.lastError() + QLatin1Char('\n'));
            return 1;
        }
        report::DatasetRows rows(bookings);
        report::ReportLayout layout(TqrFoglalas(agency, periodLabel(first, last)), rows, QDateTime::currentDateTime());
        report::ReportPreview preview(layout);
        preview.show();
        preview.findChild<QWidget *>(QStringLiteral("pageView"))->grab();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        print(QStringLiteral("\n%1 %2 ms   target < %3 ms  %4   (place %5, %6 bookings)\n")
                  .arg(QStringLiteral("booking list: first page shown"), -40)
                  .arg(ms, 8, 'f', 1)
                  .arg(kBookingListTargetMs)
                  .arg(verdict(ms < kBookingListTargetMs))
                  .arg(busiest.toInt())
                  .arg(bookings.recordCount()));
    }

    const double hwm = statusMb("VmHWM:");
    print(QStringLiteral("\nmemory: VmRSS %1 MB, VmHWM %2 MB (target < %3 MB) %4\n")
              .arg(statusMb("VmRSS:"), 0, 'f', 0)
              .arg(hwm, 0, 'f', 0)
              .arg(kMemoryTargetMb)
              .arg(verdict(hwm < kMemoryTargetMb)));
    return 0;
}
