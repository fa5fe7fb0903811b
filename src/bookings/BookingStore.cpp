#include "bookings/BookingStore.h"

#include "datastore/Database.h"
#include "datastore/Seged.h"
#include "datastore/Table.h"

#include <QSqlError>

namespace lodrin {
namespace {

const QString kCharge = QStringLiteral("ossz_dij");
const QString kCommission = QStringLiteral("ossz_jut");

bool failWith(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// A booking pending in its cursor, to be started again after a rollback.
struct Pending
{
    bool inserting = false;
    qint64 rowId = 0; // the row being edited, or the row current while inserting
    QVector<QVariant> values;
};

Pending snapshot(const Table &bookings)
{
    return {bookings.state() == Dataset::State::Insert, bookings.currentRowId(), bookings.currentRecord().values()};
}

void restorePending(Table &bookings, const Pending &pending)
{
    if (pending.rowId != 0)
        bookings.moveToRowId(pending.rowId);
    if (pending.inserting ? !bookings.insert() : !bookings.edit())
        return;
    const QVector<Field> &fields = bookings.fields();
    for (int i = 0; i < fields.size() && i < pending.values.size(); ++i)
        if (fields.at(i).isStored() && fields.at(i).type != FieldType::AutoInc)
            bookings.setValue(i, pending.values.at(i));
}

// The rollback has every cursor over the stored tables read them again; one
// left editing would not, and holds values the rollback took back.
void rollBack(Transaction &unit, Table &bookings, Table &places)
{
    for (Table *cursor : {&bookings, &places})
        if (cursor->isEditing())
            cursor->cancel();
    unit.rollback();
}

// Totals := (added + totals) − removed, blanks as 0; the place row must be in edit.
bool changeTotals(Table &places, const BookingAmounts &added, const BookingAmounts &removed)
{
    const double charge = added.charge + NullFloat(places.value(kCharge)) - removed.charge;
    const double commission = added.commission + NullFloat(places.value(kCommission)) - removed.commission;
    return places.setValue(kCharge, charge) && places.setValue(kCommission, commission);
}

bool hasPlace(const Table &places)
{
    return places.isOpen() && places.currentRowId() != 0;
}

QString transactionMessage(Database &db)
{
    const QString text = engineMessage(db.connection().lastError());
    return text.isEmpty() ? QStringLiteral("Az adatbázis-tranzakció nem indítható.") : text;
}

// Commits the unit; on failure `message` says why.
bool commit(Transaction &unit, Database &db, QString *message)
{
    if (unit.commit(message))
        return true;
    if (message->isEmpty())
        *message = transactionMessage(db);
    return false;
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

bool storeBookingWithTotals(Table &bookings, Table &places, const BookingAmounts &old, QString *error)
{
    if (!bookings.isEditing())
        return failWith(error, QStringLiteral("A foglalás nincs szerkesztés alatt."));
    // Editing an empty places cursor would start a new place instead.
    if (!hasPlace(places))
        return failWith(error, QStringLiteral("Nincs kiválasztott szálláshely."));
    const Pending pending = snapshot(bookings);
    const BookingAmounts now = amountsOf(bookings);

    Database &db = bookings.database();
    Transaction unit(db);
    if (!unit.isActive())
        return failWith(error, transactionMessage(db));
    // Refused here, nothing was written and the booking is still pending as it was.
    if (!bookings.post())
        return failWith(error, bookings.lastError());

    QString message;
    if (!places.edit() || !changeTotals(places, now, old) || !places.post())
        message = places.lastError();
    else if (commit(unit, db, &message))
        return true;

    rollBack(unit, bookings, places);
    restorePending(bookings, pending);
    return failWith(error, message);
}

bool deleteBookingWithTotals(Table &bookings, Table &places, QString *error)
{
    if (!bookings.isOpen() || bookings.isEmpty() || bookings.isEditing())
        return failWith(error, QStringLiteral("Nincs törölhető foglalás."));
    if (!hasPlace(places))
        return failWith(error, QStringLiteral("Nincs kiválasztott szálláshely."));
    const BookingAmounts amounts = amountsOf(bookings);
    const qint64 rowId = bookings.currentRowId();

    Database &db = bookings.database();
    Transaction unit(db);
    if (!unit.isActive())
        return failWith(error, transactionMessage(db));

    QString message;
    // The totals first, then the booking.
    if (!places.edit() || !changeTotals(places, {}, amounts) || !places.post())
        message = places.lastError();
    else if (!bookings.remove())
        message = bookings.lastError();
    else if (commit(unit, db, &message))
        return true;

    rollBack(unit, bookings, places);
    bookings.moveToRowId(rowId);
    return failWith(error, message);
}

} // namespace lodrin
