#include "Maintenance.h"

#include "Database.h"
#include "Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <iterator>

namespace lodrin {
namespace {

QString engineMessage(const QSqlError &e)
{
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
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

// One table's indexes, all or nothing: a table that fails keeps the indexes it had.
bool rebuildTable(const QSqlDatabase &db, const TableDef &table, QString *error)
{
    QSqlQuery q(db);
    auto run = [&](const QString &sql) {
        if (q.exec(sql))
            return true;
        *error = engineMessage(q.lastError());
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

// The problems PRAGMA integrity_check finds, or none.
QStringList integrityProblems(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA integrity_check(20)")))
        return {engineMessage(q.lastError())};
    QStringList lines;
    while (q.next())
        lines.append(q.value(0).toString());
    if (lines == QStringList{QStringLiteral("ok")})
        return {};
    return lines;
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
    QString error;
    // One step per table; the scale starts at 1, so the last table fills it.
    m_feedback.startProgress(rebuiltTables().size() + 1);
    for (const QString &name : rebuiltTables()) {
        m_feedback.stepProgress();
        const QString fileName = name + QStringLiteral(".DB");
        m_feedback.setStatus(QStringLiteral("Index készítés: ") + fileName);
        const TableDef *table = schema::table(name);
        Q_ASSERT(table);
        if (!rebuildTable(connection.db(), *table, &error))
            m_feedback.error(QStringLiteral("Ismeretlen hiba: ") + fileName + QLatin1Char('\n') + error);
    }

    m_feedback.setStatus(QStringLiteral("Adatbázis ellenőrzése"));
    const QStringList problems = integrityProblems(connection.db());
    if (!problems.isEmpty())
        m_feedback.error(QStringLiteral("Az adatbázis ellenőrzése hibát talált:\n")
                         + problems.join(QLatin1Char('\n')));

    m_feedback.info(QStringLiteral("Indexek újraépítése kész."));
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

    connection.close();
    m_feedback.info(QStringLiteral("Verzióváltás kész"));
    m_feedback.resetProgress();
    m_feedback.setStatus(QString());
}

} // namespace lodrin
