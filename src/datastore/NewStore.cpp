#include "datastore/NewStore.h"

#include "datastore/Database.h"
#include "datastore/DataFolder.h"
#include "datastore/SafeFile.h"
#include "datastore/Temporary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <filesystem>
#include <system_error>

namespace lodrin::newstore {
namespace {

using Kind = Target::Kind;

// What follows the name of the place in the temporary's name.
const QString kMark = QStringLiteral(".lodrin-uj-");

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool isEmptyOrMissing(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink())
        return true;
    return info.isDir() && !info.isSymLink()
           && QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Refuses a place the store cannot go to before anything is made.
bool checkPlace(Kind kind, const QString &path, const QString &kept, QString *error)
{
    switch (kind) {
    case Kind::File:
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            return fail(error, QStringLiteral("A mappában már van adatbázis: %1").arg(shown(path)));
        return true;
    case Kind::Replacement:
        if (QFileInfo::exists(kept) || QFileInfo(kept).isSymLink())
            return fail(error, QStringLiteral("A fájl már létezik: %1").arg(shown(kept)));
        return true;
    case Kind::Folder:
        if (!isEmptyOrMissing(path))
            return fail(error, QStringLiteral("Az új adatmappa már létezik, és nem üres: %1").arg(shown(path)));
        return true;
    }
    return true;
}

// The engine's check of the whole file: what the fill wrote reads back sound.
bool checkStore(QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("PRAGMA quick_check")))
        return fail(error, engineMessage(q.lastError()));
    QStringList problems;
    while (q.next())
        problems.append(q.value(0).toString());
    if (q.lastError().isValid())
        return fail(error, engineMessage(q.lastError()));
    if (problems == QStringList{QStringLiteral("ok")})
        return true;
    return fail(error, QStringLiteral("Az új adatbázis ellenőrzése hibát talált: %1").arg(problems.join(QStringLiteral("; "))));
}

// Builds the store at `file` on a connection of its own, closed before it returns.
bool buildFile(const QString &file, const QString &folder, const Target &target, const Fill &fill, QString *error)
{
    const QString name = QStringLiteral("ujtar-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open()) {
            fail(error, engineMessage(db.lastError()));
        } else {
            const bool indexesFirst = target.indexes == Target::Indexes::BeforeFill;
            ok = Database::configure(db, error);
            if (ok && !db.transaction())
                ok = fail(error, engineMessage(db.lastError()));
            ok = ok && datafolder::createTables(db, error) && (!indexesFirst || datafolder::createIndexes(db, error))
                 && (!fill || fill(db, folder, error)) && (indexesFirst || datafolder::createIndexes(db, error))
                 && checkStore(db, error);
            if (ok && !db.commit())
                ok = fail(error, engineMessage(db.lastError()));
            if (!ok)
                db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The old store's bytes under their second name, then the new store under
// the first: the store's name never stands empty.
bool replaceKeeping(const QString &from, const QString &store, const QString &kept, QString *error)
{
    std::error_code linkError;
    std::filesystem::create_hard_link(QFile::encodeName(store).constData(), QFile::encodeName(kept).constData(),
                                      linkError);
    if (linkError && !QFile::copy(store, kept))
        return fail(error, QString::fromLocal8Bit(linkError.message()));
    if (safefile::replace(from, store, error))
        return true;
    QFile::remove(kept);
    return false;
}

} // namespace

bool build(const Target &target, const Fill &fill, QString *error)
{
    QString unread;
    if (!error)
        error = &unread;
    const QFileInfo place(QDir::fromNativeSeparators(target.path));
    const QString path = place.absoluteFilePath();
    const QString parent = place.absolutePath();
    if (!checkPlace(target.kind, path, target.keptPath, error))
        return false;
    if (!QDir().mkpath(parent))
        return fail(error, QStringLiteral("A mappa nem hozható létre: %1").arg(shown(parent)));

    // Beside the place, so that the last step is a rename on one file system;
    // made with the umask, as any folder the user makes, and held while it is
    // filled.
    removeStaleTemporaries(parent, QStringLiteral(R"(\..+%1[A-Za-z0-9]{6})").arg(QRegularExpression::escape(kMark)));
    TemporaryFolder temp(QDir(parent).filePath(QLatin1Char('.') + place.fileName() + kMark + QStringLiteral("XXXXXX")));
    if (!temp.isValid())
        return fail(error, QStringLiteral("Az ideiglenes mappa nem hozható létre: %1").arg(temp.errorString()));
    const QString file = Database::storePath(temp.path());
    if (!buildFile(file, temp.path(), target, fill, error) || !safefile::sync(temp.handle(), error))
        return false;

    bool placed = false;
    switch (target.kind) {
    case Kind::File:
        placed = safefile::place(file, path, error);
        break;
    case Kind::Replacement:
        placed = replaceKeeping(file, path, target.keptPath, error);
        break;
    case Kind::Folder:
        // An empty folder at the place gives way to the new one.
        placed = safefile::replace(temp.path(), path, error);
        if (placed)
            temp.setAutoRemove(false);
        break;
    }
    if (!placed && error)
        *error = QStringLiteral("Az új adatbázis nem kerülhetett a helyére: %1\n%2").arg(shown(path), *error);
    return placed;
}

} // namespace lodrin::newstore
