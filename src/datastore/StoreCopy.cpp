/*
 * Moves a whole store between a data folder and a server, table by table as the catalogue lists
 * them. The upload and download entry points open the connections and decide where the target
 * tables come from, then both hand two engines to the same row copy. That copy pages through each
 * source table in row id order and writes the rows with multi-row inserts. Failures travel up as
 * false plus a message, to which the row copy adds the table's name. Indexes are left until the
 * rows are in.
 */
#include "datastore/StoreCopy.h"

#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/NewStore.h"
#include "datastore/Schema.h"
#include "datastore/SqliteEngine.h"
#include "datastore/TableStatements.h"

#include <QAtomicInt>
#include <QSet>

#include <limits>

namespace lodrin::storecopy {
namespace {

// Rows per statement: one statement of many rows is far faster than a
// statement per row, and stays under both engines' limit of parameters.
constexpr int kBatchParameters = 8000;
// Rows read per statement, so that neither side holds a whole large table.
constexpr int kReadRows = 20000;

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// True only for a key of exactly one AutoInc column. The copy then writes no separate rowid,
// because the key column already carries it; composite and other keys get rowid written beside
// their columns.
bool singleAutoKey(const TableDef &t)
{
    const ColumnDef *key = t.primaryKey.size() == 1 ? t.column(t.primaryKey.first()) : nullptr;
    return key && key->type == FieldType::AutoInc;
}

// The catalogue's columns of `t` that `engine`'s store has.
bool storedCatalogueColumns(StoreEngine &engine, const TableDef &t, QStringList *columns, QString *error)
{
    QList<StoredColumn> stored;
    if (!engine.storedColumns(t.name, &stored, error))
        return false;
    QSet<QString> names;
    for (const StoredColumn &c : std::as_const(stored))
        names.insert(c.name.toLower());
    // Matching ignores case, but the names returned are the catalogue's spelling, in its order.
    // That lets the caller compare the lists of both stores exactly.
    for (const ColumnDef &c : t.columns)
        if (names.contains(c.name.toLower()))
            columns->append(c.name);
    return true;
}

bool copyTable(StoreEngine &from, StoreEngine &to, const TableDef &t, QString *error)
{
    QStringList fromColumns;
    QStringList toColumns;
    if (!storedCatalogueColumns(from, t, &fromColumns, error) || !storedCatalogueColumns(to, t, &toColumns, error))
        return false;
    // A store from before a later table has no rows of it to give.
    if (fromColumns.isEmpty() && t.addedLater)
        return true;
    QStringList columns;
    for (const QString &c : std::as_const(fromColumns))
        if (toColumns.contains(c))
            columns.append(TableStatements::quoted(c));
    // A table with a key of its own has it for its row id on both engines.
    const bool ownId = !singleAutoKey(t);
    QStringList written = columns;
    if (ownId)
        written.prepend(QStringLiteral("rowid"));
    const int perRow = int(written.size());
    // With 20 columns plus rowid, a row takes 21 parameters, so a batch is 8000 / 21 = 380 rows,
    // or 7980 parameters. The floor of 1 lets a very wide row still fill a batch.
    const int batch = std::max(1, kBatchParameters / perRow);
    const QString row = QLatin1Char('(') + QStringList(perRow, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(TableStatements::quoted(t.name), written.join(QStringLiteral(", ")));

    Statement read;
    if (!read.prepare(&from,
                      QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid > ? ORDER BY rowid LIMIT %3")
                          .arg(columns.join(QStringLiteral(", ")), TableStatements::quoted(t.name))
                          .arg(kReadRows),
                      Statement::Reuse::Keep))
        return fail(error, read.error());
    const auto flush = [&](const QVariantList &values, int rows) {
        if (rows == 0)
            return true;
        Statement write;
        QStringList tuples(rows, row);
        // Only full batches share one statement text, so only that one is worth keeping prepared;
        // a remainder's text depends on its row count.
        if (!write.prepare(&to, insert + tuples.join(QLatin1Char(',')), rows == batch ? Statement::Reuse::Keep : Statement::Reuse::Once))
            return fail(error, write.error());
        write.bind(values);
        write.step();
        return !write.failed() || fail(error, write.error());
    };
    // Starting at the lowest 64-bit value brings in negative row ids too.
    qint64 last = std::numeric_limits<qint64>::min();
    for (bool more = true; more;) {
        // The statement has been stepped to its end, and SQLite takes new bindings only after a
        // reset.
        read.reset();
        read.bind(1, last);
        QVariantList values;
        int rows = 0;
        int readRows = 0;
        while (read.step()) {
            ++readRows;
            // Column 0 is the row id, which also marks where the next page starts; the copied
            // columns follow from 1. When rowid is written, its value must go in first, as it
            // heads the insert's column list.
            last = read.int64(0);
            if (ownId)
                values.append(qlonglong(last));
            for (int i = 1; i <= columns.size(); ++i)
                values.append(read.variant(i));
            if (++rows == batch) {
                if (!flush(values, rows))
                    return false;
                values.clear();
                rows = 0;
            }
        }
        // step() returns false for an error as well as for the end, so without this check a broken
        // read would pass for a short last page and truncate the table.
        if (read.failed())
            return fail(error, read.error());
        // Batches don't span pages: at 380 rows a batch, a page of 20000 gives 52 full ones and a
        // remainder of 240 written here.
        if (!flush(values, rows))
            return false;
        // A full page may have more behind it. 45000 rows take pages of 20000, 20000 and 5000;
        // exactly 40000 take a third, empty read, which flushes nothing and ends the loop.
        more = readRows == kReadRows;
    }
    // The server's own ids go on after the copied ones.
    if (ownId && to.dialect() == SqlDialect::PostgreSQL
        && !to.runScript(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'rowid'), max(rowid)) FROM %1 "
                                        "HAVING max(rowid) IS NOT NULL")
                             .arg(t.name),
                         error))
        return false;
    return true;
}

