#include "shell/core/Archive.h"

#include "shell/core/Newsletter.h"
#include "datastore/Database.h"
#include "datastore/Seged.h"
#include "datastore/StoreCopy.h"
#include "datastore/Temporary.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lodrin {
namespace {

// Without Zip64 an entry's sizes and offsets, and the count of entries, have
// these ceilings.
constexpr qint64 kMaxZipSize = 0xFFFFFFFFLL;
constexpr int kMaxEntries = 0xFFFF;
// Writing is by far the longer part; reading back the rest.
constexpr double kWriteShare = 0.85;

struct Entry
{
    QString path;
    QString name;
    qint64 size;
};

QString zipError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Whether a stored name is, or lies in, a temporary of the archive or of the
// newsletter list: a file being written, or left by a run that was killed.
bool isTemporary(const QString &name)
{
    static const QRegularExpression temporary(QRegularExpression::anchoredPattern(
        QStringLiteral("(%1)|(%2)").arg(QLatin1String(kArchiveTemporaryPattern),
                                        QLatin1String(kNewsletterTemporaryPattern))));
    const QStringList parts = name.split(QLatin1Char('/'));
    return std::any_of(parts.begin(), parts.end(),
                       [](const QString &part) { return temporary.match(part).hasMatch(); });
}

// Every file under `folder`, hidden and system ones included, sorted by
// stored name; `skip` (a canonical path) and temporaries are left out.
std::vector<Entry> listFiles(const QString &folder, const QString &skip)
{
    std::vector<Entry> files;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = root.relativeFilePath(info.filePath());
        if ((!skip.isEmpty() && info.canonicalFilePath() == skip) || isTemporary(name))
            continue;
        files.push_back({info.filePath(), name, info.size()});
    }
    std::sort(files.begin(), files.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
    return files;
}

bool syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

struct Progress
{
    const std::function<void(double)> *report;
    double from;
    double share;
    void operator()(double done) const
    {
        if (*report)
            (*report)(from + share * done);
    }
};

// Reads the archive back: the entries in order, with their sizes, and every
// entry's data against its checksum. Empty when all is well.
QString verify(const QString &zipPath, const std::vector<Entry> &expected, const Progress &progress)
{
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za)
        return zipError(code);
    QString error;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count != zip_int64_t(expected.size()))
        error = QStringLiteral("%1 bejegyzés helyett %2 van benne.").arg(expected.size()).arg(count);
    qint64 total = 1;
    for (const Entry &e : expected)
        total += e.size;
    qint64 done = 0;
    std::vector<char> buffer(1 << 18);
    for (zip_int64_t i = 0; error.isEmpty() && i < count; ++i) {
        const Entry &want = expected[size_t(i)];
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0) {
            error = QString::fromLocal8Bit(zip_strerror(za));
            break;
        }
        if (QString::fromUtf8(st.name) != want.name || qint64(st.size) != want.size) {
            error = QStringLiteral("A(z) %1 bejegyzés nem egyezik a fájllal.").arg(want.name);
            break;
        }
        zip_file_t *file = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!file) {
            error = QString::fromLocal8Bit(zip_strerror(za));
            break;
        }
        // The reader checks the checksum when it reaches the end of the data.
        zip_int64_t n;
        while ((n = zip_fread(file, buffer.data(), buffer.size())) > 0) {
            done += n;
            progress(double(done) / double(total));
        }
        if (n < 0)
            error = QStringLiteral("%1: %2").arg(want.name, QString::fromLocal8Bit(zip_file_strerror(file)));
        zip_fclose(file);
    }
    zip_discard(za);
    return error;
}

} // namespace

QString archiveFolder()
{
    return QDir(ProgramMappa()).filePath(QStringLiteral("Archiv"));
}

bool ensureArchiveFolder(QString *error)
{
    const QString folder = archiveFolder();
    if (QFileInfo(folder).isDir() || ::mkdir(QFile::encodeName(folder).constData(), 0777) == 0)
        return true;
    if (error)
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(folder), systemError());
    return false;
}

QString proposedArchiveName(const QDate &day)
{
    return day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".zip");
}

