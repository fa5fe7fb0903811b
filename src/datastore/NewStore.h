#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace lodrin {

// The one way a new store comes into being: a new data folder, the rescue of
// a damaged store and the import of an older folder all build it here.
//
// The store is built in a held temporary folder beside the place it goes to
// (Temporary.h), on a connection with the settings every store relies on, in
// one transaction: the catalogue's tables, the caller's rows, the engine's
// check of the whole file, the commit. Only then is it renamed into place.
// Whatever fails, nothing of it is left and what stood at the place stays as
// it was; the temporaries of runs that were killed go when the next begins.
namespace newstore {

struct Target
{
    enum class Kind {
        // The store file `path`, where there is none yet.
        File,
        // The store file `path` replaced; its old bytes stay under `keptPath`
        // (a second name where the file system has them, a copy elsewhere).
        Replacement,
        // The data folder `path`, where there is none or an empty one: what the
        // fill writes into its folder beside the store goes along.
        Folder,
    };
    // The catalogue's indexes before the fill, or after it (building an index
    // once is faster than keeping it up row by row).
    enum class Indexes { BeforeFill, AfterFill };

    static Target file(const QString &store) { return {Kind::File, store, QString(), Indexes::BeforeFill}; }
    static Target replacement(const QString &store, const QString &kept)
    {
        return {Kind::Replacement, store, kept, Indexes::BeforeFill};
    }
    static Target folder(const QString &folder, Indexes indexes) { return {Kind::Folder, folder, QString(), indexes}; }

    Kind kind = Kind::File;
    QString path;
    QString keptPath;
    Indexes indexes = Indexes::BeforeFill;
};

// Writes the rows into the open store; `folder` is the temporary folder that
// holds it. False, with the reason in `error`, abandons the store.
using Fill = std::function<bool(QSqlDatabase &db, const QString &folder, QString *error)>;

// True once the store is in place; false, with the reason in `error` (the
// engine's or the system's message), when nothing has changed.
bool build(const Target &target, const Fill &fill, QString *error);

} // namespace newstore
} // namespace lodrin
