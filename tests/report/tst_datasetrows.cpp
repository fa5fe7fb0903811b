// A cursor's rows as a report's: a row the store does not give is the
// report's failure, with the engine's message, never a row of blanks.

#include "report/DatasetRows.h"
#include "common/StoreLock.h"
#include "datastore/Table.h"
#include "common/TestStore.h"

#include <QTest>

using namespace lodrin;
using namespace lodrin::report;

class TestDatasetRows : public QObject
{
    Q_OBJECT

private slots:
    void unreadableRowsAreTheFailure()
    {
        test::TestStore store;
        QVERIFY(store.isValid());
        QVERIFY(store.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                          "INSERT INTO ugyfel (sorszam, ugyfel_nev) SELECT i, 'Név ' || i FROM n")));
        Table places(store.db, QStringLiteral("ugyfel"));
        places.setOrderFields({QStringLiteral("sorszam")});
        QVERIFY(places.open());
        DatasetRows rows(places);
        QCOMPARE(rows.rowCount(), 300);
        const int name = rows.fieldIndex(QStringLiteral("ugyfel_nev"));
        QCOMPARE(rows.value(0, name).toString(), QStringLiteral("Név 1"));
        QVERIFY(rows.failure().isEmpty());
        {
            test::StoreLock lock(store);
            QVERIFY(lock.isLocked());
            QVERIFY(rows.value(250, name).isNull());
            QVERIFY(rows.value(251, name).isNull());
        }
        QCOMPARE(rows.failure(), QStringLiteral("Nem sikerült beolvasni a sorokat:\n") + test::StoreLock::waitedInVain());

        // A page that failed before the report began is not read again for
        // it, nor announced again: still the report's failure.
        DatasetRows later(places);
        QVERIFY(later.value(250, name).isNull());
        QCOMPARE(later.failure(), QStringLiteral("Nem sikerült beolvasni a sorokat:\n") + test::StoreLock::waitedInVain());
        // Read again once the cursor moves onto it.
        QVERIFY(places.moveTo(250));
        DatasetRows again(places);
        QCOMPARE(again.value(250, name).toString(), QStringLiteral("Név 251"));
        QVERIFY(again.failure().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDatasetRows)
#include "tst_datasetrows.moc"
