#pragma once

#include "datastore/StoreEngine.h"

#include <QtGlobal>

#include <unordered_map>
#include <vector>

namespace lodrin {

// The values a row is ordered by, its row id last.
using OrderKey = std::vector<SortValue>;

// How a search through a key set reads and compares order keys: through
// the store's engine, or a test's own.
class KeyOrder
{
public:
    virtual ~KeyOrder() = default;
    // The order key of row `rowId`; false when it cannot be read.
    virtual bool keyOf(qint64 rowId, OrderKey *key) = 0;
    // Negative, zero or positive as `a` comes before, with or after `b`.
    virtual int compare(const OrderKey &a, const OrderKey &b) const = 0;
};

// The row ids of a cursor's rows in its order, from the first on, as far as
// they are read, with the order keys kept at every kSampleEvery-th place so
// that a row's place is found reading the rows of one stretch only.
//
// A row kept current far down the order is shown at once in a window of
// keys read around it (isDetached(): its place is not known yet), while the
// keys from the first row on gather in prefix() until they reach the
// window, which then joins them (joinWindow()).
class KeySet
{
public:
    static constexpr size_t kSampleEvery = 128;

    size_t size() const { return m_keys.size(); }
    bool empty() const { return m_keys.empty(); }
    qint64 operator[](size_t at) const { return m_keys[at]; }
    qint64 front() const { return m_keys.front(); }
    const std::vector<qint64> &keys() const { return m_keys; }
    // The place of `rowId` from `from` on; -1 when not held.
    int indexOf(qint64 rowId, int from = 0) const;
    bool isComplete() const { return m_complete; }
    void setComplete(bool complete) { m_complete = complete; }
    bool isDetached() const { return m_detached; }

    void append(const std::vector<qint64> &more) { m_keys.insert(m_keys.end(), more.begin(), more.end()); }
    void prepend(const std::vector<qint64> &more) { m_keys.insert(m_keys.begin(), more.begin(), more.end()); }
    void insert(int at, qint64 rowId) { m_keys.insert(m_keys.begin() + at, rowId); }
    void erase(int at) { m_keys.erase(m_keys.begin() + at); }

    // A new key set: the one held is put aside (restore() takes it back,
    // settle() lets it go), its samples are freed later (freeLater()).
    void startAnew();
    void restore();
    void settle();
    // A detached window of keys: `above` nearest first, then `below`.
    void setWindow(const std::vector<qint64> &above, const std::vector<qint64> &below, bool top, bool end);
    void clear();
    // Frees the samples of an earlier key set: thousands of them cost more
    // than reading a screen, so that waits for the next slice.
    void freeLater() { m_freedLater.clear(); }
    // Gives back the storage of a much larger key set once every key is read.
    void trim(size_t slack);

    std::vector<qint64> &prefix() { return m_prefix; }
    // The prefix reached the window's first row at `start`: the keys before
    // it and those read past the window's end, to be put before and after.
    struct Join
    {
        std::vector<qint64> before;
        std::vector<qint64> after;
    };
    Join joinWindow(int start);

    // Order keys known without reading their rows.
    void sample(qint64 rowId, OrderKey key) { m_sampled.insert_or_assign(rowId, std::move(key)); }
    void forget(qint64 rowId) { m_sampled.erase(rowId); }
    bool isSampled(qint64 rowId) const { return m_sampled.count(rowId) != 0; }

    // The first position whose row does not come before `key`; -1 when a
    // row could not be read. `changedRow` is held where its old key puts it.
    // Reads the rows of two stretches at most, and keeps the keys it reads
    // at the stretches' boundaries.
    int lowerBound(KeyOrder &order, const OrderKey &key, qint64 changedRow);

private:
    std::vector<qint64> m_keys;
    bool m_complete = true;
    bool m_detached = false;
    std::vector<qint64> m_prefix;
    // Order keys by row id: those at every kSampleEvery-th position as the
    // keys were read, and those a search read there. A stored row's goes; a
    // new key set starts without any.
    std::unordered_map<qint64, OrderKey> m_sampled;
    std::unordered_map<qint64, OrderKey> m_freedLater; // an earlier key set's
    // Put aside by startAnew().
    std::vector<qint64> m_previous;
    std::vector<qint64> m_previousPrefix;
    bool m_previousComplete = true;
    bool m_previousDetached = false;
};

} // namespace lodrin
