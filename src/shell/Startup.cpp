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
    StoreAddress address{Beall().Server.engine, Beall().AdatMappa, {}};
    if (address.engine == SqlDialect::PostgreSQL) {
        const CheckedConnection checked = checkConnection(Beall().Server.connection);
        if (!checked.error.isEmpty()) {
            HibaUzenet(QStringLiteral("Az adatbázis-kiszolgáló kapcsolata nem használható\n%1").arg(checked.error), owner);
            return false;
        }
        if (!checked.warning.isEmpty())
            InfoUzenet(checked.warning, owner);
        address.connection = checked.options;
    }
    QString error;
    if (!db.open(address, &error)) {
        HibaUzenet(QStringLiteral("Adatbázis megnyitása sikertelen\n%1").arg(error), owner);
        return false;
    }
    return true;
}

} // namespace lodrin
