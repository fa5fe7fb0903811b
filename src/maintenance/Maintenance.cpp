#include "maintenance/Maintenance.h"

#include "datastore/Database.h"
#include "datastore/NewStore.h"
#include "maintenance/ParadoxImport.h"
#include "datastore/Schema.h"
#include "datastore/TableStatements.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>

namespace lodrin {
namespace {

// The engine found the file damaged (SQLITE_CORRUPT, SQLITE_NOTADB and their
// extended codes).
bool isDamage(const QSqlError &e)
{
    const int code = e.nativeErrorCode().toInt() & 0xff;
    return code == 11 || code == 26;
}

struct IntegrityReport;

// A late column of foglalas, and how the folder's file gets it.
struct Addition
{
    const char *column;
    const char *folderSql;
};

// The store a procedure works on, with its own connection, open only while
// the procedure runs. What the two engines do differently is behind these
// few calls; the procedures themselves are the same on both.
class MaintainedStore
{
public:
    virtual ~MaintainedStore() { close(); }

    // The engine's message in `error` when the store cannot be opened.
    virtual bool open(const StoreAddress &address, QString *error) = 0;
    virtual SqlDialect dialect() const = 0;

    // The statements that begin one table's rebuild and keep the desks from
    // writing to the table until it ends.
    virtual QStringList beginTable(const QString &table) const = 0;
    // Rebuilds what is left of a table's indexes once its named ones are
    // gone: its primary key and our helpers.
    virtual QString reindexSql(const QString &table) const = 0;
    virtual bool indexExists(const QString &name) const = 0;
    // A failure because the file is damaged.
    virtual bool isDamage(const QSqlError &) const { return false; }
    // A failure because a desk holds the table.
    virtual bool isHeld(const QSqlError &) const { return false; }

    // The check before the rebuild. Damage that forbids any write is
    // returned (the folder's file); what does not stop the rebuild is
    // reported through `feedback` here (the server's).
    virtual IntegrityReport check(MaintenanceFeedback &feedback) = 0;
    // A query of one table's column names (its one parameter), from its structure.
    virtual QString columnsSql() const = 0;
    virtual QString addColumnSql(const Addition &addition) const = 0;

    QSqlDatabase db() const { return QSqlDatabase::database(name(), false); }

    void close()
    {
        if (!m_added)
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(name(), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name());
        m_added = false;
    }

protected:
    QSqlDatabase add(const QString &driver)
    {
        m_added = true;
        return QSqlDatabase::addDatabase(driver, name());
    }

private:
    static QString name() { return QString::fromLatin1(Maintenance::kConnectionName); }

