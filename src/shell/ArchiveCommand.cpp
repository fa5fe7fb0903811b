#include "shell/ArchiveCommand.h"

#include "shell/core/Archive.h"
#include "datastore/Beall.h"
#include "datastore/Database.h"
#include "datastore/ServerSettings.h"
#include "platform/Dialogs.h"

#include <QDate>
#include <QProgressDialog>

#include <cmath>

namespace lodrin {

void archiveDatabase(Database &db, QWidget *owner)
{
    // A server's store is downloaded through the address the program opened
    // it with (the password typed included); once an earlier archive has
    // closed it, through the one the settings give.
    StoreAddress store = db.address();
    if (!db.isOpen()) {
        CheckedConnection checked;
        store = storeAddress(Beall().AdatMappa, Beall().Server, &checked);
        if (!checked.error.isEmpty()) {
            HibaUzenet(QStringLiteral("Az adatbázis-kiszolgáló kapcsolata nem használható\n") + checked.error, owner);
            return;
        }
    }
    QString error;
    if (!ensureArchiveFolder(&error)) {
        HibaUzenet(QStringLiteral("Az archívumok mappája nem hozható létre\n") + error, owner);
        return;
    }
    FileDialogOptions options;
    options.caption = QStringLiteral("Adatbázis mentése");
    options.filter = QStringLiteral("ZIP archívumok (*.zip)");
    options.directory = archiveFolder();
    options.proposedName = proposedArchiveName(QDate::currentDate());
    options.defaultSuffix = QStringLiteral("zip");
    options.confirmOverwrite = false;
    const std::optional<QString> path = chooseSaveFile(options, owner);
    if (!path)
        return;

    // No table file may be held open while it is packed.
    db.close();

    QProgressDialog progress(QStringLiteral("Az adatbázis archiválása…"), QString(), 0, 1000, owner);
    progress.setObjectName(QStringLiteral("archiveProgress"));
    progress.setWindowTitle(QStringLiteral("Adatbázis archiválása"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    progress.setValue(0);
    // Read now: a data folder changed in the settings during the run is the one archived.
    store.folder = Beall().AdatMappa;
    const ArchiveResult result = archiveDataFolder(store, *path, [&progress](double done) {
        const int value = int(std::lround(done * 1000));
        if (value != progress.value())
            progress.setValue(value);
    });
    progress.close();

    switch (result.failure) {
    case ArchiveResult::Failure::None:
        InfoUzenet(QStringLiteral("Archív állomány kész."), owner);
        break;
    case ArchiveResult::Failure::CannotCreate:
        HibaUzenet(QStringLiteral("Az archív állomány nem hozható létre\n") + result.error, owner);
        break;
    case ArchiveResult::Failure::Adding:
        HibaUzenet(QStringLiteral("Hiba az archiválás közben\n") + result.error, owner);
        break;
    }
}

} // namespace lodrin
