#pragma once

#include "report/ReportDescription.h"
#include "reports/ReportParts.h"

#include <QDate>

class QWidget;

namespace lodrin {

class Database;

// The booking list of one place over a period ("Foglalások listája") with
// its period label "yyyy.mm.dd - yyyy.mm.dd", and the confirmation of one
// booking ("Foglalás igazolás"), as report descriptions.
report::ReportDescription TqrFoglalas(const Agency &agency, const QString &periodLabel);
report::ReportDescription TqrFoglIgazol(const Agency &agency);

class Query;

// The rows of the two reports, ready to open: the bookings of a place whose
// start lies between `from` and `to` (both included) by start, and the one
// booking of a key, each with its place, booker and payment mode.
void prepareFoglalasQuery(Query &query, int placeKey, const QDate &from, const QDate &to);
void prepareFoglIgazolQuery(Query &query, int bookingKey);
// "yyyy.mm.dd - yyyy.mm.dd", the dates as given.
QString periodLabel(const QDate &from, const QDate &to);

// What FoglalasListaNyomtat does with the list.
enum FoglalasListaMod : int {
    ListaNyomtat = 0, // straight to the default printer
    ListaKep = 1,     // the print preview; returns when it is closed
    ListaExcel = 2,   // the delimited text export of the report's rows, all columns
    ListaHtml = 3,    // an HTML document, after a save dialog
};

// The bookings of the place `placeKey` whose start lies between `from` and
// `to`, both included, in order of start. Failures are shown to the user in
// Hungarian; false then, and false when the user cancelled the HTML file.
bool FoglalasListaNyomtat(Database &db, int placeKey, int mode, const QDate &from, const QDate &to,
                          QWidget *owner = nullptr);

// Previews the confirmation of the booking with key `bookingKey` (an unknown
// key shows the captions only) and returns when the preview is closed.
bool FoglalasIgazolasNyomtat(Database &db, int bookingKey, QWidget *owner = nullptr);

} // namespace lodrin