    bool m_added = false;
};

enum class TableOutcome { Rebuilt, Failed, Damaged, Held };

// One table's indexes, all or nothing: a table that fails keeps the indexes it
// had; `error` says why.
TableOutcome rebuildTable(const MaintainedStore &store, const TableDef &table, QString *error)
{
    QSqlQuery q(store.db());
    TableOutcome failure = TableOutcome::Failed;
    auto run = [&](const QString &sql) {
        if (q.exec(sql))
            return true;
        *error = engineMessage(q.lastError());
        failure = store.isDamage(q.lastError()) ? TableOutcome::Damaged
                  : store.isHeld(q.lastError()) ? TableOutcome::Held
                                                : TableOutcome::Failed;
        return false;
    };
    const QStringList begin = store.beginTable(table.name);
    if (!run(begin.first()))
        return failure;
    bool ok = std::all_of(begin.begin() + 1, begin.end(), run);
    // The engine's own message for a table the store lacks.
    ok = ok && run(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(table.name));
    for (const IndexDef &index : table.indexes)
        ok = ok && run(QStringLiteral("DROP INDEX IF EXISTS %1").arg(index.name));
    // With the named ones gone, this rebuilds the primary key and our helpers only.
    ok = ok && run(store.reindexSql(table.name));
    for (const IndexDef &index : table.helperIndexes)
        ok = ok && (store.indexExists(index.name) || run(schema::createIndexSql(table, index, store.dialect())));
    for (const IndexDef &index : table.indexes)
        ok = ok && run(schema::createIndexSql(table, index, store.dialect()));
    ok = ok && run(QStringLiteral("COMMIT"));
    if (!ok)
        QSqlQuery(store.db()).exec(QStringLiteral("ROLLBACK"));
    return ok ? TableOutcome::Rebuilt : failure;
}

// The indexes that came after the first layout, made where the store lacks
// them (the tables' other indexes are left as they are), in one transaction.
bool createLaterIndexes(MaintainedStore &store, QString *error)
{
    QSqlDatabase db = store.db();
    QSqlQuery q(db);
    auto run = [&](const QString &sql) {
        if (q.exec(sql))
            return true;
        *error = engineMessage(q.lastError());
        return false;
    };
    if (!db.transaction()) {
        *error = engineMessage(db.lastError());
        return false;
    }
    bool ok = true;
    for (const TableDef &table : schema::tables())
        for (const IndexDef &index : table.helperIndexes)
            if (index.addedLater)
                ok = ok && (store.indexExists(index.name) || run(schema::createIndexSql(table, index, store.dialect())));
    if (ok && !db.commit()) {
        *error = engineMessage(db.lastError());
        ok = false;
    }
    if (!ok)
        db.rollback();
    return ok;
}

// The tables of our own that came after the first layout, made where the
// store lacks them, with their keys' triggers and indexes, in one transaction.
bool createLaterTables(MaintainedStore &store, QString *error)
{
    QSqlDatabase db = store.db();
    const QStringList present = db.tables();
    QStringList statements;
    for (const TableDef &table : schema::tables()) {
        if (!table.addedLater || present.contains(table.name, Qt::CaseInsensitive))
            continue;
        statements.append(schema::createTableSql(table, store.dialect()));
        for (const QString &sql : {schema::keyTriggerSql(table, store.dialect()), schema::changeTriggerSql(table, store.dialect())})
            if (!sql.isEmpty())
                statements.append(sql);
        statements += schema::createIndexSql(table, store.dialect());
    }
    if (statements.isEmpty())
        return true;
    error->clear();
    if (!db.transaction()) {
        *error = engineMessage(db.lastError());
        return false;
    }
    if (execAll(db, statements, error) && db.commit())
        return true;
    if (error->isEmpty())
        *error = engineMessage(db.lastError());
    db.rollback();
    return false;
}

// What the engine's integrity check says of the store, or of one table and its
// indexes: the number of problems found (a check that the damage stops counts
// as one), 0 for a sound one.
int integrityProblems(const QSqlDatabase &db, const QString &table = QString())
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString sql = table.isEmpty()
                            ? QStringLiteral("PRAGMA integrity_check")
                            : QStringLiteral("PRAGMA integrity_check(%1)").arg(TableStatements::quoted(table));
    if (!q.exec(sql))
        return 1;
    QStringList lines;
    while (q.next())
        lines.append(q.value(0).toString());
    if (q.lastError().isValid())
        return int(lines.size()) + 1;
    return lines == QStringList{QStringLiteral("ok")} ? 0 : int(lines.size());
}

struct IntegrityReport
{
    int problems = 0;
    QList<QPair<QString, int>> tables; // damaged tables with their problem counts
    int elsewhere = 0;                 // problems of no table: pages lost from the free list and the like

