#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace lodrin {

struct StoreAddress;

// The folder "Archiv" beside the program.
QString archiveFolder();
// Creates that folder when it is missing (the program folder exists); the
// system's reason in `error` when it cannot.
bool ensureArchiveFolder(QString *error);
// The name proposed for the archive of `day`: yyyymmdd.zip.
QString proposedArchiveName(const QDate &day);
// What an archive is written under before it takes its name (a regular
// expression of whole names): `.NAME.zip.XXXXXX`, and the archiver's own
// temporary beside one (`.NAME.zip.XXXXXX.xxxxxx`), which a killed run leaves.
inline constexpr const char *kArchiveTemporaryPattern = R"(\..+\.zip\.[A-Za-z0-9]{6}(\.[a-z0-9]{6})?)";

struct ArchiveResult
{
    enum class Failure { None, CannotCreate, Adding };
    Failure failure = Failure::None;
    QString error;   // the archiver's or the system's message
    int entries = 0; // files stored
    bool ok() const { return failure == Failure::None; }
};

// Packs every file of the data folder `store.folder` and its subfolders,
// hidden ones included, into the ZIP file `zipPath` (Deflate, fastest level,
// no Zip64), under names relative to the folder with "/" between the parts.
// A store on a server is downloaded first and packed as the folder's own
// store (regiszter.sqlite, in place of any file of that name in the folder),
// so that the archive opens as a one-desk data folder. The archive is
// written under a temporary name beside `zipPath`, synced, read back with
// every entry's checksum checked, and only then renamed to `zipPath`: on
// any failure no file is left under the temporary name and a file already
// at `zipPath` is untouched. The archive itself is never packed, nor the
// temporaries of an archive or of the newsletter list; those that killed
// runs left beside `zipPath` are removed first.
// `progress` gets the share done, from 0 to 1.
ArchiveResult archiveDataFolder(const StoreAddress &store, const QString &zipPath,
                                const std::function<void(double)> &progress = {});

} // namespace lodrin
