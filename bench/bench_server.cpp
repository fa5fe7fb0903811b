// Times the register on a store on a PostgreSQL server, through our Table
// over PgEngine, beside libpq alone on a connection of its own in this
// process (PQprepare / PQexecPrepared) running the statements our engine
// runs for the same rows and columns, at 10 000, 100 000 or 1 000 000 places
// (with a fifth as many bookers, ten bookings and two notes per place).
//
//   bench_server [--places 10000|100000|1000000|all] [CONNECTION]
//
// CONNECTION is a libpq connection string of a user that may create
// databases (default: $LODRIN_TEST_SERVER). Each size has a database of its
// own, lodrin_bench_N, made once and kept: the benchmark's SQLite store of
// that size (as bench_datastore makes it) copied onto the server, then
// vacuumed and analysed, as autovacuum leaves a store that has stood a while.
//
// Warm: the median of five runs after one untimed run, on connections kept
// open across the runs: the server has the pages in its cache, and both
// sides have their statements prepared on the server.
//
// First, before the register holds anything, the free query window's
// `SELECT * FROM foglalas` walked to its end a page at a time, with the
// process's resident memory before it, after the first page and at the end,
// beside libpq walking a cursor over the same rows.

#include "BenchRegister.h"
#include "BenchSupport.h"
#include "datastore/Database.h"
#include "datastore/PagedQuery.h"
#include "datastore/Schema.h"
#include "datastore/SortKey.h"
#include "datastore/StoreCopy.h"
#include "datastore/Table.h"
#include "datastore/UserSqlConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>

#include <libpq-fe.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

using namespace lodrin;
using bench::print;
using bench::withSpaces;

namespace {

constexpr int kRuns = 5;
constexpr int kScreenRows = 35;
constexpr double kRatioGoal = 2.0;
constexpr qint64 kSlicesMaxMs = 120000; // a key set read in slices is given up after this
const QList<int> kSizes = {10000, 100000, 1000000};
const QString kFreeQuery = QStringLiteral("SELECT * FROM foglalas");
constexpr double kMemoryGoalMb = 300; // the whole process, at 1 000 000 places

volatile qint64 g_sink = 0;

// ---------------------------------------------------------------------------
// libpq alone.

class LibPq
{
public:
    explicit LibPq(const QString &connection) : m_conn(PQconnectdb(connection.toUtf8().constData()))
    {
        if (PQstatus(m_conn) != CONNECTION_OK)
            print(QStringLiteral("  libpq: %1\n").arg(message()));
    }
    ~LibPq() { PQfinish(m_conn); }
    LibPq(const LibPq &) = delete;
    LibPq &operator=(const LibPq &) = delete;

    bool ok() const { return PQstatus(m_conn) == CONNECTION_OK; }
    QString message() const { return QString::fromUtf8(PQerrorMessage(m_conn)).trimmed(); }

    // A statement without parameters, not prepared (set-up and transaction control).
    bool exec(const QString &sql)
    {
        PGresult *r = PQexec(m_conn, sql.toUtf8().constData());
        const bool done = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!done)
            print(QStringLiteral("  libpq: %1\n  in: %2\n").arg(message(), sql));
        PQclear(r);
        return done;
    }

    QString value(const QString &sql)
    {
        PGresult *r = PQexec(m_conn, sql.toUtf8().constData());
        const QString v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0
                              ? QString::fromUtf8(PQgetvalue(r, 0, 0), PQgetlength(r, 0, 0))
                              : QString();
        PQclear(r);
        return v;
    }