    QString message() const
    {
        QStringList names;
        for (const auto &t : tables)
            names.append(QStringLiteral("%1 (%2)").arg(t.first).arg(t.second));
        QString text = QStringLiteral("Az adatbázis sérült: az ellenőrzés %1 hibát talált.").arg(problems);
        if (!names.isEmpty())
            text += QStringLiteral("\nSérült táblák (hibák száma): ") + names.join(QStringLiteral(", "));
        if (elsewhere > 0)
            text += QStringLiteral("\nTáblán kívüli hibák (szabad lapok): %1").arg(elsewhere);
        return text;
    }
};

IntegrityReport checkIntegrity(const QSqlDatabase &db)
{
    IntegrityReport report;
    const int whole = integrityProblems(db);
    if (whole == 0)
        return report;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    QStringList names;
    while (q.next())
        names.append(q.value(0).toString());
    int inTables = 0;
    for (const QString &name : std::as_const(names)) {
        if (const int n = integrityProblems(db, name); n > 0) {
            report.tables.append({name, n});
            inTables += n;
        }
    }
    report.elsewhere = inTables == 0 ? whole : std::max(0, whole - inTables);
    report.problems = inTables + report.elsewhere;
    return report;
}

// The data folder's own file.
class FolderStore : public MaintainedStore
{
public:
    bool open(const StoreAddress &address, QString *error) override
    {
        close();
        const QString file = QFileInfo(QDir(address.folder).filePath(QString::fromLatin1(Database::kFileName)))
                                 .absoluteFilePath();
        // mode=rw: a folder without a store must stay without one, so SQLite
        // may open the file but never create it.
        QUrl uri = QUrl::fromLocalFile(file);
        uri.setQuery(QStringLiteral("mode=rw"));
        {
            QSqlDatabase db = add(QStringLiteral("QSQLITE"));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
            db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
            QString message;
            if (!db.open()) {
                message = engineMessage(db.lastError());
            } else {
                QSqlQuery q(db);
                // Exclusive: the main program must not change the store while
                // its indexes or its structure are being rebuilt. The probe
                // makes an unreadable file fail here and not at the first table.
                if (!q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"))
                    || !q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
                    message = engineMessage(q.lastError());
                else
                    Database::configure(db, &message);
            }
            if (message.isEmpty())
                return true;
            if (error)
                *error = message + QLatin1Char('\n') + QDir::toNativeSeparators(file);
        }
        close();
        return false;
    }
    SqlDialect dialect() const override { return SqlDialect::SQLite; }

    // IMMEDIATE: a store in use fails here, before anything is dropped.
    QStringList beginTable(const QString &) const override { return {QStringLiteral("BEGIN IMMEDIATE")}; }
    QString reindexSql(const QString &table) const override { return QStringLiteral("REINDEX %1").arg(table); }
    bool indexExists(const QString &name) const override
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
        q.addBindValue(name);
        return q.exec() && q.next();
    }
    bool isDamage(const QSqlError &e) const override { return lodrin::isDamage(e); }

    IntegrityReport check(MaintenanceFeedback &) override { return checkIntegrity(db()); }
    QString columnsSql() const override { return QStringLiteral("SELECT name FROM pragma_table_info(?)"); }
    QString addColumnSql(const Addition &addition) const override { return QString::fromLatin1(addition.folderSql); }
};

// The store on the server. Its DDL is transactional, so a table's rebuild is
// all or nothing there too; the server keeps its own storage sound, so there
// is no damaged file to find or rescue.
class ServerStore : public MaintainedStore
{
public:
    bool open(const StoreAddress &address, QString *error) override
    {
        close();
        {
            QSqlDatabase db = add(QStringLiteral("QPSQL"));
            db.setConnectOptions(address.connection);
            db.setPassword(address.password);
            QString message;
            // A table that a desk holds is waited for as long as the desks
            // wait for one another, then reported.
            if (!db.open())
                message = engineMessage(db.lastError());
            else
                execAll(db, {QStringLiteral("SET client_min_messages = warning"), QStringLiteral("SET lock_timeout = '3s'")},
                        &message);
            if (message.isEmpty())
                return true;
            if (error)
                *error = message;
        }
        close();
        return false;
    }
    SqlDialect dialect() const override { return SqlDialect::PostgreSQL; }

