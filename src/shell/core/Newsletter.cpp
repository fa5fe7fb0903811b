#include "Newsletter.h"

#include "Database.h"
#include "ParadoxTable.h"
#include "SafeFile.h"
#include "Temporary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringEncoder>

#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <paradox.h>
}

namespace lodrin {
namespace {

// The columns of emil in the sender's table: A = alpha, I = long, L = logical.
struct ParadoxColumn
{
    const char *name;
    char type;
    int length;
};
const ParadoxColumn kColumns[] = {
    {"emil", pxfAlpha, 100}, {"nev", pxfAlpha, 100}, {"kuldve", pxfLogical, 1}, {"csoport", pxfLong, 4},
    {"vnev", pxfAlpha, 50},  {"knev", pxfAlpha, 50}, {"honap", pxfLong, 4},     {"nap", pxfLong, 4},
};
constexpr int kColumnCount = int(std::size(kColumns));

// The address of a place: the contact's, else the owner's; blank is NULL or spaces.
const char *const kRebuildSql =
    "INSERT INTO emil (emil, nev, kuldve, csoport, vnev, knev, honap, nap) "
    "SELECT cim, ugyfel_nev, 0, 0, '', '', 0, 0 FROM ("
    "  SELECT CASE WHEN trim(coalesce(kapcs_emil, '')) <> '' THEN kapcs_emil ELSE tul_emil END AS cim,"
    "         ugyfel_nev, sorszam, ugyfel FROM ugyfel)"
    " WHERE trim(coalesce(cim, '')) <> '' ORDER BY sorszam, ugyfel";

// Shares of the work, for the progress: the rows into the table's bytes, then
// the file written and read back.
constexpr double kBuildShare = 0.8;
constexpr int kRowsPerProgress = 1024;

// The table's bytes while pxlib makes them: it seeks back and rewrites the
// header and the block for every record, which on the disk is a write each
// and in memory costs nothing.
struct MemoryFile
{
    QByteArray data;
    qint64 position = 0;
};

ssize_t memoryRead(void *cookie, char *buffer, size_t size)
{
    auto *f = static_cast<MemoryFile *>(cookie);
    const qint64 n = qBound<qint64>(0, f->data.size() - f->position, qint64(size));
    std::memcpy(buffer, f->data.constData() + f->position, size_t(n));
    f->position += n;
    return ssize_t(n);
}

ssize_t memoryWrite(void *cookie, const char *buffer, size_t size)
{
    auto *f = static_cast<MemoryFile *>(cookie);
    if (f->position + qint64(size) > f->data.size())
        f->data.resize(f->position + qint64(size));
    std::memcpy(f->data.data() + f->position, buffer, size);
    f->position += qint64(size);
    return ssize_t(size);
}

int memorySeek(void *cookie, off64_t *offset, int whence)
{
    auto *f = static_cast<MemoryFile *>(cookie);
    const qint64 base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->position : f->data.size();
    if (base + *offset < 0)
        return -1;
    f->position = base + *offset;
    *offset = f->position;
    return 0;
}

// emil.DB made in memory, a record at a time.
class ParadoxImage
{
public:
    ParadoxImage() : m_encoder("windows-1250") {}
    ~ParadoxImage()
    {
        if (m_doc)
            PX_delete(m_doc);
        if (m_file)
            std::fclose(m_file);
    }
    ParadoxImage(const ParadoxImage &) = delete;
    ParadoxImage &operator=(const ParadoxImage &) = delete;

    bool start(QString *error)
    {
        m_file = fopencookie(&m_memory, "w+", cookie_io_functions_t{memoryRead, memoryWrite, memorySeek, nullptr});
        m_doc = m_file ? PX_new() : nullptr;
        if (!m_doc)
            return failed(error);
        // pxlib frees the field definitions with the document, so they come from its allocator.
        auto *fields = static_cast<pxfield_t *>(m_doc->malloc(m_doc, sizeof(pxfield_t) * kColumnCount, "emil fields"));
        for (int i = 0; i < kColumnCount; ++i) {
            fields[i].px_fname = PX_strdup(m_doc, kColumns[i].name);
            fields[i].px_ftype = kColumns[i].type;
            fields[i].px_flen = kColumns[i].length;
            fields[i].px_fdc = 0;
            m_record.resize(m_record.size() + size_t(kColumns[i].length));
        }
        if (PX_create_fp(m_doc, fields, kColumnCount, m_file, pxfFileTypNonIndexDB) < 0)
            return failed(error);
        PX_set_parameter(m_doc, "tablename", "emil");
        PX_set_value(m_doc, "codepage", 1250);
        return true;
    }

    bool add(const QString &emil, const QString &nev, QString *error)
    {
        std::fill(m_record.begin(), m_record.end(), 0);
        char *at = m_record.data();
        putAlpha(at, emil, 100);
        at += 100;
        putAlpha(at, nev, 100);
        at += 100;
        // Logical false is 0x80 on disk; 0 would read as blank.
        *at = char(0x80);
        at += 1;
        PX_put_data_long(m_doc, at, 4, 0); // csoport
        at += 4;
        at += 100; // vnev, knev: empty texts are blank fields
        PX_put_data_long(m_doc, at, 4, 0); // honap
        at += 4;
        PX_put_data_long(m_doc, at, 4, 0); // nap
        return PX_put_record(m_doc, m_record.data()) >= 0 || failed(error);
    }

