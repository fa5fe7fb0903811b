#pragma once

#include "datastore/KeySet.h"
#include "datastore/StoreEngine.h"
#include "datastore/TableStatements.h"

#include <QHash>
#include <QString>

namespace lodrin {

// Where a run of keys starts.
struct KeyRun
{
    const OrderKey *from = nullptr; // seek from these order values
    bool backwards = false;         // the rows before them, nearest first
    bool inclusive = false;         // their own row too
    qint64 offset = 0;              // or else skip this many rows
};

// The reads of one cursor's key set through the store's engine: runs of row
// ids in the order, and the order keys of single rows (probes) for the
// searches of the key set. Made for one operation; lastError() tells the
// engine's message of a failure.
class KeyReader : public KeyOrder
{
public:
    // Keys read past the row that stays current, so the screen below it is there.
    static constexpr int kKeysPastStop = 256;

    KeyReader(StoreEngine *engine, const TableStatements &sql, KeySet &keys);

    // Adds to `out` up to `limit` keys of `run` (-1: all) for at most
    // `budgetMs` (0: no limit), and reads on past `stopAt` until it is held
    // and a screen below it; `end` tells that the order's end was reached.
    // `position` is that of the first key read among all (-1: not known);
    // the keys at sampled positions keep their order keys.
    bool readRun(const KeyRun &run, qint64 limit, int budgetMs, qint64 stopAt, std::vector<qint64> *out, bool *end,
                 qint64 position);
    // The run that goes on after `keys`, the first of which is the order's
    // first row: from the last one's order values, or else past their count.
    bool continueAfter(const std::vector<qint64> &keys, OrderKey *frontier, KeyRun *run);
    // Whether a run can seek from `key` through the order's index: in a
    // descending order NULLs come last, where "<" never reaches.
    bool seekable(const OrderKey &key) const;

    bool prepareProbe(Statement &probe, bool filtered);
    // The order key of a stored row (false when it is gone or, with a
    // filtered probe, outside the filter), or of values about to be or once
    // stored.
    bool orderKeyOfRow(Statement &probe, qint64 rowId, OrderKey *key);
    bool orderKeyOfValues(const QHash<QString, QVariant> &values, qint64 rowId, OrderKey *key);
    // KeySet::lowerBound() with the rows read through `probe`.
    int lowerBound(Statement &probe, const OrderKey &key, qint64 changedRow);

    bool keyOf(qint64 rowId, OrderKey *key) override;
    int compare(const OrderKey &a, const OrderKey &b) const override;

    QString lastError() const { return m_error; }

private:
    bool fail(const QString &message);

    StoreEngine *m_engine;
    const TableStatements &m_sql;
    KeySet &m_keys;
    QList<OrderTerm> m_terms;
    Statement *m_probe = nullptr; // of the search under way
    QString m_error;
};

} // namespace lodrin