    QStringList beginTable(const QString &table) const override
    {
        return {QStringLiteral("BEGIN"), QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(table)};
    }
    QString reindexSql(const QString &table) const override { return QStringLiteral("REINDEX TABLE %1").arg(table); }
    bool indexExists(const QString &name) const override { return relationKind(name) == QLatin1String("i"); }
    // lock_not_available: the lock timeout ran out.
    bool isHeld(const QSqlError &e) const override { return e.nativeErrorCode() == QLatin1String("55P03"); }

    IntegrityReport check(MaintenanceFeedback &feedback) override
    {
        QStringList faults;
        for (const TableDef &t : schema::tables()) {
            if (Maintenance::rebuiltTables().contains(t.name))
                continue; // the rebuild reports these itself
            if (relationKind(t.name) != QLatin1String("r")) {
                // The structure upgrade makes a later table; its lack is no damage.
                if (t.addedLater)
                    continue;
                faults.append(QStringLiteral("Hiányzó tábla: %1").arg(t.name));
                continue;
            }
            for (const IndexDef &i : t.indexes + t.helperIndexes)
                if (!indexExists(i.name))
                    faults.append(QStringLiteral("Hiányzó index: %1 (%2 tábla)").arg(i.name, t.name));
        }
        // An index whose building failed half-way (a concurrent build) stays
        // on the server, unused.
        QSqlQuery q(db());
        if (q.exec(QStringLiteral("SELECT i.relname, t.relname FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid "
                                  "JOIN pg_class t ON t.oid = x.indrelid "
                                  "WHERE NOT x.indisvalid AND t.relnamespace = to_regnamespace(current_schema()) "
                                  "ORDER BY 1"))) {
            while (q.next())
                if (!Maintenance::rebuiltTables().contains(q.value(1).toString()))
                    faults.append(QStringLiteral("Érvénytelen index: %1 (%2 tábla)")
                                      .arg(q.value(0).toString(), q.value(1).toString()));
        } else {
            faults.append(QStringLiteral("Az indexek ellenőrzése nem sikerült: ") + engineMessage(q.lastError()));
        }
        if (!faults.isEmpty()) {
            for (const QString &fault : std::as_const(faults))
                feedback.log(fault);
            feedback.error(QStringLiteral("Az adatbázis ellenőrzése hibát talált azokban a táblákban, amelyeket a "
                                          "karbantartás nem épít újra:\n")
                           + faults.join(QLatin1Char('\n')));
        }
        return {};
    }
    QString columnsSql() const override
    {
        return QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(?) AND attnum > 0 "
                              "AND NOT attisdropped ORDER BY attnum");
    }
    QString addColumnSql(const Addition &addition) const override
    {
        const ColumnDef *column =
            schema::table(QStringLiteral("foglalas"))->column(QString::fromLatin1(addition.column).toLower());
        Q_ASSERT(column);
        return QStringLiteral("ALTER TABLE foglalas ADD COLUMN %1 %2")
            .arg(column->name, schema::sqlType(*column, SqlDialect::PostgreSQL));
    }

private:
    // pg_class's kind of the relation of that name in the store's schema
    // ("r" a table, "i" an index); empty when there is none.
    QString relationKind(const QString &name) const
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT relkind FROM pg_class WHERE relname = ? "
                                 "AND relnamespace = to_regnamespace(current_schema())"));
        q.addBindValue(name);
        return q.exec() && q.next() ? q.value(0).toString() : QString();
    }
};

// ---- Rescue of a damaged store ---------------------------------------------

struct Copied
{
    int saved = 0;
    int lost = 0;
    bool countUnknown = false; // rows of a damaged part that nothing else names
    bool missing = false;      // the damaged store has no such table
};

// Copies every readable row of one table from the damaged store into the new
// one, under the same rowid. A damaged page costs its own rows only: reading
// starts again right after it. Rows that an index still names but the table
// cannot give are counted as lost. False only when the new store cannot be
// written (`error` says why); unreadable rows never stop the copy.
class TableCopy
{
public:
    TableCopy(const QSqlDatabase &from, const QSqlDatabase &to, const TableDef &table)
        : m_from(from), m_to(to), m_table(table)
    {
    }

