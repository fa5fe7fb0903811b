/*
 * Reads the records of a Paradox table after checking its structure, using pxlib only to convert
 * single values. open() runs checkStructure(), which fills the sizes, the decoder and m_fields,
 * then walkBlocks(), which follows the chain of data blocks and notes in m_blocks where records
 * lie. readRecords() later loads those blocks one at a time, has decode() convert each wanted
 * field and hands every record to a callback. It depends on those checks for its bounds, so it
 * must follow a successful open(); a memo file has to be named before open().
 */
#include "paradox/ParadoxTable.h"

#include "paradox/ParadoxMemoFile.h"
#include "paradox/RegularFile.h"

#include <QBitArray>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <algorithm>

extern "C" {
#include <paradox.h>
}

namespace lodrin::paradox {
namespace {

// The fixed part of the header; tables of Paradox 4 and later have a second
// part after it, with the code page, before the field descriptions.
constexpr int kFixedHeader = 0x58;
// The header's length when the second part is present, as checkStructure() assumes from version 5
// up.
constexpr int kDataHeader = 0x78;
// Next block number, two bytes not used here, and the offset of the last record, two bytes each;
// the records follow.
constexpr int kBlockHeader = 6;
// The table's encryption key, 0 when it has none. Tables of Paradox 4 and
// later put kKeyInDataHeader in the first place and the key in the second.
constexpr int kEncryption = 0x25;
constexpr int kEncryption2 = 0x5c;
constexpr quint32 kKeyInDataHeader = 0xff00ff00;
// Days from 1 January of year 1 to the first day of pxlib's day numbers.
constexpr long kDayOffset = 1721425;

pxdoc_t *doc(void *p)
{
    return static_cast<pxdoc_t *>(p);
}

// pxlib's own messages would go to stderr; the checks before it say more.
void quietErrors(pxdoc_t *, int, const char *, void *) {}

// These types share one layout: leading bytes of the content, then a 10-byte reference.
// checkStructure() and decode() both depend on that.
bool isMemo(int type)
{
    return type == pxfMemoBLOb || type == pxfBLOb || type == pxfFmtMemoBLOb;
}

// The field types an import reads; the others stop it by name.
QString unreadableTypeName(int type)
{
    switch (type) {
    case pxfAlpha: case pxfDate: case pxfShort: case pxfLong: case pxfCurrency: case pxfNumber:
    case pxfLogical: case pxfMemoBLOb: case pxfBLOb: case pxfFmtMemoBLOb: case pxfTimestamp: case pxfAutoInc:
        return QString();
    case pxfOLE: return QStringLiteral("OLE");
    case pxfGraphic: return QStringLiteral("kép");
    case pxfTime: return QStringLiteral("időpont");
    case pxfBCD: return QStringLiteral("BCD szám");
    case pxfBytes: return QStringLiteral("bájtsor");
    default: return QStringLiteral("ismeretlen (%1)").arg(type);
    }
}

// Fixed sizes of the numeric types; a header that says otherwise is damaged.
int fixedSize(int type)
{
    switch (type) {
    case pxfDate: case pxfLong: case pxfAutoInc: return 4;
    case pxfShort: return 2;
    case pxfCurrency: case pxfNumber: case pxfTimestamp: return 8;
    case pxfLogical: return 1;
    default: return 0;
    }
}

// Paradox marks a blank field with zero bytes throughout. Stored numbers have their sign bit
// flipped, so a real 0 is not all zero and stays distinct from a blank.
bool allZero(const char *data, int size)
{
    for (int i = 0; i < size; ++i)
        if (data[i] != 0)
            return false;
    return true;
}

// Adding the offset gives a Julian day number: day 730120 becomes 2451545, which is 1 January
// 2000.
QDate dateFromDays(long days)
{
    int y = 0, m = 0, d = 0;
    PX_SdnToGregorian(days + kDayOffset, &y, &m, &d);
    return QDate(y, m, d);
}

} // namespace

ParadoxTable::ParadoxTable(const QString &path) : m_path(path), m_file(path) {}

ParadoxTable::~ParadoxTable()
{
    if (m_doc)
        PX_delete(doc(m_doc));
}

// Takes effect in open(), so it must be called before it. Without a memo file the table still
// opens, and memos short enough to sit in the record can be read.
void ParadoxTable::setMemoFile(const QString &path)
{
    m_memoPath = path;
}

QString ParadoxTable::fileName() const
{
    return QFileInfo(m_path).fileName();
}

// Ignores case, which is why readFieldNames() refuses two names differing only in case. The -1 for
// an unknown name must not be passed on to readRecords().
int ParadoxTable::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString ParadoxTable::damaged(const QString &why) const
{
    return QStringLiteral("A(z) %1 fájl sérült: %2.").arg(fileName(), why);
}

// `record` counts from 1 in the order of the block chain, the same numbering readRecords() gives
// its callback.
QString ParadoxTable::damagedAt(int record, const QString &why) const
{
    return QStringLiteral("A(z) %1 fájl sérült a(z) %2. rekordnál: %3.").arg(fileName()).arg(record).arg(why);
}

// Call it once per object: the checks append to m_fields and m_blocks without clearing them.
bool ParadoxTable::open(QString *error)
{
    QString why;
    if (!openRegularFile(m_file, &why)) {
        *error = QStringLiteral("A(z) %1 nem nyitható meg: %2.").arg(fileName(), why);
        return false;
    }
    m_fileSize = m_file.size();
    if (!checkStructure(error) || !walkBlocks(error))
        return false;

    // pxlib never reads the file: its own walk of the blocks follows the
    // chain without bound past the last block. It decodes the values only.
    pxdoc_t *d = PX_new3(quietErrors, nullptr, nullptr, nullptr, nullptr);
    // Stored before the null check, so the destructor frees the pxlib document on whichever path
    // open() ends.
    m_doc = d;
    if (!d) {
        *error = QStringLiteral("A(z) %1 fájl nem olvasható: kevés a memória.").arg(fileName());
        return false;
    }
    if (!m_memoPath.isEmpty()) {
        m_memo = std::make_unique<ParadoxMemoFile>(m_memoPath);
        if (!m_memo->open(error))
            return false;
    }
    return true;
}

// The order of the checks carries weight. The first 0x58 bytes are certain after the size test;
// fields further on, such as the second key and the code page, are read only for version 5 and up,
// once the header is known to reach 0x78.
bool ParadoxTable::checkStructure(QString *error)
{
    const QByteArray header = m_file.read(kDataHeader);
    if (header.size() < kFixedHeader) {
        *error = damaged(QStringLiteral("a fájl rövidebb a fejlécénél"));
        return false;
    }
    const char *h = header.constData();
    m_recordSize = qFromLittleEndian<quint16>(h);
    m_headerSize = qFromLittleEndian<quint16>(h + 2);
    const int fileType = quint8(h[4]);
    m_blockSize = int(quint8(h[5])) * 1024;
    // A count too large for int turns negative here and is refused with the other impossible
    // values below.
    m_recordCount = int(qFromLittleEndian<quint32>(h + 6));
    m_fileBlocks = qFromLittleEndian<quint16>(h + 0x0c);
    m_firstBlock = qFromLittleEndian<quint16>(h + 0x0e);
    const int fieldCount = qint16(qFromLittleEndian<quint16>(h + 0x21));
    const int version = quint8(h[0x39]);
    m_autoIncrement = qFromLittleEndian<quint32>(h + 0x49);

    if (fileType != pxfFileTypIndexDB && fileType != pxfFileTypNonIndexDB) {
        // The other kinds of file a Paradox folder holds are its indexes.
        const QString kind = fileType == 1 ? QStringLiteral("elsődleges index (.PX)")
                             : fileType <= 8 ? QStringLiteral("másodlagos index")
                                             : QStringLiteral("ismeretlen");
        *error = damaged(QStringLiteral("nem Paradox tábla: a fejléce szerint a fájl típusa %1 (%2), egy tábláé "
                                        "0 (kulcsos) vagy 2 (kulcs nélküli)")
                             .arg(fileType)
                             .arg(kind));
        return false;
    }
    const int infoStart = version >= 5 ? kDataHeader : kFixedHeader;
    // The field types, the table name's pointer, one pointer per field and
    // the table name come before the field names.
    const int namesStart = infoStart + 6 * fieldCount + 4 + (version == 12 ? 261 : 79);
    // The names start after 2 type bytes and a 4-byte pointer per field, one more pointer and the
    // table name. With version 7 and 10 fields that is 120 + 60 + 4 + 79 = 263. Each name needs at
    // least one character and its zero byte, so such a header must have 283 bytes or more. The
    // other limits make sure that a block can hold at least one record.
    if (m_blockSize < 1024 || m_blockSize > 32 * 1024 || m_recordSize <= 0
        || m_recordSize > m_blockSize - kBlockHeader || fieldCount <= 0 || m_recordCount < 0
        || m_headerSize < namesStart + 2 * fieldCount || m_headerSize > m_fileSize || header.size() < infoStart) {
        *error = damaged(QStringLiteral("a fejléc adatai lehetetlenek"));
        return false;
    }
    // The data blocks of an encrypted table are unreadable without its password.
    quint32 key = qFromLittleEndian<quint32>(h + kEncryption);
    if (key == kKeyInDataHeader && version >= 5)
        key = qFromLittleEndian<quint32>(h + kEncryption2);
    if (key != 0) {
        *error = QStringLiteral("A(z) %1 fájl titkosított (jelszóval védett) tábla, ezért nem olvasható. "
                                "Vegye le róla a jelszót, és próbálja újra.")
                     .arg(fileName());
        return false;
    }
    if (version >= 5) {
        m_codePage = qFromLittleEndian<quint16>(h + 0x6a);
    } else {
        // Paradox 3 records no code page; the agencies' tables of that age are in 1250.
        m_codePage = 1250;
    }
    const char *name = m_codePage == 852 ? "IBM852" : m_codePage == 1250 ? "windows-1250" : nullptr;
    if (!name) {
        *error = QStringLiteral("A(z) %1 fájl kódlapja (%2) nem olvasható: csak a 852-es és az 1250-es kódlapot "
                                "ismeri az átvétel.")
                     .arg(fileName())
                     .arg(m_codePage);
        return false;
    }
    // Needed before readFieldNames(), since the field names are in the table's code page like the
    // text values.
    m_decoder = QStringDecoder(name);

    // The rest of the header, the field descriptions and names, whole.
    QByteArray info;
    if (!m_file.seek(infoStart) || (info = m_file.read(m_headerSize - infoStart)).size() != m_headerSize - infoStart) {
        *error = damaged(QStringLiteral("a mezőleírás nem olvasható"));
        return false;
    }
    // The field descriptions must add up to the record.
    int total = 0;
    for (int i = 0; i < fieldCount; ++i) {
        ParadoxField f;
        f.type = quint8(info[2 * i]);
        // A BCD field's size byte holds its decimals; it always takes 17 bytes.
        f.size = f.type == pxfBCD ? 17 : quint8(info[2 * i + 1]);
        // Offsets are running sums of the sizes: fields of 20, 4 and 4 bytes lie at 0, 20 and 24,
        // and the record must then be 28 bytes long. decode() relies on this to stay inside the
        // record.
        f.offset = total;
        const int fixed = fixedSize(f.type);
        // A fixed size of 0 means that the type's length varies and is not compared. A memo field
        // needs more than 10 bytes because its reference alone takes 10.
        if (f.size == 0 || (fixed && f.size != fixed) || (isMemo(f.type) && f.size <= 10)) {
            *error = damaged(QStringLiteral("a(z) %1. mező leírása hibás").arg(i + 1));
            return false;
        }
        total += f.size;
        m_fields.append(f);
    }
    if (total != m_recordSize) {
        *error = damaged(QStringLiteral("a mezők hossza (%1) nem egyezik a rekordhosszal (%2)").arg(total).arg(m_recordSize));
        return false;
    }
    return readFieldNames(info.mid(namesStart - infoStart), error);
}

// One name per field, each ended by a zero byte inside the header; a name
// that is empty, holds control characters or repeats another is damage.
bool ParadoxTable::readFieldNames(const QByteArray &area, QString *error)
{
    QSet<QString> seen;
    qsizetype at = 0;
    for (int i = 0; i < m_fields.size(); ++i) {
        // When no zero byte is left, the view stays empty and the name is refused just below, so
        // `at` moves on only from an end that was found.
        const qsizetype end = area.indexOf('\0', at);
        const QByteArrayView bytes = end < 0 ? QByteArrayView() : QByteArrayView(area).sliced(at, end - at);
        // Compared as unsigned, so accented letters, which lie above 0x7f in both code pages, are
        // not mistaken for control characters.
        const bool control = std::any_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) < 0x20; });
        const QString name = QString(m_decoder.decode(bytes)).trimmed();
        if (name.isEmpty() || control || seen.contains(name.toLower())) {
            *error = damaged(QStringLiteral("a(z) %1. mező neve nem olvasható").arg(i + 1));
            return false;
        }
        seen.insert(name.toLower());
        m_fields[i].name = name;
        at = end + 1;
    }
    return true;
}

