#pragma once

#include "Dataset.h"
#include "Filter.h"
#include "KeySet.h"
#include "RowPages.h"
#include "TableStatements.h"

#include <QHash>
#include <QSqlDatabase>
#include <QStringList>
#include <QTimer>

namespace lodrin {

class Database;
class KeyReader;
class StoreEngine;
struct RowChange;

// A table of the data folder opened as a cursor: an order (by field names or
// by index name), an optional record filter, a current row, and the usual
// insert / edit / post / cancel / delete cycle. Only the row keys of the
// current order are held in memory; the values are read a screen at a time.
//
// Opening, re-ordering and refreshing read the keys of the first screen
// (and of the row that stays current) at once; the rest of the key set is
// read a slice at a time from the event loop, so the first screen never
// waits for a large table. A stored row moves only its own key, here and in
// every other cursor over the same table: its position is found by a binary
// search through the order's values.
class Table : public Dataset
{
    Q_OBJECT
public:
    enum LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    Table(Database &db, const QString &tableName, QObject *parent = nullptr);
    ~Table() override;

    QString tableName() const { return m_table; }
    Database &database() const { return m_db; }

    // Configuration; the order and the filter may also change while open.
    // When the rows cannot be read in the new order or under the new filter,
    // the cursor keeps the old ones and returns false (lastError() says why).
    bool setOrderFields(const QStringList &fields);
    bool setIndexName(const QString &indexName);
    QStringList orderFields() const;
    bool setFilter(const QString &filterText);
    QString filter() const { return m_sql.filterText(); }
    bool setFiltered(bool on);
    bool isFiltered() const { return m_sql.isFiltered(); }
    void addLookupField(const QString &name, const QString &label, const QString &keyField,
                        const QString &lookupTable, const QString &lookupKey, const QString &lookupResult,
                        int size = 0);
    void addCalculatedField(const QString &name, const QString &label, FieldType type, int size,
                            std::function<QVariant(const Record &)> calculate);
    // Applies to a field of the table: display format or label for the windows of this cursor.
    void setDisplayFormat(const QString &field, const QString &format);
    void setLabel(const QString &field, const QString &label);

    bool open();
    void close();
    // Reads the rows again; the current row stays current when it still exists.
    bool refresh();

    int recordCount() const override;
    int availableCount() const override { return int(m_keys.size()); }
    bool isComplete() const override { return m_keys.isComplete() && !m_keys.isDetached(); }
    bool ensureAvailable(int index) override;
    bool isPositionKnown() const override { return !m_keys.isDetached(); }
    bool ensurePositionKnown() override;
    QVariant valueAt(int row, int field) override;
    bool isRowUnreadable(int index) const override;
    void showFields(const QStringList &names) override;
    void showRows(int count) override;
    bool readRows(int from, int to, const std::function<bool(int row, const QVector<QVariant> &values)> &visit) override;
    // The internal row identity of the current row (0 when none).
    qint64 currentRowId() const;
    bool moveToRowId(qint64 rowId);

    // Makes the first row, in the current order and under the filter, whose
    // `field` matches `value` current. PartialKey: the value is a prefix;
    // CaseInsensitive: compared by the Hungarian order key (case and accents
    // aside). Returns false and stays when nothing matches (lastError() then
    // empty) or when the search failed (lastError() says why).
    bool locate(const QString &field, const QVariant &value, LocateOptions options = {});

