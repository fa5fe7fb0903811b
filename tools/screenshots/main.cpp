// Takes screenshots of the main windows on a data folder, and writes each
// report as a PDF with a PNG of its first page, for a look at the layout
// without a printer: lodrin-kepek DATA_FOLDER OUTPUT_FOLDER (no login is asked).
#include "platform/Application.h"
#include "datastore/Beall.h"
#include "bookings/BookingList.h"
#include "bookings/BookingReports.h"
#include "masterdata/CodeLists.h"
#include "datastore/Database.h"
#include "report/DatasetRows.h"
#include "notes/DocumentsWindow.h"
#include "reports/Labels.h"
#include "shell/MainWindow.h"
#include "notes/NotesReport.h"
#include "notes/NotesStore.h"
#include "datastore/Query.h"
#include "notes/NotesWindow.h"
#include "places/PlaceEditor.h"
#include "reports/PlaceReports.h"
#include "places/PlacesTable.h"
#include "datastore/Query.h"
#include "report/ReportFonts.h"
#include "report/ReportLayout.h"
#include "report/ReportOutput.h"
#include "datastore/Seged.h"
#include "sqlwindow/SqlWindow.h"
#include "statements/BookerHistory.h"
#include "statements/PersonalData.h"
#include "statements/StatementLines.h"
#include "statements/StatementWindow.h"
#include "statements/TotalsWindow.h"
#include "datastore/Table.h"

#include <QAction>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Grabs the modal window that `open` shows, saves it and closes it.
void shootModal(const QDir &out, const QString &name, const std::function<void()> &open)
{
    // The timer is armed before open() because open() blocks in the dialog's own event loop, and
    // the callback runs inside that loop. The lambda copies out and name, so it stays valid even
    // if open() returns early without showing a dialog and the timer fires afterwards.
    QTimer::singleShot(600, [out, name] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            w->grab().save(out.filePath(name));
            // Closing the dialog ends its event loop, which lets open() return and the next shot
            // begin.
            w->close();
        }
    });
    // Returns only once the dialog has been closed, so consecutive shootModal calls run strictly
    // one after another.
    open();
}

// Writes `name`.pdf and the first page as `name`.png.
void writeReport(const QDir &out, const QString &name, const lodrin::report::ReportDescription &description,
                 lodrin::Dataset &rows)
{
    // Declared before the layout that reads from it, so it is also destroyed after it.
    lodrin::report::DatasetRows source(rows);
    lodrin::report::ReportLayout layout(description, source, QDateTime::currentDateTime());
    QString error;
    // A failed PDF is only reported on stderr. The page image below is still attempted and the run
    // goes on with the next report.
    if (!lodrin::report::writePdf(layout, out.filePath(name + QStringLiteral(".pdf")), &error))
        std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(error));
    lodrin::report::pageImage(layout, 0, 110).save(out.filePath(name + QStringLiteral(".png")));
}

// The booking list of the place over the two months from its first booking
// (also as HTML), and the confirmation of that booking.
void writeBookingReports(const QDir &out, lodrin::Database &db, const lodrin::Agency &agency, int placeKey)
{
    const QVariantMap place{{QStringLiteral("p"), placeKey}};
    // MIN over no rows yields NULL, which becomes an invalid date here. Adding months to it below
    // keeps it invalid.
    const QDate from = lodrin::Query::scalar(db, QStringLiteral("SELECT MIN(dat_tol) FROM foglalas WHERE ugyfel = :p"), place)
                           .value_or(QVariant())
                           .toDate();
    // Key of the earliest booking, used for the confirmation. It is 0 if the place has no booking,
    // and if several start on the same day the query leaves open which one is taken.
    const int first = lodrin::Query::scalar(db,
                                            QStringLiteral("SELECT foglalas FROM foglalas WHERE ugyfel = :p "
                                                           "ORDER BY dat_tol LIMIT 1"),
                                            place)
                          .value_or(QVariant())
                          .toInt();
    // A first booking on 2024-03-15 gives a period up to 2024-05-15. Where the target month is
    // shorter, Qt falls back to its last day, so 2023-12-31 gives 2024-02-29.
    const QDate to = from.addMonths(2);
    lodrin::Query list(db);
    lodrin::prepareFoglalasQuery(list, placeKey, from, to);
    if (!list.open())
        std::fprintf(stderr, "%s\n", qPrintable(list.lastError()));
    const auto description = lodrin::TqrFoglalas(agency, lodrin::periodLabel(from, to));
    writeReport(out, QStringLiteral("report-booking-list"), description, list);
    // The HTML needs a row source and layout of its own, since those inside writeReport are gone
    // when it returns. Both outputs share the open query and the description.
    lodrin::report::DatasetRows rows(list);
    lodrin::report::ReportLayout layout(description, rows, QDateTime::currentDateTime());
    QString error;
    if (!lodrin::report::writeHtml(layout, out.filePath(QStringLiteral("report-booking-list.htm")), &error))
        std::fprintf(stderr, "report-booking-list.htm: %s\n", qPrintable(error));
    lodrin::Query one(db);
    lodrin::prepareFoglIgazolQuery(one, first);
    if (!one.open())
        std::fprintf(stderr, "%s\n", qPrintable(one.lastError()));
    writeReport(out, QStringLiteral("report-booking-confirmation"), lodrin::TqrFoglIgazol(agency), one);
}

