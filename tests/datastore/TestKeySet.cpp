// The key set of a large table: read a slice at a time after the first
// screen, and kept in step with stores one row at a time, in the cursor that
// stored and in every other cursor over the same table.

#include "datastore/Database.h"
#include "datastore/SortKey.h"
#include "common/StoreLock.h"
#include "datastore/Table.h"
#include "common/TestStore.h"

#include <QSignalSpy>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <sqlite3.h>

#include <functional>

using namespace lodrin;
using lodrin::test::TestStore;

namespace {

// More rows than a cursor reads before its first screen. Names repeat (and
// some are blank), so equal order values straddle every slice boundary.
constexpr int kRows = 6000;

bool fillPlaces(Database &db)
{
    static const char *const names[] = {"Ábel", "abel", "Őz", "Zoltán", "Dzsida", "Csorba", "Gyár"};
    QSqlDatabase c = db.connection();
    c.transaction();
    QSqlQuery q(c);
    q.prepare(QStringLiteral("INSERT INTO ugyfel (ugyfel, sorszam, ugyfel_nev, cim_orszag, tipus) VALUES (?, ?, ?, ?, ?)"));
    for (int i = 1; i <= kRows; ++i) {
        q.addBindValue(i);
        q.addBindValue((i * 7919) % 100003);
        q.addBindValue(i % 11 == 0 ? QVariant() : QVariant(QString::fromUtf8(names[i % 7])));
        q.addBindValue(i % 5 < 2 ? QVariant() : QVariant(i % 3 ? QStringLiteral("HU") : QStringLiteral("sk")));
        q.addBindValue(i % 4);
        if (!q.exec())
            return false;
    }
    return c.commit();
}

// The row ids in the order, as the engine gives them in one statement.
QList<qint64> engineOrder(Database &db, const QString &orderBy, const QString &where = QString())
{
    QList<qint64> ids;
    QSqlQuery q(db.connection());
    q.exec(QStringLiteral("SELECT rowid FROM ugyfel %1 ORDER BY %2 NULLS FIRST, rowid").arg(where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where, orderBy));
    while (q.next())
        ids.append(q.value(0).toLongLong());
    return ids;
}

// The places in the order of their names, as the engine gives them.
QList<qint64> nameOrder(Database &db)
{
    return engineOrder(db, sortKeySql(QStringLiteral("ugyfel_nev")));
}

// Opens `t` in the order of the names.
bool openByName(Table &t)
{
    t.setOrderFields({QStringLiteral("ugyfel_nev")});
    return t.open();
}

// Stores a new name for a place through `editor`.
bool rename(Table &editor, qint64 row, const QString &name)
{
    return editor.moveToRowId(row) && editor.edit() && editor.setValue(QStringLiteral("ugyfel_nev"), name)
           && editor.post();
}

QList<qint64> cursorOrder(Table &t)
{
    QList<qint64> ids;
    const int key = t.fieldIndex(QStringLiteral("ugyfel"));
    for (int row = 0; row < t.availableCount(); ++row)
        ids.append(t.valueAt(row, key).toLongLong());
    return ids;
}

// Collects the key set reads (or other statements, by how they start) that
// a connection runs.
class KeyReads
{
public:
    explicit KeyReads(Database &db, const QString &prefix = QStringLiteral("SELECT rowid, "))
        : m_db(Database::rawHandle(db.connection())), m_prefix(prefix)
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &KeyReads::onTrace, this);
    }
    ~KeyReads() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    const QStringList &statements() const { return m_statements; }

private:
    static int onTrace(unsigned, void *self, void *stmt, void *)
    {
        char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt));
        const QString text = QString::fromUtf8(sql);
        sqlite3_free(sql);
        auto *reads = static_cast<KeyReads *>(self);
        if (text.startsWith(reads->m_prefix))
            reads->m_statements.append(text);
        return 0;
    }

    sqlite3 *m_db;
    QString m_prefix;
    QStringList m_statements;
};

void waitForKeys(Table &t)
{
    QTRY_VERIFY_WITH_TIMEOUT(t.isComplete(), 10000);
}

} // namespace

