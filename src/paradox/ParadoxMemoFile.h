#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

namespace lodrin::paradox {

// The memo file (.MB) beside a table: 4 KiB blocks, the first one a header.
// A memo field ends in a 10-byte reference (4-byte offset whose low byte is
// the slot in a sub-allocated block, 4-byte length, 2-byte modification
// number); what fits in the field's leading bytes is not in this file at all.
class ParadoxMemoFile
{
public:
    static constexpr int kBlockSize = 4096;

    explicit ParadoxMemoFile(const QString &path);

    bool open(QString *error);
    QString fileName() const;

    // The bytes of the memo that `reference` (the field's last 10 bytes)
    // names, `length` bytes long. nullopt with the reason in `error` when the
    // reference does not name a memo of that length inside the file.
    std::optional<QByteArray> read(const char *reference, qint64 length, QString *error);

private:
    // The block at `offset`, read through a one-block cache.
    const char *block(qint64 offset, QString *error);

    QString m_path;
    QFile m_file;
    qint64 m_size = 0;
    qint64 m_cachedOffset = -1;
    QByteArray m_cache;
};

} // namespace lodrin::paradox