// The commission statement of `place` over this month by arrival, as drafted
// (the store is not written); the bookings of the booker with the most
// bookings, and their data on request.
void writeStatementReports(const QDir &out, lodrin::Database &db, const lodrin::Agency &agency, int place)
{
    const QDate today = QDate::currentDate();
    // First day of the current month. The end passed to compose() is one month on, less a day: on
    // 2024-02-10 the period is 2024-02-01 to 2024-02-29, whatever the month's length.
    const QDate from(today.year(), today.month(), 1);
    QList<lodrin::statements::CommissionStatement> list;
    QString error;
    if (!lodrin::statements::Register(db).compose({place}, from, from.addMonths(1).addDays(-1),
                                                  lodrin::statements::Basis::Arrival, &list, &error))
        std::fprintf(stderr, "%s\n", qPrintable(error));
    // Presents the composed statements as a dataset, so they go through the same writeReport as a
    // database query. The description is built from the same list and has to match these lines.
    lodrin::statements::StatementLines lines;
    lines.setStatements(list);
    writeReport(out, QStringLiteral("report-statement"), lodrin::TqrElszamolas(agency, list), lines);

    // Ties go to the lowest key: with 7 bookings each for bookers 8 and 4, and 5 for booker 3, the
    // result is 4. An empty table gives 0.
    const int booker = lodrin::Query::scalar(db, QStringLiteral("SELECT foglalo FROM foglalas GROUP BY foglalo "
                                                                "ORDER BY COUNT(*) DESC, foglalo LIMIT 1"))
                           .value_or(QVariant())
                           .toInt();
    QString name;
    lodrin::Query bookings(db);
    lodrin::PersonFields fields;
    // The second call is skipped when the first fails, so name and fields then stay empty and
    // error holds the message of the call that failed.
    if (!lodrin::openBookerBookings(bookings, booker, &error) || !lodrin::bookerFields(db, booker, &name, &fields, &error))
        std::fprintf(stderr, "%s\n", qPrintable(error));
    const lodrin::statements::Sums sums = lodrin::bookingSums(bookings);
    writeReport(out, QStringLiteral("report-booker-bookings"),
                lodrin::TqrMegrendeloFoglalasai(agency, QStringLiteral("Megrendelő foglalásai"), name, sums), bookings);
    // Same rows and sums as the report above. Only the title differs, and the booker's own fields
    // are added.
    writeReport(out, QStringLiteral("report-personal-data"),
                lodrin::TqrMegrendeloFoglalasai(agency, QStringLiteral("Személyes adatok"), name, sums, fields), bookings);
}

