// Times the full list of places (TqrUgyfel) at benchmark size (100 000
// places): the first page in the preview, the whole list written as PDF
// beside a bare QPainter loop that draws the same texts and rules onto a
// QPdfWriter, and SQLite reading the same rows in the same order; then the
// booking list (TqrFoglalas) of the place with the most bookings over two
// years, to its first page in the preview.
//
//   bench_reports [MAPPA]
//
// A folder without a store is first filled with the benchmark data, in a
// child process so that the memory figures are those of the reports.

#include "BenchSupport.h"
#include "BookingReports.h"
#include "DataFolder.h"
#include "Database.h"
#include "DatasetRows.h"
#include "DemoData.h"
#include "PlaceReports.h"
#include "PlacesTable.h"
#include "Query.h"
#include "ReportFonts.h"
#include "ReportLayout.h"
#include "ReportOutput.h"
#include "ReportPreview.h"
#include "Table.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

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

const QString kListSelect = QStringLiteral(
    "SELECT ugyfel_nev, sorszam, kapcs_telefon, kapcs_mobil, cim_orszag, cim_irsz, cim_varos, "
    "(SELECT terulet_nev FROM terulet WHERE terulet.terulet = ugyfel.terulet), "
    "(SELECT tipus_nev FROM tipus WHERE tipus.tipus = ugyfel.tipus), cim_cim FROM ugyfel ORDER BY sorszam, rowid");

// The same texts and rules as the full list, drawn by hand: 25 two-line rows
// a page, a header and a footer on each.
int bareLoop(Database &db, const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF());
    QPainter p(&writer);
    const double k = 1200 / 25.4;
    QFont name(QStringLiteral("Tahoma"));
    name.setPixelSize(int(10 * 1200 / 72.0));
    name.setBold(true);
    QFont small(QStringLiteral("Tahoma"));
    small.setPixelSize(int(8 * 1200 / 72.0));
    QFont courier(QStringLiteral("Courier New"));
    courier.setPixelSize(int(8 * 1200 / 72.0));
    const auto text = [&](double x, double y, double w, const QString &s) {
        p.drawText(QRectF(x * k, y * k, w * k, 5 * k), Qt::AlignLeft | Qt::TextSingleLine, s);
    };
    const auto line = [&](double y) { p.drawLine(QPointF(10 * k, y * k), QPointF(200 * k, y * k)); };
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    q.exec(kListSelect);
    int page = 0;
    int onPage = kRowsPerPage;
    while (q.next()) {
        if (onPage == kRowsPerPage) {
            if (page > 0) {
                p.setFont(courier);
                text(10, 275, 60, QStringLiteral("oldal: %1").arg(page));
                writer.newPage();
            }
            ++page;
            onPage = 0;
            p.setFont(name);
            text(10, 11, 100, QStringLiteral("Szálláshelyek listája"));
            p.setFont(small);
            text(10, 31, 60, QStringLiteral("Szálláshely"));
            line(35.5);
        }
        const double y = 36 + onPage * 9.5;
        p.setFont(name);
        text(10, y, 61, q.value(0).toString());
        p.setFont(small);
        const double xs[] = {72, 90, 118, 146, 154, 164};
        for (int c = 1; c <= 6; ++c)
            text(xs[c - 1], y + 1, 26, q.value(c).toString());
        text(10, y + 5, 11, QStringLiteral("terület"));
        text(21, y + 5, 26, q.value(7).toString());
        text(48, y + 5, 8, QStringLiteral("típus"));
        text(56, y + 5, 32, q.value(8).toString());
        text(146, y + 5, 54, q.value(9).toString());
        line(y + 9.2);
        ++onPage;
    }
    p.setFont(courier);
    text(10, 275, 60, QStringLiteral("oldal: %1").arg(page));
    p.end();
    return page;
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

    // (c) The bare loop, then the report, side by side.
    QElapsedTimer t;
    t.start();
    const int barePages = bareLoop(db, out.filePath(QStringLiteral("bare.pdf")));
    const double bareMs = double(t.nsecsElapsed()) / 1e6;
    print(QStringLiteral("%1 %2 ms   %3 pages, %4 MB\n")
              .arg(QStringLiteral("bare QPainter loop to QPdfWriter"), -40)
              .arg(bareMs, 8, 'f', 1)
              .arg(barePages)
              .arg(double(QFileInfo(out.filePath(QStringLiteral("bare.pdf"))).size()) / 1048576.0, 0, 'f', 1));

    t.restart();
    Agency agency;
    readAgency(db, &agency, &error);
    report::DatasetRows rows(places);
    report::ReportLayout layout(TqrUgyfel(agency), rows, QDateTime::currentDateTime());
    int pages = 0;
    if (!report::writePdf(layout, out.filePath(QStringLiteral("lista.pdf")), &error, &pages))
        print(QStringLiteral("  PDF failed: %1\n").arg(error));
    const double reportMs = double(t.nsecsElapsed()) / 1e6;
    const double ratio = reportMs / bareMs;
    print(QStringLiteral("%1 %2 ms   %3 pages, %4 MB; %5x the bare loop, target <= %6x  %7\n")
              .arg(QStringLiteral("full list written as PDF"), -40)
              .arg(reportMs, 8, 'f', 1)
              .arg(pages)
              .arg(double(QFileInfo(out.filePath(QStringLiteral("lista.pdf"))).size()) / 1048576.0, 0, 'f', 1)
              .arg(ratio, 0, 'f', 2)
              .arg(kPdfRatioTarget)
              .arg(verdict(ratio <= kPdfRatioTarget)));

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