    bool run(Copied *result, QString *error)
    {
        if (!readColumns()) {
            result->missing = true;
            return true;
        }
        m_insert = QSqlQuery(m_to);
        QStringList marks(m_columns.size() + 1, QStringLiteral("?"));
        m_insert.prepare(QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (%3)")
                             .arg(m_table.name, m_columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        const bool ok = scan() && copyNamedByIndexes();
        result->saved = int(m_saved.size());
        result->lost = int(m_lost.size());
        result->countUnknown = m_skippedPages && !m_indexComplete;
        if (!ok)
            *error = m_error;
        return ok;
    }

private:
    static constexpr qint64 kFirst = std::numeric_limits<qint64>::min();
    static constexpr qint64 kLast = std::numeric_limits<qint64>::max();

    // The catalogue's columns that the damaged store has; an earlier version may lack some.
    bool readColumns()
    {
        QSqlQuery q(m_from);
        if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(TableStatements::quoted(m_table.name))))
            return false;
        QStringList present;
        while (q.next())
            present.append(q.value(1).toString().toLower());
        for (const ColumnDef &c : m_table.columns)
            if (present.contains(c.name.toLower()))
                m_columns.append(c.name);
        return !m_columns.isEmpty();
    }

    QString selectList() const { return QStringLiteral("rowid, ") + m_columns.join(QStringLiteral(", ")); }

    // Stores the row the query stands on; a row the new store refuses is lost.
    bool store(const QSqlQuery &row)
    {
        const qint64 id = row.value(0).toLongLong();
        for (int i = 0; i <= m_columns.size(); ++i)
            m_insert.bindValue(i, row.value(i));
        if (m_insert.exec()) {
            m_saved.insert(id);
            return true;
        }
        if ((m_insert.lastError().nativeErrorCode().toInt() & 0xff) == 19) { // SQLITE_CONSTRAINT
            m_lost.insert(id);
            return true;
        }
        m_error = engineMessage(m_insert.lastError());
        return false;
    }

    // Whether the table can be read from the first rowid at or after `from`
    // on; `next` is that rowid, if there is one.
    bool readableFrom(qint64 from, std::optional<qint64> *next)
    {
        QSqlQuery q(m_from);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT rowid FROM %1 WHERE rowid >= ? ORDER BY rowid LIMIT 1").arg(m_table.name));
        q.addBindValue(from);
        if (!q.exec())
            return false;
        const bool found = q.next();
        if (q.lastError().isValid())
            return false;
        *next = found ? std::optional<qint64>(q.value(0).toLongLong()) : std::nullopt;
        return true;
    }

    // Reads the table in rowid order, jumping over what cannot be read.
    bool scan()
    {
        qint64 from = kFirst;
        for (;;) {
            QSqlQuery q(m_from);
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid >= ? ORDER BY rowid").arg(selectList(), m_table.name));
            q.addBindValue(from);
            bool failed = !q.exec();
            bool atEnd = false;
            while (!failed && q.next()) {
                if (!store(q))
                    return false;
                const qint64 id = q.value(0).toLongLong();
                if (id == kLast) {
                    atEnd = true;
                    break;
                }
                from = id + 1;
            }
            failed = failed || q.lastError().isValid();
            if (!failed || atEnd)
                return true;

            std::optional<qint64> next;
            if (readableFrom(from, &next)) {
                if (!next)
                    return true;
                // The page is sound, so the row itself cannot be read (its
                // overflow pages are damaged).
                m_lost.insert(*next);
                if (*next == kLast)
                    return true;
                from = *next + 1;
                continue;
            }
            // The page that holds `from` is damaged: find the first rowid
            // past it from which the table can be read again.
            m_skippedPages = true;
            qint64 bad = from;
            qint64 good = 0;
            bool found = false;
            for (qint64 step = 1; step > 0 && bad <= kLast - step; step *= 2) {
                const qint64 candidate = bad + step;
                if (readableFrom(candidate, &next)) {
                    good = candidate;
                    found = true;
                    break;
                }
                bad = candidate;
            }
            if (!found)
                return true;
            while (good - bad > 1) {
                const qint64 middle = bad + (good - bad) / 2;
                if (readableFrom(middle, &next))
                    good = middle;
                else
                    bad = middle;
            }
            from = good;
        }
    }

