#pragma once

#include "datastore/Seged.h"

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

// The booking number, given out as MAX+1 when a new booking starts.
const NumberedColumn &bookingNumber();

// Stores the booking pending in `bookings` (insert or edit) together with the
// totals of the current row of `places`, as one unit: the booking's amounts
// are added to the totals as they are stored (not as the cursor last read
// them: another desk may have added to them since) and `old` (what the
// edited booking carried before; zero for a new one) taken out. A new
// booking keeps its number unless another desk stored it meanwhile
// (claimNumber); then `notice` tells the user the new one. Either both are
// stored or neither: on failure the booking is still pending with its
// values, every cursor over the two tables reads them again and `error`
// holds the engine's message.
bool storeBookingWithTotals(Table &bookings, Table &places, const BookingAmounts &old, QString *error,
                            QString *notice = nullptr);

// Deletes the current booking and takes its amounts out of the totals of the
// current place (as stored), as one unit. On success the cursor stands on the booking
// that followed, or on the new last one; on failure nothing changed.
bool deleteBookingWithTotals(Table &bookings, Table &places, QString *error);

} // namespace lodrin
