// Orders of a table cursor: by field names (the matching index decides how
// the field sorts) and by index name, and the query plan behind them.

#include "datastore/Table.h"
#include "common/TestStore.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <sqlite3.h>

using namespace lodrin;
using lodrin::test::TestStore;

namespace {

QStringList columnInOrder(Table &t, const QString &field)
{
    QStringList out;
    // The field is looked up once, and the rows are then read by index without moving the current
    // row.
    const int f = t.fieldIndex(field);
    for (int row = 0; row < t.recordCount(); ++row) {
        const QVariant v = t.valueAt(row, f);
        out.append(v.isNull() ? QStringLiteral("<null>") : v.toString());
    }
    return out;
}

// Collects the statements a connection prepares while it is alive.
class StatementRecorder
{
public:
    // Hooks into SQLite's own trace, so it also sees statements the cursor runs internally. With
    // another driver the handle is of another type, m_db stays null and isValid() is false.
    explicit StatementRecorder(Database &db)
    {
        const QVariant handle = db.connection().driver()->handle();
        // The type name is checked before the cast, because the driver hands out its handle as an
        // untyped QVariant.
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_db = *static_cast<sqlite3 *const *>(handle.constData());
        // SQLite keeps the address of this object for the callback, and one callback per
        // connection: a second recorder on the same connection would replace the first.
        if (m_db)
            sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementRecorder::onTrace, this);
    }
    // Takes the callback off while the connection is still open; a statement run later would
    // otherwise call into a destroyed object. The recorder therefore has to go before its
    // Database.
    ~StatementRecorder()
    {
        if (m_db)
            sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
    }
    bool isValid() const { return m_db != nullptr; }
    const QStringList &statements() const { return m_statements; }

private:
    // SQLite calls this as a statement begins to run, with the context pointer given at
    // registration, the statement and its text.
    static int onTrace(unsigned, void *self, void *stmt, void *sql)
    {
        const char *text = static_cast<const char *>(sql);
        // Nested statements arrive as "-- comment"; only the top-level text counts.
        if (!text || qstrncmp(text, "--", 2) == 0)
            return 0;
        // With its parameters' values, so that it can be planned again.
        char *expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt));
        // The expansion can be null, for instance when memory runs out; the text with its
        // placeholders is kept then.
        static_cast<StatementRecorder *>(self)->m_statements.append(QString::fromUtf8(expanded ? expanded : text));
        // The expanded text was allocated by SQLite and must be released by it; a null pointer is
        // allowed here.
        sqlite3_free(expanded);
        return 0;
    }

    sqlite3 *m_db = nullptr;
    QStringList m_statements;
};

} // namespace

// The tests compare the rows a cursor delivers with a written list, and the last one looks at how
// SQLite finds them. Places come from a new TestStore in each test.
class TestTableOrder : public QObject
{
    Q_OBJECT

private slots:
    void ordersPlaces_data();
    void ordersPlaces();
    void hungarianLettersAfterTheirBase();
    void orderByIndexNameNewestFirst();
    void changingOrderKeepsCurrentRow();
    void orderQueryUsesNamedIndex_data();
    void orderQueryUsesNamedIndex();
};

void TestTableOrder::ordersPlaces_data()
{
    // order goes to setOrderFields(), shown is the field whose values are compared with expected.
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("expected");

    // Rows are inserted in this order (see ordersPlaces); ties keep it.
    QTest::newRow("sorszam as a number")
        << QStringList{"sorszam"} << "sorszam" << QStringList{"<null>", "2", "9", "10", "100", "101", "300", "301"};
    // The three spellings of Kovács count as equal, so they stand in the order they were stored:
    // second, fourth, sixth. Ábel comes before Cecília because á sorts with a.
    QTest::newRow("name, case variants side by side")
        << QStringList{"ugyfel_nev"} << "ugyfel_nev"
        << QStringList{"<null>", "Ábel Panzió", "Cecília", "Csaba", "kovács", "Kovács", "KOVÁCS", "Kozma"};
    QTest::newRow("name, field written in another case")
        << QStringList{"UGYFEL_NEV"} << "ugyfel_nev"
        << QStringList{"<null>", "Ábel Panzió", "Cecília", "Csaba", "kovács", "Kovács", "KOVÁCS", "Kozma"};
    // H, h and H are ties again and keep their order of storing. Ö belongs after O, so it stands
    // between H and SK.
    QTest::newRow("country") << QStringList{"cim_orszag"} << "cim_orszag"
                             << QStringList{"<null>", "A", "D", "H", "h", "H", "Ö", "SK"};
    // Postcodes sort as text: 8600 comes before 900 because 8 is less than 9, and digits come
    // before letters.
    QTest::newRow("postcode") << QStringList{"cim_irsz"} << "cim_irsz"
                              << QStringList{"<null>", "1051", "2000", "8600", "900", "h-1051", "H-1051", "H-8600"};
}