// The data sheet of the register's current place, the full list and labels
// of a 3-column 37 mm layout, the notes of the current place.
void writeReports(const QDir &out, lodrin::Database &db, lodrin::Table &places, int busiest)
{
    lodrin::Agency agency;
    QString error;
    if (!lodrin::readAgency(db, &agency, &error))
        std::fprintf(stderr, "%s\n", qPrintable(error));
    // A second table object on the same data, so that narrowing it to one record leaves the
    // register's rows and position alone. The full list and the labels below still need the
    // unfiltered register.
    lodrin::Table one(db, QStringLiteral("ugyfel"));
    lodrin::setUpPlacesTable(one);
    one.setFilter(QStringLiteral("ugyfel=%1").arg(places.value(QStringLiteral("ugyfel")).toInt()));
    one.setFiltered(true);
    one.open();
    writeReport(out, QStringLiteral("report-data-sheet"), lodrin::TqrUgyfel_reszl(agency), one);
    writeReport(out, QStringLiteral("report-full-list"), lodrin::TqrUgyfel(agency), places);
    writeReport(out, QStringLiteral("report-labels"),
                lodrin::TqrCimke(lodrin::LabelLayout{QStringLiteral("3 x 8"), 0, 0, 37, 3}), places);
    lodrin::Query notes(db);
    lodrin::preparePlaceNotes(notes, places.value(QStringLiteral("ugyfel")).toInt());
    // A failed open skips this report without a message, unlike the queries in the other report
    // functions.
    if (notes.open())
        writeReport(out, QStringLiteral("report-notes"), lodrin::TqrMegjegyzes(agency), notes);
    // The booking reports follow the register's current place, while the statement takes the
    // separately passed busiest one.
    writeBookingReports(out, db, agency, places.value(QStringLiteral("ugyfel")).toInt());
    writeStatementReports(out, db, agency, busiest);
}

} // namespace

