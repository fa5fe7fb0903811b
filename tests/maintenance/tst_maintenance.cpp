// The two maintenance procedures on a real store, without the window: what
// they leave in the store and what they tell the user, in what order.

#include "common/ConnectionAudit.h"
#include "datastore/Database.h"
#include "common/FileSizeLimit.h"
#include "maintenance/Maintenance.h"
#include "datastore/Schema.h"
#include "common/StoreDamage.h"
#include "common/TestStore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace lodrin;
using lodrin::test::TestStore;

namespace {

// Lets one test body serve both procedures: the data rows carry the value and run() turns it into
// the call.
enum class Procedure { Rebuild, Upgrade };

} // namespace

// The macro specialises a Qt template, so it must stand at global scope. That is why the unnamed
// namespace is closed before it and opened again after it. The declaration lets the enum be a test
// data column.
Q_DECLARE_METATYPE(Procedure)

namespace {

// The tests compare these texts as wholes, so a change of wording in the procedures has to be
// repeated here.
const QString kRebuildDone = QStringLiteral("Indexek újraépítése kész.");
const QString kUpgradeDone = QStringLiteral("Verzióváltás kész");
const QString kNoFolder = QStringLiteral("Nem létező adatbázis mappa.");

// Stands in for the window: keeps the boxes, the statuses and the bar.
class Recorder : public MaintenanceFeedback
{
public:
    QStringList boxes;    // "error|…", "info|…", "general|…", "question|…" in the order shown
    QStringList statuses; // every non-empty status, in order
    QStringList logLines;
    // Says no by default, so a test that wants the rescue has to set its own answer.
    std::function<bool()> answer = [] { return false; };
    QString status;
    int minimum = 1, maximum = 100, value = 1;
    // The bar's state at the latest info box, kept because the procedures put the bar back
    // afterwards and the final value no longer shows it.
    bool fullAtInfo = false;

    void setStatus(const QString &text) override
    {
        status = text;
        if (!text.isEmpty())
            statuses.append(text);
    }
    // The bar starts at 1, not 0, so a maximum of 12 is reached after 11 steps.
    void startProgress(int max) override
    {
        minimum = 1;
        maximum = max;
        value = 1;
    }
    void stepProgress() override { ++value; }
    void resetProgress() override { value = minimum; }
    void error(const QString &text) override { boxes.append(QStringLiteral("error|") + text); }
    void info(const QString &text) override
    {
        fullAtInfo = value == maximum;
        boxes.append(QStringLiteral("info|") + text);
    }
    void generalError(const QString &text) override { boxes.append(QStringLiteral("general|") + text); }
    // The question is recorded before answer() runs, so an answer with side effects, such as the
    // one that limits file sizes, acts at the very point where the user would be deciding.
    bool ask(const QString &text) override
    {
        boxes.append(QStringLiteral("question|") + text);
        return answer();
    }
    void log(const QString &line) override { logLines.append(line); }
};

// Every row of every table, to show that a procedure left the data alone.
QStringList allRows(TestStore &store)
{
    // The "table:" prefix is more than a label: the rescue test picks out the rows of ugyfel by
    // it.
    QStringList out;
    for (const TableDef &t : schema::tables())
        for (const QString &r : store.rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t.name)))
            out.append(t.name + QLatin1Char(':') + r);
    return out;
}