    // The whole table.
    bool finish(QByteArray *bytes, QString *error)
    {
        PX_delete(m_doc);
        m_doc = nullptr;
        const bool flushed = std::fclose(m_file) == 0;
        m_file = nullptr;
        if (!flushed)
            return failed(error);
        *bytes = std::move(m_memory.data);
        return true;
    }

private:
    // Text in the table's code page, cut to the field (one byte a character).
    void putAlpha(char *at, const QString &text, int length)
    {
        QByteArray bytes = m_encoder.encode(text);
        bytes.truncate(length);
        PX_put_data_alpha(m_doc, at, length, bytes.data());
    }

    static bool failed(QString *error)
    {
        *error = QStringLiteral("A Paradox tábla nem hozható létre a memóriában.");
        return false;
    }

    MemoryFile m_memory;
    FILE *m_file = nullptr;
    pxdoc_t *m_doc = nullptr;
    std::vector<char> m_record;
    QStringEncoder m_encoder;
};

// `bytes` as the held temporary `file`, flushed to the disk and read back:
// a table whose header and blocks do not hold `records` records is refused.
bool writeChecked(const TemporaryFile &file, const QByteArray &bytes, int records, QString *error)
{
    if (!safefile::writeAndSync(file.handle(), bytes, error))
        return false;
    paradox::ParadoxTable written(file.path());
    if (!written.open(error))
        return false;
    if (written.recordCount() != records) {
        *error = QStringLiteral("%1 cím helyett %2 olvasható vissza.").arg(records).arg(written.recordCount());
        return false;
    }
    return true;
}

} // namespace

std::optional<int> rebuildNewsletterList(Database &db, QString *error, const std::function<void(double)> &progress)
{
    QString message;
    auto failed = [error, &message](const QString &text) -> std::optional<int> {
        *error = text.isEmpty() ? message : text;
        return std::nullopt;
    };
    auto report = [&progress](double done) {
        if (progress)
            progress(done);
    };
    const QString folder = db.folder();
    const QString paradox = QDir(folder).filePath(QString::fromLatin1(kNewsletterParadoxFile));
    const QString shownParadox = QDir::toNativeSeparators(paradox);
    removeStaleTemporaries(folder, QString::fromLatin1(kNewsletterTemporaryPattern));
    const QString temporary = QDir(folder).filePath(QStringLiteral(".emil.DB.XXXXXX"));

    Transaction transaction(db);
    if (!transaction.isActive())
        return failed(engineMessage(db.connection().lastError()));
    QSqlQuery q(db.connection());
    if (!q.exec(QStringLiteral("DELETE FROM emil")) || !q.exec(QString::fromLatin1(kRebuildSql)))
        return failed(engineMessage(q.lastError()));
    const int count = q.numRowsAffected();
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT emil, nev FROM emil ORDER BY rowid")))
        return failed(engineMessage(q.lastError()));
    ParadoxImage image;
    if (!image.start(&message))
        return failed({});
    int rows = 0;
    while (q.next()) {
        if (!image.add(q.value(0).toString(), q.value(1).toString(), &message))
            return failed({});
        if (++rows % kRowsPerProgress == 0)
            report(kBuildShare * rows / qMax(count, 1));
    }
    if (q.lastError().isValid())
        return failed(engineMessage(q.lastError()));
    q.finish();
    QByteArray bytes;
    if (!image.finish(&bytes, &message))
        return failed({});
    report(kBuildShare);

    // The new file is complete and checked before anything is replaced; then
    // it takes the old one's name, and the list's change is committed. Should
    // the commit fail, the old file goes back under its name: the list and
    // the file change together or not at all. A crash between the rename and
    // the commit leaves the new file with the old list, which the next run
    // rebuilds from the places anyway.
    TemporaryFile partial(temporary);
    if (!partial.isValid())
        return failed(partial.errorString());
    if (!writeChecked(partial, bytes, rows, &message))
        return failed(QStringLiteral("%1: %2").arg(shownParadox, message));
    report(1.0);
    // Where the file system has no hard links the old file cannot be kept.
    std::optional<TemporaryLink> old;
    const bool hadOld = QFileInfo::exists(paradox);
    if (hadOld)
        old.emplace(paradox, temporary);
    if (!safefile::replace(partial.path(), paradox, &message))
        return failed(QStringLiteral("%1: %2").arg(shownParadox, message));
    partial.setAutoRemove(false);
    if (!transaction.commit(&message)) {
        QString undo;
        if (old && old->isValid()) {
            if (safefile::replace(old->path(), paradox, &undo))
                old->setAutoRemove(false);
        } else if (!hadOld) {
            QFile::remove(paradox);
        } else {
            undo = old->errorString();
        }
        if (!undo.isEmpty())
            message += QStringLiteral("\nA régi %1 nem állítható vissza: %2").arg(shownParadox, undo);
        return failed({});
    }
    db.notifyChanged(QStringLiteral("emil"), nullptr);
    return rows;
}

} // namespace lodrin