// Follows the chain from m_firstBlock through each block's next number until 0, and keeps the
// blocks that hold records. Only the block headers are read here; the total must equal the
// header's record count.
bool ParadoxTable::walkBlocks(QString *error)
{
    // Blocks are numbered from 1, hence one bit more than there are blocks. The marks bound the
    // walk: a chain that returns to a block is stopped instead of looping forever.
    QBitArray seen(m_fileBlocks + 1);
    int records = 0;
    int number = m_recordCount == 0 && m_fileBlocks == 0 ? 0 : m_firstBlock;
    while (number != 0) {
        // Has to come before the bit test, which needs an index inside the array.
        if (number > m_fileBlocks) {
            *error = damagedAt(records + 1, QStringLiteral("a blokklánc nem létező blokkra (%1) mutat").arg(number));
            return false;
        }
        if (seen.testBit(number)) {
            *error = damagedAt(records + 1, QStringLiteral("a blokklánc önmagába tér vissza"));
            return false;
        }
        seen.setBit(number);
        // Block 1 follows the header directly: with a header of 2048 and blocks of 4096 bytes,
        // block 3 begins at 2048 + 2 * 4096 = 10240.
        const qint64 position = m_headerSize + qint64(number - 1) * m_blockSize;
        if (position + m_blockSize > m_fileSize) {
            *error = damagedAt(records + 1, QStringLiteral("a fájl csonka, a vége hiányzik"));
            return false;
        }
        char head[kBlockHeader];
        if (!m_file.seek(position) || m_file.read(head, kBlockHeader) != kBlockHeader) {
            *error = damagedAt(records + 1, QStringLiteral("a blokk nem olvasható"));
            return false;
        }
        // Signed, because it is the offset of the last record from the first: with records of 100
        // bytes, 1900 means 20 records, 0 means one and -100 an empty block. An empty block is not
        // kept, but its link is still followed.
        const int used = qint16(qFromLittleEndian<quint16>(head + 4));
        if (used < -m_recordSize || used % m_recordSize != 0 || kBlockHeader + used + m_recordSize > m_blockSize) {
            *error = damagedAt(records + 1, QStringLiteral("a(z) %1. blokk rekordszáma lehetetlen").arg(number));
            return false;
        }
        const int inBlock = used / m_recordSize + 1;
        if (inBlock > 0)
            m_blocks.append({position + kBlockHeader, inBlock});
        records += inBlock;
        number = qFromLittleEndian<quint16>(head);
    }
    if (records != m_recordCount) {
        *error = damaged(QStringLiteral("a fejléc %1 rekordot jelez, a blokkokban %2 van").arg(m_recordCount).arg(records));
        return false;
    }
    return true;
}