    // Runs `sql` prepared once on this connection, with `params` as text (a
    // null QString is SQL NULL), and reads every value of every row as text,
    // as a grid would: the rows.
    QList<QStringList> run(const QString &sql, const QStringList &params = {})
    {
        QByteArray &name = m_prepared[sql];
        if (name.isEmpty()) {
            name = "f" + QByteArray::number(m_prepared.size());
            PGresult *p = PQprepare(m_conn, name.constData(), sql.toUtf8().constData(), 0, nullptr);
            if (PQresultStatus(p) != PGRES_COMMAND_OK)
                print(QStringLiteral("  libpq: %1\n  in: %2\n").arg(message(), sql.left(200)));
            PQclear(p);
        }
        std::vector<QByteArray> texts;
        std::vector<const char *> values;
        for (const QString &p : params)
            texts.push_back(p.toUtf8());
        for (qsizetype i = 0; i < params.size(); ++i)
            values.push_back(params.at(i).isNull() ? nullptr : texts.at(size_t(i)).constData());
        PGresult *r = PQexecPrepared(m_conn, name.constData(), int(values.size()), values.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            print(QStringLiteral("  libpq: %1\n  in: %2\n").arg(message(), sql.left(200)));
        const QList<QStringList> rows = textRows(r);
        PQclear(r);
        return rows;
    }

    // The rows of `query` through a cursor in a read transaction, `batch` at
    // a time (FETCH), every value read as text, up to `limit` rows: how many.
    qint64 walkCursor(const QString &query, int batch, qint64 limit)
    {
        qint64 read = 0;
        if (!exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"))
            || !exec(QStringLiteral("DECLARE bench NO SCROLL CURSOR FOR ") + query))
            return exec(QStringLiteral("ROLLBACK")), 0;
        const QByteArray fetch = "FETCH FORWARD " + QByteArray::number(batch) + " FROM bench";
        for (bool more = true; more && read < limit;) {
            PGresult *r = PQexec(m_conn, fetch.constData());
            if (PQresultStatus(r) != PGRES_TUPLES_OK)
                print(QStringLiteral("  libpq: %1\n").arg(message()));
            // Every value read as text, into one string at a time.
            for (int row = 0; row < PQntuples(r); ++row)
                for (int c = 0; c < PQnfields(r); ++c)
                    g_sink = g_sink + QString::fromUtf8(PQgetvalue(r, row, c), PQgetlength(r, row, c)).size();
            more = PQntuples(r) == batch;
            read += PQntuples(r);
            PQclear(r);
        }
        exec(QStringLiteral("CLOSE bench"));
        exec(QStringLiteral("COMMIT"));
        return read;
    }

private:
    static QList<QStringList> textRows(const PGresult *r)
    {
        const int columns = PQnfields(r);
        QList<QStringList> rows;
        rows.reserve(PQntuples(r));
        for (int row = 0; row < PQntuples(r); ++row) {
            QStringList values;
            for (int c = 0; c < columns; ++c)
                values.append(PQgetisnull(r, row, c) ? QString()
                                                     : QString::fromUtf8(PQgetvalue(r, row, c), PQgetlength(r, row, c)));
            rows.append(values);
        }
        return rows;
    }

    PGconn *m_conn;
    QHash<QString, QByteArray> m_prepared;
};

// ---------------------------------------------------------------------------
// Our side.

struct Ours
{
    explicit Ours(const StoreAddress &address)
    {
        QString error;
        if (!db.open(address, &error))
            print(QStringLiteral("  open failed: %1\n").arg(error));
    }
    // The free query window's connection and result, opened at their first use.
    PagedQuery &freeQuery()
    {
        if (!result) {
            QString error;
            if (!user.open(db.address(), &error))
                print(QStringLiteral("  free query's connection failed: %1\n").arg(error));
            result = std::make_unique<PagedQuery>(user.database());
        }
        return *result;
    }

