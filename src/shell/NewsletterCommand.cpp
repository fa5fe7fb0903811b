#include "NewsletterCommand.h"

#include "Dialogs.h"
#include "Launcher.h"
#include "Newsletter.h"
#include "OutsidePrograms.h"

namespace lodrin {

void buildNewsletterList(Database &db, QWidget *owner)
{
    if (!Kerdez(QStringLiteral("Az előzőleg legyűjtött e-mail adatok törlődnek. Folytatja?"),
                QStringLiteral("Megerősítés"), owner))
        return;
    QString error;
    const std::optional<int> count = rebuildNewsletterList(db, &error);
    if (!count) {
        HibaUzenet(error, owner);
        return;
    }
    if (Kerdez(QString::number(*count)
                   + QStringLiteral(" E-Mail cím hozzáadása kész. Indítsam a Hírlevél programot?"),
               QStringLiteral("Kérdés"), owner))
        Elindit(outsideProgramPath(QStringLiteral("Ziradadu")), owner);
}

} // namespace lodrin