    bool insert();
    bool append() { return insert(); }
    // Edit on an empty table starts a new row, as a grid with no rows does.
    bool edit();
    bool setValue(const QString &field, const QVariant &value);
    bool setValue(int field, const QVariant &value);
    // Stores the row, and this cursor shows it at once in its place. Outside
    // a Transaction the store is committed, and so on disk, when post()
    // returns, and the other cursors over the table follow it at once.
    // Inside one the store is part of the unit: the other cursors follow it
    // when the unit commits; when it rolls back, every cursor over a table
    // the unit stored to (this one too) reads its rows again. remove() and
    // emptyTable() are announced the same way.
    bool post();
    void cancel();
    bool remove();
    bool emptyTable();
    // True when the current row was changed since edit() or insert().
    bool isModified() const;

protected:
    QVector<QVariant> readRow(int index) override;
    QVector<QVariant> readCurrentRow(int index, std::vector<bool> *fieldsRead) override;

private:
    // The parts of the cursor, each with its own state: the SQL text of its
    // statements (TableStatements, which holds the order and the filter),
    // its key set (KeySet, read through KeyReader), the rows read for its
    // views (RowPages). The engine (StoreEngine) runs what they ask for.
    bool loadStructure();
    StoreEngine *engine() const;
    KeyReader keyReader();

    // The key set. startKeys() reads it anew, keeping `keepRowId` current
    // (or else the row at `fallbackIndex`); readKeys() adds up to `limit`
    // keys (-1: all) for at most `budgetMs` (0: no limit), and reads on past
    // `stopAt` until it is held and a screen below it.
    bool startKeys(qint64 keepRowId, int fallbackIndex);
    // The reading part of startKeys(), which announces nothing: it may run
    // inside a read transaction with other reads.
    bool readStartKeys(qint64 keepRowId, int fallbackIndex);
    void showStartKeys();
    bool readKeys(qint64 limit, int budgetMs, qint64 stopAt, bool announce);
    bool readPrefix(int budgetMs);
    void attachWindow(int start, bool prefixAtEnd);
    void readNextSlice();
    void finishReading();
    // Where row `rowId` is in the key set (read further if needed); -1 when
    // it is not in it.
    int positionOf(qint64 rowId);
    // The same from the row's order key and its lower bound among the keys
    // held (see heldLowerBound()), reading further keys where needed.
    int positionOf(qint64 rowId, const OrderKey &key, int at);
    // The first position among the keys held whose row does not come before
    // row `rowId` (-1 and `key` empty when its key cannot be read, or the
    // filter leaves it out), in one read.
    int heldLowerBound(qint64 rowId, OrderKey *key);
    // Moves the key of one changed row; with `follow` the row becomes current.
    void followChange(const RowChange &change, bool follow);
    bool changeMovesRows(const RowChange &change) const;
    QHash<QString, QVariant> storedValues(const QVector<QVariant> &values) const;
    // Reads for the views the rows from `index` on that are not read yet.
    bool fetchRows(int index);
    // The row from the pages or its page; `retry` reads a page again that
    // failed before. A failure is announced with readFailed().
    QVector<QVariant> rowAt(int index, bool retry, bool whole);
    // The stored row; false with lastError() when it could not be read
    // (`found` false and no error: the row is gone).
    bool fetchRowById(qint64 rowId, QVector<QVariant> *values, bool *found);
    void reportReadFailure(const QString &what);
    QVariant lookupValue(const Field &lookup, const QVariant &key) const;
    bool reorder();
    // By the fields, or else by the named index of the catalogue.
    bool setOrder(const QStringList &fields, const QString &indexName);
    // Applies a change of the order or the filter, reading the rows again
    // when `reread` (and open); undone when they cannot be read.
    bool rearrange(const std::function<void()> &change, bool reread);
    void onTableChanged(const RowChange &change);
    QSqlDatabase connection() const;

    Database &m_db;
    QString m_table;
    TableStatements m_sql;
    QVector<Field> m_extraFields;   // lookups and calculated fields, added before open
    QHash<QString, QString> m_formatOverrides;
    QHash<QString, QString> m_labelOverrides;
    KeySet m_keys;
    QTimer m_slices;                // reads the next slice of keys
    RowPages m_pages;
    QVector<QVariant> m_original;   // the row as it was before edit()
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Table::LocateOptions)

} // namespace lodrin