    Database db;
    std::unique_ptr<Table> cursor; // the register, destroyed before the connection
    UserSqlConnection user;
    std::unique_ptr<PagedQuery> result; // destroyed before its connection
};

void awaitKeySet(Table &t)
{
    g_sink = g_sink + t.recordCount();
}

// The grid's columns of one screen from row `from`, as far as the cursor has them now.
void readScreen(Table &t, int from)
{
    g_sink = g_sink + bench::readScreen(t, from, kScreenRows, bench::placeGrid());
}

std::unique_ptr<Table> openRegister(Database &db, const QString &order)
{
    return bench::openRegister(db, order, kScreenRows);
}

// ---------------------------------------------------------------------------
// The store on the server.

// The benchmark's database of `places` places on the server of `admin`,
// made from the SQLite store of that size when it is not there yet. Its
// connection string, or nullopt with the reason printed.
std::optional<QString> ensureServerStore(const QString &admin, int places)
{
    const QString name = QStringLiteral("lodrin_bench_%1").arg(places);
    const QString connection = admin + QStringLiteral(" dbname=") + name;
    {
        LibPq server(admin);
        if (!server.ok())
            return std::nullopt;
        if (!server.value(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'").arg(name)).isEmpty()) {
            LibPq store(connection);
            // A copy that failed leaves no tables (it is one transaction).
            if (store.ok() && !store.value(QStringLiteral("SELECT to_regclass('ugyfel')")).isEmpty())
                return connection;
            if (!server.exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name)))
                return std::nullopt;
        }
        const QString folder = bench::storeFolder(places);
        if (!bench::ensureStore(folder, places))
            return std::nullopt;
        print(QStringLiteral("Copying %1 onto the server as %2...\n").arg(folder, name));
        if (!server.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' "
                                        "LC_CTYPE 'C'")
                             .arg(name)))
            return std::nullopt;
    }
    QElapsedTimer t;
    t.start();
    QString error;
    if (!storecopy::upload(bench::storeFolder(places), connection, &error)) {
        print(QStringLiteral("The copy failed: %1\n").arg(error));
        return std::nullopt;
    }
    LibPq store(connection);
    if (!store.exec(QStringLiteral("VACUUM ANALYZE")))
        return std::nullopt;
    print(QStringLiteral("Copied, vacuumed and analysed in %1 s\n").arg(double(t.elapsed()) / 1000.0, 0, 'f', 1));
    return connection;
}

// ---------------------------------------------------------------------------
// Operations.

struct Operation
{
    QString name;
    std::function<void(Ours &)> prepare; // untimed, before each run
    std::function<void(Ours &)> work;
    std::function<void(LibPq &)> floor;
};

struct Row
{
    QString name;
    double ours = -1;
    double floor = -1;
};

// The statements our engine runs for the register (TableStatements,
// RowPages), as the floor runs them: the key run of an order, the grid's
// rows by their row ids (a page of kPageRows, unused places NULL), and the
// first batch of the name prefix's range that the quick search reads.
constexpr int kKeyRun = 256;
constexpr int kPageRows = 64;
const QString kNameKey = sortKeySql(QStringLiteral("ugyfel_nev"));
const QString kSorszamKeys =
    QStringLiteral("SELECT rowid, \"sorszam\" FROM \"ugyfel\" ORDER BY sorszam NULLS FIRST, rowid LIMIT $1");
const QString kNameKeys = QStringLiteral("SELECT rowid, %1 FROM \"ugyfel\" ORDER BY %2 NULLS FIRST, rowid LIMIT $1")
                              .arg(sortKeySql(QStringLiteral("\"ugyfel_nev\"")), kNameKey);
const QString kNameKeysAll = QStringLiteral("SELECT rowid, %1 FROM \"ugyfel\" ORDER BY %2 NULLS FIRST, rowid")
                                 .arg(sortKeySql(QStringLiteral("\"ugyfel_nev\"")), kNameKey);
const QString kNamePrefix = QStringLiteral("SELECT \"ugyfel_nev\", rowid FROM \"ugyfel\" WHERE %1 >= $1 AND %1 < $2 "
                                           "ORDER BY %1 NULLS FIRST, rowid LIMIT 64 OFFSET 0")
                                .arg(kNameKey);
const QString kGridRows = [] {
    QStringList params;
    for (int i = 1; i <= kPageRows; ++i)
        params.append(QStringLiteral("$%1").arg(i));
    return QStringLiteral(
               "SELECT t.rowid, t.\"ugyfel_nev\", t.\"sorszam\", t.\"aktiv\", t.\"cim_orszag\", t.\"cim_irsz\", "
               "t.\"cim_varos\", t.\"letszam\", t.\"tol\", t.\"ig\", t.\"udulesicsekk\", (SELECT l.\"tipus_nev\" FROM "
               "\"tipus\" l WHERE l.\"tipus\" = t.\"tipus\" LIMIT 1), (SELECT l.\"terulet_nev\" FROM \"terulet\" l "
               "WHERE l.\"terulet\" = t.\"terulet\" LIMIT 1) FROM \"ugyfel\" t WHERE t.rowid IN (%1)")
        .arg(params.join(QLatin1Char(',')));
}();
const QString kTyped = QStringLiteral("bal");