class TestKeySet : public QObject
{
    Q_OBJECT

private slots:
    void readsTheRestAfterTheFirstScreen_data();
    void readsTheRestAfterTheFirstScreen();
    void readsAheadOnDemand();
    void goesOnThroughTheIndex_data();
    void goesOnThroughTheIndex();
    void followsStoresOfAnotherCursor_data();
    void followsStoresOfAnotherCursor();
    void followsStoresWhileStillReading();
    void ownStoreMovesOnlyItsKey();
    void pagesReadTheShownFields();
    void readsWhatTheViewsShow();
    void readsInOneTransaction();
    void searchesReadOneStretch();
    void failedOrderChangeKeepsTheRows();
};

void TestKeySet::readsTheRestAfterTheFirstScreen_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("orderBy");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("where");

    QTest::newRow("numbers") << "sorszam" << "sorszam" << QString() << QString();
    QTest::newRow("names, repeated and blank") << "ugyfel_nev" << sortKeySql(QStringLiteral("ugyfel_nev")) << QString() << QString();
    QTest::newRow("country, mostly blank") << "cim_orszag" << sortKeySql(QStringLiteral("cim_orszag")) << QString() << QString();
    QTest::newRow("names, filtered") << "ugyfel_nev" << sortKeySql(QStringLiteral("ugyfel_nev")) << "tipus=2" << "tipus = 2";
}

void TestKeySet::readsTheRestAfterTheFirstScreen()
{
    QFETCH(QString, field);
    QFETCH(QString, orderBy);
    QFETCH(QString, filter);
    QFETCH(QString, where);

    TestStore store;
    QVERIFY(fillPlaces(store.db));
    Table t(store.db, QStringLiteral("ugyfel"));
    t.setOrderFields({field});
    if (!filter.isEmpty()) {
        QVERIFY(t.setFilter(filter));
        QVERIFY(t.setFiltered(true));
    }
    QSignalSpy complete(&t, &Dataset::keysComplete);
    QVERIFY2(t.open(), qPrintable(t.lastError()));
    const QList<qint64> expected = engineOrder(store.db, orderBy, where);

    // The first screen is there before the rest of the keys.
    QVERIFY(!t.isComplete());
    QVERIFY(t.availableCount() >= 40 && t.availableCount() < expected.size());
    QCOMPARE(t.currentIndex(), 0);
    QCOMPARE(cursorOrder(t), expected.mid(0, t.availableCount()));

    waitForKeys(t);
    QCOMPARE(complete.count(), 1);
    QCOMPARE(cursorOrder(t), expected);
    QCOMPARE(t.recordCount(), int(expected.size()));
}

