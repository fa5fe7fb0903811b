/*
 * Carries out the user's actions on the places table and turns each failure into a message box.
 * Adding and editing both put the table into a pending state first, with insert() or edit(), and
 * then share one editor loop, which ends with the row either posted or cancelled. The link actions
 * only read the current row and pass an address to the launcher.
 */
#include "places/PlaceCommands.h"

#include "datastore/Beall.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "places/PlaceEditor.h"
#include "datastore/Seged.h"
#include "datastore/Table.h"

namespace lodrin {
namespace {

// Runs the place editor over the pending row until it is stored or given up.
void runEditor(Table &places, QWidget *owner)
{
    Tfrm_Szerkeszt editor(places, owner);
    // The same dialog object is shown again after a failed post. The loop ends in two ways only: a
    // successful post returns, a rejected dialog falls through to cancel().
    while (editor.exec() == QDialog::Accepted) {
        QString notice;
        QString error;
        if (postNumbered(places, placeNumber(), &notice, &error)) {
            if (!notice.isEmpty())
                InfoUzenet(notice, owner);
            return;
        }
        // Not stored: the typing stays, to be corrected or given up.
        HibaUzenet(QStringLiteral("A szálláshely mentése nem sikerült:\n%1").arg(error), owner);
    }
    places.cancel();
}

} // namespace

const NumberedColumn &placeNumber()
{
    // Built on the first call and alive until the program ends, so callers may keep the reference.
    // newPlace and runEditor both use it, so the number is drawn and posted against the same
    // column.
    static const NumberedColumn numbered{QStringLiteral("ugyfel"), QStringLiteral("sorszam"),
                                         QStringLiteral("sorszámot"), QStringLiteral("az új szálláshely")};
    return numbered;
}

void newPlace(Database &db, Table &places, QWidget *owner)
{
    QString error;
    // Taken before insert(), so a failure here leaves no pending row to cancel.
    const std::optional<int> number = KovetkezoAzon(db, placeNumber().table, placeNumber().column, &error);
    if (!number) {
        HibaUzenet(error, owner);
        return;
    }
    if (!places.insert()) {
        HibaUzenet(places.lastError(), owner);
        return;
    }
    places.setValue(placeNumber().column, *number);
    // Without a default town the field is set to null, not to an empty text.
    places.setValue(QStringLiteral("cim_varos"), Beall().AlapVaros.isEmpty() ? QVariant() : QVariant(Beall().AlapVaros));
    places.setValue(QStringLiteral("aktiv"), QStringLiteral("I"));
    places.setValue(QStringLiteral("udulesicsekk"), QStringLiteral("N"));
    // The amounts start as a double zero and the head count below as an int zero, so neither is
    // null in a new row.
    for (const char *zero : {"jutalek", "ossz_dij", "ossz_jut"})
        places.setValue(QString::fromLatin1(zero), 0.0);
    places.setValue(QStringLiteral("letszam"), 0);
    runEditor(places, owner);
}

void editPlace(Table &places, QWidget *owner)
{
    if (!places.edit()) {
        HibaUzenet(places.lastError(), owner);
        return;
    }
    runEditor(places, owner);
}

void deletePlace(Table &places, QWidget *owner)
{
    if (!Kerdez(QStringLiteral("Valóban töröljem a sort?"), QStringLiteral("Megerősítés"), owner))
        return;
    if (!places.remove())
        HibaUzenet(QStringLiteral("A szálláshely törlése nem sikerült:\n") + places.lastError(), owner);
}

void refreshPlaces(Table &places, QWidget *owner)
{
    if (!places.refresh())
        HibaUzenet(places.lastError(), owner);
}

void writeToContact(Table &places, QWidget *owner)
{
    const QString mail = NullStr(places.value(QStringLiteral("kapcs_emil")));
    if (mail.isEmpty()) {
        HibaUzenet(QStringLiteral("Nincs E-Mail cím megadva."), owner);
        return;
    }
    Elindit(QStringLiteral("mailto:") + mail, owner);
}

void openPlaceLink(Table &places, const QString &field, QWidget *owner)
{
    const QString value = NullStr(places.value(field));
    // A blank would make the launcher open the working folder.
    if (value.isEmpty())
        return;
    // Any field other than honlap is treated as an e-mail address: kapcs_emil holding "a@b" is
    // launched as "mailto:a@b".
    if (field == QLatin1String("honlap"))
        Elindit(value, owner);
    else
        Elindit(QStringLiteral("mailto:") + value, owner);
}

} // namespace lodrin