// An invalid QVariant stands for a blank value unless `error` was set as well, so the caller has
// to look at the error text after each call.
QVariant ParadoxTable::decode(const ParadoxField &field, const char *data, int record, QString *error)
{
    pxdoc_t *d = doc(m_doc);
    char *bytes = const_cast<char *>(data);
    // Done before the switch so that blanks of every type are caught in one place.
    if (allZero(data, field.size))
        return QVariant();
    switch (field.type) {
    case pxfAlpha: {
        char *value = nullptr;
        if (PX_get_data_alpha(d, bytes, field.size, &value) <= 0 || !value)
            return QVariant();
        // The decoder's call operator converts lazily; assigning to a QString does the work now,
        // while `value` still exists. With auto the text would be decoded after the free below.
        // The length is capped at the field size in case no zero byte ends the value.
        const QString text = m_decoder(QByteArrayView(value, qstrnlen(value, size_t(field.size))));
        // pxlib allocated the value, so it goes back through the document's own free function.
        d->free(d, value);
        return text;
    }
    case pxfDate: {
        long days = 0;
        if (PX_get_data_long(d, bytes, 4, &days) <= 0)
            return QVariant();
        return dateFromDays(days);
    }
    case pxfShort: {
        short value = 0;
        if (PX_get_data_short(d, bytes, 2, &value) <= 0)
            return QVariant();
        return int(value);
    }
    case pxfLong:
    case pxfAutoInc: {
        long value = 0;
        if (PX_get_data_long(d, bytes, 4, &value) <= 0)
            return QVariant();
        return int(value);
    }
    case pxfCurrency:
    case pxfNumber: {
        double value = 0;
        if (PX_get_data_double(d, bytes, 8, &value) <= 0)
            return QVariant();
        return value;
    }
    case pxfTimestamp: {
        double value = 0;
        if (PX_get_data_double(d, bytes, 8, &value) <= 0)
            return QVariant();
        // Milliseconds counted from the same day zero as the dates: 86400000 * 730120 + 3600000
        // splits into day 730120 and one hour, 1 January 2000 at 01:00.
        const qint64 ms = qint64(value);
        return QDateTime(dateFromDays(long(ms / 86400000)), QTime::fromMSecsSinceStartOfDay(int(ms % 86400000)));
    }
    case pxfLogical: {
        char value = 0;
        if (PX_get_data_byte(d, bytes, 1, &value) <= 0)
            return QVariant();
        return value != 0;
    }
    default: { // the memo types; open() let no other type through
        // In a field of 20 bytes the first 10 can hold content. A memo of 8 bytes is taken from
        // there and needs no memo file; one of 300 is fetched whole through the reference that
        // starts at byte 10.
        const int leader = field.size - 10;
        const qint64 length = qFromLittleEndian<quint32>(data + leader + 4);
        if (length <= 0)
            return QVariant();
        if (length <= leader)
            return QString(m_decoder.decode(QByteArrayView(data, length)));
        if (!m_memo) {
            *error = damagedAt(record, QStringLiteral("a(z) %1 mező memója hiányzó memófájlban van").arg(field.name));
            return QVariant();
        }
        QString why;
        const std::optional<QByteArray> memo = m_memo->read(data + leader, length, &why);
        if (!memo) {
            *error = damagedAt(record, QStringLiteral("%1 mező: %2").arg(field.name, why));
            return QVariant();
        }
        return QString(m_decoder.decode(*memo));
    }
    }
}