// The store's tables and indexes as "type|name|table|definition", of one
// table or of all, from the engine's own catalogue.
QStringList schemaObjects(TestStore &store, const QString &table = QString())
{
    // The filter begins with AND, so both queries below have a condition that is always true
    // (WHERE 1, WHERE true) for it to follow.
    const QString only = table.isEmpty() ? QString() : QStringLiteral(" AND tbl_name = '%1'").arg(table);
    if (!TestStore::onServer())
        return store.rows(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE 1%1 ORDER BY name").arg(only));
    // The UNION is wrapped in a subquery so that tbl_name can be filtered and name sorted over
    // both halves. Tables have an empty definition here, so on the server a changed column does
    // not show in this list; tableColumns() is there for that.
    return store.rows(QStringLiteral("SELECT * FROM (SELECT 'table' AS type, tablename AS name, tablename AS tbl_name, '' AS sql "
                                     "FROM pg_tables WHERE schemaname = current_schema() UNION ALL "
                                     "SELECT 'index', indexname, tablename, indexdef FROM pg_indexes "
                                     "WHERE schemaname = current_schema()) o WHERE true%1 ORDER BY name")
                          .arg(only));
}

// A missing index comes back as an empty string, and the tests use that to assert absence.
QString indexSql(TestStore &store, const QString &name)
{
    const QString sql = TestStore::onServer()
                            ? QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() AND indexname = '%1'")
                            : QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = '%1'");
    return store.scalar(sql.arg(name)).toString();
}

bool tableExists(TestStore &store, const QString &name)
{
    // to_regclass() gives NULL for an unknown name where a plain cast to regclass would raise an
    // error, so absence can be asked about without a failing statement.
    return store.scalar(TestStore::onServer() ? QStringLiteral("SELECT to_regclass('%1') IS NOT NULL").arg(name)
                                              : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = '%1'").arg(name))
        .toBool();
}

// "name|declared type" of every column of `table`, in order.
QStringList tableColumns(TestStore &store, const QString &table)
{
    // PostgreSQL keeps an entry for a dropped column and numbers its system columns below zero;
    // both are filtered out. This matters after earlierFoglalas(), which drops three columns
    // there. A column added again gets a new, higher number and so comes last.
    if (TestStore::onServer())
        return store.rows(QStringLiteral("SELECT attname, format_type(atttypid, atttypmod) FROM pg_attribute "
                                         "WHERE attrelid = '%1'::regclass AND attnum > 0 AND NOT attisdropped ORDER BY attnum")
                              .arg(table));
    return store.rows(QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(table));
}

QStringList foglalasColumns(TestStore &store)
{
    return tableColumns(store, QStringLiteral("foglalas"));
}

// The bookings table as a store of the earlier version has it, with `extra`
// columns ("name TYPE") after the first thirteen: the folder's file gets it
// made anew, the server's loses the three late columns.
QStringList earlierFoglalas(const QStringList &extra = {})
{
    // Gives the statements without running them. On the server the table and its rows stay, while
    // the folder's branch drops the table along with the booking from init(), which is why the
    // data rows append an INSERT of their own.
    if (TestStore::onServer()) {
        QStringList out{QStringLiteral("ALTER TABLE foglalas DROP COLUMN megjegyzes, DROP COLUMN ar_fogl, DROP COLUMN ar_helyszin")};
        for (const QString &column : extra)
            out.append(QStringLiteral("ALTER TABLE foglalas ADD COLUMN ") + column);
        return out;
    }
    // With no extra columns the placeholder becomes empty; with "megjegyzes TEXT" it becomes ",
    // megjegyzes TEXT", right after ossz_jut. Without the leading comma the statement would not
    // parse.
    return {QStringLiteral("DROP TABLE foglalas"),
            QStringLiteral("CREATE TABLE foglalas (foglalas INTEGER PRIMARY KEY AUTOINCREMENT, foglalaz INTEGER, "
                           "ugyfel INTEGER, dat_tol DATE, dat_ig DATE, nap INTEGER, foglalo INTEGER, "
                           "letszam_felnott INTEGER, letszam_gyerek INTEGER, fizmod INTEGER, jutalek FLOAT, "
                           "ossz_dij FLOAT, ossz_jut FLOAT%1)")
                .arg(extra.isEmpty() ? QString() : QStringLiteral(", ") + extra.join(QStringLiteral(", ")))};
}

} // namespace

// Each test works in the same way: init() makes a new store, the test spoils it with SQL, run()
// carries out one procedure on the folder's path, and the test compares the Recorder and the store
// with what they were. Qt Test calls init() and cleanup() around every data row, so damage done
// for one row does not reach the next.
class TestMaintenance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rebuildGivesCatalogueIndexes_data();
    void rebuildGivesCatalogueIndexes();
    void rebuildTwiceGivesSameStore();
    void rebuildLeavesOtherTablesAlone();
    void rebuildGoesOnPastFailingTable_data();
    void rebuildGoesOnPastFailingTable();
    void progressAndStatus_data();
    void progressAndStatus();
    void trailingSeparator_data();
    void trailingSeparator();
    void refusedFolder_data();
    void refusedFolder();
    void upgrade_data();
    void upgrade();
    void upgradeWithoutBookingsTable();
    void laterIndexesMadeWhereMissing_data();
    void laterIndexesMadeWhereMissing();
    void laterTablesMadeByUpgrade();
    void damagedStoreIsRescued();
    void damagedStoreStaysWhenRescueDeclined();
    void failedRescueLeavesDamagedStore();
    void serverRefusals_data();
    void serverRefusals();
    void serverCheckReportsWhatTheRebuildLeaves();
    void tableHeldByADeskIsReported();

private:
    // A new Maintenance is made for each call, so a second pass in a test meets only what the
    // first left in the store, not what it held in memory.
    void run(Procedure p, Recorder &recorder, const QString &path, const ServerSettings &server)
    {
        Maintenance m(recorder, server);
        if (p == Procedure::Rebuild)
            m.rebuildIndexes(path);
        else
            m.upgradeStructure(path);
    }
    void run(Procedure p, Recorder &recorder, const QString &path) { run(p, recorder, path, m_store->serverSettings()); }
    // The index as the catalogue makes it in this engine: on the server, as
    // a new store has it (the server writes the definition its own way).
    QString catalogueIndexSql(const TableDef &t, const IndexDef &i) const
    {
        return TestStore::onServer() ? m_newStoreIndexes.value(i.name) : schema::createIndexSql(t, i);
    }

    // 300 places over several pages, then the given objects damaged; the
    // rows of every table as they were before.
    QStringList damage(const QStringList &objects, QList<test::Damage> *done);
    QStringList filesInFolder() const;

    std::unique_ptr<TestStore> m_store;
    // Index name to definition, read from the first new store and kept for the whole run, unlike
    // m_store. It stays empty when the store is not on the server.
    QHash<QString, QString> m_newStoreIndexes;
};

// Several tests count on these rows: the rescue log expects three in tipus, damage() numbers its
// places from 11 because 1 and 2 are taken here, and the server check repeats booking number 1 to
// get a duplicate.
void TestMaintenance::init()
{
    m_store = std::make_unique<TestStore>();
    QVERIFY(m_store->isValid());
    // Done once, while the store is still as it was made. A row reads
    // "type|name|table|definition": section 1 is the name, and section 3 without an end takes all
    // the rest, so a definition that itself holds a '|' stays whole.
    if (TestStore::onServer() && m_newStoreIndexes.isEmpty())
        for (const QString &row : schemaObjects(*m_store))
            if (row.startsWith(QLatin1String("index|")))
                m_newStoreIndexes.insert(row.section(u'|', 1, 1), row.section(u'|', 3));
    // A few rows in tables with each kind of key, and names that differ only in case.
    QVERIFY(m_store->exec({
        QStringLiteral("INSERT INTO tipus (tipus, tipus_nev) VALUES (1, 'Panzió'), (2, 'panzió'), (3, 'Ház')"),
        QStringLiteral("INSERT INTO ugyfel (ugyfel_nev, sorszam, tipus, cim_irsz, megjegyzes) "
                       "VALUES ('Őrség', 2, 1, '9941', 'csendes'), ('abaliget', 1, 3, NULL, NULL)"),
        QStringLiteral("INSERT INTO irsz (irsz, varos) VALUES ('8380', 'Hévíz'), ('7823', 'Nagyharsány')"),
        QStringLiteral("INSERT INTO megj (ugyfel, doknev, doknev_rovid, datum) VALUES (1, '/d/a.pdf', 'a.pdf', '2024-05-01')"),
        QStringLiteral("INSERT INTO cimke (cimke, oszlop) VALUES ('A4 3x8', 3)"),
        QStringLiteral("INSERT INTO foglalas (foglalaz, ugyfel, ossz_dij, megjegyzes) VALUES (1, 1, 45000, 'első')"),
    }));
}

// Qt Test calls this after a failed test as well, so the store is let go in either case.
void TestMaintenance::cleanup()
{
    m_store.reset();
}

