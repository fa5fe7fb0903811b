#pragma once

#include "datastore/Dataset.h"
#include "datastore/Filter.h"
#include "datastore/Located.h"
#include "datastore/RowEdit.h"
#include "datastore/RowPages.h"
#include "datastore/TableFields.h"
#include "datastore/TableKeys.h"
#include "datastore/TableStatements.h"

#include <QHash>
#include <QSqlDatabase>
#include <QStringList>

namespace lodrin {

class Database;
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
class Table : public Dataset, private KeyViews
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
    int availableCount() const override { return m_keys.size(); }
    bool isComplete() const override { return m_keys.isComplete(); }
    bool ensureAvailable(int index) override;
    bool isPositionKnown() const override { return m_keys.isPositionKnown(); }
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
    // aside). The cursor stays where it was when nothing matches or the
    // search failed (then also lastError() says why).
    Located locate(const QString &field, const QVariant &value, LocateOptions options = {});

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
    // After another desk stored the row being edited: the edit goes on from
    // the stored row (RowEdit::rebase) and the post fails saying so.
    bool takeOverStoredRow();
    // The parts, each with its own state: the SQL text of its statements
    // (TableStatements: order and filter), its fields as configured
    // (TableFields), its key set (TableKeys, read through KeyReader into a
    // KeySet), the rows read for its views (RowPages), the edit cycle's
    // buffers and statements (RowEdit). The engine (StoreEngine) runs them.
    bool loadStructure();
    bool checkFilterFields(const QList<FilterCondition> &conditions);
    // Reads the rows from `index` on that are not read yet, for the views.
    bool fetchRows(int index);
    // The row from the pages or its page; `retry` reads a page again that
    // failed before. A failure is announced with readFailed().
    QVector<QVariant> rowAt(int index, bool retry, bool whole);
    // The stored row; false with lastError() when it could not be read
    // (`found` false and no error: the row is gone).
    bool fetchRowById(qint64 rowId, QVector<QVariant> *values, bool *found);
    // Reads the rows anew, keeping the current one; lastError() says why not.
    bool startKeys(qint64 keepRowId, int fallbackIndex);
    bool reorder();
    // By the fields, or else by the named index of the catalogue.
    bool setOrder(const QStringList &fields, const QString &indexName);
    // Applies a change of the order or the filter, reading the rows again
    // when `reread` (and open); undone when they cannot be read.
    bool rearrange(const std::function<void()> &change, bool reread);
    // Follows a stored row; with `follow` it becomes current.
    void followChange(const RowChange &change, bool follow);
    void onTableChanged(const RowChange &change);
    void reportReadFailure(const QString &what, const QString &error);

    // KeyViews: what the key set tells this cursor.
    StoreEngine *engine() const override;
    bool wantsKeys() const override { return isOpen(); }
    int currentPosition() const override { return currentIndex(); }
    void keysInserted(int first, int last, const std::function<void()> &append) override;
    void shiftCurrent(int by) override { setCurrentIndex(currentIndex() + by); }
    void setCurrentPosition(int index) override { placeCurrent(index); }
    void keysReset() override;
    void currentRenumbered() override { announceCurrent(); }
    void keysAllRead() override { emit keysComplete(); }
    void keysFailed(const QString &message) override { emit readFailed(message); }

    Database &m_db;
    QString m_table;
    TableStatements m_sql;
    TableFields m_setup;
    RowPages m_pages;
    TableKeys m_keys;
    RowEdit m_edit;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Table::LocateOptions)

} // namespace lodrin
