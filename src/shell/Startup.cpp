/*
 * Brings the program from its settings file to an open database, or tells the caller to stop.
 * openForStart() reads the settings and checks the data folder once, then calls openStore() in a
 * loop. Beall() links the rounds: ServerConnectionDialog changes the server settings there, and
 * the next openStore() builds its address from them.
 */
#include "shell/Startup.h"

#include "datastore/Beall.h"
#include "datastore/Database.h"
#include "datastore/ServerSettings.h"
#include "platform/Dialogs.h"
#include "shell/ServerConnectionDialog.h"

#include <QDir>
#include <QFileInfo>

namespace lodrin {

namespace {

// GivenUp is kept apart from Failed because it ends the start without a message; only Failed comes
// with a text in `error`.
enum class Opening { Opened, GivenUp, Failed };

// Opens the store that [Server] names; `error` says why it failed.
Opening openStore(Database &db, QWidget *owner, QString *error)
{
    CheckedConnection checked;
    // `checked` is filled along with the address, and its error is tested before the address is
    // used. A warning does not stop the opening, and it appears again on each further try.
    StoreAddress address = storeAddress(Beall().AdatMappa, Beall().Server, &checked);
    if (!checked.error.isEmpty()) {
        *error = QStringLiteral("Az adatbázis-kiszolgáló kapcsolata nem használható\n%1").arg(checked.error);
        return Opening::Failed;
    }
    if (!checked.warning.isEmpty())
        InfoUzenet(checked.warning, owner);
    QString message;
    if (openAskingPassword(
            address, [&db](const StoreAddress &a, QString *e) { return db.open(a, e); },
            [owner](QString *password) { return askServerPassword(password, owner); }, &message))
        return Opening::Opened;
    // Empty when the password was not given.
    if (message.isEmpty())
        return Opening::GivenUp;
    *error = QStringLiteral("Adatbázis megnyitása sikertelen\n%1").arg(message);
    return Opening::Failed;
}

} // namespace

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
    // Tested for a server too: storeAddress() takes the folder in both cases, and
    // archiveDataFolder() packs the folder's files even when the register is on a server.
    if (!QFileInfo(Beall().AdatMappa).isDir()) {
        HibaUzenet(QStringLiteral("Nem létező adatbázis mappa."), owner);
        return false;
    }
    // A server that cannot be reached is offered the settings, as often as
    // the user changes them; the folder's own store has nothing to change.
    for (;;) {
        QString error;
        switch (openStore(db, owner, &error)) {
        case Opening::Opened: return true;
        case Opening::GivenUp: return false;
        // Leaves only the switch; the loop goes on with the handling of the failure below.
        case Opening::Failed: break;
        }
        if (Beall().Server.engine != SqlDialect::PostgreSQL) {
            HibaUzenet(error, owner);
            return false;
        }
        if (!Kerdez(error + QStringLiteral("\n\nMódosítja a kiszolgáló beállításait?"), QStringLiteral("Adatbázis-kiszolgáló"),
                    owner))
            return false;
        // Made anew in each round, so that it shows the settings last stored. If the user switches
        // from the server to the folder here, the next round opens the folder's store, and a
        // failure there ends the start with a plain message.
        ServerConnectionDialog settings(owner);
        if (settings.exec() != QDialog::Accepted)
            return false;
    }
}

} // namespace lodrin
