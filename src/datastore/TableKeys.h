#pragma once

#include "datastore/Field.h"
#include "datastore/KeySet.h"
#include "datastore/StoreEngine.h"

#include <QString>
#include <QTimer>

#include <functional>

namespace lodrin {

class RowPages;
class TableStatements;
struct RowChange;

// What a cursor's key set tells the cursor over it (and asks of it): the
// rows it adds, the current row's place, what could not be read.
class KeyViews
{
public:
    virtual ~KeyViews() = default;
    virtual StoreEngine *engine() const = 0;
    // While false (the cursor is closed), no slice reads on.
    virtual bool wantsKeys() const = 0;
    virtual int currentPosition() const = 0;
    // Keys were added from `first` to `last` by `append`, which the views
    // are told around (it also moves the current row with its keys).
    virtual void keysInserted(int first, int last, const std::function<void()> &append) = 0;
    // The current row's place changed by `by` rows (its keys moved); it is
    // not read again.
    virtual void shiftCurrent(int by) = 0;
    // Row `index` is current (-1: none) in keys read or moved anew.
    virtual void setCurrentPosition(int index) = 0;
    // Every row may have moved: the views and the current row read again.
    virtual void keysReset() = 0;
    // The current row's number may show differently (the window joined).
    virtual void currentRenumbered() = 0;
    virtual void keysAllRead() = 0;
    virtual void keysFailed(const QString &message) = 0;
};

// The key set of one table cursor as its views see it: read anew at an
// open, an order change or a refresh (the first screens at once, around
// the row kept current), then a slice at a time from the event loop; the
// place of a row, found through the order's values; and the keys of other
// cursors' stores followed one row at a time. Reads through the engine of
// the views, runs in the cursor's statements (`sql`), and reads the current
// row's screen into `pages` in the same read as its keys.
class TableKeys
{
public:
    // Keys read before the first screen shows: several screens' worth, and
    // few enough to come from a handful of index pages on a cold cache.
    static constexpr int kFirstKeys = 256;
    // How long one slice of the key set may hold the event loop.
    static constexpr int kSliceMs = 8;
    // A server sends a statement's whole result before its first row can be
    // read, so a slice stopped by the clock would fetch every key left each
    // time: there a slice asks for this many keys instead.
    static constexpr int kServerSliceKeys = 2048;

    TableKeys(KeyViews &views, const TableStatements &sql, RowPages &pages);

    const KeySet &keys() const { return m_keys; }
    int size() const { return int(m_keys.size()); }
    bool isComplete() const { return m_keys.isComplete() && !m_keys.isDetached(); }
    bool isPositionKnown() const { return !m_keys.isDetached(); }
    // The row id at `index`; 0 when there is none.
    qint64 rowIdAt(int index) const { return index >= 0 && index < size() ? m_keys[size_t(index)] : 0; }
    // Why the last read failed: the engine's message.
    QString lastError() const { return m_error; }

    // Reads the key set anew, keeping `keepRowId` current (or else the row at
    // `fallbackIndex`), and tells the views. On failure the keys held stay.
    bool start(qint64 keepRowId, int fallbackIndex);
    // The reading part of start(), which announces nothing: it may run in
    // the caller's read transaction with other reads; showStart() then
    // tells the views.
    bool readStart(qint64 keepRowId, int fallbackIndex);
    void showStart();
    // Stops reading and lets every key go.
    void clear();
    // Goes on reading slices (the keys held were kept after a failed start()).
    void resume();

    // Reads the key set as far as row `index` (or to its end for INT_MAX).
    bool ensureAvailable(int index);
    // Reads the keys from the first row up to the window.
    bool ensurePositionKnown();

    // The first row, in the order and within the filter, whose `field`
    // matches `value` (`rowId` 0: none): `ci` compared by the order key,
    // then without regard to case; `partial` as a prefix.
    bool firstMatch(const Field &field, const QVariant &value, bool ci, bool partial, qint64 *rowId);
    // Where row `rowId` is (read further if needed); -1 when it is not in the keys.
    int positionOf(qint64 rowId);
    // The same from the row's order key and its lower bound among the keys
    // held (see heldLowerBound()), reading further keys where needed.
    int positionOf(qint64 rowId, const OrderKey &key, int at);
    // The first position among the keys held whose row does not come before
    // row `rowId` (-1 and `key` empty when its key cannot be read, or the
    // filter leaves it out), in one read.
    int heldLowerBound(qint64 rowId, OrderKey *key);

    // Moves the key of a stored row that may move in the order or filter;
    // with `follow` the row becomes current. Tells the views.
    void follow(const RowChange &change, bool follow);
    // The row's order key, kept from a search, is no longer right.
    void forgetKey(qint64 rowId) { m_keys.forget(rowId); }
    // The row at `index` was removed by this cursor.
    void removeAt(int index) { m_keys.erase(index); }

private:
    bool fail(const QString &message);
    void reportFailure(const QString &what);
    bool readKeys(qint64 limit, int budgetMs, qint64 stopAt, bool announce);
    bool readPrefix(qint64 limit, int budgetMs);
    void attachWindow(int start, bool prefixAtEnd);
    void readNextSlice();
    void finishReading();
    // start() after a store, whose failure only the views are told of.
    void restartAfterStore(qint64 keepRowId);
    // The current row's screen, read with its keys (a failure is told when
    // the row is read for the views).
    void fetchCurrentScreen();

    KeyViews &m_views;
    const TableStatements &m_sql;
    RowPages &m_pages;
    KeySet m_keys;
    QTimer m_slices; // reads the next slice of keys
    QString m_error;
};

} // namespace lodrin
