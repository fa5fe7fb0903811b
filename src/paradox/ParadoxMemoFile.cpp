/*
 * Fetches the bytes of one memo from the memo file, given the reference stored in a table's field.
 * open() must succeed first, since it records the file size that later bounds are checked against.
 * read() splits the reference into block offset and slot, gets the block through the one-block
 * cache of block(), and then follows the block's type: a memo with blocks of its own, or a slot in
 * a shared one. The lengths stored in the file must agree with the caller's before any bytes are
 * returned.
 */
#include "paradox/ParadoxMemoFile.h"

#include "paradox/RegularFile.h"

#include <QFileInfo>
#include <QtEndian>

namespace lodrin::paradox {
namespace {

// A single memo in whole blocks: type byte, block count, length, modification number, data.
constexpr int kSingleHeader = 9;
// A block shared by small memos: 12-byte header, then 64 slots of 5 bytes
// (data offset / 16, length / 16 rounded up, modification number, length mod 16).
constexpr int kSharedHeader = 12;
constexpr int kSlots = 64;
constexpr int kSlotSize = 5;

} // namespace

ParadoxMemoFile::ParadoxMemoFile(const QString &path) : m_path(path), m_file(path) {}

QString ParadoxMemoFile::fileName() const
{
    return QFileInfo(m_path).fileName();
}

bool ParadoxMemoFile::open(QString *error)
{
    QString why;
    if (!openRegularFile(m_file, &why)) {
        *error = QStringLiteral("A(z) %1 memófájl nem nyitható meg: %2.").arg(fileName(), why);
        return false;
    }
    m_size = m_file.size();
    return true;
}

// The returned pointer leads into m_cache and holds until the next call that loads another block.
// Offset 0 is refused because the file's header lives there.
const char *ParadoxMemoFile::block(qint64 offset, QString *error)
{
    if (offset == m_cachedOffset)
        return m_cache.constData();
    if (offset <= 0 || offset + kBlockSize > m_size) {
        *error = QStringLiteral("a memóhivatkozás a(z) %1 fájl végén túlra mutat").arg(fileName());
        return nullptr;
    }
    if (!m_file.seek(offset) || (m_cache = m_file.read(kBlockSize)).size() != kBlockSize) {
        *error = QStringLiteral("a(z) %1 fájl nem olvasható: %2").arg(fileName(), m_file.errorString());
        // The failed read may already have overwritten m_cache. Forgetting the offset keeps a
        // later request for the old block from being answered with those bytes.
        m_cachedOffset = -1;
        return nullptr;
    }
    m_cachedOffset = offset;
    return m_cache.constData();
}

// The messages are fragments without a closing stop, unlike the full sentence of open();
// ParadoxTable::decode() puts the record and field around them.
std::optional<QByteArray> ParadoxMemoFile::read(const char *reference, qint64 length, QString *error)
{
    const quint32 pointer = qFromLittleEndian<quint32>(reference);
    // The low byte is the slot, the rest the offset: 0x000010ff means the block at 0x1000 (4096)
    // and slot 0xff.
    const qint64 offset = pointer & 0xffffff00u;
    const int slot = int(pointer & 0xffu);
    const char *head = block(offset, error);
    if (!head)
        return std::nullopt;
    const auto bad = [&](const QString &why) {
        *error = QStringLiteral("hibás memóhivatkozás a(z) %1 fájlba (%2)").arg(fileName(), why);
        return std::nullopt;
    };

    switch (head[0]) {
    case 2: {
        if (slot != 0xff)
            return bad(QStringLiteral("egyedi blokk, de rekeszt jelöl"));
        if (qFromLittleEndian<quint32>(head + 3) != quint32(length))
            return bad(QStringLiteral("a hossz nem egyezik"));
        // The memo and its 9-byte header must fit the blocks claimed: 5000 bytes need 5009, so one
        // block of 4096 is too few and two are enough. Up to 4087 bytes come straight from the
        // cached block.
        const qint64 blocks = qFromLittleEndian<quint16>(head + 1);
        if (length + kSingleHeader > blocks * kBlockSize)
            return bad(QStringLiteral("a hossz nagyobb a blokkjainál"));
        if (offset + kSingleHeader + length > m_size) {
            *error = QStringLiteral("a memóhivatkozás a(z) %1 fájl végén túlra mutat").arg(fileName());
            return std::nullopt;
        }
        // A long memo runs on past the cached block: read it whole from the file.
        if (kSingleHeader + length <= kBlockSize)
            return QByteArray(head + kSingleHeader, length);
        QByteArray data;
        if (!m_file.seek(offset + kSingleHeader) || (data = m_file.read(length)).size() != length) {
            *error = QStringLiteral("a(z) %1 fájl nem olvasható: %2").arg(fileName(), m_file.errorString());
            return std::nullopt;
        }
        return data;
    }
    case 3: {
        if (slot >= kSlots)
            return bad(QStringLiteral("nem létező rekesz"));
        // Read as unsigned, since a plain char may be signed and would turn values from 128 up
        // negative.
        const auto *entry = reinterpret_cast<const unsigned char *>(head + kSharedHeader + slot * kSlotSize);
        const qint64 start = qint64(entry[0]) * 16;
        // The stored length is (entry[1] - 1) * 16 + entry[4]: 100 bytes are 7 and 4, as 6 * 16 +
        // 4 = 100. A full last unit counts as 16, so 96 matches 6 and 16. An entry[1] of 0 is
        // rejected as an unused slot.
        if (entry[1] == 0 || (qint64(entry[1]) - 1) * 16 + entry[4] != length)
            return bad(QStringLiteral("a hossz nem egyezik"));
        // The data must begin after the slot table, which ends at 12 + 64 * 5 = 332, and must end
        // within the block.
        if (start < kSharedHeader + kSlots * kSlotSize || start + length > kBlockSize)
            return bad(QStringLiteral("a rekesz a blokkon kívülre mutat"));
        return QByteArray(head + start, length);
    }
    default:
        return bad(QStringLiteral("nem memóadatot tartalmazó blokk"));
    }
}

} // namespace lodrin::paradox
