#include "shell/Startup.h"

#include "datastore/Beall.h"
#include "datastore/Database.h"
#include "datastore/ServerSettings.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace lodrin {

bool openForStart(Database &db, QWidget *owner)
{
    const SettingsReadResult read = readSettings(settingsFilePath());
    if (read.dataFolderRestored) {
        HibaUzenet(QStringLiteral("Nem létező adatbázis mappa, alapértelmezés visszaállítva."), owner);
        if (!read.writeError.isEmpty())
            HibaUzenet(QStringLiteral("A beállítások nem menthetők ide: %1\n%2")
                           .arg(QDir::toNativeSeparators(settingsFilePath()), read.writeError),
                       owner);
    }
    if (!read.serverError.isEmpty()) {
        HibaUzenet(read.serverError, owner);
        return false;
    }
    if (!QFileInfo(Beall().AdatMappa).isDir()) {
        HibaUzenet(QStringLiteral("Nem létező adatbázis mappa."), owner);
        return false;
    }
    CheckedConnection checked;
    StoreAddress address = storeAddress(Beall().AdatMappa, Beall().Server, &checked);
    if (!checked.error.isEmpty()) {
        HibaUzenet(QStringLiteral("Az adatbázis-kiszolgáló kapcsolata nem használható\n%1").arg(checked.error), owner);
        return false;
    }
    if (!checked.warning.isEmpty())
        InfoUzenet(checked.warning, owner);
    QString error;
    const bool opened = openAskingPassword(
        address, [&db](const StoreAddress &a, QString *e) { return db.open(a, e); },
        [owner](QString *password) { return askServerPassword(password, owner); }, &error);
    if (!opened) {
        // Empty when the password was not given: nothing to report.
        if (!error.isEmpty())
            HibaUzenet(QStringLiteral("Adatbázis megnyitása sikertelen\n%1").arg(error), owner);
        return false;
    }
    return true;
}

} // namespace lodrin
