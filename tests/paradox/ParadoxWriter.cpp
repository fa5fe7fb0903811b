/*
 * Writes Paradox tables for tests with pxlib. The table is built in a memory buffer that pxlib
 * sees as an ordinary stdio file, and close() copies it to disk in one go. Memo texts go to a real
 * file beside it. The functions at the end build tables from the program's own schema: they turn
 * its columns into Paradox ones, open a ParadoxWriter and add the rows. A finished file can then
 * be altered byte by byte with patch().
 */
#include "ParadoxWriter.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <vector>

extern "C" {
#include <paradox.h>
}

namespace lodrin::test {
namespace {

constexpr long kDayOffset = 1721425;

pxdoc_t *doc(void *p)
{
    return static_cast<pxdoc_t *>(p);
}

// Turns a date into the day count that Paradox stores. 1 January 2000 has serial day number
// 2451545, and less the offset it becomes 730120.
long days(const QDate &date)
{
    return PX_GregorianToSdn(date.year(), date.month(), date.day()) - kDayOffset;
}

bool isMemo(int type)
{
    return type == pxfMemoBLOb || type == pxfBLOb || type == pxfFmtMemoBLOb;
}

// Returns fewer bytes than asked for near the end, and 0 at or past it, which stdio takes as end
// of file.
ssize_t memoryRead(void *cookie, char *buffer, size_t size)
{
    auto *f = static_cast<ParadoxWriter::MemoryFile *>(cookie);
    const qint64 n = qBound<qint64>(0, f->data.size() - f->position, qint64(size));
    memcpy(buffer, f->data.constData() + f->position, size_t(n));
    f->position += n;
    return ssize_t(n);
}

// Overwrites in place and grows the buffer only when the write reaches past its end: 4 bytes at
// position 8 of a 10-byte buffer make it 12 long.
ssize_t memoryWrite(void *cookie, const char *buffer, size_t size)
{
    auto *f = static_cast<ParadoxWriter::MemoryFile *>(cookie);
    if (f->position + qint64(size) > f->data.size())
        f->data.resize(f->position + qint64(size));
    memcpy(f->data.data() + f->position, buffer, size);
    f->position += qint64(size);
    return ssize_t(size);
}

// The callback must hand the new absolute position back through offset. A target before the start
// is refused and leaves the position as it was.
int memorySeek(void *cookie, off64_t *offset, int whence)
{
    auto *f = static_cast<ParadoxWriter::MemoryFile *>(cookie);
    const qint64 base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->position : f->data.size();
    if (base + *offset < 0)
        return -1;
    f->position = base + *offset;
    *offset = f->position;
    return 0;
}

} // namespace

// m_doc is set only in the last line, so after a failed creation it stays unset and close() has
// nothing to write.
ParadoxWriter::ParadoxWriter(const QString &dbPath, const QList<ParadoxColumn> &columns, int codePage,
                             int primaryKeyFields)
    : m_path(dbPath), m_memory(std::make_unique<MemoryFile>()), m_columns(columns),
      m_encoder(codePage == 852 ? "IBM852" : "windows-1250")
{
    pxdoc_t *d = PX_new();
    // The field list and its names come from the document's own allocator, as pxlib expects of
    // what is handed to PX_create_fp().
    auto *fields = static_cast<pxfield_t *>(d->malloc(d, sizeof(pxfield_t) * columns.size(), "fields"));
    bool memo = false;
    for (int i = 0; i < columns.size(); ++i) {
        fields[i].px_fname = PX_strdup(d, columns[i].name.toLatin1().constData());
        fields[i].px_ftype = char(columns[i].type);
        fields[i].px_flen = columns[i].size;
        fields[i].px_fdc = 0;
        // The record length is the plain sum of the column sizes. add() steps through the record
        // by the same sizes, so the two must agree.
        m_recordSize += columns[i].size;
        memo = memo || isMemo(columns[i].type);
    }
    QFile::remove(dbPath);
    // There is no close callback, so the buffer outlives fclose() and close() can still write it
    // out.
    m_file = fopencookie(m_memory.get(), "w+", cookie_io_functions_t{memoryRead, memoryWrite, memorySeek, nullptr});
    if (!m_file
        || PX_create_fp(d, fields, int(columns.size()), m_file, primaryKeyFields > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB) < 0) {
        PX_delete(d);
        qWarning("ParadoxWriter: cannot create %s", qPrintable(dbPath));
        return;
    }
    PX_set_parameter(d, "tablename", QFileInfo(dbPath).completeBaseName().toLatin1().constData());
    PX_set_value(d, "codepage", float(codePage));
    if (primaryKeyFields > 0)
        PX_set_value(d, "numprimkeys", float(primaryKeyFields));
    if (memo) {
        // Removes a memo file left from an earlier table of the same name, so that the new one
        // starts empty.
        QFile::remove(memoPath(dbPath));
        PX_set_blob_file(d, QFile::encodeName(memoPath(dbPath)).constData());
    }
    m_doc = d;
}

ParadoxWriter::~ParadoxWriter()
{
    close();
}

// The order matters. PX_close() still needs the stream, and fclose() flushes what stdio holds into
// the buffer, so only after both is the data complete. A second call returns at once, which lets
// the destructor call this after an explicit close.
void ParadoxWriter::close()
{
    if (!m_doc)
        return;
    PX_close(doc(m_doc));
    PX_delete(doc(m_doc));
    m_doc = nullptr;
    fclose(m_file);
    m_file = nullptr;
    QFile out(m_path);
    if (!out.open(QIODevice::WriteOnly) || out.write(m_memory->data) != m_memory->data.size())
        qWarning("ParadoxWriter: cannot write %s", qPrintable(m_path));
    m_memory->data.clear();
}

// Puts the values in column order. A column missing from the map becomes a null and is left blank,
// and a name that is no column is ignored.
bool ParadoxWriter::add(const QVariantMap &values)
{
    QVariantList list;
    for (const ParadoxColumn &c : std::as_const(m_columns))
        list.append(values.value(c.name));
    return add(list);
}

bool ParadoxWriter::add(const QVariantList &values)
{
    pxdoc_t *d = doc(m_doc);
    // The record starts as zeros, and a null or missing value leaves its field that way.
    std::vector<char> record(size_t(m_recordSize), 0);
    char *at = record.data();
    // The position moves on in the loop header, so it also passes a field skipped by continue.
    for (int i = 0; i < m_columns.size(); at += m_columns[i].size, ++i) {
        const ParadoxColumn &c = m_columns[i];
        const QVariant v = values.value(i);
        if (v.isNull())
            continue;
        switch (c.type) {
        case pxfAlpha: {
            QByteArray bytes = m_encoder.encode(v.toString());
            PX_put_data_alpha(d, at, c.size, bytes.data());
            break;
        }
        case pxfShort: PX_put_data_short(d, at, 2, short(v.toInt())); break;
        case pxfLong:
        case pxfAutoInc: PX_put_data_long(d, at, 4, v.toInt()); break;
        case pxfNumber:
        case pxfCurrency: PX_put_data_double(d, at, 8, v.toDouble()); break;
        case pxfDate: PX_put_data_long(d, at, 4, int(days(v.toDate()))); break;
        case pxfTimestamp: {
            const QDateTime t = v.toDateTime();
            // A timestamp is milliseconds counted on the same day scale: noon on 1 January 2000 is
            // 730120 × 86400000 + 43200000 = 63082411200000.
            PX_put_data_double(d, at, 8, double(days(t.date())) * 86400000.0 + t.time().msecsSinceStartOfDay());
            break;
        }
        case pxfLogical: PX_put_data_byte(d, at, 1, char(v.toBool() ? 1 : 0)); break;
        default: { // memo
            QByteArray bytes = m_encoder.encode(v.toString());
            // An empty text writes no blob and leaves the field zero. If a blob cannot be written,
            // the record is not added at all.
            if (!bytes.isEmpty() && PX_put_data_blob(d, at, c.size, bytes.data(), int(bytes.size())) < 0)
                return false;
        }
        }
    }
    return PX_put_record(d, record.data()) >= 0;
}

QList<ParadoxColumn> ParadoxWriter::columnsFor(const TableDef &table, int memoLeader)
{
    QList<ParadoxColumn> out;
    for (const ColumnDef &c : table.columns) {
        switch (c.type) {
        // An alpha field holds at most 255 bytes, so longer text columns of the schema are cut to
        // that size.
        case FieldType::Text: out.append({c.name, pxfAlpha, qMin(c.size, 255)}); break;
        case FieldType::Integer: out.append({c.name, pxfLong, 4}); break;
        case FieldType::AutoInc: out.append({c.name, pxfAutoInc, 4}); break;
        case FieldType::Float: out.append({c.name, pxfNumber, 8}); break;
        case FieldType::Date: out.append({c.name, pxfDate, 4}); break;
        case FieldType::DateTime: out.append({c.name, pxfTimestamp, 8}); break;
        // A memo field keeps the start of the text in the record, followed by 10 bytes that refer
        // to the memo file. A leader of 20 thus makes a field of 30 bytes.
        case FieldType::Memo: out.append({c.name, pxfMemoBLOb, memoLeader + 10}); break;
        case FieldType::Boolean: out.append({c.name, pxfLogical, 1}); break;
        }
    }
    return out;
}

QString ParadoxWriter::memoPath(const QString &dbPath)
{
    const QFileInfo info(dbPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".MB"));
}

