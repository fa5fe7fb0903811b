/*
 * Keeps the running charge and commission totals of a place in step with its bookings. Storing and
 * deleting both read the booking's amounts from the cursor first, then write the booking and its
 * place's totals inside one unit, so that neither can be stored without the other. Both reach the
 * totals through changeTotals, which applies a difference in the database instead of writing back
 * a sum from a cursor. Failures come back as false, with a message for the user where the caller
 * passed somewhere to put it.
 */
#include "bookings/BookingStore.h"

#include "datastore/Database.h"
#include "datastore/Query.h"
#include "datastore/Seged.h"
#include "datastore/StoreUnit.h"
#include "datastore/Table.h"

#include <QSqlError>
#include <QSqlQuery>

namespace lodrin {
namespace {

const QString kCharge = QStringLiteral("ossz_dij");
const QString kCommission = QStringLiteral("ossz_jut");

// Returns false whatever it is given, so a caller can set the message and leave in one statement;
// `error` may be null.
bool failWith(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// Adds `added` − `removed` to the totals of the place `placeRowId` in one
// statement of the unit, so that a booking another desk stores at the same
// place at the same time is counted too, and announces the change.
bool changeTotals(Database &db, qint64 placeRowId, const BookingAmounts &added, const BookingAmounts &removed,
                  QString *error)
{
    // The totals before, for the cursors that order or filter by them.
    QSqlQuery before(db.connection());
    before.setForwardOnly(true);
    if (!Query::execBound(before, QStringLiteral("SELECT ossz_dij, ossz_jut FROM ugyfel WHERE rowid = ?"), {placeRowId}))
        return failWith(error, engineMessage(before.lastError()));
    // A missing place must be caught here: an UPDATE that matches no row is no error in SQL, so
    // the booking would be stored with its amounts counted nowhere.
    if (!before.next())
        return failWith(error, QStringLiteral("A szálláshelyet közben egy másik munkahely törölte."));
    RowChange change;
    change.table = QStringLiteral("ugyfel");
    change.kind = RowChange::Kind::Updated;
    change.rowId = placeRowId;
    change.columns = {kCharge, kCommission};
    change.before = {{kCharge, before.value(0)}, {kCommission, before.value(1)}};
    // Only the difference is sent. If a booking goes from 10000 to 12000 while another desk has
    // raised the stored total from 50000 to 58000, this adds 2000 and gives 60000. A NULL total
    // counts as 0, because NULL plus a number would stay NULL.
    if (!Query::exec(db,
                     QStringLiteral("UPDATE ugyfel SET ossz_dij = coalesce(ossz_dij, 0) + :dij, "
                                    "ossz_jut = coalesce(ossz_jut, 0) + :jut WHERE rowid = :hely"),
                     {{QStringLiteral("dij"), added.charge - removed.charge},
                      {QStringLiteral("jut"), added.commission - removed.commission},
                      {QStringLiteral("hely"), placeRowId}},
                     error))
        return false;
    db.notifyChanged(change);
    return true;
}

// Row id 0 stands for no current row, so an open but empty cursor is refused too.
bool hasPlace(const Table &places)
{
    return places.isOpen() && places.currentRowId() != 0;
}

} // namespace

void prepareBookings(Table &bookings, int placeKey)
{
    bookings.setOrderFields({QStringLiteral("foglalas")});
    bookings.addLookupField(QStringLiteral("foglalo_nev"), QStringLiteral("ügyfél"), QStringLiteral("foglalo"),
                            QStringLiteral("foglalo"), QStringLiteral("foglalo"), QStringLiteral("foglalo_nev"), 50);
    bookings.addLookupField(QStringLiteral("fizmod_nev"), QStringLiteral("fiz.mód"), QStringLiteral("fizmod"),
                            QStringLiteral("fizmod"), QStringLiteral("fizmod"), QStringLiteral("fizmod_nev"), 25);
    bookings.setFilter(QStringLiteral("ugyfel=%1").arg(placeKey));
    bookings.setFiltered(true);
}

BookingAmounts amountsOf(const Table &bookings)
{
    return {NullFloat(bookings.value(kCharge)), NullFloat(bookings.value(kCommission))};
}

const NumberedColumn &bookingNumber()
{
    static const NumberedColumn numbered{QStringLiteral("foglalas"), QStringLiteral("foglalaz"),
                                         QStringLiteral("foglalási számot"), QStringLiteral("az új foglalás")};
    return numbered;
}

bool storeBookingWithTotals(Table &bookings, Table &places, const BookingAmounts &old, QString *error,
                            QString *notice)
{
    // Cleared before the checks, so an early refusal cannot leave the text of a previous call
    // behind.
    if (notice)
        notice->clear();
    if (!bookings.isEditing())
        return failWith(error, QStringLiteral("A foglalás nincs szerkesztés alatt."));
    if (!hasPlace(places))
        return failWith(error, QStringLiteral("Nincs kiválasztott szálláshely."));
    // The amounts and the place are fixed before the unit begins, so the totals change uses the
    // values being stored and the place that was current at the call.
    const BookingAmounts now = amountsOf(bookings);
    const qint64 place = places.currentRowId();
    QString renumbered;
    const bool stored = storePendingAsUnit(
        bookings,
        [&](QString *message) {
            // The number comes first because post() writes the row that carries it. Each step runs
            // only if the one before succeeded, and a false from here reports the whole unit as
            // failed.
            if (!claimNumber(bookings, bookingNumber(), &renumbered, message))
                return false;
            if (!bookings.post())
                return failWith(message, bookings.lastError());
            return changeTotals(bookings.database(), place, now, old, message);
        },
        error);
    // A new number is passed on only after success; on failure no booking was stored under it.
    if (stored && notice)
        *notice = renumbered;
    return stored;
}

bool deleteBookingWithTotals(Table &bookings, Table &places, QString *error)
{
    if (!bookings.isOpen() || bookings.isEmpty() || bookings.isEditing())
        return failWith(error, QStringLiteral("Nincs törölhető foglalás."));
    if (!hasPlace(places))
        return failWith(error, QStringLiteral("Nincs kiválasztott szálláshely."));
    // Read before the removal, after which the cursor stands on another booking.
    const BookingAmounts amounts = amountsOf(bookings);
    const qint64 rowId = bookings.currentRowId();

    Database &db = bookings.database();
    Transaction unit(db);
    if (!unit.isActive())
        return failWith(error, transactionMessage(db));

    QString message;
    // The totals first, then the booking.
    if (changeTotals(db, places.currentRowId(), {}, amounts, &message)) {
        // The commit is tried only once the row is removed, and success leaves the function here.
        // A failed commit that gave no text of its own gets the general transaction message.
        if (!bookings.remove())
            message = bookings.lastError();
        else if (unit.commit(&message))
            return true;
        else if (message.isEmpty())
            message = transactionMessage(db);
    }
    // Every failure after the unit began ends here, including one in changeTotals. The rollback
    // takes back a totals change already made, and the cursor then returns to the booking it stood
    // on.
    unit.rollback();
    bookings.moveToRowId(rowId);
    return failWith(error, message);
}

} // namespace lodrin
