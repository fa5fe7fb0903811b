#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace lodrin::demodata {

// How many rows of each kind to write.
struct Scale
{
    int places;   // ugyfel
    int bookers;  // foglalo
    int bookings; // foglalas
    int notes;    // ugyf_megj
};

// About what a small agency keeps: for trying the program by hand.
Scale smallScale();
// Far beyond any real folder: for the benchmarks. Bookers, bookings and notes
// grow with the places (a fifth, ten and two per place).
Scale benchScale(int places = 100000);

// Writes sample data into a new store that has its tables, indexes and first
// user but no other rows; the caller holds the transaction. The code lists,
// the postcode directory, the agency's row and the label layouts come first,
// then the bookers, bookings, places (whose ossz_dij and ossz_jut are exactly
// the sums over their bookings) and notes.
//
// The same seed and `today` give the same rows. Bookings reach from two years
// before `today` (the current date when invalid) to a few months after it.
bool fill(QSqlDatabase &db, const Scale &scale, quint32 seed, QString *error, QDate today = QDate());

} // namespace lodrin::demodata
