#include "datastore/TableKeys.h"

#include "datastore/Database.h"
#include "datastore/KeyReader.h"
#include "datastore/RowPages.h"
#include "datastore/TableStatements.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace lodrin {
namespace {

constexpr int kKeysPastStop = KeyReader::kKeysPastStop;

QString readFailure()
{
    return QStringLiteral("Nem sikerült beolvasni a sorokat:");
}

} // namespace

TableKeys::TableKeys(KeyViews &views, const TableStatements &sql, RowPages &pages)
    : m_views(views), m_sql(sql), m_pages(pages)
{
    m_slices.setSingleShot(true);
    m_slices.setInterval(0);
    QObject::connect(&m_slices, &QTimer::timeout, &m_slices, [this] { readNextSlice(); });
}

bool TableKeys::fail(const QString &message)
{
    m_error = message;
    return false;
}

void TableKeys::reportFailure(const QString &what)
{
    m_views.keysFailed(what + QLatin1Char('\n') + m_error);
}

void TableKeys::clear()
{
    m_slices.stop();
    m_keys.clear();
}

void TableKeys::resume()
{
    if (!isComplete())
        m_slices.start();
}

bool TableKeys::ensureAvailable(int index)
{
    m_error.clear();
    if (index >= 0 && index < size())
        return true;
    if (index < 0 || !m_views.wantsKeys() || isComplete())
        return false;
    const bool all = index == std::numeric_limits<int>::max();
    // Every row, or a count of them, means the rows before the window too.
    if ((all && !ensurePositionKnown()) || m_keys.isComplete())
        return index < size();
    const qint64 missing = all ? -1 : qint64(index) + 1 - qint64(m_keys.size()) + kKeysPastStop;
    if (!readKeys(missing, 0, 0, true)) {
        reportFailure(readFailure());
        return false;
    }
    finishReading();
    return index < size();
}

bool TableKeys::ensurePositionKnown()
{
    while (m_keys.isDetached()) {
        if (!readPrefix(-1, 0)) {
            reportFailure(readFailure());
            return false;
        }
    }
    return true;
}

bool TableKeys::readKeys(qint64 limit, int budgetMs, qint64 stopAt, bool announce)
{
    // Go on after the last key held: through the order's index from its
    // values where they allow it, otherwise by counting past the keys held
    // (which must then start at the first row).
    KeyReader reads(m_views.engine(), m_sql, m_keys);
    KeyRun run;
    OrderKey frontier;
    if (!reads.continueAfter(m_keys.keys(), &frontier, &run))
        return fail(reads.lastError());
    if (run.offset > 0 && m_keys.isDetached()) {
        if (!ensurePositionKnown())
            return false;
        run.offset = qint64(m_keys.size());
    }
    std::vector<qint64> more;
    bool end = false;
    if (!reads.readRun(run, limit, budgetMs, stopAt, &more, &end, m_keys.isDetached() ? -1 : qint64(m_keys.size())))
        return fail(reads.lastError());
    const int first = size();
    const auto append = [&] { m_keys.append(more); };
    if (announce && !more.empty())
        m_views.keysInserted(first, first + int(more.size()) - 1, append);
    else
        append();
    if (end)
        m_keys.setComplete(true);
    return true;
}

bool TableKeys::readPrefix(qint64 limit, int budgetMs)
{
    KeyReader reads(m_views.engine(), m_sql, m_keys);
    std::vector<qint64> &prefix = m_keys.prefix();
    KeyRun run;
    OrderKey frontier;
    if (!reads.continueAfter(prefix, &frontier, &run))
        return fail(reads.lastError());
    const size_t before = prefix.size();
    bool end = false;
    if (!reads.readRun(run, limit, budgetMs, m_keys.front(), &prefix, &end, qint64(prefix.size())))
        return fail(reads.lastError());
    const auto it = std::find(prefix.begin() + qsizetype(before), prefix.end(), m_keys.front());
    if (it != prefix.end()) {
        attachWindow(int(it - prefix.begin()), end);
    } else if (end) {
        // The window's first row is gone from the order: read it all again.
        return start(rowIdAt(m_views.currentPosition()), 0);
    }
    return true;
}

