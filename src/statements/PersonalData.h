#pragma once

#include "statements/BookerHistory.h"

class QWidget;

namespace lodrin {

class Database;
class Query;
class Table;

// A person's data on request and its erasure: of a booker (the bookers
// register) and of a place's contact (the register of places). The data go
// out as one PDF that the user names; erasure asks first, naming the fields
// that change and what stays.

// The booker's name and every field the store holds of them.
bool bookerFields(Database &db, int booker, QString *name, PersonFields *fields, QString *error);
// "Személyes adatok": the booker's fields and every booking of theirs.
void MegrendeloAdatai(Database &db, int booker, QWidget *owner);
// "Személyes adatok törlése": refused with the reason while a booking of
// theirs is still ahead; otherwise asks, naming the fields and the bookings
// that stay, and erases.
void MegrendeloAdatTorles(Database &db, int booker, QWidget *owner);

// The contact fields of the current place of `places`, as printed.
PersonFields contactFields(Table &places);
// The places where a contact of that name or e-mail appears, by number
// (a blank name or e-mail matches nothing).
bool openContactPlaces(Query &query, const QString &name, const QString &mail, QString *error);
// The contact's fields and every place where that contact appears (the same
// name or the same e-mail).
report::ReportDescription TqrKapcsolattarto(const Agency &agency, const QString &contact, const PersonFields &fields);
// "Kapcsolattartó adatai" of the current place.
void KapcsolattartoAdatai(Database &db, Table &places, QWidget *owner);
// Blanks the current place's contact fields after asking; the place and its
// bookings stay.
void KapcsolattartoTorles(Table &places, QWidget *owner);

} // namespace lodrin