ArchiveResult archiveDataFolder(const StoreAddress &store, const QString &zipPath,
                                const std::function<void(double)> &progress)
{
    const QString &dataFolder = store.folder;
    ArchiveResult result;
    auto fail = [&result](ArchiveResult::Failure failure, const QString &error) {
        result.failure = failure;
        result.error = error;
        return result;
    };

    const QFileInfo target(zipPath);
    removeStaleTemporaries(target.absolutePath(), QString::fromLatin1(kArchiveTemporaryPattern));
    // The archive is made in a folder of its own beside the chosen name, so
    // that an older archive of that name survives any failure, and so that
    // the archiver's own temporary file lies inside it too.
    const TemporaryFolder partial(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!partial.isValid())
        return fail(ArchiveResult::Failure::CannotCreate, partial.errorString());
    const QString partialPath = QDir(partial.path()).filePath(target.fileName());

    if (!QFileInfo(dataFolder).isDir())
        return fail(ArchiveResult::Failure::Adding,
                    QStringLiteral("Az adatmappa nem található: %1").arg(QDir::toNativeSeparators(dataFolder)));
    std::vector<Entry> files = listFiles(dataFolder, target.exists() ? target.canonicalFilePath() : QString());
    if (store.engine == SqlDialect::PostgreSQL) {
        // Downloaded into the archive's own temporary folder, which takes
        // it away with the rest whatever happens.
        const QString copyFolder = QDir(partial.path()).filePath(QStringLiteral("adatbazis"));
        QString error;
        if (!storecopy::download(store, copyFolder, &error))
            return fail(ArchiveResult::Failure::Adding,
                        QStringLiteral("A nyilvántartás letöltése a kiszolgálóról nem sikerült:\n") + error);
        const QString name = QString::fromLatin1(Database::kFileName);
        std::erase_if(files, [&name](const Entry &e) { return e.name == name; });
        const QString copy = Database::storePath(copyFolder);
        files.push_back({copy, name, QFileInfo(copy).size()});
        std::sort(files.begin(), files.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
    }
    if (files.size() > size_t(kMaxEntries))
        return fail(ArchiveResult::Failure::Adding,
                    QStringLiteral("Túl sok fájl (%1): egy archívum legfeljebb %2 fájlt tárolhat.")
                        .arg(files.size())
                        .arg(kMaxEntries));
    for (const Entry &e : files)
        if (e.size >= kMaxZipSize)
            return fail(ArchiveResult::Failure::Adding,
                        QStringLiteral("%1: a fájl 4 GiB-nál nagyobb, ekkora fájlt az archívum nem tárolhat.")
                            .arg(e.name));

    // The archiver drops an archive without entries instead of writing it: an
    // empty folder gives the bare end record, which is an empty ZIP file.
    if (files.empty()) {
        const QByteArray endRecord = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
        QFile empty(partialPath);
        if (!empty.open(QIODevice::WriteOnly) || empty.write(endRecord) != endRecord.size())
            return fail(ArchiveResult::Failure::Adding, empty.errorString());
    } else {
        int code = 0;
        zip_t *za = zip_open(QFile::encodeName(partialPath).constData(), ZIP_CREATE | ZIP_EXCL, &code);
        if (!za)
            return fail(ArchiveResult::Failure::CannotCreate, zipError(code));
        for (const Entry &e : files) {
            zip_source_t *source = zip_source_file(za, QFile::encodeName(e.path).constData(), 0, 0);
            const zip_int64_t index =
                source ? zip_file_add(za, e.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
            if (index < 0 || zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) != 0) {
                const QString error = QStringLiteral("%1: %2").arg(e.name, QString::fromLocal8Bit(zip_strerror(za)));
                if (source && index < 0)
                    zip_source_free(source);
                zip_discard(za);
                return fail(ArchiveResult::Failure::Adding, error);
            }
        }
        Progress writing{&progress, 0.0, kWriteShare};
        zip_register_progress_callback_with_state(
            za, 0.01, [](zip_t *, double done, void *state) { (*static_cast<Progress *>(state))(done); }, nullptr,
            &writing);
        // The files are read and compressed here.
        if (zip_close(za) != 0) {
            const QString error = QString::fromLocal8Bit(zip_strerror(za));
            zip_discard(za);
            return fail(ArchiveResult::Failure::Adding, error);
        }
    }
    if (QFileInfo(partialPath).size() > kMaxZipSize)
        return fail(ArchiveResult::Failure::Adding,
                    QStringLiteral("Az archívum 4 GiB-nál nagyobb lenne, ekkorát nem lehet írni."));
    if (!syncPath(partialPath, O_RDONLY))
        return fail(ArchiveResult::Failure::Adding, systemError());
    const QString bad = verify(partialPath, files, Progress{&progress, kWriteShare, 1.0 - kWriteShare});
    if (!bad.isEmpty())
        return fail(ArchiveResult::Failure::Adding, QStringLiteral("Az archívum ellenőrzése hibát talált: %1").arg(bad));
    // rename() replaces an older archive of the name in one step.
    if (std::rename(QFile::encodeName(partialPath).constData(), QFile::encodeName(zipPath).constData()) != 0)
        return fail(ArchiveResult::Failure::Adding,
                    QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(zipPath), systemError()));
    syncPath(target.absolutePath(), O_RDONLY | O_DIRECTORY);
    result.entries = int(files.size());
    if (progress)
        progress(1.0);
    return result;
}

} // namespace lodrin