void TestKeySet::readsAheadOnDemand()
{
    TestStore store;
    QVERIFY(fillPlaces(store.db));
    const QList<qint64> expected = nameOrder(store.db);
    Table t(store.db, QStringLiteral("ugyfel"));
    QVERIFY(openByName(t));

    // Moving to a row not read yet reads up to it; so does asking for the count.
    QVERIFY(t.moveTo(3000));
    QCOMPARE(cursorOrder(t), expected.mid(0, t.availableCount()));
    QVERIFY(t.moveToRowId(expected.at(5000)));
    QCOMPARE(t.currentIndex(), 5000);
    t.last();
    QCOMPARE(t.currentIndex(), kRows - 1);
    QVERIFY(t.eof());
    QCOMPARE(cursorOrder(t), expected);

    // An order change keeps a row far down current: the rows around it are
    // there at once, their place among all the rows a moment later.
    QVERIFY(t.moveTo(4500));
    const qint64 kept = t.currentRowId();
    t.setOrderFields({QStringLiteral("sorszam")});
    const QList<qint64> bySorszam = engineOrder(store.db, QStringLiteral("sorszam"));
    const int at = int(bySorszam.indexOf(kept));
    QVERIFY(at > 2000);
    QCOMPARE(t.currentRowId(), kept);
    QVERIFY(!t.isPositionKnown());
    QVERIFY(t.currentIndex() > 0 && t.currentIndex() < at);
    QCOMPARE(cursorOrder(t), bySorszam.mid(at - t.currentIndex(), t.availableCount()));
    waitForKeys(t);
    QVERIFY(t.isPositionKnown());
    QCOMPARE(t.currentRowId(), kept);
    QCOMPARE(t.currentIndex(), at);
    QCOMPARE(cursorOrder(t), bySorszam);

    // Going up past the window's top, or to a row above it, finds its place first.
    const auto reorderAt = [&](int row) {
        t.setOrderFields({QStringLiteral("ugyfel_nev")});
        waitForKeys(t);
        QVERIFY(t.moveTo(row));
        t.setOrderFields({QStringLiteral("sorszam")});
        QVERIFY(!t.isPositionKnown());
    };
    reorderAt(4500);
    t.first();
    QVERIFY(t.isPositionKnown());
    QCOMPARE(t.currentRowId(), bySorszam.first());
    reorderAt(4500);
    QVERIFY(t.moveTo(0));
    const int top = int(bySorszam.indexOf(t.currentRowId()));
    t.prior();
    QVERIFY(t.isPositionKnown());
    QCOMPARE(t.currentIndex(), top - 1);
    QCOMPARE(t.currentRowId(), bySorszam.at(top - 1));
    reorderAt(4500);
    QVERIFY(t.moveToRowId(bySorszam.at(10)));
    QVERIFY(t.isPositionKnown());
    QCOMPARE(t.currentIndex(), 10);
    reorderAt(4500);
    QCOMPARE(t.recordCount(), kRows);
    QVERIFY(t.isPositionKnown());
    QCOMPARE(t.currentIndex(), at);

    // A store by another cursor while the place is still sought: the window
    // is read again around the same row, and every row ends up in its place.
    reorderAt(4500);
    Table editor(store.db, QStringLiteral("ugyfel"));
    QVERIFY(editor.open());
    QVERIFY(editor.moveToRowId(bySorszam.at(at + 1)));
    QVERIFY(editor.edit());
    QVERIFY(editor.setValue(QStringLiteral("sorszam"), -1));
    QVERIFY(editor.post());
    QCOMPARE(t.currentRowId(), kept);
    waitForKeys(t);
    QCOMPARE(cursorOrder(t), engineOrder(store.db, QStringLiteral("sorszam")));
    QCOMPARE(t.currentIndex(), at + 1);
}

void TestKeySet::goesOnThroughTheIndex_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("index");
    QTest::newRow("names, some blank") << "ugyfel_nev" << "idx_ugyfel_nev";
    QTest::newRow("countries, long runs of one value") << "cim_orszag" << "idx_orszag";
}

void TestKeySet::goesOnThroughTheIndex()
{
    LODRIN_SQLITE_ONLY();
    QFETCH(QString, field);
    QFETCH(QString, index);

    TestStore store;
    QVERIFY(fillPlaces(store.db));
    Table t(store.db, QStringLiteral("ugyfel"));
    t.setOrderFields({field});
    QVERIFY(t.open());
    KeyReads reads(store.db);
    QVERIFY(t.ensureAvailable(2500));
    QVERIFY(!reads.statements().isEmpty());
    // Each slice seeks to where the last one ended instead of counting past
    // every key read so far; within a run of equal values it seeks by the
    // row id, blank values too. Only the step from the last blank value to
    // the first one walks the index from its start.
    const QString search = QStringLiteral("SEARCH ugyfel USING INDEX ") + index;
    for (const QString &sql : reads.statements()) {
        QVERIFY2(!sql.contains(QLatin1String("OFFSET")), qPrintable(sql));
        QSqlQuery plan(store.db.connection());
        QVERIFY(plan.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql));
        QVERIFY(plan.next());
        const QString step = plan.value(3).toString();
        if (sql.contains(QLatin1String("IS NOT NULL")))
            QVERIFY2(step == QStringLiteral("SCAN ugyfel USING INDEX ") + index, qPrintable(step));
        else if (sql.contains(QLatin1String("rowid >")))
            QVERIFY2(step.startsWith(search) && step.contains(QLatin1String("rowid>?")), qPrintable(step));
        else if (sql.contains(QLatin1String("WHERE")))
            QVERIFY2(step.startsWith(search), qPrintable(step));
        if (plan.next())
            QFAIL(qPrintable(QStringLiteral("a second step: ") + plan.value(3).toString()));
    }
    QCOMPARE(cursorOrder(t), engineOrder(store.db, sortKeySql(field)).mid(0, t.availableCount()));
}

void TestKeySet::followsStoresOfAnotherCursor_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("name changed: moves in the name order") << "name";
    QTest::newRow("country changed: moves in the country order") << "country";
    QTest::newRow("other column: moves nothing") << "other";
    QTest::newRow("new place") << "insert";
    QTest::newRow("place deleted") << "delete";
    QTest::newRow("type changed: leaves the filter") << "leave";
    QTest::newRow("type changed: enters the filter") << "enter";
}