// The floor's side of a screen: the rows of `ids` from `from` on, one screen.
void floorScreen(LibPq &pq, const QStringList &ids, qsizetype from)
{
    QStringList params = ids.mid(std::max<qsizetype>(0, from), kScreenRows);
    while (params.size() < kPageRows)
        params.append(QString());
    g_sink = g_sink + pq.run(kGridRows, params).size();
}

QStringList firstColumn(const QList<QStringList> &rows)
{
    QStringList ids;
    for (const QStringList &r : rows)
        ids.append(r.value(0));
    return ids;
}

// What the floor knows beforehand, as our cursor knows it before the timed
// work: the key set in name order, and the place whose row is posted.
struct FloorState
{
    QStringList byName; // row ids
    QHash<QString, qsizetype> positionByName;
    QString updateSql;
    QStringList placeValues; // the posted place as stored: row id, then the columns
    qsizetype phoneAt = 0;   // where its phone number is among them
};

// The guarded store of one column of a place, as our edit stores it: only
// while the row holds every value the edit read.
QString updateSql(const QStringList &columns)
{
    QStringList guards;
    for (qsizetype i = 0; i < columns.size(); ++i)
        guards.append(QStringLiteral("\"%1\" IS NOT DISTINCT FROM $%2").arg(columns.at(i)).arg(i + 3));
    return QStringLiteral("UPDATE \"ugyfel\" SET \"kapcs_telefon\" = $1 WHERE rowid = $2 AND %1")
        .arg(guards.join(QStringLiteral(" AND ")));
}

bool prepareFloor(LibPq &pq, FloorState *state)
{
    state->byName = firstColumn(pq.run(kNameKeysAll));
    for (qsizetype i = 0; i < state->byName.size(); ++i)
        state->positionByName.insert(state->byName.at(i), i);
    QStringList columns;
    for (const ColumnDef &c : schema::table(QStringLiteral("ugyfel"))->columns)
        columns.append(c.name);
    state->updateSql = updateSql(columns);
    state->phoneAt = 1 + columns.indexOf(QStringLiteral("kapcs_telefon"));
    const QString middle = state->byName.value(state->byName.size() / 2);
    state->placeValues = pq.run(QStringLiteral("SELECT rowid, \"%1\" FROM \"ugyfel\" WHERE rowid = $1")
                                    .arg(columns.join(QStringLiteral("\", \""))),
                                {middle})
                             .value(0);
    return !state->byName.isEmpty() && !state->placeValues.isEmpty();
}

