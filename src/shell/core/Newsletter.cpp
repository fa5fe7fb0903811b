#include "shell/core/Newsletter.h"

#include "datastore/Database.h"
#include "paradox/ParadoxTable.h"
#include "datastore/SafeFile.h"
#include "datastore/Temporary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QtEndian>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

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
    "         ugyfel_nev, sorszam, ugyfel FROM ugyfel) AS cimek"
    " WHERE trim(coalesce(cim, '')) <> '' ORDER BY sorszam, ugyfel";

// The share of the progress that goes to writing the rows; reading back the rest.
constexpr double kWriteShare = 0.9;
constexpr int kRowsPerProgress = 1024;

// The header of an empty table while pxlib makes it, in memory.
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

// The fields, the table's name and code page: the header pxlib writes for
// the empty table.
bool emptyTableHeader(QByteArray *header)
{
    MemoryFile memory;
    FILE *file = fopencookie(&memory, "w+", cookie_io_functions_t{memoryRead, memoryWrite, memorySeek, nullptr});
    pxdoc_t *doc = file ? PX_new() : nullptr;
    bool ok = doc != nullptr;
    if (ok) {
        // pxlib frees the field definitions with the document, so they come from its allocator.
        auto *fields = static_cast<pxfield_t *>(doc->malloc(doc, sizeof(pxfield_t) * kColumnCount, "emil fields"));
        for (int i = 0; i < kColumnCount; ++i) {
            fields[i].px_fname = PX_strdup(doc, kColumns[i].name);
            fields[i].px_ftype = kColumns[i].type;
            fields[i].px_flen = kColumns[i].length;
            fields[i].px_fdc = 0;
        }
        ok = PX_create_fp(doc, fields, kColumnCount, file, pxfFileTypNonIndexDB) >= 0
             && PX_set_parameter(doc, "tablename", "emil") >= 0 && PX_set_value(doc, "codepage", 1250) >= 0;
        PX_delete(doc);
    }
    if (file)
        ok = std::fclose(file) == 0 && ok;
    *header = std::move(memory.data);
    return ok && header->size() >= 0x40;
}

// Writes emil.DB into an open file, a record at a time. pxlib would seek
// back and rewrite the header and the block for every record (on the disk a
// write each: 20 s for 13 440 addresses), so it makes the header of the empty
// table and the values of the fields, and the data blocks are laid out here
// as pxlib lays them: filled in turn and chained, each with the offset of its
// last record; the header then counts the records and the blocks.
class EmilTableWriter
{
public:
    explicit EmilTableWriter(int fd) : m_fd(fd), m_encoder("windows-1250") {}
    ~EmilTableWriter()
    {
        if (m_doc)
            PX_delete(m_doc);
    }
    EmilTableWriter(const EmilTableWriter &) = delete;
    EmilTableWriter &operator=(const EmilTableWriter &) = delete;

    bool start(QString *error)
    {
        m_doc = PX_new();
        if (!m_doc || !emptyTableHeader(&m_header))
            return failed(error, QStringLiteral("A Paradox tábla fejléce nem hozható létre."));
        m_recordSize = qFromLittleEndian<quint16>(m_header.constData());
        m_block.resize(qsizetype(quint8(m_header.at(5))) * 1024);
        m_perBlock = (int(m_block.size()) - kBlockHeader) / m_recordSize;
        m_out.reserve(kChunk + m_block.size());
        m_out.append(m_header);
        return true;
    }

    bool add(const QString &emil, const QString &nev, QString *error)
    {
        if (m_inBlock == m_perBlock) {
            if (m_blocks == kMaxBlocks)
                return failed(error, QStringLiteral("Túl sok cím: egy Paradox tábla legfeljebb %1 címet tárolhat.")
                                         .arg(kMaxBlocks * m_perBlock));
            if (!closeBlock(m_blocks + 1, error))
                return false;
        }
        if (m_inBlock == 0) {
            std::fill(m_block.begin(), m_block.end(), 0);
            qToLittleEndian<quint16>(quint16(m_blocks), m_block.data() + 2); // the previous block
            ++m_blocks;
        }
        char *at = m_block.data() + kBlockHeader + qsizetype(m_inBlock) * m_recordSize;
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
        ++m_inBlock;
        ++m_records;
        return true;
    }