// Calls `row` with the record number and the values in the order of `wanted`, whose entries must
// be valid field indexes. A false from `row` ends the reading, and its message is left in `error`.
// Records already handed over are not taken back when a later one fails, so undoing them is up to
// the caller.
bool ParadoxTable::readRecords(const QList<int> &wanted,
                               const std::function<bool(int, const QVariantList &, QString *)> &row, QString *error)
{
    // Types are checked before the first record, so an unreadable one stops the reading before any
    // row is delivered. Fields that were not asked for may have such a type.
    for (int i : wanted) {
        const ParadoxField &f = m_fields.at(i);
        const QString unreadable = unreadableTypeName(f.type);
        if (!unreadable.isEmpty()) {
            *error = QStringLiteral("A(z) %1 fájl %2 mezőjének típusa (%3) nem vehető át.").arg(fileName(), f.name, unreadable);
            return false;
        }
    }
    QByteArray buffer;
    QVariantList values;
    values.reserve(wanted.size());
    // Kept apart from `error`, so that text the caller left in there is not mistaken for a
    // decoding failure.
    QString why;
    int number = 0;
    for (const Block &block : std::as_const(m_blocks)) {
        // At most a block less its header, as walkBlocks() made sure; the space after the last
        // record is not read.
        const qint64 bytes = qint64(block.records) * m_recordSize;
        buffer.resize(bytes);
        if (!m_file.seek(block.position) || m_file.read(buffer.data(), bytes) != bytes) {
            *error = damagedAt(number + 1, QStringLiteral("a blokk nem olvasható"));
            return false;
        }
        for (int r = 0; r < block.records; ++r) {
            ++number;
            const char *record = buffer.constData() + qint64(r) * m_recordSize;
            // The list is reused for every record, so `row` must copy whatever it wants to keep.
            values.clear();
            for (int i : wanted) {
                const ParadoxField &f = m_fields.at(i);
                values.append(decode(f, record + f.offset, number, &why));
                if (!why.isEmpty()) {
                    *error = why;
                    return false;
                }
            }
            if (!row(number, values, error))
                return false;
        }
    }
    return true;
}

} // namespace lodrin::paradox