void TestKeySet::followsStoresOfAnotherCursor()
{
    LODRIN_SQLITE_ONLY();
    QFETCH(QString, change);

    TestStore store;
    QVERIFY(fillPlaces(store.db));
    Table editor(store.db, QStringLiteral("ugyfel"));
    editor.setOrderFields({QStringLiteral("sorszam")});
    QVERIFY(editor.open());
    struct Follower { QString field; QString orderBy; QString filter; QString where; };
    const QList<Follower> followers = {
        {QStringLiteral("ugyfel_nev"), sortKeySql(QStringLiteral("ugyfel_nev")), {}, {}},
        {QStringLiteral("cim_orszag"), sortKeySql(QStringLiteral("cim_orszag")), {}, {}},
        {QStringLiteral("ugyfel_nev"), sortKeySql(QStringLiteral("ugyfel_nev")), QStringLiteral("tipus=1"), QStringLiteral("tipus = 1")},
    };
    std::vector<std::unique_ptr<Table>> tables;
    QList<qint64> current;
    for (const Follower &f : followers) {
        auto t = std::make_unique<Table>(store.db, QStringLiteral("ugyfel"));
        t->setOrderFields({f.field});
        if (!f.filter.isEmpty()) {
            QVERIFY(t->setFilter(f.filter));
            QVERIFY(t->setFiltered(true));
        }
        QVERIFY(t->open());
        waitForKeys(*t);
        QVERIFY(t->moveTo(t->recordCount() / 2));
        current.append(t->currentRowId());
        tables.push_back(std::move(t));
    }

    // Row 1100 has tipus 0; row 1101 tipus 1 (filtered in).
    const qint64 row = change == QLatin1String("enter") ? 1100 : 1101;
    QVERIFY(editor.moveToRowId(row));
    KeyReads reads(store.db);
    if (change == QLatin1String("insert")) {
        QVERIFY(editor.insert());
        QVERIFY(editor.setValue(QStringLiteral("ugyfel_nev"), QStringLiteral("Dzsungel")));
        QVERIFY(editor.setValue(QStringLiteral("cim_orszag"), QStringLiteral("AT")));
        QVERIFY(editor.setValue(QStringLiteral("tipus"), 1));
        QVERIFY(editor.post());
    } else if (change == QLatin1String("delete")) {
        QVERIFY(editor.remove());
    } else {
        QVERIFY(editor.edit());
        if (change == QLatin1String("name"))
            QVERIFY(editor.setValue(QStringLiteral("ugyfel_nev"), QStringLiteral("Aaron")));
        else if (change == QLatin1String("country"))
            QVERIFY(editor.setValue(QStringLiteral("cim_orszag"), QStringLiteral("Zambia")));
        else if (change == QLatin1String("other"))
            QVERIFY(editor.setValue(QStringLiteral("cim_varos"), QStringLiteral("Győr")));
        else
            QVERIFY(editor.setValue(QStringLiteral("tipus"), change == QLatin1String("leave") ? 2 : 1));
        QVERIFY(editor.post());
    }
    // No cursor read its key set again.
    QVERIFY2(reads.statements().isEmpty(), qPrintable(reads.statements().join(QLatin1Char('\n'))));

    for (size_t i = 0; i < tables.size(); ++i) {
        Table &t = *tables[i];
        const Follower &f = followers.at(int(i));
        QCOMPARE(cursorOrder(t), engineOrder(store.db, f.orderBy, f.where));
        if (current.at(int(i)) != row || change != QLatin1String("delete"))
            QCOMPARE(t.currentRowId(), current.at(int(i)));
        QCOMPARE(t.value(QStringLiteral("ugyfel")).toLongLong(), t.currentRowId());
    }
}

