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

#include <iterator>
#include <limits>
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

// The procedure's own connection, open only while the procedure runs.
class Connection
{
public:
    ~Connection() { close(); }

    bool open(const QString &folder, QString *error)
    {
        const QString file = QFileInfo(QDir(QDir::fromNativeSeparators(folder)).filePath(
                                           QString::fromLatin1(Database::kFileName)))
                                 .absoluteFilePath();
        // mode=rw: a folder without a store must stay without one, so SQLite
        // may open the file but never create it.
        QUrl uri = QUrl::fromLocalFile(file);
        uri.setQuery(QStringLiteral("mode=rw"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
            db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
            m_added = true;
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

    QSqlDatabase db() const { return QSqlDatabase::database(name(), false); }

private:
    static QString name() { return QString::fromLatin1(Maintenance::kConnectionName); }

    bool m_added = false;
};

bool indexExists(const QSqlDatabase &db, const QString &name)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
    q.addBindValue(name);
    return q.exec() && q.next();
}

// One table's indexes, all or nothing: a table that fails keeps the indexes it
// had. `damaged` tells that it failed because the file is damaged.
bool rebuildTable(const QSqlDatabase &db, const TableDef &table, QString *error, bool *damaged)
{
    QSqlQuery q(db);
    auto run = [&](const QString &sql) {
        if (q.exec(sql))
            return true;
        *error = engineMessage(q.lastError());
        *damaged = isDamage(q.lastError());
        return false;
    };
    // IMMEDIATE: a store in use fails here, before anything is dropped.
    if (!run(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    // The engine's own message for a table the folder lacks.
    bool ok = run(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(table.name));
    for (const IndexDef &index : table.indexes)
        ok = ok && run(QStringLiteral("DROP INDEX IF EXISTS %1").arg(index.name));
    // With the named ones gone, this rebuilds the primary key and our helpers only.
    ok = ok && run(QStringLiteral("REINDEX %1").arg(table.name));
    for (const IndexDef &index : table.helperIndexes)
        ok = ok && (indexExists(db, index.name) || run(schema::createIndexSql(table, index)));
    for (const IndexDef &index : table.indexes)
        ok = ok && run(schema::createIndexSql(table, index));
    ok = ok && run(QStringLiteral("COMMIT"));
    if (!ok)
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    return ok;
}

// The indexes that came after the first layout, made where the store lacks
// them (the tables' other indexes are left as they are), in one transaction.
bool createLaterIndexes(const QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    auto run = [&](const QString &sql) {
        if (q.exec(sql))
            return true;
        *error = engineMessage(q.lastError());
        return false;
    };
    if (!run(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    bool ok = true;
    for (const TableDef &table : schema::tables())
        for (const IndexDef &index : table.helperIndexes)
            if (index.addedLater)
                ok = ok && (indexExists(db, index.name) || run(schema::createIndexSql(table, index)));
    ok = ok && run(QStringLiteral("COMMIT"));
    if (!ok)
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    return ok;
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
bool readColumns(const QSqlDatabase &db, const QString &table, QStringList *columns, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        *error = engineMessage(q.lastError());
        return false;
    }
    while (q.next())
        columns->append(q.value(1).toString());
    if (!columns->isEmpty())
        return true;
    // table_info is silent about a missing table; a select names the fault.
    if (!q.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(table)))
        *error = engineMessage(q.lastError());
    else
        *error = QStringLiteral("no such table: %1").arg(table);
    return false;
}

// The folder must exist; the store in it is opened, never created.
bool openStore(MaintenanceFeedback &feedback, const QString &path, Connection &connection)
{
    if (!QFileInfo(QDir::fromNativeSeparators(path)).isDir()) {
        feedback.error(QStringLiteral("Nem létező adatbázis mappa."));
        return false;
    }
    QString error;
    if (!connection.open(path, &error)) {
        feedback.generalError(error);
        return false;
    }
    return true;
}

// Offered when the check fails: a new store of the current layout with every
// row that can still be read takes the damaged one's place, which keeps its
// bytes under a dated name.
void rescue(MaintenanceFeedback &feedback, Connection &connection, const QString &path)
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
            copied = TableCopy(connection.db(), to, table).run(&result, message);
            if (!copied)
                break;
            feedback.log(copiedLine(table.name, result));
        }
        // The damaged store is let go before its file is renamed.
        connection.close();
        return copied;
    }, &error);
    connection.close();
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
    Connection connection;
    if (!openStore(m_feedback, path, connection))
        return;
    // The check comes first: a damaged store is not written to, so the file
    // the rescue keeps is the store as it was.
    m_feedback.setStatus(QStringLiteral("Adatbázis ellenőrzése"));
    IntegrityReport report = checkIntegrity(connection.db());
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
            bool damaged = false;
            // Damage the check did not see is reported with it, below.
            if (!rebuildTable(connection.db(), *table, &error, &damaged)) {
                if (damaged) {
                    report.tables.append({name, 1});
                    ++report.problems;
                } else {
                    m_feedback.error(QStringLiteral("Ismeretlen hiba: ") + fileName + QLatin1Char('\n') + error);
                }
            }
        }
    }
    if (report.problems == 0) {
        QString error;
        if (createLaterIndexes(connection.db(), &error))
            m_feedback.info(QStringLiteral("Indexek újraépítése kész."));
        else
            m_feedback.error(QStringLiteral("Az új indexek létrehozása nem sikerült:\n") + error);
    } else {
        for (const auto &t : report.tables)
            m_feedback.log(QStringLiteral("Sérült tábla: %1, %2 hiba").arg(t.first).arg(t.second));
        m_feedback.error(report.message());
        if (m_feedback.ask(QStringLiteral("Menti az adatbázisból a még olvasható adatokat egy új adatbázisba?\n"
                                          "A sérült fájl dátummal ellátott néven a mappában marad.")))
            rescue(m_feedback, connection, path);
    }
    connection.close();
    m_feedback.setStatus(QString());
    m_feedback.resetProgress();
}


void Maintenance::upgradeStructure(const QString &path)
{
    Connection connection;
    if (!openStore(m_feedback, path, connection))
        return;
    QString error;
    m_feedback.startProgress(4);

    QStringList columns;
    if (!readColumns(connection.db(), QStringLiteral("foglalas"), &columns, &error)) {
        connection.close();
        m_feedback.resetProgress();
        m_feedback.generalError(error);
        return;
    }
    for (QString &c : columns)
        c = c.toUpper();
    m_feedback.stepProgress();

    struct Addition
    {
        const char *column;
        const char *sql;
    };
    static constexpr Addition kAdditions[] = {
        {"MEGJEGYZES", "ALTER TABLE foglalas ADD megjegyzes BLOB(0,1);"},
        {"AR_FOGL", "ALTER TABLE foglalas ADD ar_fogl FLOAT;"},
        {"AR_HELYSZIN", "ALTER TABLE foglalas ADD ar_helyszin FLOAT;"},
    };
    for (std::size_t i = 0; i < std::size(kAdditions); ++i) {
        if (!columns.contains(QLatin1String(kAdditions[i].column))) {
            // A failure is left unreported: the column stays missing and the
            // next run tries it again.
            QSqlQuery q(connection.db());
            q.exec(QString::fromLatin1(kAdditions[i].sql));
        }
        if (i + 1 < std::size(kAdditions))
            m_feedback.stepProgress();
    }
    // As with the columns, a failure is left unreported here: the index rebuild
    // makes the same indexes and says why it could not.
    createLaterIndexes(connection.db(), &error);

    connection.close();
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
