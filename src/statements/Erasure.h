#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace lodrin {

class Database;

namespace statements {

// A booker's personal data erased on request: the name is replaced by
// "Törölt megrendelő <key>", the address, phones, e-mail and note blanked;
// the bookings and their amounts stay. Refused while a booking of theirs is
// still ahead (its departure after `today`).

// The fields that erasure changes, as the confirmation names them.
QStringList erasedBookerFields();
// Whether the booker can be erased on `today`; false with the reason in
// Hungarian (a booking still ahead, or the engine's message).
bool bookerErasable(Database &db, int booker, const QDate &today, QString *reason);
// Erases the booker's personal data in one unit, checking again inside it;
// false with the reason, nothing changed then.
bool eraseBooker(Database &db, int booker, const QDate &today, QString *error);

} // namespace statements
} // namespace lodrin