void TestKeySet::followsStoresWhileStillReading()
{
    TestStore store;
    QVERIFY(fillPlaces(store.db));
    Table editor(store.db, QStringLiteral("ugyfel"));
    QVERIFY(editor.open());
    Table reader(store.db, QStringLiteral("ugyfel"));
    QVERIFY(openByName(reader));
    QVERIFY(!reader.isComplete());

    // One row moves from the part not read yet into the part read, one the
    // other way, one is deleted and one added, before the rest is read.
    const QList<qint64> before = nameOrder(store.db);
    QVERIFY(rename(editor, before.last(), QStringLiteral("Aaron")));
    QVERIFY(rename(editor, before.first(), QStringLiteral("Zsuzsa")));
    QVERIFY(editor.moveToRowId(before.at(10)));
    QVERIFY(editor.remove());
    QVERIFY(editor.insert());
    QVERIFY(editor.setValue(QStringLiteral("ugyfel_nev"), QStringLiteral("Ádám")));
    QVERIFY2(editor.post(), qPrintable(editor.lastError()));

    waitForKeys(reader);
    QCOMPARE(cursorOrder(reader), nameOrder(store.db));
}

void TestKeySet::ownStoreMovesOnlyItsKey()
{
    LODRIN_SQLITE_ONLY();
    TestStore store;
    QVERIFY(fillPlaces(store.db));
    Table t(store.db, QStringLiteral("ugyfel"));
    QVERIFY(openByName(t));
    waitForKeys(t);
    QVERIFY(t.moveTo(kRows / 2));
    const qint64 row = t.currentRowId();

    KeyReads reads(store.db);
    QVERIFY(t.edit());
    QVERIFY(t.setValue(QStringLiteral("ugyfel_nev"), QStringLiteral("Aaron")));
    QVERIFY(t.post());
    QVERIFY(reads.statements().isEmpty());
    // The stored row stays current at its new place.
    const QList<qint64> expected = nameOrder(store.db);
    QCOMPARE(t.currentRowId(), row);
    QCOMPARE(t.currentIndex(), int(expected.indexOf(row)));
    QCOMPARE(cursorOrder(t), expected);
}


// The row ids a read of rows for the views asked for, in the order bound.
QList<qint64> idsRead(const QString &sql)
{
    QList<qint64> ids;
    const qsizetype open = sql.indexOf(QLatin1String(" IN ("));
    for (const QString &place : sql.mid(open + 5).chopped(1).split(QLatin1Char(',')))
        if (place.trimmed() != QLatin1String("NULL"))
            ids.append(place.trimmed().toLongLong());
    return ids;
}

void TestKeySet::readsWhatTheViewsShow()
{
    LODRIN_SQLITE_ONLY();
    TestStore store;
    QVERIFY(fillPlaces(store.db));
    QVERIFY(store.exec({QStringLiteral("UPDATE ugyfel SET cim_varos = 'Győr ' || ugyfel")}));
    Table t(store.db, QStringLiteral("ugyfel"));
    t.setOrderFields({QStringLiteral("sorszam")});
    t.showFields({QStringLiteral("ugyfel"), QStringLiteral("ugyfel_nev")});
    t.showRows(10);
    QVERIFY(t.open());
    const int key = t.fieldIndex(QStringLiteral("ugyfel"));
    const int town = t.fieldIndex(QStringLiteral("cim_varos"));
    const QList<qint64> expected = engineOrder(store.db, QStringLiteral("sorszam"));

    // A row made current is read as the views read it, with the screen below
    // it: the shown fields of ten rows in one statement.
    KeyReads reads(store.db, QStringLiteral("SELECT t.rowid"));
    QVERIFY(t.moveTo(200));
    for (int row = 200; row < 210; ++row)
        QCOMPARE(t.valueAt(row, key).toLongLong(), expected.at(row));
    QCOMPARE(reads.statements().size(), 1);
    QCOMPARE(idsRead(reads.statements().first()), expected.mid(200, 10));
    QVERIFY2(!reads.statements().first().contains(QLatin1String("cim_varos")), qPrintable(reads.statements().first()));

    // Scrolling up reads up the order, from the row above the screen.
    QCOMPARE(t.valueAt(199, key).toLongLong(), expected.at(199));
    QList<qint64> upwards;
    for (int row = 199; row > 189; --row)
        upwards.append(expected.at(row));
    QCOMPARE(idsRead(reads.statements().last()), upwards);

    // The current row's other fields are read when asked for, and an edit
    // starts from the whole stored row.
    QCOMPARE(t.value(town).toString(), QStringLiteral("Győr %1").arg(expected.at(200)));
    QCOMPARE(t.currentRecord().value(QStringLiteral("cim_varos")).toString(), QStringLiteral("Győr %1").arg(expected.at(200)));
    QVERIFY(t.moveTo(300));
    QVERIFY(t.edit());
    QVERIFY(t.setValue(QStringLiteral("ugyfel_nev"), QStringLiteral("Új név")));
    QVERIFY(t.post());
    QCOMPARE(t.value(town).toString(), QStringLiteral("Győr %1").arg(expected.at(300)));
    QSqlQuery stored(store.db.connection());
    QVERIFY(stored.exec(QStringLiteral("SELECT cim_varos FROM ugyfel WHERE ugyfel = %1").arg(expected.at(300))));
    QVERIFY(stored.next());
    QCOMPARE(stored.value(0).toString(), QStringLiteral("Győr %1").arg(expected.at(300)));

    // A view that shows more: the rows read before are read again with it.
    QVERIFY(t.ensureAvailable(420));
    QCOMPARE(t.valueAt(420, key).toLongLong(), expected.at(420));
    t.showFields({QStringLiteral("cim_varos")});
    QCOMPARE(t.valueAt(420, town).toString(), QStringLiteral("Győr %1").arg(expected.at(420)));
}

