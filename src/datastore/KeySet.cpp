#include "datastore/KeySet.h"

#include <algorithm>

namespace lodrin {
namespace {

// How far stores may have moved a sampled row for it still to be found.
constexpr size_t kSampleDrift = 4;

} // namespace

int KeySet::indexOf(qint64 rowId, int from) const
{
    const auto it = std::find(m_keys.begin() + from, m_keys.end(), rowId);
    return it == m_keys.end() ? -1 : int(it - m_keys.begin());
}

void KeySet::startAnew()
{
    // Keys sampled in another order or under another filter are of no use.
    if (m_freedLater.empty())
        m_freedLater.swap(m_sampled);
    m_sampled.clear();
    m_previous.clear();
    m_previous.swap(m_keys);
    m_previousPrefix.clear();
    m_previousPrefix.swap(m_prefix);
    m_previousComplete = m_complete;
    m_previousDetached = m_detached;
    m_complete = false;
    m_detached = false;
}

void KeySet::restore()
{
    m_keys.swap(m_previous);
    m_prefix.swap(m_previousPrefix);
    m_complete = m_previousComplete;
    m_detached = m_previousDetached;
    // Those sampled before the failure belong to the keys not kept.
    m_sampled.clear();
}

void KeySet::settle()
{
    // The old key set's storage takes the new keys: handing a million keys
    // back to the system costs more than reading a screen.
    m_previous.assign(m_keys.begin(), m_keys.end());
    m_keys.swap(m_previous);
    std::vector<qint64>().swap(m_previous);
    std::vector<qint64>().swap(m_previousPrefix);
}

void KeySet::setWindow(const std::vector<qint64> &above, const std::vector<qint64> &below, bool top, bool end)
{
    m_keys.assign(above.rbegin(), above.rend());
    m_keys.insert(m_keys.end(), below.begin(), below.end());
    m_detached = !top;
    m_complete = end;
}

void KeySet::clear()
{
    m_keys.clear();
    std::vector<qint64>().swap(m_prefix);
    m_detached = false;
    m_complete = true;
    m_sampled.clear();
    m_freedLater.clear();
}

void KeySet::trim(size_t slack)
{
    if (m_keys.capacity() > 2 * m_keys.size() + slack)
        m_keys.shrink_to_fit();
}

KeySet::Join KeySet::joinWindow(int start)
{
    // The prefix is read up to the window's first row, which is row `start`;
    // what it read past the window's end follows the window.
    Join join;
    join.before.assign(m_prefix.begin(), m_prefix.begin() + start);
    const size_t pastWindow = size_t(start) + m_keys.size();
    if (m_prefix.size() > pastWindow)
        join.after.assign(m_prefix.begin() + qsizetype(pastWindow), m_prefix.end());
    std::vector<qint64>().swap(m_prefix);
    m_detached = false;
    return join;
}

int KeySet::lowerBound(KeyOrder &order, const OrderKey &key, qint64 changedRow)
{
    // Whether the row at `at` comes before `key` (1), not (0), or could not
    // be read (-1). Keys sampled as the key set was read need no read; those
    // read at a sampled position are kept too.
    OrderKey probed;
    const auto comesBefore = [&](size_t at, bool keep) -> int {
        const qint64 id = m_keys[at];
        if (id == changedRow)
            return 0;
        const auto known = m_sampled.find(id);
        if (known != m_sampled.end())
            return order.compare(known->second, key) < 0 ? 1 : 0;
        if (!order.keyOf(id, &probed))
            return -1;
        const int before = order.compare(probed, key) < 0 ? 1 : 0;
        if (keep)
            m_sampled.emplace(id, probed);
        return before;
    };
    const size_t count = m_keys.size();
    if (count == 0)
        return 0;
    if (m_sampled.size() > 2 * (count / kSampleEvery) + 1024)
        m_sampled.clear();
    // The stretch between two sampled rows first, then the place in it. A
    // store moves the keys after it by one: the sample may be a few places
    // off the stretch's boundary.
    const auto boundary = [&](size_t stretch) {
        const size_t at = stretch * kSampleEvery;
        for (size_t off = 0; off <= kSampleDrift; ++off) {
            if (at + off < count && m_sampled.count(m_keys[at + off]))
                return at + off;
            if (off > 0 && off <= at && m_sampled.count(m_keys[at - off]))
                return at - off;
        }
        return std::min(at, count - 1);
    };
    // The first of [low, high) for which `before` is 0; -1 when a row could
    // not be read.
    const auto firstNotBefore = [](size_t low, size_t high, const auto &before) -> qint64 {
        while (low < high) {
            const size_t mid = low + (high - low) / 2;
            const int b = before(mid);
            if (b < 0)
                return -1;
            if (b)
                low = mid + 1;
            else
                high = mid;
        }
        return qint64(low);
    };
    const qint64 stretch = firstNotBefore(0, (count + kSampleEvery - 1) / kSampleEvery,
                                          [&](size_t s) { return comesBefore(boundary(s), true); });
    if (stretch < 0)
        return -1;
    const size_t s = size_t(stretch);
    const size_t high = s * kSampleEvery < count ? boundary(s) : count;
    const size_t low = s == 0 ? 0 : boundary(s - 1) + 1;
    return int(firstNotBefore(low, high, [&](size_t at) { return comesBefore(at, false); }));
}

} // namespace lodrin
