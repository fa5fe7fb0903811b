// The search for a row's place in a key set, without a store: order keys
// come from a table of values, so the reads it needs can be counted.

#include "datastore/KeySet.h"

#include <QTest>

#include <map>

using namespace lodrin;

namespace {

OrderKey keyOf(qint64 value, qint64 rowId)
{
    SortValue v;
    v.kind = SortValue::Kind::Integer;
    v.integer = value;
    SortValue id = v;
    id.integer = rowId;
    return {v, id};
}

// Row i holds the value 10 * (i / 3): runs of three equal values.
class Values : public KeyOrder
{
public:
    bool keyOf(qint64 rowId, OrderKey *key) override
    {
        ++reads;
        if (rowId == unreadable)
            return false;
        *key = ::keyOf(value(rowId), rowId);
        return true;
    }
    int compare(const OrderKey &a, const OrderKey &b) const override
    {
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i].integer != b[i].integer)
                return a[i].integer < b[i].integer ? -1 : 1;
        return 0;
    }
    static qint64 value(qint64 rowId) { return 10 * ((rowId - 1) / 3); }

    int reads = 0;
    qint64 unreadable = 0;
};

constexpr qint64 kRows = 5000;

// Rows 1 to kRows in order, sampled as a key set read from the first row is.
KeySet keySet()
{
    KeySet keys;
    std::vector<qint64> ids;
    for (qint64 id = 1; id <= kRows; ++id)
        ids.push_back(id);
    keys.append(ids);
    for (size_t at = 0; at < ids.size(); at += KeySet::kSampleEvery)
        keys.sample(ids[at], keyOf(Values::value(ids[at]), ids[at]));
    return keys;
}

} // namespace

class TestKeySearch : public QObject
{
    Q_OBJECT

private slots:
    void findsThePlaceReadingOneStretch_data();
    void findsThePlaceReadingOneStretch();
    void changedRowIsHeldAtItsOldPlace();
    void unreadableRowFailsTheSearch();
};

void TestKeySearch::findsThePlaceReadingOneStretch_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint64>("rowId");
    QTest::addColumn<int>("expected");

    QTest::newRow("before every row") << qint64(-5) << qint64(0) << 0;
    QTest::newRow("first of a run") << qint64(10) << qint64(0) << 3;
    QTest::newRow("inside a run, by row id") << qint64(10) << qint64(5) << 4;
    QTest::newRow("at a sampled row") << qint64(420) << qint64(129) << 128;
    QTest::newRow("between values") << qint64(15) << qint64(0) << 6;
    QTest::newRow("past the last row") << qint64(1000000) << qint64(0) << int(kRows);
}

void TestKeySearch::findsThePlaceReadingOneStretch()
{
    QFETCH(qint64, value);
    QFETCH(qint64, rowId);
    QFETCH(int, expected);

    KeySet keys = keySet();
    Values order;
    QCOMPARE(keys.lowerBound(order, keyOf(value, rowId), 0), expected);
    // The stretch from the samples, then a binary search within it.
    QVERIFY2(order.reads <= 8, qPrintable(QString::number(order.reads)));
}

void TestKeySearch::changedRowIsHeldAtItsOldPlace()
{
    // Row 100 (value 330) is being moved: its stored key may already be its
    // new one, so the search must not read it, and finds it where it was.
    KeySet keys = keySet();
    Values order;
    QCOMPARE(keys.lowerBound(order, keyOf(Values::value(100), 100), 100), 99);
}

void TestKeySearch::unreadableRowFailsTheSearch()
{
    KeySet keys = keySet();
    Values order;
    order.unreadable = 2000;
    QCOMPARE(keys.lowerBound(order, keyOf(Values::value(2000), 2000), 0), -1);
}

QTEST_GUILESS_MAIN(TestKeySearch)
#include "TestKeySearch.moc"