void TestKeySet::pagesReadTheShownFields()
{
    LODRIN_SQLITE_ONLY();
    TestStore store;
    QVERIFY(fillPlaces(store.db));
    QVERIFY(store.exec({QStringLiteral("UPDATE ugyfel SET cim_varos = 'Győr ' || ugyfel")}));
    Table t(store.db, QStringLiteral("ugyfel"));
    t.setOrderFields({QStringLiteral("sorszam")});
    t.showFields({QStringLiteral("ugyfel"), QStringLiteral("ugyfel_nev")});
    QVERIFY(t.open());
    const int town = t.fieldIndex(QStringLiteral("cim_varos"));
    const QList<qint64> expected = engineOrder(store.db, QStringLiteral("sorszam"));

    // Rows read for the views hold the fields shown; the current row is whole.
    KeyReads pages(store.db, QStringLiteral("SELECT t.rowid"));
    QVERIFY(t.moveTo(200));
    QCOMPARE(t.valueAt(130, t.fieldIndex(QStringLiteral("ugyfel"))).toLongLong(), expected.at(130));
    QCOMPARE(t.value(QStringLiteral("cim_varos")).toString(), QStringLiteral("Győr %1").arg(expected.at(200)));
    QVERIFY(!pages.statements().isEmpty());
    for (const QString &sql : pages.statements())
        if (sql.contains(QLatin1String(" IN (")))
            QVERIFY2(!sql.contains(QLatin1String("cim_varos")), qPrintable(sql));

    // Any other field asked of a row is read, and from then on rows whole.
    QCOMPARE(t.valueAt(131, town).toString(), QStringLiteral("Győr %1").arg(expected.at(131)));
    QVERIFY(t.ensureAvailable(700));
    QCOMPARE(t.valueAt(700, town).toString(), QStringLiteral("Győr %1").arg(expected.at(700)));
    QString walked;
    QVERIFY(t.readRows(132, 132, [&](int, const QVector<QVariant> &values) {
        walked = values.at(town).toString();
        return true;
    }));
    QCOMPARE(walked, QStringLiteral("Győr %1").arg(expected.at(132)));
}

