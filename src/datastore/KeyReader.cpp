/*
 * Reads a cursor's row ids in order, in runs bounded by count and time, and works out the order
 * keys that searches compare. TableStatements supplies the SQL and the filter values, and
 * StoreEngine runs it. continueAfter() sets up the run that readRun() then carries on with. For a
 * search, lowerBound() lends its probe to the key set, which calls back into keyOf() and
 * compare().
 */
#include "datastore/KeyReader.h"

#include <QElapsedTimer>

#include <limits>

namespace lodrin {
namespace {

SortValue idValue(qint64 rowId)
{
    SortValue id;
    id.kind = SortValue::Kind::Integer;
    id.integer = rowId;
    return id;
}

} // namespace

// `sql` and `keys` are held by reference and must outlive the reader. The order terms are copied
// here, so a later change of order needs a new reader.
KeyReader::KeyReader(StoreEngine *engine, const TableStatements &sql, KeySet &keys)
    : m_engine(engine), m_sql(sql), m_keys(keys), m_terms(sql.orderTerms())
{
}

bool KeyReader::fail(const QString &message)
{
    m_error = message;
    return false;
}

bool KeyReader::readRun(const KeyRun &run, qint64 limit, int budgetMs, qint64 stopAt, std::vector<qint64> *out,
                       bool *end, qint64 position)
{
    if (!m_engine)
        return fail(QStringLiteral("Az adatbázis kapcsolat nem érhető el."));
    const QVariantList filter = m_sql.filterValues();
    const std::vector<KeyRunPart> parts = m_sql.keyRunSql(run.from, run.backwards, run.inclusive, run.offset > 0);
    const qsizetype terms = m_terms.size();

    // `wanted`, the clock and `first` run across all parts, so limit and budget hold for the whole
    // run. Keys already in `out` do not count.
    qint64 wanted = limit;
    bool stopped = false;
    QElapsedTimer clock;
    clock.start();
    const size_t first = out->size();
    for (const KeyRunPart &part : parts) {
        Statement read;
        if (!read.prepare(m_engine, part.sql, Statement::Reuse::Keep))
            return fail(read.error());
        read.bind(filter);
        // Parameters are bound in the order filter, seek values, limit, offset, which the SQL text
        // must match.
        int parameter = int(filter.size()) + 1;
        for (const SortValue &v : part.values)
            read.bind(parameter++, v);
        // "All" as the largest limit: the server refuses SQLite's -1.
        read.bind(parameter++, wanted < 0 ? std::numeric_limits<qint64>::max() : wanted);
        if (run.offset > 0)
            read.bind(parameter++, run.offset);
        while (wanted != 0 && read.step()) {
            const qint64 id = read.int64(0);
            // Samples fall on multiples of 128 in the whole order, not in this run: from position
            // 100, the 29th key read is at 128 and is sampled.
            if (position >= 0 && (position + qint64(out->size() - first)) % qint64(KeySet::kSampleEvery) == 0) {
                // The row id, then the terms.
                OrderKey key;
                key.reserve(size_t(terms) + 1);
                for (int i = 1; i <= terms; ++i)
                    key.push_back(read.value(i));
                key.push_back(idValue(id));
                m_keys.sample(id, std::move(key));
            }
            out->push_back(id);
            if (wanted > 0)
                --wanted;
            // Once the row is met, at most 256 more keys are read, even when all were asked for; a
            // smaller remaining limit stands.
            if (stopAt != 0 && id == stopAt) {
                stopAt = 0;
                if (wanted < 0 || wanted > kKeysPastStop)
                    wanted = kKeysPastStop;
            }
            // The clock is read only at every 256th key, so a run out of time still brings at
            // least 256 keys and makes progress.
            if (budgetMs > 0 && ((out->size() - first) & 255) == 0 && clock.elapsed() >= budgetMs) {
                stopped = true;
                break;
            }
        }
        if (read.failed())
            return fail(read.error());
        if (stopped || wanted == 0)
            break;
    }
    // Fewer than asked, and not for lack of time: the end of the order.
    *end = !stopped && wanted != 0;
    return true;
}

bool KeyReader::continueAfter(const std::vector<qint64> &keys, OrderKey *frontier, KeyRun *run)
{
    if (keys.empty())
        return true;
    Statement probe;
    if (!prepareProbe(probe, false))
        return fail(probe.error());
    // A last row that is gone is no failure: it leaves the frontier empty, which is not seekable,
    // so the run skips by count instead.
    if (!orderKeyOfRow(probe, keys.back(), frontier) && probe.failed())
        return fail(probe.error());
    if (seekable(*frontier))
        run->from = frontier;
    else
        run->offset = qint64(keys.size());
    return true;
}

bool KeyReader::seekable(const OrderKey &key) const
{
    for (const OrderTerm &t : m_terms)
        if (t.descending)
            return false;
    return !key.empty();
}

bool KeyReader::prepareProbe(Statement &probe, bool filtered)
{
    return probe.prepare(m_engine, m_sql.probeSql(filtered), Statement::Reuse::Keep);
}

bool KeyReader::orderKeyOfRow(Statement &probe, qint64 rowId, OrderKey *key)
{
    probe.reset();
    probe.bind(1, rowId);
    if (m_sql.isFiltered())
        probe.bind(m_sql.filterValues(), 2);
    // Cleared before the step, so a row not found leaves an empty key and not the previous row's.
    key->clear();
    if (!probe.step())
        return false;
    for (int i = 0; i <= int(m_terms.size()); ++i)
        key->push_back(probe.value(i));
    return true;
}

bool KeyReader::orderKeyOfValues(const QHash<QString, QVariant> &values, qint64 rowId, OrderKey *key)
{
    QVariantList binds;
    const QString sql = m_sql.orderValuesSql(values, &binds);
    if (sql.isEmpty())
        return false;
    Statement eval;
    if (!eval.prepare(m_engine, sql, Statement::Reuse::Keep))
        return false;
    eval.bind(binds);
    if (!eval.step())
        return false;
    key->clear();
    // The statement gives one column for each bound value; the row id is not among them and is
    // added last, as in a stored row's key.
    for (int i = 0; i < binds.size(); ++i)
        key->push_back(eval.value(i));
    key->push_back(idValue(rowId));
    return true;
}

int KeyReader::lowerBound(Statement &probe, const OrderKey &key, qint64 changedRow)
{
    // Set only while the search runs, as the probe belongs to the caller; without it keyOf()
    // reports the row as unreadable.
    m_probe = &probe;
    const int at = m_keys.lowerBound(*this, key, changedRow);
    m_probe = nullptr;
    return at;
}

bool KeyReader::keyOf(qint64 rowId, OrderKey *key)
{
    return m_probe && orderKeyOfRow(*m_probe, rowId, key);
}

int KeyReader::compare(const OrderKey &a, const OrderKey &b) const
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int c = m_engine->compare(a[i], b[i]);
        // A descending term turns the result round. The row id stands after the terms and stays
        // ascending, so it settles ties the same way in either direction.
        if (c != 0)
            return i < size_t(m_terms.size()) && m_terms.at(int(i)).descending ? -c : c;
    }
    return 0;
}

} // namespace lodrin
