#pragma once

#include "datastore/Seged.h"

#include <QString>

class QWidget;

namespace lodrin {

class Database;
class Table;

// The register's commands on its places table, each run on the table's
// current row and reporting every failure to the user in Hungarian.

// The place number, given out as MAX+1 when a new place starts.
const NumberedColumn &placeNumber();

// A new place: the next place number first, then the defaults of a new row,
// then the editor; stored on OK (with a number another desk stored
// meanwhile replaced, and the user told so), discarded otherwise.
void newPlace(Database &db, Table &places, QWidget *owner);
// The editor over the current place (a bare new row when the list is empty).
void editPlace(Table &places, QWidget *owner);
// Asks first; the place's bookings, notes and documents stay.
void deletePlace(Table &places, QWidget *owner);
// Reads the places again from the store.
void refreshPlaces(Table &places, QWidget *owner);
// A letter to the contact's e-mail address, when there is one.
void writeToContact(Table &places, QWidget *owner);
// Opens the link shown for `field`: the web page as it stands, an e-mail
// address as a "mailto:" link.
void openPlaceLink(Table &places, const QString &field, QWidget *owner);

} // namespace lodrin
