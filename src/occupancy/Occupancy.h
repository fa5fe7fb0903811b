#pragma once

#include "datastore/PagedQuery.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVector>

namespace lodrin {

class Database;

namespace occupancy {

// A booking as the occupancy sees it: the guests (adults and children) stay
// the nights from its arrival up to, not including, its departure.
struct Stay
{
    qint64 booking = 0; // foglalas.foglalas
    int number = 0;     // foglalaz
    QDate arrival;
    QDate departure;
    int guests = 0;
    int booker = 0;
    QString bookerName;

    bool covers(const QDate &night) const { return arrival <= night && night < departure; }
};

// How full one night of a place is. A capacity of 0 or blank is unknown:
// guests then are shown, never judged.
enum class Fullness { Free, Partly, Full, Over, Unknown };
Fullness fullness(int guests, int capacity);

// The guests of each night first, first+1, … (`nights` of them) from `stays`.
QVector<int> guestsPerNight(const QList<Stay> &stays, const QDate &first, int nights);

// The place's name and capacity (letszam; 0 when blank).
struct Place
{
    int key = 0;
    QString name;
    int capacity = 0;
};

// The occupancy's reads, on either engine: statements the engine keeps
// prepared, each call's in one read transaction.
class Reader
{
public:
    explicit Reader(Database &db) : m_db(db) {}

    // The place of that key; false with the engine's message (an unknown key
    // gives key 0 and no error).
    bool place(int key, Place *place, QString *error);
    // The stays of the place that cover a night of [first, pastLast), by
    // arrival, with their bookers' names.
    bool stays(int place, const QDate &first, const QDate &pastLast, QList<Stay> *stays, QString *error);
    // The guests of `nights` nights from `first` of each place, a row of
    // `nights` cells per place in the order given.
    bool guests(const QList<int> &places, const QDate &first, int nights, QVector<int> *cells, QString *error);

private:
    Database &m_db;
};

// A booking as the editor is about to store it.
struct Draft
{
    qint64 booking = 0; // the edited booking's key; 0 for a new one
    int place = 0;
    int booker = 0;
    QDate arrival;
    QDate departure;
    int guests = 0;
};

// What storing the draft would cause: the nights above the place's
// capacity (with the guests they would have) and the booker's other
// bookings at the place over the same nights.
struct Findings
{
    Place place;
    QList<std::pair<QDate, int>> overNights;
    QList<Stay> sameBooker;

    bool isEmpty() const { return overNights.isEmpty() && sameBooker.isEmpty(); }
};

// Compares the draft with the other bookings of its place (the edited
// booking's stored values left out). False with the engine's message.
bool check(Database &db, const Draft &draft, Findings *findings, QString *error);
// The question put to the user, in Hungarian: the nights and figures, and
// whether to store anyway.
QString warningText(const Findings &findings);

// The bookings arriving from `from` on for `days` days, by arrival (and
// order of entry): place, its phone, booker, arrival, departure, nights,
// guests and the amount payable on site, with their labels and formats, and
// the keys behind them. Read a page at a time as a view reaches the rows,
// so a busy week opens as fast as a quiet one; the count comes from a
// thread (startCount()).
class Arrivals : public PagedQuery
{
    Q_OBJECT
public:
    using PagedQuery::PagedQuery;
    // False with lastError() when the rows cannot be read.
    bool open(const QDate &from, int days);
};

} // namespace occupancy
} // namespace lodrin