void TestKeySet::readsInOneTransaction()
{
    LODRIN_SQLITE_ONLY();
    // The statements of an open, an order change, a search or following a
    // store run in one read transaction, which ends with the operation:
    // another connection may store at once.
    TestStore store;
    QVERIFY(fillPlaces(store.db));
    sqlite3 *raw = Database::rawHandle(store.db.connection());
    KeyReads begins(store.db, QStringLiteral("BEGIN"));
    Table t(store.db, QStringLiteral("ugyfel"));
    t.setOrderFields({QStringLiteral("sorszam")});
    QVERIFY(t.open());
    waitForKeys(t);
    QVERIFY(t.moveTo(kRows / 2));
    Table other(store.db, QStringLiteral("ugyfel"));
    QVERIFY(openByName(other));
    waitForKeys(other);
    QCOMPARE(begins.statements().size(), 2);
    // Following a store is one transaction for each cursor.
    const QList<std::pair<std::function<bool()>, int>> operations = {
        {[&] {
             t.setOrderFields({QStringLiteral("ugyfel_nev")});
             return t.currentIndex() >= 0;
         },
         1},
        {[&] { return bool(t.locate(QStringLiteral("ugyfel_nev"), QStringLiteral("zol"), Table::CaseInsensitive | Table::PartialKey)); },
         1},
        {[&] { return t.edit() && t.setValue(QStringLiteral("ugyfel_nev"), QStringLiteral("Aba")) && t.post(); }, 2},
    };
    for (const auto &[operation, transactions] : operations) {
        const qsizetype before = begins.statements().size();
        QVERIFY(operation());
        QCOMPARE(begins.statements().size() - before, transactions);
        QVERIFY(sqlite3_get_autocommit(raw));
    }

    // Inside a store's transaction nothing is begun or ended.
    {
        Transaction unit(store.db);
        const qsizetype before = begins.statements().size();
        QVERIFY(t.locate(QStringLiteral("ugyfel_nev"), QStringLiteral("Csorba")));
        QCOMPARE(begins.statements().size(), before);
        QVERIFY(!sqlite3_get_autocommit(raw));
        QString error;
        QVERIFY2(unit.commit(&error), qPrintable(error));
    }
    QVERIFY(sqlite3_get_autocommit(raw));
}

void TestKeySet::searchesReadOneStretch()
{
    LODRIN_SQLITE_ONLY();
    // Finding a row's place reads the order values of the rows of one short
    // stretch of the key set: those of every so many rows were kept as the
    // keys were read. Stores of another cursor move keys off those places.
    TestStore store;
    QVERIFY(fillPlaces(store.db));
    Table t(store.db, QStringLiteral("ugyfel"));
    QVERIFY(openByName(t));
    waitForKeys(t);
    Table other(store.db, QStringLiteral("ugyfel"));
    QVERIFY(other.open());

    for (int round = 0; round < 3; ++round) {
        const QList<qint64> expected = nameOrder(store.db);
        QCOMPARE(cursorOrder(t), expected);
        for (const int at : {1, 2999, kRows - 2}) {
            KeyReads probes(store.db, QStringLiteral("SELECT "));
            QVERIFY(t.moveToRowId(expected.at(at)));
            QCOMPARE(t.currentIndex(), at);
            const qsizetype rowsRead = std::count_if(probes.statements().begin(), probes.statements().end(),
                                                     [](const QString &sql) { return sql.contains(QLatin1String(" WHERE rowid = ")); });
            QVERIFY2(rowsRead <= 9, qPrintable(QStringLiteral("%1 rows read").arg(rowsRead)));
        }
        // Another cursor renames a row to the front and one to the back.
        QVERIFY(rename(other, round * 7 + 3, QStringLiteral("Aaron")));
        QVERIFY(rename(other, round * 11 + 5, QStringLiteral("Zsuzsa")));
    }
    QCOMPARE(cursorOrder(t), nameOrder(store.db));
}

void TestKeySet::failedOrderChangeKeepsTheRows()
{
    // An order or a filter whose rows cannot be read (another program holds
    // the store) leaves the cursor as it was, still reading its other keys.
    TestStore store;
    QVERIFY(fillPlaces(store.db));
    Table t(store.db, QStringLiteral("ugyfel"));
    QVERIFY(openByName(t));
    QVERIFY(!t.isComplete());
    QVERIFY(t.moveTo(100));
    const qint64 row = t.currentRowId();
    QVERIFY(t.setFilter(QStringLiteral("tipus = 2")));
    {
        test::StoreLock lock(store);
        QVERIFY(lock.isLocked());
        QVERIFY(!t.setOrderFields({QStringLiteral("cim_orszag")}));
        QVERIFY2(t.lastError().contains(test::StoreLock::waitedInVain()), qPrintable(t.lastError()));
        QVERIFY(!t.setFiltered(true));
    }
    QCOMPARE(t.orderFields(), QStringList{QStringLiteral("ugyfel_nev")});
    QVERIFY(!t.isFiltered());
    QCOMPARE(t.currentRowId(), row);
    QCOMPARE(t.currentIndex(), 100);
    waitForKeys(t);
    QCOMPARE(cursorOrder(t), nameOrder(store.db));
}

QTEST_GUILESS_MAIN(TestKeySet)
#include "TestKeySet.moc"
