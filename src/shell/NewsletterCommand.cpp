/*
 * Rebuilds the newsletter address list under a progress bar, then reports its size. The steps run
 * in a line: a refusal at the first question ends them before the rebuild, and a failed rebuild
 * ends them with its error text. Only a finished rebuild can lead on to starting the sender.
 */
#include "shell/NewsletterCommand.h"

#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "shell/core/Newsletter.h"
#include "shell/core/OutsidePrograms.h"

#include <QProgressDialog>

#include <cmath>

namespace lodrin {

void buildNewsletterList(Database &db, QWidget *owner)
{
    if (!Kerdez(QStringLiteral("Az előzőleg legyűjtött e-mail adatok törlődnek. Folytatja?"),
                QStringLiteral("Megerősítés"), owner))
        return;
    // A long list shows how far it got; the window stays alive meanwhile.
    QProgressDialog progress(QStringLiteral("Az e-mail címek gyűjtése…"), QString(), 0, 1000, owner);
    progress.setObjectName(QStringLiteral("newsletterProgress"));
    progress.setWindowTitle(QStringLiteral("Hírlevél adatbázis generálás"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    progress.setValue(0);
    QString error;
    const std::optional<int> count = rebuildNewsletterList(db, &error, [&progress](double done) {
        // The fraction becomes a step of a thousand, so 0.4567 gives 457, and a report that stays
        // on the same step is not passed to the dialog again.
        const int value = int(std::lround(done * 1000));
        if (value != progress.value())
            progress.setValue(value);
    });
    progress.close();
    // An empty result means failure; a count of 0 is still a success and reaches the question
    // below.
    if (!count) {
        HibaUzenet(QStringLiteral("Hiba a hírlevél adatbázis generálása közben\n") + error, owner);
        return;
    }
    if (Kerdez(QString::number(*count)
                   + QStringLiteral(" E-Mail cím hozzáadása kész. Indítsam a Hírlevél programot?"),
               QStringLiteral("Kérdés"), owner))
        Elindit(outsideProgramPath(QStringLiteral("Ziradadu")), owner);
}

} // namespace lodrin
