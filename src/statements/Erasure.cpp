/*
 * Decides whether a booker's personal data may be erased, and overwrites them in the booker's row.
 * bookerErasable can be asked alone before the user confirms; eraseBooker runs it again within its
 * transaction before the update, so a booking added in between still stops the erasure.
 */
#include "statements/Erasure.h"

#include "datastore/Database.h"
#include "datastore/Format.h"
#include "datastore/Query.h"

namespace lodrin::statements {
namespace {

// Lets a caller store the reason and return false in one statement; a null `error` drops the
// message.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

// These eight captions are kept by hand in step with the eight columns set in eraseBooker's
// UPDATE.
QStringList erasedBookerFields()
{
    return {QStringLiteral("név (helyette: Törölt megrendelő és a kódja)"), QStringLiteral("irányítószám"),
            QStringLiteral("város"), QStringLiteral("cím"), QStringLiteral("mobil"), QStringLiteral("telefon"),
            QStringLiteral("e-mail"), QStringLiteral("megjegyzés")};
}

bool bookerErasable(Database &db, int booker, const QDate &today, QString *reason)
{
    QString error;
    // max() over no rows still returns one row holding NULL. An empty optional therefore means a
    // failed read, and a null value means nothing is ahead. A departure on `today` itself does not
    // block.
    const std::optional<QVariant> ahead =
        Query::scalar(db, QStringLiteral("SELECT max(dat_ig) FROM foglalas WHERE foglalo = :foglalo AND dat_ig > :ma"),
                      {{QStringLiteral("foglalo"), booker}, {QStringLiteral("ma"), today.toString(Qt::ISODate)}}, &error);
    if (!ahead)
        return fail(reason, QStringLiteral("A megrendelő foglalásai nem olvashatók:\n") + error);
    if (ahead->isNull())
        return true;
    return fail(reason, QStringLiteral("A megrendelő adatai nem törölhetők, amíg foglalása van folyamatban: az utolsó "
                                       "távozása %1.")
                            .arg(format::shortDate(QDate::fromString(ahead->toString(), Qt::ISODate))));
}

bool eraseBooker(Database &db, int booker, const QDate &today, QString *error)
{
    // Every return before commit() leaves the unit uncommitted.
    Transaction unit(db);
    if (!unit.isActive())
        return fail(error, engineMessage(db.connection().lastError()));
    if (!bookerErasable(db, booker, today, error))
        return false;
    // For key 42 the name becomes "Törölt megrendelő 42", so erased bookers can still be told
    // apart.
    QString message;
    int changed = 0;
    if (!Query::exec(db,
                     QStringLiteral("UPDATE foglalo SET foglalo_nev = :nev, cim_irsz = NULL, cim_varos = NULL, "
                                    "cim_cim = NULL, mobil = NULL, telefon = NULL, emil = NULL, megjegyzes = NULL "
                                    "WHERE foglalo = :foglalo"),
                     {{QStringLiteral("nev"), QStringLiteral("Törölt megrendelő %1").arg(booker)},
                      {QStringLiteral("foglalo"), booker}},
                     &message, &changed))
        return fail(error, QStringLiteral("A megrendelő adatai nem törölhetők:\n") + message);
    // No row was updated when the booker has been deleted in the meantime.
    if (changed != 1)
        return fail(error, QStringLiteral("A megrendelőt közben törölték."));
    db.notifyChanged(QStringLiteral("foglalo"), nullptr);
    return unit.commit(error);
}

} // namespace lodrin::statements
