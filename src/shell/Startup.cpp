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
    StoreAddress address = StoreAddress::folderStore(Beall().AdatMappa);
    if (Beall().Server.engine == SqlDialect::PostgreSQL) {
        address.engine = SqlDialect::PostgreSQL;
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
    bool opened = db.open(address, &error);
    // A server that wants a password not kept in libpq's files: asked here,
    // used for this run only.
    while (!opened && address.engine == SqlDialect::PostgreSQL
           && (error.contains(QLatin1String("no password supplied"))
               || (!address.password.isEmpty() && error.contains(QLatin1String("password authentication failed"))))) {
        if (!BekerSzoveg(QStringLiteral("Adatbázis-kiszolgáló"), QStringLiteral("A kiszolgáló jelszava:"), QString(), true,
                         address.password, owner))
            return false;
        opened = db.open(address, &error);
    }
    if (!opened) {
        HibaUzenet(QStringLiteral("Adatbázis megnyitása sikertelen\n%1").arg(error), owner);
        return false;
    }
    return true;
}

} // namespace lodrin