void TestMaintenance::rebuildGivesCatalogueIndexes_data()
{
    QTest::addColumn<QStringList>("damage");

    // Limited to the tables that the rebuild takes on; the others are the subject of
    // rebuildLeavesOtherTablesAlone().
    QStringList allNamed;
    for (const QString &name : Maintenance::rebuiltTables())
        for (const IndexDef &i : schema::table(name)->indexes)
            allNamed.append(QStringLiteral("DROP INDEX %1").arg(i.name));

    QTest::newRow("fresh store") << QStringList();
    QTest::newRow("one named index dropped") << QStringList{QStringLiteral("DROP INDEX idx_ugyfel_nev")};
    QTest::newRow("every named index dropped") << allNamed;
    // The name is there but the definition is not the catalogue's. A rebuild that only made what
    // is missing by name would leave this index as it is.
    QTest::newRow("named index on the wrong field")
        << QStringList{QStringLiteral("DROP INDEX idx_tipus_nev"),
                       QStringLiteral("CREATE INDEX idx_tipus_nev ON tipus (tipus DESC)")};
    QTest::newRow("named index made case-sensitive")
        << QStringList{QStringLiteral("DROP INDEX idx_irsz"), QStringLiteral("CREATE INDEX idx_irsz ON ugyfel (cim_irsz)")};
    QTest::newRow("helper index dropped") << QStringList{QStringLiteral("DROP INDEX hx_irsz_irsz")};
}

void TestMaintenance::rebuildGivesCatalogueIndexes()
{
    QFETCH(QStringList, damage);
    QVERIFY(m_store->exec(damage));
    // Taken after the damage and before the run, so a difference later on can only come from the
    // rebuild.
    const QStringList data = allRows(*m_store);

    Recorder r;
    run(Procedure::Rebuild, r, m_store->folder());

    // The whole list is compared: an error box before the closing message would fail the test too.
    QCOMPARE(r.boxes, QStringList{QStringLiteral("info|") + kRebuildDone});
    for (const QString &name : Maintenance::rebuiltTables()) {
        const TableDef *t = schema::table(name);
        for (const IndexDef &i : t->indexes + t->helperIndexes)
            QCOMPARE(indexSql(*m_store, i.name), catalogueIndexSql(*t, i));
    }
    QCOMPARE(allRows(*m_store), data);
    if (!TestStore::onServer())
        QCOMPARE(m_store->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// The starting store is undamaged, so already the first pass must come out with the same
// definitions, and the second shows that a rebuild can follow a rebuild.
void TestMaintenance::rebuildTwiceGivesSameStore()
{
    const QStringList before = schemaObjects(*m_store);
    const QStringList data = allRows(*m_store);
    for (int pass = 1; pass <= 2; ++pass) {
        Recorder r;
        run(Procedure::Rebuild, r, m_store->folder());
        QCOMPARE(r.boxes, QStringList{QStringLiteral("info|") + kRebuildDone});
        QCOMPARE(schemaObjects(*m_store), before);
        QCOMPARE(allRows(*m_store), data);
    }
}

void TestMaintenance::rebuildLeavesOtherTablesAlone()
{
    // Two cases in one: the dropped indexes belong to tables outside the rebuild and must stay
    // missing, while sajat_varos is unknown to the catalogue but sits on ugyfel, which is rebuilt,
    // and must survive. The boxes are not compared, since on the server the missing indexes are
    // reported.
    QVERIFY(m_store->exec({QStringLiteral("DROP INDEX idx_datum_desc"), QStringLiteral("DROP INDEX hx_foglalas_ugyfel"),
                           QStringLiteral("CREATE INDEX sajat_varos ON ugyfel (cim_varos)")}));
    const QStringList before = schemaObjects(*m_store);

    Recorder r;
    run(Procedure::Rebuild, r, m_store->folder());

    QCOMPARE(schemaObjects(*m_store), before);
}

void TestMaintenance::rebuildGoesOnPastFailingTable_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("message");

    // The engine's own words are expected inside the box, and they differ between the two engines.
    QTest::newRow("table missing") << QStringList{QStringLiteral("DROP TABLE tipus")}
                                   << (TestStore::onServer() ? QStringLiteral("relation \"tipus\" does not exist")
                                                             : QStringLiteral("no such table: tipus"));
    // The table exists and carries an index of the right name on another column. The catalogue's
    // index cannot be made here, so the test shows whether the old one is still there after the
    // failure.
    QTest::newRow("indexed column missing")
        << QStringList{QStringLiteral("DROP TABLE tipus"),
                       QStringLiteral("CREATE TABLE tipus (tipus INTEGER PRIMARY KEY, nev TEXT)"),
                       QStringLiteral("CREATE INDEX idx_tipus_nev ON tipus (nev)")}
        << QStringLiteral("tipus_nev");
}

void TestMaintenance::rebuildGoesOnPastFailingTable()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, message);
    // foglalo comes after tipus in the run and has lost its index.
    QVERIFY(m_store->exec(setup + QStringList{QStringLiteral("DROP INDEX idx_foglalo_nev")}));
    // Read after the set-up. For the dropped table this is an empty list, so the comparison at the
    // end also shows that the rebuild does not bring the table back.
    const QStringList tipusBefore = schemaObjects(*m_store, QStringLiteral("tipus"));

    Recorder r;
    run(Procedure::Rebuild, r, m_store->folder());

    // One error and then the closing message: a failing table is reported but does not end the run
    // or suppress the final box.
    QCOMPARE(r.boxes.size(), 2);
    QVERIFY2(r.boxes.at(0).startsWith(QStringLiteral("error|Ismeretlen hiba: tipus.DB\n")), qPrintable(r.boxes.at(0)));
    QVERIFY2(r.boxes.at(0).contains(message), qPrintable(r.boxes.at(0)));
    QCOMPARE(r.boxes.at(1), QStringLiteral("info|") + kRebuildDone);
    // The failing table keeps what it had; the others are rebuilt.
    QCOMPARE(schemaObjects(*m_store, QStringLiteral("tipus")), tipusBefore);
    const TableDef *foglalo = schema::table(QStringLiteral("foglalo"));
    QCOMPARE(indexSql(*m_store, QStringLiteral("idx_foglalo_nev")), catalogueIndexSql(*foglalo, foglalo->indexes.first()));
}