    // The last block and the header that counts them, flushed to the disk.
    bool finish(QString *error)
    {
        if (m_inBlock > 0 && !closeBlock(0, error))
            return false;
        if (!flush(error))
            return false;
        char *h = m_header.data();
        qToLittleEndian<quint32>(quint32(m_records), h + 0x06);
        for (int at : {0x0a, 0x0c, 0x10, 0x3a}) // blocks in use, in the file, the last one, the most
            qToLittleEndian<quint16>(quint16(m_blocks), h + at);
        qToLittleEndian<quint16>(m_blocks > 0 ? 1 : 0, h + 0x0e); // the first block
        if (::lseek(m_fd, 0, SEEK_SET) != 0)
            return failed(error, QString::fromLocal8Bit(std::strerror(errno)));
        return safefile::writeAll(m_fd, m_header, error) && safefile::sync(m_fd, error);
    }

    int records() const { return m_records; }

private:
    static constexpr int kBlockHeader = 6;
    static constexpr int kMaxBlocks = 0xFFFF;
    static constexpr qsizetype kChunk = 1 << 20;

    // Text in the table's code page, cut to the field (one byte a character).
    void putAlpha(char *at, const QString &text, int length)
    {
        QByteArray bytes = m_encoder.encode(text);
        bytes.truncate(length);
        PX_put_data_alpha(m_doc, at, length, bytes.data());
    }

    bool closeBlock(int next, QString *error)
    {
        qToLittleEndian<quint16>(quint16(next), m_block.data());
        qToLittleEndian<qint16>(qint16((m_inBlock - 1) * m_recordSize), m_block.data() + 4);
        m_out.append(m_block);
        m_inBlock = 0;
        return m_out.size() < kChunk || flush(error);
    }

    bool flush(QString *error)
    {
        const bool ok = safefile::writeAll(m_fd, m_out, error);
        m_out.truncate(0); // keeps its room for the next chunk
        return ok;
    }

    static bool failed(QString *error, const QString &message)
    {
        *error = message;
        return false;
    }

    int m_fd;
    pxdoc_t *m_doc = nullptr;
    QStringEncoder m_encoder;
    QByteArray m_header;
    QByteArray m_block;
    QByteArray m_out;
    int m_recordSize = 0;
    int m_perBlock = 0;
    int m_inBlock = 0;
    int m_blocks = 0;
    int m_records = 0;
};

// Whether the written table reads back whole, with `records` records: its
// header and chain of blocks checked against the file.
bool readsBack(const QString &path, int records, QString *error)
{
    paradox::ParadoxTable written(path);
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

    // The new file is complete and checked before anything is replaced; then
    // it takes the old one's name, and the list's change is committed. Should
    // the commit fail, the old file goes back under its name: the list and
    // the file change together or not at all. A crash between the rename and
    // the commit leaves the new file with the old list, which the next run
    // rebuilds from the places anyway.
    TemporaryFile partial(temporary);
    if (!partial.isValid())
        return failed(partial.errorString());
    EmilTableWriter table(partial.handle());
    if (!table.start(&message))
        return failed(QStringLiteral("%1: %2").arg(shownParadox, message));
    while (q.next()) {
        if (!table.add(q.value(0).toString(), q.value(1).toString(), &message))
            return failed(QStringLiteral("%1: %2").arg(shownParadox, message));
        if (table.records() % kRowsPerProgress == 0)
            report(kWriteShare * table.records() / qMax(count, 1));
    }
    if (q.lastError().isValid())
        return failed(engineMessage(q.lastError()));
    q.finish();
    if (!table.finish(&message) || !readsBack(partial.path(), table.records(), &message))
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
    return table.records();
}

} // namespace lodrin