void TestTableOrder::ordersPlaces()
{
    QFETCH(QStringList, order);
    QFETCH(QString, shown);
    QFETCH(QStringList, expected);

    TestStore store;
    // QVariant fields, so that one row can be NULL in all four columns; it is expected first in
    // each order, though PostgreSQL by default sorts NULL last.
    struct Row { QVariant name; QVariant sorszam; QVariant orszag; QVariant irsz; };
    const QList<Row> rows{
        {"Kozma", 10, "H", "H-8600"},
        {"kovács", 9, "A", "1051"},
        {"Ábel Panzió", 100, "h", "2000"},
        {"Kovács", 300, "D", "h-1051"},
        {"Csaba", 2, "SK", "8600"},
        {"KOVÁCS", 301, "H", "900"},
        {"Cecília", 101, "Ö", "H-1051"},
        {QVariant(), QVariant(), QVariant(), QVariant()},
    };
    for (const Row &r : rows)
        QVERIFY(store.insert("ugyfel",
                             {{"ugyfel_nev", r.name}, {"sorszam", r.sorszam}, {"cim_orszag", r.orszag}, {"cim_irsz", r.irsz}})
                > 0);

    // The rows went into ugyfel, so the name with its ending has to lead to the same table.
    Table t(store.db, "ugyfel.DB");
    t.setOrderFields(order);
    QVERIFY2(t.open(), qPrintable(t.lastError()));
    QCOMPARE(columnInOrder(t, shown), expected);
}

void TestTableOrder::hungarianLettersAfterTheirBase()
{
    // The same list on every engine: cs after c, dz and dzs after d, gy, ly,
    // ny, sz, ty, zs after their first letter, ö and ő after o, á with a.
    const QStringList expected{"Cukor", "Csőr",  "Dudás",  "Dzeta", "Dzsessz", "Gomba", "Gyula",
                               "Lajos", "Lyuk",  "Nóra",   "Nyúl",  "Ócska",   "Olga",  "Ödön",
                               "Őrs",   "Sándor", "Szabó", "Tamás", "Tyúk",    "Zoltán", "Zsolt"};
    TestStore store;
    // The step of 8 has no common factor with the 21 names, so each is stored exactly once,
    // beginning with indexes 0, 8, 16, 3. With an even number of names some would be stored twice
    // and others left out.
    for (int i = 0; i < expected.size(); ++i) // stored in another order than read
        QVERIFY(store.insert("ugyfel", {{"ugyfel_nev", expected.at((i * 8) % expected.size())}, {"sorszam", i}}) > 0);
    Table t(store.db, "ugyfel");
    t.setOrderFields({"ugyfel_nev"});
    QVERIFY2(t.open(), qPrintable(t.lastError()));
    QCOMPARE(columnInOrder(t, "ugyfel_nev"), expected);
}

void TestTableOrder::orderByIndexNameNewestFirst()
{
    TestStore store;
    QVERIFY(store.insert("ugyf_megj", {{"ugyfel", 1}, {"datum", QDate(2024, 1, 5)}, {"rovid", "januári"}}) > 0);
    QVERIFY(store.insert("ugyf_megj", {{"ugyfel", 1}, {"datum", QDate(2025, 3, 1)}, {"rovid", "márciusi első"}}) > 0);
    QVERIFY(store.insert("ugyf_megj", {{"ugyfel", 1}, {"datum", QDate(2023, 12, 31)}, {"rovid", "szilveszteri"}}) > 0);
    QVERIFY(store.insert("ugyf_megj", {{"ugyfel", 2}, {"datum", QDate(2025, 3, 1)}, {"rovid", "márciusi második"}}) > 0);
    QVERIFY(store.insert("ugyf_megj", {{"ugyfel", 2}, {"datum", QDate(2025, 2, 28)}, {"rovid", "februári"}}) > 0);

    Table t(store.db, "ugyf_megj");
    t.setIndexName("idx_datum_desc");
    QVERIFY2(t.open(), qPrintable(t.lastError()));
    // Of two notes of one day, the one entered later comes first.
    QCOMPARE(columnInOrder(t, "rovid"),
             (QStringList{"márciusi második", "márciusi első", "februári", "januári", "szilveszteri"}));
    // open() puts the cursor on the first row of the order, which is the newest date.
    QCOMPARE(t.value("datum").toDate(), QDate(2025, 3, 1));
}