void TableKeys::attachWindow(int start, bool prefixAtEnd)
{
    const KeySet::Join join = m_keys.joinWindow(start);
    if (!join.before.empty()) {
        m_views.keysInserted(0, start - 1, [&] {
            m_keys.prepend(join.before);
            m_views.shiftCurrent(start);
            m_pages.clearFailures();
        });
    }
    if (!join.after.empty()) {
        const int first = size();
        m_views.keysInserted(first, first + int(join.after.size()) - 1, [&] { m_keys.append(join.after); });
        m_keys.setComplete(prefixAtEnd);
    }
    m_views.currentRenumbered();
}

bool TableKeys::start(qint64 keepRowId, int fallbackIndex)
{
    {
        ReadScope reading(m_views.engine());
        if (!readStart(keepRowId, fallbackIndex))
            return false;
    }
    showStart();
    return true;
}

bool TableKeys::readStart(qint64 keepRowId, int fallbackIndex)
{
    m_slices.stop();
    m_keys.startAnew();
    const auto restore = [&] {
        m_keys.restore();
        return false;
    };
    KeyReader reads(m_views.engine(), m_sql, m_keys);
    const auto failed = [&] {
        m_error = reads.lastError();
        return restore();
    };

    int index = -1;
    bool keyKnown = false;
    if (keepRowId != 0) {
        // The screen around the row kept current, through the order's index.
        // Rows above the window: its place among all the rows is found once
        // the keys from the first row on are read, a slice at a time.
        Statement probe;
        OrderKey key;
        keyKnown = reads.prepareProbe(probe, true) && reads.orderKeyOfRow(probe, keepRowId, &key);
        if (probe.failed()) {
            m_error = probe.error();
            return restore();
        }
        if (keyKnown && reads.seekable(key)) {
            std::vector<qint64> above;
            std::vector<qint64> below;
            bool end = false;
            bool top = false;
            if (!reads.readRun({&key, true, false, 0}, kKeysPastStop, 0, 0, &above, &top, -1)
                || !reads.readRun({&key, false, true, 0}, kKeysPastStop + 1, 0, 0, &below, &end, -1))
                return failed();
            m_keys.setWindow(above, below, top, end);
            index = int(above.size());
        }
    }
    if (index < 0) {
        if (!readKeys(kFirstKeys, 0, 0, false))
            return restore();
        // A kept row whose key the index cannot seek (a NULL in it, or a
        // descending order) is read up to; one the filter leaves out is not.
        if (keyKnown) {
            index = m_keys.indexOf(keepRowId);
            if (index < 0 && !m_keys.isComplete()) {
                if (!readKeys(-1, 0, keepRowId, false))
                    return restore();
                index = m_keys.indexOf(keepRowId);
            }
        }
    }
    if (index < 0 && !m_keys.isComplete() && fallbackIndex >= size()
        && !readKeys(qint64(fallbackIndex) + 1 - qint64(m_keys.size()) + kKeysPastStop, 0, 0, false))
        return restore();
    m_pages.clear();
    m_pages.clearFailures();
    if (index < 0 && !m_keys.empty())
        index = std::clamp(fallbackIndex, 0, size() - 1);
    m_keys.settle();
    m_views.setCurrentPosition(index);
    // In the same transaction as its keys.
    fetchCurrentScreen();
    return true;
}

void TableKeys::fetchCurrentScreen()
{
    const int index = m_views.currentPosition();
    QString ignored;
    if (index >= 0)
        m_pages.fetch(m_views.engine(), m_sql, m_keys, index, &ignored);
}

void TableKeys::showStart()
{
    m_views.keysReset();
    finishReading();
}