void TestMaintenance::progressAndStatus_data()
{
    QTest::addColumn<Procedure>("procedure");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QStringList>("statuses");

    // The order is part of the expectation, since the statuses are compared as a list. The eleven
    // names also explain the maximum of 12 below: the bar begins at 1 and moves once for each
    // table.
    QStringList building;
    for (const char *t : {"cimke", "irsz", "ugyfel", "tulajdonos", "naplo", "tipus", "terulet", "foglalo", "fizmod",
                          "megj", "felhasznalo"})
        building.append(QStringLiteral("Index készítés: %1.DB").arg(QLatin1String(t)));

    QTest::newRow("rebuild") << Procedure::Rebuild << 12 << building;
    // A maximum of 4 means three steps. The upgrade is expected to announce no status of its own.
    QTest::newRow("upgrade") << Procedure::Upgrade << 4 << QStringList();
}

void TestMaintenance::progressAndStatus()
{
    QFETCH(Procedure, procedure);
    QFETCH(int, maximum);
    QFETCH(QStringList, statuses);

    Recorder r;
    run(procedure, r, m_store->folder());

    QCOMPARE(r.maximum, maximum);
    // The bar has to be full when the closing box appears and back at its start afterwards; the
    // next check covers the second half.
    QVERIFY(r.fullAtInfo);
    QCOMPARE(r.value, r.minimum);
    QCOMPARE(r.status, QString());
    // The integrity check may announce itself before the first table.
    QCOMPARE(r.statuses.mid(r.statuses.size() - statuses.size()), statuses);
    // At most one extra status may come first. With 12 recorded and 11 expected, the comparison
    // above starts at position 1; for the upgrade nothing is expected, so it compares two empty
    // lists and this line sets the limit.
    QVERIFY(r.statuses.size() <= statuses.size() + 1);
}

void TestMaintenance::trailingSeparator_data()
{
    QTest::addColumn<Procedure>("procedure");
    QTest::addColumn<QString>("done");
    QTest::newRow("rebuild") << Procedure::Rebuild << kRebuildDone;
    QTest::newRow("upgrade") << Procedure::Upgrade << kUpgradeDone;
}

void TestMaintenance::trailingSeparator()
{
    QFETCH(Procedure, procedure);
    QFETCH(QString, done);

    Recorder r;
    // Gives the path in the platform's own form with a separator at the end, which is a valid way
    // to name the same folder.
    run(procedure, r, QDir::toNativeSeparators(m_store->folder()) + QDir::separator());
    QCOMPARE(r.boxes, QStringList{QStringLiteral("info|") + done});
}

void TestMaintenance::refusedFolder_data()
{
    QTest::addColumn<Procedure>("procedure");
    QTest::addColumn<QString>("folderState"); // "missing", "empty", "file", "not a store"
    QTest::addColumn<QString>("box");         // the start of the one box shown

    // Both procedures must refuse in the same way, so each state is entered twice and the
    // procedure's name goes into the row's name to keep the rows apart.
    for (const Procedure p : {Procedure::Rebuild, Procedure::Upgrade}) {
        const char *name = p == Procedure::Rebuild ? "rebuild" : "upgrade";
        QTest::addRow("%s, no such folder", name) << p << QStringLiteral("missing") << QStringLiteral("error|") + kNoFolder;
        // A path that exists but is no directory must get the same message as one that does not
        // exist.
        QTest::addRow("%s, a file, not a folder", name) << p << QStringLiteral("file") << QStringLiteral("error|") + kNoFolder;
        // From here on the folder itself is acceptable and the trouble is with the store inside.
        // The rest of the text is left open, hence only the start of the box.
        QTest::addRow("%s, folder without a store", name) << p << QStringLiteral("empty") << QStringLiteral("general|");
        QTest::addRow("%s, store file not a database", name) << p << QStringLiteral("not a store") << QStringLiteral("general|");
    }
}