void TestTableOrder::changingOrderKeepsCurrentRow()
{
    TestStore store;
    QVERIFY(store.insert("ugyfel", {{"ugyfel_nev", "Zebra"}, {"sorszam", 1}}) > 0);
    QVERIFY(store.insert("ugyfel", {{"ugyfel_nev", "Alma"}, {"sorszam", 2}}) > 0);
    QVERIFY(store.insert("ugyfel", {{"ugyfel_nev", "Mókus"}, {"sorszam", 3}}) > 0);

    Table t(store.db, "ugyfel");
    t.setOrderFields({"sorszam"});
    QVERIFY(t.open());
    QVERIFY(t.moveTo(0));
    QCOMPARE(t.value("ugyfel_nev").toString(), QStringLiteral("Zebra"));

    // Set on an open cursor, the order applies at once. The names now run Alma, Mókus, Zebra, so
    // the same row goes from record 1 to record 3.
    t.setOrderFields({"ugyfel_nev"});
    QCOMPARE(t.value("ugyfel_nev").toString(), QStringLiteral("Zebra"));
    QCOMPARE(t.recNo(), 3);
}

void TestTableOrder::orderQueryUsesNamedIndex_data()
{
    // A row fills either orderFields or indexName; an empty indexName makes the test use the
    // fields.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("orderFields");
    QTest::addColumn<QString>("indexName");
    QTest::addColumn<QString>("expectedIndex");

    QTest::newRow("name") << "ugyfel" << QStringList{"ugyfel_nev"} << QString() << "idx_ugyfel_nev";
    QTest::newRow("sorszam") << "ugyfel" << QStringList{"sorszam"} << QString() << "idx_sorszam";
    QTest::newRow("country") << "ugyfel" << QStringList{"cim_orszag"} << QString() << "idx_orszag";
    QTest::newRow("postcode") << "ugyfel" << QStringList{"cim_irsz"} << QString() << "idx_irsz";
    QTest::newRow("name by index name") << "ugyfel" << QStringList() << "idx_ugyfel_nev" << "idx_ugyfel_nev";
    QTest::newRow("booker name") << "foglalo" << QStringList{"foglalo_nev"} << QString() << "idx_foglalo_nev";
    QTest::newRow("notes, newest first") << "ugyf_megj" << QStringList() << "idx_datum_desc" << "idx_datum_desc";
}

// The register opens in these orders over many thousand rows: the keyset
// query must walk the named index rather than sort the whole table.
void TestTableOrder::orderQueryUsesNamedIndex()
{
    // The trace and the plan text checked below are SQLite's own.
    LODRIN_SQLITE_ONLY();
    QFETCH(QString, table);
    QFETCH(QStringList, orderFields);
    QFETCH(QString, indexName);
    QFETCH(QString, expectedIndex);

    TestStore store;
    Table t(store.db, table);
    if (indexName.isEmpty())
        t.setOrderFields(orderFields);
    else
        t.setIndexName(indexName);

    QString keysetSql;
    {
        // Alive only while the cursor opens, so the EXPLAIN further down is not recorded. The
        // statement found is copied out, because the list goes with the recorder.
        StatementRecorder recorder(store.db);
        QVERIFY(recorder.isValid());
        QVERIFY2(t.open(), qPrintable(t.lastError()));
        // Picks the statement that reads row ids in order; if several match, the last one is kept.
        for (const QString &sql : recorder.statements())
            if (sql.startsWith(QLatin1String("SELECT rowid, "), Qt::CaseInsensitive) && sql.contains("ORDER BY"))
                keysetSql = sql;
    }
    QVERIFY2(!keysetSql.isEmpty(), "the cursor ran no keyset query");

    QSqlQuery plan(store.db.connection());
    // The recorded text has its values written in, so it can be planned without binding anything.
    QVERIFY2(plan.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + keysetSql), qPrintable(plan.lastError().text()));
    QStringList steps;
    // Column 3 of SQLite's plan is the readable description of a step.
    while (plan.next())
        steps.append(plan.value(3).toString());
    const QString text = steps.join(QStringLiteral(" | "));
    // SQLite names a temporary B-tree when it has to sort the rows itself. Both checks are needed:
    // an index could be used for finding rows and the result still be sorted afterwards.
    QVERIFY2(!text.contains(QLatin1String("TEMP B-TREE")), qPrintable(keysetSql + QStringLiteral(" -> ") + text));
    QVERIFY2(text.contains(expectedIndex), qPrintable(keysetSql + QStringLiteral(" -> ") + text));
}

QTEST_GUILESS_MAIN(TestTableOrder)
#include "TestTableOrder.moc"