void TableKeys::readNextSlice()
{
    m_keys.freeLater();
    if (!m_views.wantsKeys() || isComplete())
        return;
    const StoreEngine *engine = m_views.engine();
    const bool server = engine && engine->dialect() == SqlDialect::PostgreSQL;
    const qint64 limit = server ? kServerSliceKeys : -1;
    const int budgetMs = server ? 0 : kSliceMs;
    if (!(m_keys.isDetached() ? readPrefix(limit, budgetMs) : readKeys(limit, budgetMs, 0, true))) {
        // A refresh reads the key set again.
        reportFailure(readFailure());
        return;
    }
    finishReading();
}

void TableKeys::finishReading()
{
    if (isComplete()) {
        m_keys.freeLater();
        // A much larger key set's storage, kept by readStart(), goes once
        // the keys are all read.
        m_keys.trim(kKeysPastStop);
        m_views.keysAllRead();
    } else if (!m_slices.isActive()) {
        m_slices.start();
    }
}

int TableKeys::heldLowerBound(qint64 rowId, OrderKey *key)
{
    ReadScope reading(m_views.engine());
    KeyReader reads(m_views.engine(), m_sql, m_keys);
    Statement probe;
    Statement unfiltered;
    m_error.clear();
    if (!reads.prepareProbe(probe, true) || !reads.orderKeyOfRow(probe, rowId, key) || !reads.prepareProbe(unfiltered, false)) {
        if (probe.failed() || unfiltered.failed())
            m_error = probe.failed() ? probe.error() : unfiltered.error();
        key->clear();
        return -1;
    }
    const int at = reads.lowerBound(unfiltered, *key, 0);
    if (at < 0 && unfiltered.failed())
        m_error = unfiltered.error();
    return at;
}

bool TableKeys::firstMatch(const Field &field, const QVariant &value, bool ci, bool partial, qint64 *rowId)
{
    *rowId = 0;
    QVariantList binds;
    const QStringList conditions = TableStatements::searchConditions(field, value, ci, partial, &binds);
    // The order key only narrows the candidates, which are compared here in
    // order. SQLite hands them over one by one, so the first match ends the
    // read; a server sends a statement's whole result at once, so there
    // they come in growing batches: the usual match among the first few
    // does not wait for every row with the typed start.
    using Rows = TableStatements::SearchRows;
    const bool batched = ci && m_sql.dialect() == SqlDialect::PostgreSQL;
    Statement search;
    if (!search.prepare(m_views.engine(),
                        m_sql.searchSql(TableStatements::quoted(field.name), conditions,
                                        !ci ? Rows::First : batched ? Rows::Batch : Rows::All),
                        Statement::Reuse::Keep))
        return fail(search.error());
    const QVariantList filter = m_sql.filterValues();
    const int batchParameter = int(filter.size() + binds.size()) + 1;
    const QString wanted = value.toString();
    qint64 batch = 64;
    for (qint64 offset = 0;; offset += batch, batch *= 4) {
        search.bind(filter);
        search.bind(binds, int(filter.size()) + 1);
        if (batched) {
            search.bind(batchParameter, batch);
            search.bind(batchParameter + 1, offset);
        }
        qint64 read = 0;
        while (*rowId == 0 && search.step()) {
            ++read;
            if (ci) {
                const QString candidate = search.variant(0).toString();
                const bool matches = partial ? candidate.startsWith(wanted, Qt::CaseInsensitive)
                                             : candidate.compare(wanted, Qt::CaseInsensitive) == 0;
                if (!matches)
                    continue;
            }
            *rowId = search.int64(1);
        }
        if (search.failed())
            return fail(search.error());
        search.reset();
        if (*rowId != 0 || !batched || read < batch)
            return true;
    }
}

int TableKeys::positionOf(qint64 rowId)
{
    OrderKey key;
    int at = heldLowerBound(rowId, &key);
    return positionOf(rowId, key, at);
}