    // The rows the indexes name that the scan did not reach.
    bool copyNamedByIndexes()
    {
        QSqlQuery names(m_from);
        names.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?"));
        names.addBindValue(m_table.name);
        QStringList indexes;
        if (names.exec())
            while (names.next())
                indexes.append(names.value(0).toString());
        QSet<qint64> named;
        for (const QString &index : std::as_const(indexes)) {
            QSqlQuery q(m_from);
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("SELECT rowid FROM %1 INDEXED BY %2")
                            .arg(m_table.name, TableStatements::quoted(index))))
                continue;
            while (q.next())
                named.insert(q.value(0).toLongLong());
            if (!q.lastError().isValid())
                m_indexComplete = true;
        }
        QSqlQuery row(m_from);
        row.setForwardOnly(true);
        row.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(selectList(), m_table.name));
        for (const qint64 id : std::as_const(named)) {
            if (m_saved.contains(id) || m_lost.contains(id))
                continue;
            row.bindValue(0, id);
            if (row.exec() && row.next()) {
                if (!store(row))
                    return false;
            } else {
                m_lost.insert(id);
            }
            row.finish();
        }
        return true;
    }

    QSqlDatabase m_from;
    QSqlDatabase m_to;
    const TableDef &m_table;
    QStringList m_columns;
    QSqlQuery m_insert;
    QSet<qint64> m_saved;
    QSet<qint64> m_lost;
    bool m_skippedPages = false;
    bool m_indexComplete = false;
    QString m_error;
};

QString copiedLine(const QString &table, const Copied &c)
{
    if (c.missing)
        return QStringLiteral("%1: nincs meg a sérült adatbázisban, üresen jött létre").arg(table);
    QString line = QStringLiteral("%1: %2 sor mentve, %3 sor elveszett").arg(table).arg(c.saved).arg(c.lost);
    if (c.countUnknown)
        line += QStringLiteral(", és a sérült részből talán több is");
    return line;
}

// The column names of `table`, read from its structure.
bool readColumns(const MaintainedStore &store, const QString &table, QStringList *columns, QString *error)
{
    QSqlQuery q(store.db());
    q.prepare(store.columnsSql());
    q.addBindValue(table);
    if (!q.exec()) {
        *error = engineMessage(q.lastError());
        return false;
    }
    while (q.next())
        columns->append(q.value(0).toString());
    if (!columns->isEmpty())
        return true;
    // The structure is silent about a missing table; a select names the fault.
    if (!q.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(table)))
        *error = engineMessage(q.lastError());
    else
        *error = QStringLiteral("no such table: %1").arg(table);
    return false;
}

// The folder must exist; its store, in it or on the server that `server`
// names, is opened, never created. Null when it cannot be, which is reported.
std::unique_ptr<MaintainedStore> openStore(MaintenanceFeedback &feedback, const QString &path,
                                           const ServerSettings &server)
{
    const QString folder = QDir::fromNativeSeparators(path);
    if (!QFileInfo(folder).isDir()) {
        feedback.error(QStringLiteral("Nem létező adatbázis mappa."));
        return nullptr;
    }
    CheckedConnection checked;
    StoreAddress address = storeAddress(folder, server, &checked);
    if (!checked.error.isEmpty()) {
        feedback.error(QStringLiteral("Az adatbázis-kiszolgáló kapcsolata nem használható\n") + checked.error);
        return nullptr;
    }
    if (!checked.warning.isEmpty())
        feedback.info(checked.warning);
    std::unique_ptr<MaintainedStore> store;
    if (address.engine == SqlDialect::PostgreSQL)
        store = std::make_unique<ServerStore>();
    else
        store = std::make_unique<FolderStore>();
    QString error;
    if (!openAskingPassword(
            address, [&store](const StoreAddress &a, QString *e) { return store->open(a, e); },
            [&feedback](QString *password) { return feedback.askPassword(password); }, &error)) {
        // Empty when the user gave no password: nothing to report.
        if (!error.isEmpty())
            feedback.generalError(error);
        return nullptr;
    }
    return store;
}

