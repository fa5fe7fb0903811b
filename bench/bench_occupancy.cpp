// Times the occupancy's reads at benchmark size (by default 1 000 000
// places and 10 000 000 bookings): the month calendar of the place with
// the most bookings, one screen of the agency's view (40 places × 31
// nights), the capacity check of the booking editor's OK and the arrivals
// of a week, each beside SQLite's C API doing the same work on the same
// connection.
//
//   bench_occupancy [--places N] [MAPPA]
//
// A folder without the store is first filled with the benchmark data.

#include "BenchSupport.h"
#include "datastore/Database.h"
#include "datastore/Query.h"
#include "occupancy/Occupancy.h"

#include <QCoreApplication>
#include <QDate>

#include <sqlite3.h>

#include <vector>

using namespace lodrin;
using bench::print;

namespace {

constexpr int kRuns = 9;
constexpr int kScreenPlaces = 40;
constexpr int kNights = 31;

volatile qsizetype sink = 0;

void report(const QString &operation, double ours, double floor, double targetMs)
{
    print(QStringLiteral("%1 %2 %3 %4  %5\n")
              .arg(operation, -46)
              .arg(QString::number(ours, 'f', 2), 9)
              .arg(QString::number(floor, 'f', 2), 10)
              .arg(QString::number(floor > 0 ? ours / floor : 0, 'f', 1) + QStringLiteral("×"), 7)
              .arg(targetMs > 0 ? bench::verdict(ours <= targetMs) + QStringLiteral(" (< %1 ms)").arg(targetMs)
                                : QStringLiteral("(no goal)")));
}

QString iso(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

// The cells of the agency's screen straight through the C API: one
// statement prepared once, bound per place, the nights counted as ours are.
void floorCells(sqlite3 *db, const std::vector<int> &places, const QDate &first, std::vector<int> &cells)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT dat_tol, dat_ig, coalesce(letszam_felnott, 0) + coalesce(letszam_gyerek, 0) FROM foglalas "
                       "WHERE ugyfel = ? AND dat_tol < ? AND dat_ig > ?",
                       -1, &st, nullptr);
    const QByteArray from = iso(first).toLatin1();
    const QByteArray to = iso(first.addDays(kNights)).toLatin1();
    const qint64 day0 = first.toJulianDay();
    cells.assign(places.size() * kNights, 0);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (std::size_t p = 0; p < places.size(); ++p) {
        sqlite3_bind_int(st, 1, places[p]);
        sqlite3_bind_text(st, 2, to.constData(), int(to.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 3, from.constData(), int(from.size()), SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto day = [&](int c) {
                const QByteArray t(reinterpret_cast<const char *>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
                return QDate::fromString(QString::fromLatin1(t), Qt::ISODate).toJulianDay() - day0;
            };
            const qint64 a = std::max<qint64>(day(0), 0);
            const qint64 d = std::min<qint64>(day(1), kNights);
            const int guests = sqlite3_column_int(st, 2);
            for (qint64 n = a; n < d; ++n)
                cells[p * kNights + std::size_t(n)] += guests;
        }
        sqlite3_reset(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(st);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (const std::optional<int> created = bench::createStoreIfAsked(args))
        return *created;
    Database db(QStringLiteral("bench"));
    const int places = bench::openSizedStore(args, 1000000, QStringLiteral("usage: bench_occupancy [--places N] [MAPPA]\n"), db);
    if (places <= 0)
        return places == 0 ? 2 : 1;
    sqlite3 *raw = Database::rawHandle(db.connection());
    const auto scalar = [&db](const QString &sql) { return Query::scalar(db, sql).value_or(QVariant()); };
    const int busiest = bench::busiestPlace(db);
    const QDate today = QDate::currentDate();
    const QDate month(today.year(), today.month(), 1);
    print(QStringLiteral("%1 bookings over %2 places; the busiest place, ugyfel=%3, has %4\n\n")
              .arg(bench::withSpaces(scalar(QStringLiteral("SELECT COUNT(*) FROM foglalas")).toLongLong()))
              .arg(bench::withSpaces(scalar(QStringLiteral("SELECT COUNT(*) FROM ugyfel")).toLongLong()))
              .arg(busiest)
              .arg(scalar(QStringLiteral("SELECT COUNT(*) FROM foglalas WHERE ugyfel = %1").arg(busiest)).toLongLong()));
    print(QStringLiteral("%1 %2 %3 %4\n")
              .arg(QStringLiteral("operation (median of %1 warm runs)").arg(kRuns), -46)
              .arg(QStringLiteral("ours ms"), 9)
              .arg(QStringLiteral("C API ms"), 10)
              .arg(QStringLiteral("ratio"), 7));

    // The calendar: the place, its stays over the month, the nights counted.
    occupancy::Reader reader(db);
    const double calendar = bench::medianMs(
        [&] {
            occupancy::Place place;
            QList<occupancy::Stay> stays;
            QString error;
            if (!reader.place(busiest, &place, &error) || !reader.stays(busiest, month, month.addMonths(1), &stays, &error))
                print(QStringLiteral("  read failed: %1\n").arg(error));
            sink = sink + occupancy::guestsPerNight(stays, month, month.daysInMonth()).size();
        },
        kRuns, true);
    const QString staysSql =
        QStringLiteral("SELECT foglalas.foglalas, foglalas.foglalaz, foglalas.dat_tol, foglalas.dat_ig, "
                       "coalesce(foglalas.letszam_felnott, 0) + coalesce(foglalas.letszam_gyerek, 0), foglalas.foglalo, "
                       "foglalo.foglalo_nev FROM foglalas LEFT OUTER JOIN foglalo ON (foglalo.foglalo = foglalas.foglalo) "
                       "WHERE foglalas.ugyfel = %1 AND foglalas.dat_tol < '%2' AND foglalas.dat_ig > '%3' "
                       "ORDER BY foglalas.dat_tol, foglalas.foglalas")
            .arg(busiest)
            .arg(iso(month.addMonths(1)), iso(month));
    const double calendarFloor = bench::medianMs([&] { sink = sink + bench::stepAll(raw, staysSql); }, kRuns, true);
    report(QStringLiteral("month calendar of ugyfel=%1").arg(busiest), calendar, calendarFloor, 20);

    // One screen of the agency's view: the first 40 places of the register
    // in number order, 31 nights from the first of the month.
    std::vector<int> screen;
    QList<int> screenList;
    {
        Query first(db);
        first.setSql(QStringLiteral("SELECT ugyfel FROM ugyfel ORDER BY sorszam LIMIT %1").arg(kScreenPlaces));
        first.open();
        for (int r = 0; r < first.recordCount(); ++r) {
            screen.push_back(first.valueAt(r, 0).toInt());
            screenList.append(screen.back());
        }
    }
    QVector<int> cells;
    const double agency = bench::medianMs(
        [&] {
            QString error;
            if (!reader.guests(screenList, month, kNights, &cells, &error))
                print(QStringLiteral("  read failed: %1\n").arg(error));
        },
        kRuns, true);
    std::vector<int> floorCellsOut;
    const double agencyFloor = bench::medianMs([&] { floorCells(raw, screen, month, floorCellsOut); }, kRuns, true);
    if (std::vector<int>(cells.cbegin(), cells.cend()) != floorCellsOut)
        print(QStringLiteral("  the cells differ from the C API's!\n"));
    report(QStringLiteral("agency screen, %1 places × %2 nights").arg(kScreenPlaces).arg(kNights), agency, agencyFloor, 50);

    // The editor's OK: a week's stay of 4 at the busiest place, its booker
    // the one of its first booking.
    const int booker = scalar(QStringLiteral("SELECT foglalo FROM foglalas WHERE ugyfel = %1 LIMIT 1").arg(busiest)).toInt();
    const occupancy::Draft draft{0, busiest, booker, today.addDays(3), today.addDays(10), 4};
    const double check = bench::medianMs(
        [&] {
            occupancy::Findings findings;
            QString error;
            if (!occupancy::check(db, draft, &findings, &error))
                print(QStringLiteral("  check failed: %1\n").arg(error));
            sink = sink + findings.overNights.size();
        },
        kRuns, true);
    const QString checkSql = QStringLiteral("SELECT ugyfel, ugyfel_nev, letszam FROM ugyfel WHERE ugyfel = %1;").arg(busiest)
                             + QString(staysSql)
                                   .replace(iso(month.addMonths(1)), iso(draft.departure))
                                   .replace(iso(month), iso(draft.arrival));
    const double checkFloor = bench::medianMs(
        [&] {
            for (const QString &sql : checkSql.split(QLatin1Char(';')))
                sink = sink + bench::stepAll(raw, sql);
        },
        kRuns, true);
    report(QStringLiteral("capacity check on OK"), check, checkFloor, 5);

    // The arrivals of a week from today as the window opens them: the first
    // screen, then (as a print or an export does) every row.
    int arrivals = 0;
    const double week = bench::medianMs(
        [&] {
            occupancy::Arrivals query(db);
            if (!query.open(today, 7))
                print(QStringLiteral("  arrivals failed: %1\n").arg(query.lastError()));
            for (int r = 0; r < std::min(kScreenPlaces, query.availableCount()); ++r)
                sink = sink + query.displayTextAt(r, 0).size();
        },
        kRuns, true);
    occupancy::Arrivals shown(db);
    shown.open(today, 7);
    const QString arrivalsSql = shown.sql();
    const double weekFloor = bench::medianMs(
        [&] { sink = sink + bench::textRows(raw, arrivalsSql, kScreenPlaces).size(); }, kRuns, true);
    report(QStringLiteral("arrivals of a week, first screen"), week, weekFloor, 50);
    const double wholeWeek = bench::medianMs(
        [&] {
            occupancy::Arrivals query(db);
            query.open(today, 7);
            arrivals = query.recordCount();
            for (int r = 0; r < arrivals; ++r)
                sink = sink + query.valueAt(r, 0).toString().size();
        },
        3, true);
    const double wholeFloor = bench::medianMs([&] { sink = sink + bench::stepAll(raw, arrivalsSql); }, 3, true);
    // What a print or an export of the week reads: no goal, beside the floor.
    report(QStringLiteral("arrivals of a week, all %1 rows").arg(bench::withSpaces(arrivals)), wholeWeek, wholeFloor, 0);
    db.close();
    return 0;
}