void TestMaintenance::refusedFolder()
{
    QFETCH(Procedure, procedure);
    QFETCH(QString, folderState);
    QFETCH(QString, box);
    // The two other states are about the folder itself and are still tested with a server.
    if (TestStore::onServer() && (folderState == QLatin1String("empty") || folderState == QLatin1String("not a store")))
        QSKIP("the store is on the server, whatever the folder holds");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A name inside the temporary folder that does not exist yet, so "missing" needs no further
    // preparation.
    QString path = dir.filePath(QStringLiteral("Data"));
    if (folderState == QLatin1String("file")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (folderState != QLatin1String("missing")) {
        QVERIFY(QDir().mkdir(path));
    }
    const QString storeFile = QDir(path).filePath(QString::fromLatin1(Database::kFileName));
    const QByteArray junk("nem adatbázis, csak szöveg\n");
    if (folderState == QLatin1String("not a store")) {
        QFile f(storeFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }

    Recorder r;
    run(procedure, r, path);

    QCOMPARE(r.boxes.size(), 1);
    QVERIFY2(r.boxes.first().startsWith(box), qPrintable(r.boxes.first()));
    // SQLite by default creates a database file that it is asked to open and does not find. The
    // folder must still be empty, so a refusal may not leave a new store behind.
    if (folderState == QLatin1String("empty"))
        QVERIFY(QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    // The foreign file has to keep its bytes, and nothing may appear next to it, such as a journal
    // or a renamed copy.
    if (folderState == QLatin1String("not a store")) {
        QFile f(storeFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), junk);
        QCOMPARE(QDir(path).entryList(QDir::Files | QDir::Hidden), QStringList{QString::fromLatin1(Database::kFileName)});
    }
}

void TestMaintenance::upgrade_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("added"); // "name|declared type", in the order they must follow the others

    // Each engine's own types: the folder's as its earlier versions declared them.
    const bool server = TestStore::onServer();
    // The column's name and its declared type are compared together, so a column added with
    // another type fails even if its name is right.
    const QString memo = server ? QStringLiteral("megjegyzes|text") : QStringLiteral("megjegyzes|BLOB(0,1)");
    const QString arFogl = server ? QStringLiteral("ar_fogl|double precision") : QStringLiteral("ar_fogl|FLOAT");
    const QString arHelyszin = server ? QStringLiteral("ar_helyszin|double precision") : QStringLiteral("ar_helyszin|FLOAT");
    const QString drop = QStringLiteral("DROP TABLE foglalas");
    // Gives the table a row from before the upgrade, so that the check for NULL in the added
    // columns has something to look at.
    const QString insert = QStringLiteral("INSERT INTO foglalas (foglalaz, ugyfel, ossz_dij) VALUES (7, 1, 30000)");

    QTest::newRow("all three present, nothing runs") << QStringList() << QStringList();
    QTest::newRow("earlier version: all three added in order")
        << earlierFoglalas() + QStringList{insert} << QStringList{memo, arFogl, arHelyszin};
    // With megjegyzes already there, a procedure that treated the three columns as one step would
    // either add nothing or fail; the prices must still come, in their order.
    QTest::newRow("only megjegyzes present: the two prices added in order")
        << earlierFoglalas({QStringLiteral("megjegyzes TEXT")}) + QStringList{insert} << QStringList{arFogl, arHelyszin};
    // The quotes make PostgreSQL keep the capitals, which it would otherwise fold to lower case.
    // Presence has to be decided without regard to case, so only ar_helyszin is left to add.
    QTest::newRow("mixed-case names count as present")
        << earlierFoglalas({QStringLiteral("\"MegJegyzes\" TEXT"), QStringLiteral("\"Ar_Fogl\" FLOAT")}) + QStringList{insert}
        << QStringList{arHelyszin};
    // A view cannot take a column: every statement fails, and says nothing.
    QTest::newRow("failing statements are silent")
        << QStringList{drop, QStringLiteral("CREATE VIEW foglalas AS SELECT ugyfel AS foglalas, sorszam AS foglalaz FROM ugyfel")}
        << QStringList();
}

void TestMaintenance::upgrade()
{
    QFETCH(QStringList, setup);
    QFETCH(QStringList, added);
    QVERIFY(m_store->exec(setup));
    // Read after the set-up, so that "before + added" states two things: the old columns keep
    // their places and the new ones follow them.
    const QStringList before = foglalasColumns(*m_store);
    // These two columns exist in all the set-ups, including the view, so one query serves every
    // row of the data.
    const QStringList data = m_store->rows(QStringLiteral("SELECT foglalas, foglalaz FROM foglalas ORDER BY 1"));

    // The second pass finds the columns in place and must neither add them again nor complain.
    for (int pass = 1; pass <= 2; ++pass) {
        Recorder r;
        run(Procedure::Upgrade, r, m_store->folder());
        QCOMPARE(r.boxes, QStringList{QStringLiteral("info|") + kUpgradeDone});
        QCOMPARE(foglalasColumns(*m_store), before + added);
        QCOMPARE(m_store->rows(QStringLiteral("SELECT foglalas, foglalaz FROM foglalas ORDER BY 1")), data);
    }
    // Rows stored before the upgrade have nothing in the added columns.
    for (const QString &c : added) {
        // Cuts "ar_fogl|FLOAT" down to "ar_fogl".
        const QString name = c.section(QLatin1Char('|'), 0, 0);
        QCOMPARE(m_store->scalar(QStringLiteral("SELECT count(*) FROM foglalas WHERE %1 IS NOT NULL").arg(name)).toInt(), 0);
    }
}

// Without the table there is nothing to add columns to: the one box must name foglalas, the
// closing message must not appear, and the upgrade must not make up for the loss with an empty
// table.
void TestMaintenance::upgradeWithoutBookingsTable()
{
    QVERIFY(m_store->exec(QStringLiteral("DROP TABLE foglalas")));

    Recorder r;
    run(Procedure::Upgrade, r, m_store->folder());

    QCOMPARE(r.boxes.size(), 1);
    QVERIFY2(r.boxes.first().startsWith(QStringLiteral("general|")), qPrintable(r.boxes.first()));
    QVERIFY2(r.boxes.first().contains(QStringLiteral("foglalas")), qPrintable(r.boxes.first()));
    QVERIFY(!tableExists(*m_store, QStringLiteral("foglalas")));
}

void TestMaintenance::laterIndexesMadeWhereMissing_data()
{
    QTest::addColumn<Procedure>("procedure");
    QTest::newRow("rebuild") << Procedure::Rebuild;
    QTest::newRow("upgrade") << Procedure::Upgrade;
}

// A store of an older version lacks the indexes added since: both
// procedures make them, and leave the table's other indexes as they were.
void TestMaintenance::laterIndexesMadeWhereMissing()
{
    QFETCH(Procedure, procedure);
    // The pointers refer to entries of schema::tables() and are used after the loop, so this
    // relies on the catalogue staying alive and in place.
    QList<std::pair<const TableDef *, IndexDef>> later;
    // A helper index that is not marked as added later. It is dropped as the counterexample: the
    // procedures must make the marked ones and leave this one missing, which the last line checks.
    QStringList drops{QStringLiteral("DROP INDEX hx_foglalas_ugyfel")};
    for (const TableDef &t : schema::tables())
        for (const IndexDef &i : t.helperIndexes)
            if (i.addedLater) {
                later.append({&t, i});
                drops.append(QStringLiteral("DROP INDEX %1").arg(i.name));
            }
    // If the catalogue marked no index as later, the loops would run over nothing and the test
    // would prove nothing.
    QVERIFY(!later.isEmpty());
    QVERIFY(m_store->exec(drops));

    Recorder r;
    run(procedure, r, m_store->folder());

    // On the server the rebuild's check reports the index left missing.
    const bool reported = TestStore::onServer() && procedure == Procedure::Rebuild;
    // With a report there are two boxes, the fault first and the closing message last; otherwise
    // the same box is both first and last.
    QCOMPARE(r.boxes.size(), reported ? 2 : 1);
    if (reported)
        QVERIFY2(r.boxes.first().contains(QStringLiteral("hx_foglalas_ugyfel")), qPrintable(r.boxes.first()));
    QVERIFY2(r.boxes.last().startsWith(QStringLiteral("info|")), qPrintable(r.boxes.last()));
    for (const auto &[table, index] : std::as_const(later))
        QCOMPARE(indexSql(*m_store, index.name), catalogueIndexSql(*table, index));
    QCOMPARE(indexSql(*m_store, QStringLiteral("hx_foglalas_ugyfel")), QString());
}

// A store of an older version lacks the tables of our own added since: the
// index rebuild takes that for no damage, the upgrade makes them with their
// columns, and they take rows.
void TestMaintenance::laterTablesMadeByUpgrade()
{
    // Each as a new store has it.
    QHash<QString, QStringList> columns;
    for (const TableDef &t : schema::tables())
        if (t.addedLater) {
            // The columns must be read before the table is dropped, as they are what the upgrade's
            // work is measured against.
            columns.insert(t.name, tableColumns(*m_store, t.name));
            QVERIFY(m_store->exec(QStringLiteral("DROP TABLE %1").arg(t.name)));
        }
    QVERIFY(!columns.isEmpty());

    // The order matters. The rebuild runs while the tables are missing and must not call that a
    // fault; the upgrade then makes them. The other way round the rebuild would meet a complete
    // store.
    for (const Procedure p : {Procedure::Rebuild, Procedure::Upgrade}) {
        Recorder r;
        run(p, r, m_store->folder());
        QCOMPARE(r.boxes.size(), 1);
        QVERIFY2(r.boxes.first().startsWith(QStringLiteral("info|")), qPrintable(r.boxes.first()));
    }
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        QVERIFY(!it.value().isEmpty());
        QCOMPARE(tableColumns(*m_store, it.key()), it.value());
    }
    // The key is left out on purpose: a newly made table must number its rows by itself, so the
    // first row reads back as 1.
    QVERIFY(m_store->exec(QStringLiteral("INSERT INTO osszeg_javitas (ugyfel, uj_dij) VALUES (1, 45000)")));
    QCOMPARE(m_store->scalar(QStringLiteral("SELECT osszeg_javitas FROM osszeg_javitas")).toInt(), 1);
}