// Returns 2 when an argument is missing, 1 when the database can't be opened, and otherwise the
// exit code of the event loop. A failed report doesn't change the code.
int main(int argc, char *argv[])
{
    lodrin::Application app(argc, argv);
    // argc counts the program name too, so two arguments make 3.
    if (argc < 3) {
        std::fprintf(stderr, "Használat: lodrin-kepek ADATMAPPA KIMENETI_MAPPA\n");
        return 2;
    }
    lodrin::report::registerReportFonts();
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(out.path());
    lodrin::Database db;
    QString error;
    if (!db.open(folder, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Closing the register writes Lodrin.ini; keep it out of the program folder.
    QTemporaryDir settingsFolder;
    lodrin::setProgramMappa(settingsFolder.path());
    // These shared settings are filled in before the main window is constructed, with fixed values
    // rather than ones kept from an earlier run.
    lodrin::Beall().AdatMappa = folder;
    lodrin::Beall().TeljesKep = false;
    lodrin::Beall().Szeles = 1280;
    lodrin::Beall().Magas = 780;
    lodrin::Beall().Bal = 0;
    lodrin::Beall().Felul = 0;
    auto *window = new lodrin::Tfrm_Main(db, QStringLiteral("admin"));
    window->show();
    window->activateWindow();
    // Runs once app.exec() below has started. Capturing main's locals by reference works because
    // exec() returns before they go out of scope.
    QTimer::singleShot(800, [&, window] {
        // Positions count from 0, so 3 is the fourth place.
        window->places().moveTo(3);
        window->grab().save(out.filePath(QStringLiteral("main.png")));
        shootModal(out, QStringLiteral("place-editor.png"), [window] { window->action(QStringLiteral("aSzerkeszt"))->trigger(); });
        shootModal(out, QStringLiteral("bookings.png"), [window, &db] { lodrin::FoglalNyit(db, window->places(), window); });
        shootModal(out, QStringLiteral("notes.png"), [window, &db] { lodrin::MegjegyzesNyit(db, window->places(), window); });
        shootModal(out, QStringLiteral("documents.png"),
                   [window, &db] { lodrin::showAttachedDocuments(db, window->places(), window); });
        shootModal(out, QStringLiteral("place-types.png"), [window, &db] { lodrin::TorzsTipusNyit(db, -1, false, window); });
        shootModal(out, QStringLiteral("sql-query.png"), [window, &db] {
            // The free query window with a result: its grid and the row count under it.
            QTimer::singleShot(200, [] {
                QWidget *sql = QApplication::activeModalWidget();
                QWidget *editor = sql ? sql->findChild<QWidget *>(QStringLiteral("Memo1")) : nullptr;
                auto *run = sql ? sql->findChild<QAction *>(QStringLiteral("aFuttat")) : nullptr;
                // If the dialog, its editor or its action isn't found, nothing is run and the
                // window is grabbed as it stands.
                if (!editor || !run)
                    return;
                // Calls setText by name, so the editor's class needn't be known here. On the same
                // thread the call is direct, so the text is in place before the action is
                // triggered.
                QMetaObject::invokeMethod(editor, "setText", Q_ARG(QString, QStringLiteral("SELECT * FROM foglalas")));
                run->trigger();
            });
            lodrin::SzabadLekerdezesNyit(db, window);
        });
        // The occupancy: the agency's month, the week's arrivals, and the
        // month of the place with the most bookings in it (the register
        // goes back to the fourth place after).
        for (const auto &[name, action] : {std::pair{"agency-occupancy.png", "aIrodaFoglaltsag"},
                                           std::pair{"arrivals.png", "aErkezok"}})
            shootModal(out, QString::fromLatin1(name),
                       [window, action] { window->action(QString::fromLatin1(action))->trigger(); });
        const QDate month(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        // Counts bookings that overlap the month, with both ends exclusive. For April 2024, tol is
        // 2024-04-01 and ig is 2024-05-01: a booking from 03-31 to 04-02 counts, one ending on
        // 04-01 or starting on 05-01 doesn't.
        const QVariant busiest =
            lodrin::Query::scalar(db,
                                  QStringLiteral("SELECT ugyfel FROM foglalas WHERE dat_tol < :ig AND dat_ig > :tol "
                                                 "GROUP BY ugyfel ORDER BY COUNT(*) DESC LIMIT 1"),
                                  {{QStringLiteral("tol"), month.toString(Qt::ISODate)},
                                   {QStringLiteral("ig"), month.addMonths(1).toString(Qt::ISODate)}})
                .value_or(QVariant());
        // The occupancy action takes no place as argument, so the register has to stand on the
        // wanted one before it is triggered.
        window->places().locate(QStringLiteral("ugyfel"), busiest);
        shootModal(out, QStringLiteral("occupancy.png"),
                   [window] { window->action(QStringLiteral("aFoglaltsag"))->trigger(); });
        // The statements of that place for the month, the totals check, and
        // the bookings of the booker of its first booking.
        shootModal(out, QStringLiteral("statement.png"), [window, &db, busiest, month] {
            // The dialog lives on the stack of this lambda: exec() blocks until the shot closes
            // it, and it is destroyed before the next shot.
            lodrin::Tfrm_Elszamolas statement(db, {busiest.toInt()}, month, month.addMonths(1).addDays(-1),
                                              QStringLiteral("admin"), window);
            statement.exec();
        });
        shootModal(out, QStringLiteral("totals-check.png"),
                   [window, &db] { lodrin::OsszesitokNyit(db, 0, QStringLiteral("admin"), window); });
        // Bookings without a booker are passed over, so this is the earliest one that has a
        // booker. The key is 0 if there is none.
        const int booker = lodrin::Query::scalar(db, QStringLiteral("SELECT foglalo FROM foglalas WHERE ugyfel = :u "
                                                                    "AND foglalo IS NOT NULL ORDER BY dat_tol LIMIT 1"),
                                                 {{QStringLiteral("u"), busiest}})
                               .value_or(QVariant())
                               .toInt();
        shootModal(out, QStringLiteral("booker-bookings.png"),
                   [window, &db, booker] { lodrin::MegrendeloFoglalasaiNyit(db, booker, window); });
        // Must come before writeReports, which reads the current place for the data sheet, the
        // notes and the booking reports.
        window->places().moveTo(3);
        writeReports(out, db, window->places(), busiest.toInt());
        // Reached after every dialog has closed and the reports are written. Without it the main
        // window would keep the event loop running.
        app.quit();
    });
    const int rc = app.exec();
    // The window has no parent, so it is deleted by hand, and before main returns: the database
    // and the temporary settings folder it uses are locals that are destroyed only afterwards.
    delete window;
    return rc;
}
