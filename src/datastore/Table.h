#pragma once

#include "Dataset.h"
#include "Filter.h"
#include "KeyRead.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QTimer>

#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lodrin {

class Database;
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
    QString filter() const { return m_filterText; }
    bool setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }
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
    bool isComplete() const override { return m_complete && !m_detached; }
    bool ensureAvailable(int index) override;
    bool isPositionKnown() const override { return !m_detached; }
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
    struct OrderTerm { QString column; bool caseInsensitive; bool descending; };
    // The values a row is ordered by, its row id last.
    using OrderKey = std::vector<keyread::SortValue>;

    bool loadStructure();
    // From term `fromTerm` on (those before it held equal), the row id last.
    QString orderSql(bool reversed = false, int fromTerm = 0) const;
    QString whereSql() const;
    QVariantList filterValues() const;
    sqlite3 *rawConnection() const;
    QList<OrderTerm> orderTerms() const;
    QString termSql(const OrderTerm &term, const QString &column) const;

    // The key set. startKeys() reads it anew, keeping `keepRowId` current
    // (or else the row at `fallbackIndex`); readKeys() adds up to `limit`
    // keys (-1: all) for at most `budgetMs` (0: no limit), and reads on past
    // `stopAt` until it is held and a screen below it.
    //
    // A row kept current far down the order is shown at once in a window of
    // keys read around it (m_detached: its place is not known yet), while
    // the keys from the first row on gather in m_prefix until they reach
    // the window, which then joins them.
    struct KeyRun
    {
        const std::vector<keyread::SortValue> *from = nullptr; // seek from these order values
        bool backwards = false;                                // the rows before them, nearest first
        bool inclusive = false;                                // their own row too
        qint64 offset = 0;                                     // or else skip this many rows
    };
    bool startKeys(qint64 keepRowId, int fallbackIndex);
    // The reading part of startKeys(), which announces nothing: it may run
    // inside a read transaction with other reads.
    bool readStartKeys(qint64 keepRowId, int fallbackIndex);
    void showStartKeys();
    bool readKeys(qint64 limit, int budgetMs, qint64 stopAt, bool announce);
    // `position` is that of the first key read among all (-1: not known);
    // the keys at sampled positions keep their order keys (m_sampled).
    bool readKeyRun(const KeyRun &run, qint64 limit, int budgetMs, qint64 stopAt, std::vector<qint64> *out, bool *end,
                    qint64 position);
    // The run that goes on after `keys`, the first of which is the order's
    // first row: from the last one's order values, or else past their count.
    bool continueAfter(const std::vector<qint64> &keys, OrderKey *frontier, KeyRun *run);
    bool readPrefix(int budgetMs);
    void attachWindow(int start, bool prefixAtEnd);
    bool seekable(const std::vector<keyread::SortValue> &key) const;
    void readNextSlice();
    void finishReading();
    // The order key of a stored row (false when it is gone or, `filtered`,
    // outside the filter), or of values about to be or once stored.
    bool orderKeyOfRow(keyread::Statement &probe, qint64 rowId, OrderKey *key);
    // The order key of the row a key read stands on (its row id, then the terms).
    static OrderKey keyOfRead(const keyread::Statement &read, qsizetype terms, qint64 rowId);
    bool prepareProbe(keyread::Statement &probe, bool filtered);
    bool orderKeyOfValues(const QHash<QString, QVariant> &values, qint64 rowId, OrderKey *key);
    int compareKeys(const OrderKey &a, const OrderKey &b) const;
    // The first position whose row does not come before `key`; -1 when a
    // row could not be read. `changedRow` is held where its old key puts it.
    int lowerBound(keyread::Statement &probe, const OrderKey &key, qint64 changedRow);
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
    // Reads for the views the rows from `index` on that are not read yet:
    // as many as they show, up the order when they scroll up.
    bool fetchRows(int index);
    int rowsPerRead() const;
    // The fields of the row a statement over selectListSql(whole) stands on.
    QVector<QVariant> rowValues(const keyread::Statement &read, bool whole) const;
    void updatePageFields();
    bool isPageField(int field) const;
    // The row from the cache or its page; `retry` reads a page again that
    // failed before. A failure is announced with readFailed().
    QVector<QVariant> rowAt(int index, bool retry, bool whole);
    // The stored row; false with lastError() when it could not be read
    // (`found` false and no error: the row is gone).
    bool fetchRowById(qint64 rowId, QVector<QVariant> *values, bool *found);
    void reportReadFailure(const QString &what);
    // The row id and the fields read: every one, or those of a page.
    QString selectListSql(bool whole = true) const;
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
    QStringList m_orderFields;
    QString m_indexName;
    QString m_filterText;
    QList<FilterCondition> m_filterConditions;
    bool m_filtered = false;
    QVector<Field> m_extraFields;   // lookups and calculated fields, added before open
    QHash<QString, QString> m_formatOverrides;
    QHash<QString, QString> m_labelOverrides;

    std::vector<qint64> m_keys;     // row ids in the current order, from the first on
    bool m_complete = true;         // m_keys reaches the last row
    bool m_detached = false;        // m_keys is a window whose first row's place is not known yet
    std::vector<qint64> m_prefix;   // while detached: the keys from the first row on
    // Order keys known without reading their rows, by row id: those at every
    // kSampleEvery-th position as the keys were read, and those a search read
    // there. A stored row's goes; a new key set starts without any.
    std::unordered_map<qint64, OrderKey> m_sampled;
    std::unordered_map<qint64, OrderKey> m_freedLater; // an earlier order's, freed by the next slice
    QTimer m_slices;                // reads the next slice of keys
    // Rows read by pages hold only the fields the views show (all of them
    // until a view says which, or once any other is asked for); the current
    // row is always read whole.
    struct CachedRow
    {
        QVector<QVariant> values;
        bool whole = true;
    };
    QHash<qint64, CachedRow> m_cache;
    QSet<QString> m_shownFields;       // lower-case names
    int m_rowsShown = 0;               // the most rows a view shows (0: none said)
    bool m_pageAll = false;
    std::vector<bool> m_pageFields;    // empty: every field
    QSet<int> m_failedPages;        // first indexes of pages that could not be read
    QVector<QVariant> m_original;   // the row as it was before edit()
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Table::LocateOptions)

} // namespace lodrin
