#pragma once

#include <QString>

namespace lodrin {

class Table;

// What a booking carried into its place's totals: its charge and commission.
struct BookingAmounts
{
    double charge = 0.0;
    double commission = 0.0;
};

// Declares the bookings cursor as every booking window shows it: in order of
// entry, with the booker's and the payment mode's names looked up, filtered
// to the place `placeKey`. The cursor is not opened.
void prepareBookings(Table &bookings, int placeKey);

// The amounts of the bookings cursor's current row (blanks as 0).
BookingAmounts amountsOf(const Table &bookings);

// Stores the booking pending in `bookings` (insert or edit) together with the
// totals of the current row of `places`, as one unit: the booking's amounts
// are added to the totals and `old` (what the edited booking carried before;
// zero for a new one) taken out. Either both are stored or neither: on
// failure both cursors are put back as they were before the call (the
// booking still pending with its values, the place row read again) and
// `error` holds the engine's message.
bool storeBookingWithTotals(Table &bookings, Table &places, const BookingAmounts &old, QString *error);

// Deletes the current booking and takes its amounts out of the totals of the
// current place, as one unit. On success the cursor stands on the booking
// that followed, or on the new last one; on failure nothing changed.
bool deleteBookingWithTotals(Table &bookings, Table &places, QString *error);

} // namespace lodrin