// ReadWrite keeps the existing contents, so only the bytes from the given position are replaced.
bool ParadoxWriter::patch(const QString &path, qint64 at, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.seek(at) && f.write(bytes) == bytes.size();
}

// The value is stored lowest byte first, 0x01020304 as 04 03 02 01. Call it only after the writer
// is closed, since close() writes the whole file anew and would undo the change.
bool ParadoxWriter::setAutoIncrement(const QString &dbPath, quint32 value)
{
    const char bytes[4] = {char(value & 0xff), char(value >> 8 & 0xff), char(value >> 16 & 0xff), char(value >> 24)};
    return patch(dbPath, 0x49, QByteArray(bytes, 4));
}

// Returns false for a name the schema does not know, for a table that cannot be created and at the
// first row that fails. The writer is local, so its destructor puts the file on disk when the
// function is left.
bool writeSchemaTable(const QString &folder, const QString &name, const QList<QVariantMap> &rows, int codePage,
                      const QStringList &without, const QString &fileName, int memoLeader)
{
    const TableDef *table = schema::table(name);
    if (!table)
        return false;
    QList<ParadoxColumn> columns;
    for (const ParadoxColumn &c : ParadoxWriter::columnsFor(*table, memoLeader))
        if (!without.contains(c.name))
            columns.append(c);
    const QString file = QDir(folder).filePath(fileName.isEmpty() ? name + QStringLiteral(".DB") : fileName);
    ParadoxWriter writer(file, columns, codePage, int(table->primaryKey.size()));
    if (!writer.isOpen())
        return false;
    for (const QVariantMap &row : rows)
        if (!writer.add(row))
            return false;
    return true;
}

// One user and one place are enough here. The second table is not tried if the first fails.
bool writeMinimalFolder(const QString &folder)
{
    return writeSchemaTable(folder, QStringLiteral("felhasznalo"),
                            {{{QStringLiteral("felhasznalo"), QStringLiteral("admin")},
                              {QStringLiteral("jelszo"), QStringLiteral("titok")}}})
           && writeSchemaTable(folder, QStringLiteral("ugyfel"),
                               {{{QStringLiteral("ugyfel"), 1},
                                 {QStringLiteral("ugyfel_nev"), QStringLiteral("Napfény Panzió")},
                                 {QStringLiteral("sorszam"), 1}}});
}

} // namespace lodrin::test