int TableKeys::positionOf(qint64 rowId, const OrderKey &key, int at)
{
    if (key.empty())
        return -1;
    if (at >= 0 && at < size() && m_keys[size_t(at)] == rowId)
        return at;
    if (at == 0 && m_keys.isDetached()) {
        // Above the window: find the window's place first.
        if (!ensurePositionKnown())
            return -1;
        OrderKey again;
        at = heldLowerBound(rowId, &again);
        if (at >= 0 && at < size() && m_keys[size_t(at)] == rowId)
            return at;
    }
    if (at == size() && !m_keys.isComplete()) {
        // Further on than the keys read so far: read up to it.
        const int before = size();
        if (readKeys(-1, 0, rowId, true)) {
            finishReading();
            const int found = m_keys.indexOf(rowId, before);
            if (found >= 0)
                return found;
        }
    }
    // The engine orders some stored value differently from what it was
    // given (a number stored in a text column): look through the keys.
    return m_keys.indexOf(rowId);
}

void TableKeys::restartAfterStore(qint64 keepRowId)
{
    if (!start(keepRowId, m_views.currentPosition()))
        reportFailure(QStringLiteral("Nem sikerült frissíteni az adatokat:"));
}

void TableKeys::follow(const RowChange &change, bool follow)
{
    const qint64 id = change.rowId;
    m_keys.forget(id);
    const int current = m_views.currentPosition();
    if (m_keys.isDetached()) {
        // A window of a few hundred keys is read again sooner than mended.
        restartAfterStore(follow ? id : rowIdAt(current));
        return;
    }

    // The probes of both searches, and the current row's screen, in one read.
    std::optional<ReadScope> reading(std::in_place, m_views.engine());
    KeyReader reads(m_views.engine(), m_sql, m_keys);
    Statement probe;
    Statement filteredProbe;
    bool ok = reads.prepareProbe(probe, false) && reads.prepareProbe(filteredProbe, true);
    int oldAt = -1;
    if (ok && change.kind != RowChange::Kind::Inserted) {
        OrderKey before;
        if (reads.orderKeyOfValues(change.before, id, &before)) {
            const int at = reads.lowerBound(probe, before, id);
            ok = at >= 0;
            if (at >= 0 && at < size() && m_keys[size_t(at)] == id)
                oldAt = at;
        }
        if (oldAt < 0) {
            // Outside the filter before, or stored other than given.
            oldAt = m_keys.indexOf(id);
        }
    }
    OrderKey after;
    const bool inOrder = ok && change.kind != RowChange::Kind::Deleted && reads.orderKeyOfRow(filteredProbe, id, &after);
    if (!ok || filteredProbe.failed()) {
        reading.reset();
        // A row could not be read: read the whole key set instead.
        restartAfterStore(follow ? id : rowIdAt(current));
        return;
    }

    int index = current;
    bool currentMoves = follow;
    if (oldAt >= 0) {
        m_keys.erase(oldAt);
        if (oldAt < index)
            --index;
        else if (oldAt == index)
            currentMoves = true;
    }
    int newAt = -1;
    if (inOrder) {
        const int at = reads.lowerBound(probe, after, 0);
        // Past the keys read so far, it is read with the rest of them.
        if (at >= 0 && (at < size() || m_keys.isComplete())) {
            newAt = at;
            m_keys.insert(newAt, id);
            if (!currentMoves && newAt <= index)
                ++index;
        }
    }
    if (currentMoves)
        index = newAt >= 0 ? newAt : std::min(index, size() - 1);
    if (index < 0 && !m_keys.empty())
        index = 0;
    // The pages moved: those that failed are tried again.
    m_pages.clearFailures();
    m_views.setCurrentPosition(m_keys.empty() ? -1 : index);
    fetchCurrentScreen();
    reading.reset();
    m_views.keysReset();
}

} // namespace lodrin