QList<Operation> operations(FloorState &state)
{
    QList<Operation> ops;
    for (const auto &[order, keys] : {std::pair(QStringLiteral("sorszam"), kSorszamKeys),
                                      std::pair(QStringLiteral("ugyfel_nev"), kNameKeys)}) {
        ops.append({QStringLiteral("open by %1 + first screen").arg(order),
                    [](Ours &side) { side.cursor.reset(); },
                    [order](Ours &side) {
                        side.cursor = openRegister(side.db, order);
                        readScreen(*side.cursor, 0);
                    },
                    [keys](LibPq &pq) {
                        pq.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ"));
                        floorScreen(pq, firstColumn(pq.run(keys, {QString::number(kKeyRun)})), 0);
                        pq.exec(QStringLiteral("COMMIT"));
                    }});
    }
    ops.append({QStringLiteral("open by ugyfel_nev + whole key set"),
                [](Ours &side) { side.cursor.reset(); },
                [](Ours &side) {
                    side.cursor = openRegister(side.db, QStringLiteral("ugyfel_nev"));
                    awaitKeySet(*side.cursor);
                },
                [](LibPq &pq) { g_sink = g_sink + pq.run(kNameKeysAll).size(); }});
    // As the register reads its keys after the first screen: a slice at a
    // time from the event loop.
    ops.append({QStringLiteral("open by ugyfel_nev + key set in slices"),
                [](Ours &side) { side.cursor.reset(); },
                [&state](Ours &side) {
                    side.cursor = openRegister(side.db, QStringLiteral("ugyfel_nev"));
                    QElapsedTimer waited;
                    waited.start();
                    while (side.cursor->availableCount() < state.byName.size() && waited.elapsed() < kSlicesMaxMs)
                        QCoreApplication::processEvents();
                },
                [](LibPq &pq) { g_sink = g_sink + pq.run(kNameKeysAll).size(); }});
    ops.append({QStringLiteral("Ctrl+End by ugyfel_nev (last screen)"),
                [](Ours &side) {
                    side.cursor = openRegister(side.db, QStringLiteral("ugyfel_nev"));
                    awaitKeySet(*side.cursor);
                    readScreen(*side.cursor, 0);
                },
                [](Ours &side) {
                    side.cursor->last();
                    readScreen(*side.cursor, side.cursor->currentIndex() - kScreenRows + 1);
                },
                [&state](LibPq &pq) { floorScreen(pq, state.byName, state.byName.size() - kScreenRows); }});
    ops.append({QStringLiteral("quick search '%1' by ugyfel_nev + screen").arg(kTyped),
                [](Ours &side) {
                    side.cursor = openRegister(side.db, QStringLiteral("ugyfel_nev"));
                    awaitKeySet(*side.cursor);
                    readScreen(*side.cursor, 0);
                },
                [](Ours &side) {
                    if (!side.cursor->locate(QStringLiteral("ugyfel_nev"), kTyped,
                                             Table::LocateOptions(Table::CaseInsensitive | Table::PartialKey)))
                        print(QStringLiteral("  quick search found nothing\n"));
                    readScreen(*side.cursor, side.cursor->currentIndex());
                },
                // The prefix's first batch as our search reads it; the first row's
                // place is then looked up in the key set held in memory.
                [&state](LibPq &pq) {
                    const QString key = sortKey(kTyped);
                    const QList<QStringList> found = pq.run(kNamePrefix, {key, key + QChar(0xDBFF) + QChar(0xDFFF)});
                    floorScreen(pq, state.byName, state.positionByName.value(found.value(0).value(1), -1));
                }});
    ops.append({QStringLiteral("row move: next screen's rows by ugyfel_nev"),
                [](Ours &side) {
                    side.cursor = openRegister(side.db, QStringLiteral("ugyfel_nev"));
                    awaitKeySet(*side.cursor);
                    side.cursor->moveTo(side.cursor->recordCount() / 2);
                    readScreen(*side.cursor, side.cursor->currentIndex());
                },
                [](Ours &side) {
                    side.cursor->moveTo(side.cursor->currentIndex() + kScreenRows);
                    readScreen(*side.cursor, side.cursor->currentIndex());
                },
                [&state](LibPq &pq) { floorScreen(pq, state.byName, state.byName.size() / 2 + kScreenRows); }});
    // The register stands on the place in the middle of the name order; each
    // run stores a new phone number for it.
    ops.append({QStringLiteral("post of a place (UPDATE, committed)"),
                [](Ours &side) {
                    if (side.cursor && side.cursor->currentIndex() > 0)
                        return;
                    side.cursor = openRegister(side.db, QStringLiteral("ugyfel_nev"));
                    awaitKeySet(*side.cursor);
                    side.cursor->moveTo(side.cursor->recordCount() / 2);
                    readScreen(*side.cursor, side.cursor->currentIndex());
                },
                [](Ours &side) {
                    static int n = 0;
                    Table &t = *side.cursor;
                    if (!t.edit() || !t.setValue(QStringLiteral("kapcs_telefon"), QStringLiteral("+36 1 %1").arg(++n))
                        || !t.post())
                        print(QStringLiteral("  post failed: %1\n").arg(t.lastError()));
                },
                [&state](LibPq &pq) {
                    static int n = 0;
                    const QString phone = QStringLiteral("+36 9 %1").arg(++n);
                    QStringList params = QStringList{phone} + state.placeValues;
                    pq.run(state.updateSql, params);
                    state.placeValues[state.phoneAt] = phone;
                }});
    // The free query window's result: its first page only, as the grid
    // shows it before the count; the floor declares a cursor over the same
    // statement and fetches one page.
    ops.append({QStringLiteral("free query: first page of foglalas"),
                [](Ours &side) { side.freeQuery().close(); },
                [](Ours &side) {
                    PagedQuery &q = side.freeQuery();
                    q.setSql(kFreeQuery);
                    if (!q.open())
                        print(QStringLiteral("  free query failed: %1\n").arg(q.lastError()));
                    g_sink = g_sink + q.availableCount();
                },
                [](LibPq &pq) { g_sink = g_sink + pq.walkCursor(kFreeQuery, PagedQuery::kPageRows, PagedQuery::kPageRows); }});
    return ops;
}