QString connectionName(const char *prefix)
{
    static QAtomicInt serial;
    // The counter keeps connection names distinct within the process, as Qt looks connections up
    // by name: the first upload gets feltolt-forras-0 and feltolt-cel-1.
    return QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(serial.fetchAndAddRelaxed(1));
}

} // namespace

bool copyRows(StoreEngine &from, StoreEngine &to, QString *error)
{
    // Held across all tables, so rows that refer to each other come from the same state of the
    // source.
    ReadScope snapshot(&from);
    for (const TableDef &t : schema::tables()) {
        QString message;
        if (!copyTable(from, to, t, &message))
            return fail(error, QStringLiteral("A(z) %1 tábla másolása nem sikerült:\n%2").arg(t.name, message));
    }
    return true;
}

bool upload(const QString &folder, const QString &connection, QString *error)
{
    Database source(connectionName("feltolt-forras"));
    Database target(connectionName("feltolt-cel"));
    QString message;
    if (!source.open(folder, &message, Database::WarmUp::No))
        return fail(error, QStringLiteral("Az adatmappa nem nyitható meg:\n%1").arg(message));
    if (!target.open(StoreAddress::server(folder, connection), &message, Database::WarmUp::No))
        return fail(error, QStringLiteral("Az adatbázis-kiszolgáló nem érhető el:\n%1").arg(message));
    QList<StoredColumn> existing;
    // An empty column list means the table is absent, which is taken as the sign of an unused
    // database. This runs before anything is created there.
    if (!target.storedColumns(QStringLiteral("ugyfel"), &existing, &message))
        return fail(error, message);
    if (!existing.isEmpty())
        return fail(error, QStringLiteral("Ebben az adatbázisban már van nyilvántartás."));
    // Tables, rows, indexes and the commit: DDL is transactional on the
    // server, so a failure anywhere leaves the database as empty as it was.
    Transaction unit(target);
    QSqlDatabase db = target.connection();
    // The chain stops at the first failure, so the commit is reached only once tables, rows and
    // indexes are all in place.
    if (!unit.isActive() || !datafolder::createTables(db, &message) || !copyRows(*source.engine(), *target.engine(), &message)
        || !datafolder::createIndexes(db, &message) || !unit.commit(&message))
        return fail(error, message.isEmpty() ? engineMessage(db.lastError()) : message);
    return true;
}

bool download(const StoreAddress &server, const QString &folder, QString *error)
{
    Database source(connectionName("letolt-forras"));
    QString message;
    // Opened before the build starts, so an unreachable server fails without the folder being
    // touched.
    if (!source.open(server, &message, Database::WarmUp::No))
        return fail(error, QStringLiteral("Az adatbázis-kiszolgáló nem érhető el:\n%1").arg(message));
    // Indexes after the rows: building one at the end is faster than keeping it up row by row.
    return newstore::build(newstore::Target::folder(folder, newstore::Target::Indexes::AfterFill),
                           [&](QSqlDatabase &db, const QString &, QString *fillError) {
                               // Wraps the connection the builder passes in without owning it.
                               // Being local, it finalizes its kept statements before the builder
                               // gets the connection back.
                               SqliteEngine target(Database::rawHandle(db));
                               return copyRows(*source.engine(), target, fillError);
                           },
                           error);
}

} // namespace lodrin::storecopy