// Returns the rows as they were before the damage, because afterwards they may not all be
// readable. If the INSERT fails, the result is an empty list and `done` is left as it was, so the
// callers' check of its size stops the test.
QStringList TestMaintenance::damage(const QStringList &objects, QList<test::Damage> *done)
{
    QStringList values;
    // Number 1 becomes "Szálláshely 001 …" with the order number 11, and number 300 gets 310,
    // clear of the 1 and 2 from init(). The long names make the table and its name index spread
    // over several pages, so that losing one leaves others to rescue.
    for (int i = 1; i <= 300; ++i)
        values.append(QStringLiteral("('Szálláshely %1 a Balaton partján, csendes helyen', %2, 1)").arg(i, 3, 10, QLatin1Char('0')).arg(i + 10));
    if (!m_store->exec(QStringLiteral("INSERT INTO ugyfel (ugyfel_nev, sorszam, tipus) VALUES ") + values.join(QStringLiteral(", "))))
        return {};
    const QStringList before = allRows(*m_store);
    *done = test::damageStore(*m_store, objects);
    return before;
}

QStringList TestMaintenance::filesInFolder() const
{
    // Hidden files are listed too, so a leftover of a rescue cannot go unseen.
    return QDir(m_store->folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A leaf of the places table and one of an index over it are junk. The check
// says so in Hungarian, never that the rebuild is done; the rescue saves every
// other row into a new store, which takes the damaged one's place while the
// damaged file stays beside it under a dated name.
void TestMaintenance::damagedStoreIsRescued()
{
    LODRIN_SQLITE_ONLY();
    QList<test::Damage> done;
    // The first entry of `done` belongs to the table and the second to the index. Only the first
    // costs rows: an index holds copies, and the rescue makes it anew.
    const QStringList before = damage({QStringLiteral("ugyfel"), QStringLiteral("idx_ugyfel_nev")}, &done);
    QCOMPARE(done.size(), 2);
    const int lost = done.first().rows;
    const QString storePath = Database::storePath(m_store->folder());

    QFile damagedFile(storePath);
    QVERIFY(damagedFile.open(QIODevice::ReadOnly));
    // Read before the run, as proof later that the file set aside is the damaged one byte for
    // byte.
    const QByteArray damagedBytes = damagedFile.readAll();
    damagedFile.close();

    // Has to exist before the run to take note of the connections that the procedure opens and
    // closes.
    test::ConnectionAudit audit;
    Recorder r;
    r.answer = [] { return true; };
    run(Procedure::Rebuild, r, m_store->folder());

    // The order is fixed: the damage is reported, the question follows, and the result comes last.
    QCOMPARE(r.boxes.size(), 3);
    QVERIFY2(r.boxes[0].startsWith(QStringLiteral("error|Az adatbázis sérült: az ellenőrzés ")), qPrintable(r.boxes[0]));
    QVERIFY2(r.boxes[0].contains(QStringLiteral("Sérült táblák (hibák száma): ugyfel (")), qPrintable(r.boxes[0]));
    QVERIFY2(r.boxes[1].startsWith(QStringLiteral("question|Menti")), qPrintable(r.boxes[1]));
    QVERIFY2(r.boxes[2].startsWith(QStringLiteral("info|Az olvasható adatok mentése kész")), qPrintable(r.boxes[2]));
    // The closing message of a normal rebuild would be untrue here, and the engine's English
    // wording must not reach the user.
    for (const QString &box : std::as_const(r.boxes)) {
        QVERIFY(!box.contains(kRebuildDone));
        QVERIFY2(!box.contains(QStringLiteral("malformed")), qPrintable(box));
    }

    // The damaged file is kept whole under a dated name; nothing half-built is left.
    const QStringList files = filesInFolder();
    QCOMPARE(files.size(), 2);
    QVERIFY(files.contains(QString::fromLatin1(Database::kFileName)));
    // There are two names in the list and one is the store's, so the other is the file set aside,
    // wherever sorting has put it.
    const QString kept = files.at(files.indexOf(QString::fromLatin1(Database::kFileName)) == 0 ? 1 : 0);
    // A name of the form regiszter-serult-20250314-093000.sqlite fits: eight digits for the day,
    // six for the time.
    QVERIFY2(QRegularExpression(QStringLiteral("^regiszter-serult-\\d{8}-\\d{6}\\.sqlite$")).match(kept).hasMatch(),
             qPrintable(kept));
    QFile keptFile(QDir(m_store->folder()).filePath(kept));
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    QVERIFY(keptFile.readAll() == damagedBytes); // the store as it was before the rebuild
    QVERIFY(r.logLines.contains(QStringLiteral("A sérült adatbázis új neve: ") + kept));

    // Every row but those of the damaged page, in a sound store of the current layout.
    QVERIFY(m_store->db.open(m_store->folder()));
    QCOMPARE(m_store->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    const QStringList after = allRows(*m_store);
    // Three checks together pin down the loss: the number missing is exactly that of the damaged
    // page, no row is new or altered, and tables other than ugyfel are complete.
    QCOMPARE(after.size(), before.size() - lost);
    for (const QString &row : after)
        QVERIFY2(before.contains(row), qPrintable(row));
    for (const QString &row : before)
        if (!row.startsWith(QLatin1String("ugyfel:")))
            QVERIFY2(after.contains(row), qPrintable(row));
    for (const TableDef &t : schema::tables())
        for (const IndexDef &i : t.indexes + t.helperIndexes)
            QCOMPARE(indexSql(*m_store, i.name), schema::createIndexSql(t, i));

    // The 300 places from damage() and the two from init() make 302. If the page held 20 rows, the
    // log would have to say 282 saved and 20 lost.
    const int places = int(before.filter(QRegularExpression(QStringLiteral("^ugyfel:"))).size());
    QVERIFY2(r.logLines.contains(QStringLiteral("ugyfel: %1 sor mentve, %2 sor elveszett").arg(places - lost).arg(lost)),
             qPrintable(r.logLines.join(QLatin1Char('\n'))));
    QVERIFY(r.logLines.contains(QStringLiteral("tipus: 3 sor mentve, 0 sor elveszett")));

    // The maintenance connections flush their commits as the program's do.
    const QList<test::ConnectionAudit::Settings> closed = audit.closed();
    QVERIFY(closed.size() >= 2);
    for (const auto &c : closed) {
        // In SQLite the value 2 of "synchronous" is FULL, and "delete" is the rollback journal
        // that is removed at commit. A faster setting used just for the maintenance would show
        // here.
        QCOMPARE(c.synchronous, 2);
        QCOMPARE(c.journalMode, QStringLiteral("delete"));
    }
}

void TestMaintenance::damagedStoreStaysWhenRescueDeclined()
{
    LODRIN_SQLITE_ONLY();
    QList<test::Damage> done;
    damage({QStringLiteral("ugyfel")}, &done);
    QCOMPARE(done.size(), 1);
    QFile store(Database::storePath(m_store->folder()));
    QVERIFY(store.open(QIODevice::ReadOnly));
    const QByteArray damagedBytes = store.readAll();
    store.close();

    Recorder r;
    // The Recorder's answer is left at its default, so the question about the rescue is declined.
    run(Procedure::Rebuild, r, m_store->folder());
    // The bytes are compared before the store is opened again further down, so that nothing the
    // test does itself can be taken for a change by the procedure.
    QVERIFY(store.open(QIODevice::ReadOnly));
    QVERIFY(store.readAll() == damagedBytes); // nothing written to it

    QCOMPARE(r.boxes.size(), 2);
    QVERIFY2(r.boxes[0].startsWith(QStringLiteral("error|Az adatbázis sérült")), qPrintable(r.boxes[0]));
    QVERIFY(r.boxes[1].startsWith(QStringLiteral("question|")));
    QCOMPARE(filesInFolder(), QStringList{QString::fromLatin1(Database::kFileName)});
    QVERIFY(m_store->db.open(m_store->folder()));
    // Shows that the damage was real and is still there, not quietly repaired.
    QVERIFY(m_store->scalar(QStringLiteral("PRAGMA integrity_check")).toString() != QLatin1String("ok"));
}

// The disk fills up while the new store is being built: the damaged store
// stays in its place as it was, and no other file is left.
void TestMaintenance::failedRescueLeavesDamagedStore()
{
    LODRIN_SQLITE_ONLY();
    QList<test::Damage> done;
    damage({QStringLiteral("ugyfel")}, &done);
    QCOMPARE(done.size(), 1);
    const QString storePath = Database::storePath(m_store->folder());

    // The file as it was at the moment of the question, the reference for "unchanged" at the end.
    QByteArray atQuestion;
    // Declared outside the answer so that the limit outlives the lambda: it starts when the user
    // agrees to the rescue and lasts until full.reset().
    std::unique_ptr<test::FileSizeLimit> full;
    Recorder r;
    r.answer = [&] {
        QFile f(storePath);
        if (f.open(QIODevice::ReadOnly))
            atQuestion = f.readAll();
        // 16384 bytes are too few for the new store: the 300 names alone come to about 15600 bytes
        // (52 each in UTF-8), and the other tables and the indexes need pages of their own. The
        // check before the question runs without the limit.
        full = std::make_unique<test::FileSizeLimit>(16 * 1024);
        return true;
    };
    run(Procedure::Rebuild, r, m_store->folder());
    // Lifted before the results are looked at, so that the checks and whatever is written after
    // them are not hampered.
    full.reset();

    QCOMPARE(r.boxes.size(), 3);
    QVERIFY2(r.boxes[2].startsWith(QStringLiteral("error|Az adatok mentése nem sikerült, az adatbázis változatlan maradt.\n")),
             qPrintable(r.boxes[2]));
    QCOMPARE(filesInFolder(), QStringList{QString::fromLatin1(Database::kFileName)});
    QFile f(storePath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The lambda leaves this empty if the question never came or the file could not be read, and
    // the comparison would then mean little.
    QVERIFY(!atQuestion.isEmpty());
    QCOMPARE(f.readAll(), atQuestion);
}

void TestMaintenance::serverRefusals_data()
{
    QTest::addColumn<Procedure>("procedure");
    QTest::addColumn<QString>("extra"); // added to the store's connection string
    QTest::addColumn<QString>("box");   // the start of the one box shown
    QTest::addColumn<QString>("names"); // what that box names

    // Each addition starts with a blank so that it forms a keyword of its own at the end of the
    // connection string. When a keyword is given twice, PostgreSQL's client library takes the
    // later one, so the added dbname replaces the store's.
    for (const Procedure p : {Procedure::Rebuild, Procedure::Upgrade}) {
        const char *name = p == Procedure::Rebuild ? "rebuild" : "upgrade";
        QTest::addRow("%s, no such database", name) << p << QStringLiteral(" dbname=lodrin_nincs_ilyen")
                                                    << QStringLiteral("general|") << QStringLiteral("lodrin_nincs_ilyen");
        // Here the refusal has a text of its own, unlike the row above, and the box must name the
        // offending keyword.
        QTest::addRow("%s, a password in the settings", name)
            << p << QStringLiteral(" password=titok")
            << QStringLiteral("error|Az adatbázis-kiszolgáló kapcsolata nem használható\n") << QStringLiteral("password");
    }
}

// What the settings name cannot be worked on: the box says why, in the
// server's or our words, and nothing is asked.
void TestMaintenance::serverRefusals()
{
    if (!TestStore::onServer())
        QSKIP("a server's connection");
    QFETCH(Procedure, procedure);
    QFETCH(QString, extra);
    QFETCH(QString, box);
    QFETCH(QString, names);
    // A copy, so the store's own settings stay usable while the procedure gets the altered ones.
    ServerSettings server = m_store->serverSettings();
    server.connection += extra;

    Recorder r;
    run(procedure, r, m_store->folder(), server);

    QCOMPARE(r.boxes.size(), 1);
    QVERIFY2(r.boxes.first().startsWith(box) && r.boxes.first().contains(names), qPrintable(r.boxes.first()));
}

// The tables outside the rebuild are checked for what the catalogue gives
// them and for indexes the server cannot use; what is found is reported and
// logged, and the rebuild still goes on.
void TestMaintenance::serverCheckReportsWhatTheRebuildLeaves()
{
    if (!TestStore::onServer())
        QSKIP("the server's own check");
    // The second booking repeats number 1 from init(), which is what makes the unique index below
    // fail. idx_ugyfel_nev is dropped as a contrast: it belongs to a rebuilt table, so it must be
    // back at the end. The concurrent build is sent by itself, as PostgreSQL refuses it inside a
    // transaction.
    QVERIFY(m_store->exec({QStringLiteral("DROP INDEX idx_datum_desc"), QStringLiteral("DROP TABLE emil"),
                           QStringLiteral("INSERT INTO foglalas (foglalaz, ugyfel) VALUES (1, 2)"),
                           QStringLiteral("DROP INDEX idx_ugyfel_nev")}));
    // A unique index over duplicates, built concurrently, fails and stays invalid.
    QVERIFY(!QSqlQuery(m_store->db.connection())
                 .exec(QStringLiteral("CREATE UNIQUE INDEX CONCURRENTLY dupla ON foglalas (foglalaz)")));

    Recorder r;
    run(Procedure::Rebuild, r, m_store->folder());

    // One fault of each kind: a missing index, a missing table and an index that exists but is
    // invalid. All three must stand in the same box and also each as a log line of its own.
    const QStringList faults{QStringLiteral("Hiányzó index: idx_datum_desc (ugyf_megj tábla)"),
                             QStringLiteral("Hiányzó tábla: emil"),
                             QStringLiteral("Érvénytelen index: dupla (foglalas tábla)")};
    QCOMPARE(r.boxes.size(), 2);
    QVERIFY2(r.boxes[0].startsWith(QStringLiteral("error|Az adatbázis ellenőrzése hibát talált")), qPrintable(r.boxes[0]));
    for (const QString &fault : faults) {
        QVERIFY2(r.boxes[0].contains(fault), qPrintable(r.boxes[0]));
        QVERIFY(r.logLines.contains(fault));
    }
    QCOMPARE(r.boxes[1], QStringLiteral("info|") + kRebuildDone);
    const TableDef *ugyfel = schema::table(QStringLiteral("ugyfel"));
    QCOMPARE(indexSql(*m_store, QStringLiteral("idx_ugyfel_nev")),
             catalogueIndexSql(*ugyfel, *ugyfel->index(QStringLiteral("idx_ugyfel_nev"))));
}

// A desk in the middle of a store holds its table: the rebuild waits for it
// a while, then says so in Hungarian, leaves that table as it was and
// rebuilds the others.
void TestMaintenance::tableHeldByADeskIsReported()
{
    if (!TestStore::onServer())
        QSKIP("the server's table locks");
    // Two dropped indexes tell the outcomes apart: the one on the held table has to stay missing,
    // and the one on foglalo, which comes later in the run, has to be made again.
    QVERIFY(m_store->exec({QStringLiteral("DROP INDEX idx_tipus_nev"), QStringLiteral("DROP INDEX idx_foglalo_nev")}));
    // A second connection is needed, since a session is not blocked by its own locks.
    Database desk(test::uniqueConnectionName("asztal"));
    QVERIFY(desk.open(StoreAddress::server(m_store->folder(), m_store->serverSettings().connection)));
    QSqlQuery held(desk.connection());
    // The INSERT takes a lock on tipus that PostgreSQL holds until the transaction ends, and
    // building an index has to wait for it. Without BEGIN the lock would be gone as soon as the
    // statement was done.
    QVERIFY(held.exec(QStringLiteral("BEGIN")));
    QVERIFY(held.exec(QStringLiteral("INSERT INTO tipus (tipus, tipus_nev) VALUES (9, 'Tanya')")));

    Recorder r;
    run(Procedure::Rebuild, r, m_store->folder());
    // Done straight after the run and before the checks, so a failing check does not leave the
    // lock in place. It also takes back row 9.
    QVERIFY(held.exec(QStringLiteral("ROLLBACK")));

    QCOMPARE(r.boxes.size(), 2);
    QVERIFY2(r.boxes[0].startsWith(QStringLiteral("error|A(z) tipus.DB táblát egy másik gép használja")),
             qPrintable(r.boxes[0]));
    // The server's own reason goes along with the Hungarian sentence.
    QVERIFY2(r.boxes[0].contains(QStringLiteral("lock timeout")), qPrintable(r.boxes[0]));
    QCOMPARE(r.boxes[1], QStringLiteral("info|") + kRebuildDone);
    QCOMPARE(indexSql(*m_store, QStringLiteral("idx_tipus_nev")), QString());
    const TableDef *foglalo = schema::table(QStringLiteral("foglalo"));
    QCOMPARE(indexSql(*m_store, QStringLiteral("idx_foglalo_nev")), catalogueIndexSql(*foglalo, foglalo->indexes.first()));
}

QTEST_GUILESS_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