double median(std::vector<double> runs)
{
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

double elapsedMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Both sides in turn, run by run, so that a change of the machine's load
// falls on both; the first run of each only warms.
Row measure(const Operation &op, Ours &ours, LibPq &floor)
{
    std::vector<double> oursRuns;
    std::vector<double> floorRuns;
    for (int i = 0; i <= kRuns; ++i) {
        if (op.prepare)
            op.prepare(ours);
        const double o = elapsedMs([&] { op.work(ours); });
        const double f = elapsedMs([&] { op.floor(floor); });
        if (i > 0) {
            oursRuns.push_back(o);
            floorRuns.push_back(f);
        }
    }
    return {op.name, median(oursRuns), median(floorRuns)};
}

QString fmt(double ms)
{
    return ms < 0 ? QStringLiteral("-") : QString::number(ms, 'f', ms < 10 ? 2 : ms < 100 ? 1 : 0);
}

QString ratio(double ours, double floor)
{
    return ours < 0 || floor <= 0 ? QStringLiteral("-") : QString::number(ours / floor, 'f', 1);
}

void printTable(const QList<Row> &rows)
{
    const auto line = [](const QStringList &cells) {
        const int widths[] = {-42, 9, 9, 6, 0};
        QString out;
        for (int i = 0; i < cells.size(); ++i)
            out += (i ? QStringLiteral(" ") : QString()) + QStringLiteral("%1").arg(cells.at(i), widths[i]);
        print(out + QLatin1Char('\n'));
    };
    line({QStringLiteral("operation (ms, warm)"), QStringLiteral("ours"), QStringLiteral("libpq"),
          QStringLiteral("ratio"), QStringLiteral(" goal")});
    print(QString(76, QLatin1Char('-')) + QLatin1Char('\n'));
    for (const Row &r : rows)
        line({r.name, fmt(r.ours), fmt(r.floor), ratio(r.ours, r.floor),
              QLatin1Char(' ') + bench::verdict(r.ours <= kRatioGoal * r.floor)});
}

// The free query's result walked to its end a page at a time, as a grid
// scrolled to the bottom reads it (every value of the page read), with the
// process's resident memory before, after the first page and at the end;
// beside it, libpq walking a cursor over the same rows in batches of 4096.
void walkFreeQuery(Ours &ours, LibPq &floor)
{
    PagedQuery &q = ours.freeQuery();
    q.setSql(kFreeQuery);
    const double before = bench::statusMb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    if (!q.open()) {
        print(QStringLiteral("  free query failed: %1\n").arg(q.lastError()));
        return;
    }
    const double firstPageMs = double(timer.nsecsElapsed()) / 1e6;
    const double afterFirstPage = bench::statusMb("VmRSS:");
    int row = 0;
    for (; q.ensureAvailable(row); row += PagedQuery::kPageRows)
        for (int r = row; r < std::min(row + PagedQuery::kPageRows, q.availableCount()); ++r)
            for (int f = 0; f < q.fields().size(); ++f)
                g_sink = g_sink + q.valueAt(r, f).isNull();
    const double walkMs = double(timer.nsecsElapsed()) / 1e6;
    const double atEnd = bench::statusMb("VmRSS:");
    timer.restart();
    const qint64 floorRows = floor.walkCursor(kFreeQuery, 4096, std::numeric_limits<qint64>::max());
    const double floorMs = double(timer.nsecsElapsed()) / 1e6;
    print(QStringLiteral("free query '%1' walked to its end (%2 rows, once):\n"
                         "  ours: first page %3 ms, to the end %4 ms; libpq cursor, batches of 4096: %5 ms (%6 rows)\n"
                         "  resident memory of the process: %7 MB before, %8 MB after the first page, %9 MB at the end "
                         "(goal under %10 MB at 1 000 000 places: %11)\n\n")
              .arg(kFreeQuery, withSpaces(q.availableCount()), fmt(firstPageMs), fmt(walkMs), fmt(floorMs),
                   withSpaces(floorRows))
              .arg(before, 0, 'f', 0)
              .arg(afterFirstPage, 0, 'f', 0)
              .arg(atEnd, 0, 'f', 0)
              .arg(kMemoryGoalMb, 0, 'f', 0)
              .arg(bench::verdict(std::max(afterFirstPage, atEnd) < kMemoryGoalMb)));
    q.close();
}

std::optional<QList<Row>> runSize(const QString &admin, int places)
{
    print(QStringLiteral("\n=== %1 places ===\n").arg(withSpaces(places)));
    const std::optional<QString> connection = ensureServerStore(admin, places);
    if (!connection)
        return std::nullopt;
    bench::printLoadAverage();
    LibPq floor(*connection);
    if (!floor.ok())
        return std::nullopt;
    print(QStringLiteral("%1: %2 places, %3 bookings\n")
              .arg(floor.value(QStringLiteral("SELECT current_database()")),
                   withSpaces(floor.value(QStringLiteral("SELECT count(*) FROM ugyfel")).toLongLong()),
                   withSpaces(floor.value(QStringLiteral("SELECT count(*) FROM foglalas")).toLongLong())));
    Ours ours(StoreAddress::server(bench::storeFolder(places), *connection));
    if (!ours.db.isOpen())
        return std::nullopt;
    walkFreeQuery(ours, floor);
    QList<Row> rows;
    FloorState state;
    if (!prepareFloor(floor, &state))
        return std::nullopt;
    for (const Operation &op : operations(state)) {
        print(QStringLiteral("  %1...\n").arg(op.name));
        rows.append(measure(op, ours, floor));
    }
    bench::printLoadAverage();
    print(QStringLiteral("\nwarm: median of %1 runs after one untimed run, on connections kept open (the server's "
                         "cache\nwarm, both sides' statements prepared); libpq: the same statements, rows and "
                         "columns,\nprepared on a connection of its own, every value read as text; goal: within "
                         "%2x of libpq.\n\n")
              .arg(kRuns)
              .arg(kRatioGoal, 0, 'f', 0));
    printTable(rows);
    return rows;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (const std::optional<int> created = bench::createStoreIfAsked(args))
        return *created;
    QList<int> sizes{bench::kDefaultPlaces};
    if (const qsizetype at = args.indexOf(QStringLiteral("--places")); at >= 0) {
        const QString value = args.value(at + 1);
        sizes = value == QLatin1String("all") ? kSizes : QList<int>{value.toInt()};
        args.remove(at, std::min<qsizetype>(2, args.size() - at));
    }
    const QString admin = args.value(0, qEnvironmentVariable("LODRIN_TEST_SERVER"));
    const bool unknownFlag = std::any_of(args.begin(), args.end(),
                                         [](const QString &a) { return a.startsWith(QLatin1Char('-')); });
    if (sizes.contains(0) || sizes.first() < 0 || args.size() > 1 || unknownFlag || admin.isEmpty()) {
        print(QStringLiteral("usage: bench_server [--places 10000|100000|1000000|all] [CONNECTION]\n"
                             "(CONNECTION: a libpq connection string; default: $LODRIN_TEST_SERVER)\n"));
        return 2;
    }
    for (int places : sizes)
        if (!runSize(admin, places))
            return 1;
    return 0;
}