// Offered when the check fails: a new store of the current layout with every
// row that can still be read takes the damaged one's place, which keeps its
// bytes under a dated name.
void rescue(MaintenanceFeedback &feedback, MaintainedStore &store, const QString &path)
{
    const QDir folder(QDir::fromNativeSeparators(path));
    const auto target = newstore::Target::replacement(
        folder.absoluteFilePath(QString::fromLatin1(Database::kFileName)),
        folder.absoluteFilePath(QStringLiteral("regiszter-serult-%1.sqlite")
                                    .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")))));
    feedback.log(QStringLiteral("Mentés új adatbázisba:"));
    QString error;
    const bool ok = newstore::build(target, [&](QSqlDatabase &to, const QString &, QString *message) {
        feedback.startProgress(int(schema::tables().size()) + 1);
        bool copied = true;
        for (const TableDef &table : schema::tables()) {
            feedback.stepProgress();
            feedback.setStatus(QStringLiteral("Mentés: ") + table.name);
            Copied result;
            copied = TableCopy(store.db(), to, table).run(&result, message);
            if (!copied)
                break;
            feedback.log(copiedLine(table.name, result));
        }
        // The damaged store is let go before its file is renamed.
        store.close();
        return copied;
    }, &error);
    store.close();
    if (!ok) {
        feedback.log(QStringLiteral("A mentés nem sikerült, az adatbázis változatlan."));
        feedback.error(QStringLiteral("Az adatok mentése nem sikerült, az adatbázis változatlan maradt.\n") + error);
        return;
    }
    const QString keptName = QFileInfo(target.keptPath).fileName();
    feedback.log(QStringLiteral("A sérült adatbázis új neve: ") + keptName);
    feedback.info(QStringLiteral("Az olvasható adatok mentése kész, az új adatbázis a helyére került.\n"
                                   "A sérült adatbázis új neve: ")
                    + keptName);
}

} // namespace

const QStringList &Maintenance::rebuiltTables()
{
    static const QStringList names{
        QStringLiteral("cimke"),   QStringLiteral("irsz"),    QStringLiteral("ugyfel"), QStringLiteral("tulajdonos"),
        QStringLiteral("naplo"),   QStringLiteral("tipus"),   QStringLiteral("terulet"), QStringLiteral("foglalo"),
        QStringLiteral("fizmod"),  QStringLiteral("megj"),    QStringLiteral("felhasznalo"),
    };
    return names;
}


void Maintenance::rebuildIndexes(const QString &path)
{
    const std::unique_ptr<MaintainedStore> store = openStore(m_feedback, path, m_server);
    if (!store)
        return;
    // The check comes first: a damaged store is not written to, so the file
    // the rescue keeps is the store as it was.
    m_feedback.setStatus(QStringLiteral("Adatbázis ellenőrzése"));
    IntegrityReport report = store->check(m_feedback);
    if (report.problems == 0) {
        QString error;
        // One step per table; the scale starts at 1, so the last table fills it.
        m_feedback.startProgress(rebuiltTables().size() + 1);
        for (const QString &name : rebuiltTables()) {
            m_feedback.stepProgress();
            const QString fileName = name + QStringLiteral(".DB");
            m_feedback.setStatus(QStringLiteral("Index készítés: ") + fileName);
            const TableDef *table = schema::table(name);
            Q_ASSERT(table);
            switch (rebuildTable(*store, *table, &error)) {
            case TableOutcome::Rebuilt:
                break;
            case TableOutcome::Damaged:
                // Damage the check did not see is reported with it, below.
                report.tables.append({name, 1});
                ++report.problems;
                break;
            case TableOutcome::Held:
                m_feedback.error(QStringLiteral("A(z) %1 táblát egy másik gép használja, ezért az indexei nem "
                                                "épültek újra. Zárja be a Lodrin programot minden gépen, és "
                                                "futtassa újra a karbantartást.\n%2")
                                     .arg(fileName, error));
                break;
            case TableOutcome::Failed:
                m_feedback.error(QStringLiteral("Ismeretlen hiba: ") + fileName + QLatin1Char('\n') + error);
                break;
            }
        }
    }
    if (report.problems == 0) {
        QString error;
        if (createLaterIndexes(*store, &error))
            m_feedback.info(QStringLiteral("Indexek újraépítése kész."));
        else
            m_feedback.error(QStringLiteral("Az új indexek létrehozása nem sikerült:\n") + error);
    } else {
        for (const auto &t : report.tables)
            m_feedback.log(QStringLiteral("Sérült tábla: %1, %2 hiba").arg(t.first).arg(t.second));
        m_feedback.error(report.message());
        if (m_feedback.ask(QStringLiteral("Menti az adatbázisból a még olvasható adatokat egy új adatbázisba?\n"
                                          "A sérült fájl dátummal ellátott néven a mappában marad.")))
            rescue(m_feedback, *store, path);
    }
    store->close();
    m_feedback.setStatus(QString());
    m_feedback.resetProgress();
}


void Maintenance::upgradeStructure(const QString &path)
{
    const std::unique_ptr<MaintainedStore> store = openStore(m_feedback, path, m_server);
    if (!store)
        return;
    QString error;
    m_feedback.startProgress(4);

    QStringList columns;
    if (!readColumns(*store, QStringLiteral("foglalas"), &columns, &error)) {
        store->close();
        m_feedback.resetProgress();
        m_feedback.generalError(error);
        return;
    }
    for (QString &c : columns)
        c = c.toUpper();
    m_feedback.stepProgress();

    static constexpr Addition kAdditions[] = {
        {"MEGJEGYZES", "ALTER TABLE foglalas ADD megjegyzes BLOB(0,1);"},
        {"AR_FOGL", "ALTER TABLE foglalas ADD ar_fogl FLOAT;"},
        {"AR_HELYSZIN", "ALTER TABLE foglalas ADD ar_helyszin FLOAT;"},
    };
    for (std::size_t i = 0; i < std::size(kAdditions); ++i) {
        if (!columns.contains(QLatin1String(kAdditions[i].column))) {
            // A failure is left unreported: the column stays missing and the
            // next run tries it again.
            QSqlQuery q(store->db());
            q.exec(store->addColumnSql(kAdditions[i]));
        }
        if (i + 1 < std::size(kAdditions))
            m_feedback.stepProgress();
    }
    // As with the columns, a failure is left unreported here: the index rebuild
    // makes the same indexes and says why it could not.
    createLaterIndexes(*store, &error);
    // Unlike an index, nothing else makes a missing table: its failure is told.
    if (!createLaterTables(*store, &error))
        m_feedback.error(QStringLiteral("Az új táblák létrehozása nem sikerült:\n") + error);

    store->close();
    m_feedback.info(QStringLiteral("Verzióváltás kész"));
    m_feedback.resetProgress();
    m_feedback.setStatus(QString());
}

bool Maintenance::importParadox(const QString &paradoxFolder, const QString &newFolder)
{
    QString error;
    if (!importParadoxFolder(m_feedback, paradoxFolder, newFolder, &error)) {
        m_feedback.log(QStringLiteral("Az átvétel nem sikerült: ") + error);
        m_feedback.error(QStringLiteral("Az átvétel nem sikerült, új adatmappa nem jött létre.\n") + error);
        return false;
    }
    m_feedback.info(QStringLiteral("Az átvétel kész. Az összesítő az új adatmappa atvetel.txt fájljában olvasható."));
    return true;
}

} // namespace lodrin
