#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QVariant>

#include <functional>
#include <memory>

namespace lodrin::paradox {

class ParadoxMemoFile;

struct ParadoxField
{
    QString name;
    int type = 0;   // pxlib's field type (pxfAlpha, pxfLong, …)
    int size = 0;   // bytes in the record
    int offset = 0; // from the start of the record
};

// One Paradox table (.DB) of an older data folder, read whole or refused.
// open() reads the header, the field descriptions and names and the chain of
// data blocks itself, each read bounded by the file, so a cut, damaged or
// encrypted table, or anything but a regular file in its place, is refused
// with a message that names the file (and the record where there is one).
// Field values are decoded by pxlib's getters from the record bytes; text by
// the code page in the header (852 or 1250; Paradox 3 tables have none and
// are read as 1250).
class ParadoxTable
{
public:
    explicit ParadoxTable(const QString &path);
    ~ParadoxTable();
    ParadoxTable(const ParadoxTable &) = delete;
    ParadoxTable &operator=(const ParadoxTable &) = delete;

    // The memo file to read memo fields from; without one a memo that does
    // not fit in its record stops the reading.
    void setMemoFile(const QString &path);

    bool open(QString *error);

    QString fileName() const;
    const QList<ParadoxField> &fields() const { return m_fields; }
    // The field of that name, without regard to case; -1 when there is none.
    int fieldIndex(const QString &name) const;
    int recordCount() const { return m_recordCount; }
    // The header's autoincrement counter.
    qint64 autoIncrement() const { return m_autoIncrement; }
    int codePage() const { return m_codePage; }

    // Reads every record in file order and hands the values of the fields
    // `wanted` (indexes into fields()) to `row` with the record's number,
    // counted from 1. A blank field is a null QVariant. Text and memos come
    // as QString, dates as QDate, timestamps as QDateTime, logical fields as
    // bool, numbers as int or double. Stops when `row` returns false (its
    // reason in `error`) or a value cannot be read (then `error` names the
    // file and the record).
    bool readRecords(const QList<int> &wanted,
                     const std::function<bool(int recordNumber, const QVariantList &values, QString *error)> &row,
                     QString *error);

private:
    struct Block
    {
        qint64 position;
        int records;
    };

    bool checkStructure(QString *error);
    bool readFieldNames(const QByteArray &area, QString *error);
    bool walkBlocks(QString *error);
    QString damaged(const QString &why) const;
    QString damagedAt(int record, const QString &why) const;
    QVariant decode(const ParadoxField &field, const char *data, int record, QString *error);

    QString m_path;
    QFile m_file;
    QString m_memoPath;
    std::unique_ptr<ParadoxMemoFile> m_memo;
    void *m_doc = nullptr; // pxdoc_t for the value getters, kept out of the header
    QList<ParadoxField> m_fields;
    QList<Block> m_blocks;
    QStringDecoder m_decoder;
    int m_recordSize = 0;
    int m_headerSize = 0;
    int m_blockSize = 0;
    int m_recordCount = 0;
    int m_fileBlocks = 0;
    int m_firstBlock = 0;
    int m_codePage = 0;
    qint64 m_autoIncrement = 0;
    qint64 m_fileSize = 0;
};

} // namespace lodrin::paradox
