#pragma once

// Paradox tables for the tests and the benchmark, written by pxlib: the
// folders an import reads are made here and nowhere else.

#include "datastore/Schema.h"

#include <QList>
#include <QString>
#include <QStringEncoder>
#include <QVariant>
#include <QVariantMap>

#include <cstdio>
#include <memory>

namespace lodrin::test {

struct ParadoxColumn
{
    QString name;
    int type = 0; // pxlib's field type
    int size = 0; // bytes in the record: characters of an alpha, leading bytes + 10 of a memo
};

class ParadoxWriter
{
public:
    // Creates `dbPath`; a table with a memo column gets its .MB beside it.
    ParadoxWriter(const QString &dbPath, const QList<ParadoxColumn> &columns, int codePage = 1250,
                  int primaryKeyFields = 0);
    ~ParadoxWriter();
    ParadoxWriter(const ParadoxWriter &) = delete;
    ParadoxWriter &operator=(const ParadoxWriter &) = delete;

    bool isOpen() const { return m_doc != nullptr; }
    // One record, values in column order; a null QVariant is a blank field.
    bool add(const QVariantList &values);
    // One record by column name; columns not named are blank.
    bool add(const QVariantMap &values);
    void close();

    // The Paradox columns a table of the catalogue has in a data folder:
    // memos with `memoLeader` bytes in the record, timestamps for date and time.
    static QList<ParadoxColumn> columnsFor(const TableDef &table, int memoLeader = 1);
    // Writes `bytes` over a closed file at `at`: the damage a test needs.
    static bool patch(const QString &path, qint64 at, const QByteArray &bytes);
    // Puts `value` into the autoincrement counter of a closed table's header
    // (pxlib leaves it 0).
    static bool setAutoIncrement(const QString &dbPath, quint32 value);
    // The memo file of a table: the same name with .MB.
    static QString memoPath(const QString &dbPath);

    // The table's bytes while pxlib writes them: pxlib seeks and rereads the
    // file for every record, which in memory costs nothing.
    struct MemoryFile
    {
        QByteArray data;
        qint64 position = 0;
    };

private:
    QString m_path;
    std::unique_ptr<MemoryFile> m_memory;
    FILE *m_file = nullptr;
    void *m_doc = nullptr;
    QList<ParadoxColumn> m_columns;
    QStringEncoder m_encoder;
    int m_recordSize = 0;
};

// Writes `rows` as the table `name` of the catalogue into `folder` (file name
// `fileName`, the table's name + ".DB" when empty). `without` leaves columns out.
bool writeSchemaTable(const QString &folder, const QString &name, const QList<QVariantMap> &rows, int codePage = 1250,
                      const QStringList &without = {}, const QString &fileName = {}, int memoLeader = 1);

// The smallest folder an import takes: one user ("admin", password "titok")
// and one place.
bool writeMinimalFolder(const QString &folder);

} // namespace lodrin::test
