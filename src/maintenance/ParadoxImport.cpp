/*
 * Copies the tables of an old Paradox folder into a new store and writes a summary of what was
 * taken, left out or found inconsistent. importParadoxFolder() checks both folder names and the
 * user table, then gives newstore::build() a callback that runs Importer::run() and, if that
 * succeeds, writeSummary(). The order matters: run() opens the list files and collects the
 * per-table results that writeSummary() uses up. Rows with an unusable key are skipped and listed,
 * while other failures end the import through `error`. The log reaches the window only after the
 * build has succeeded.
 */
#include "maintenance/ParadoxImport.h"

#include "datastore/Database.h"
#include "datastore/Format.h"
#include "maintenance/MaintenanceFeedback.h"
#include "datastore/NewStore.h"
#include "paradox/ParadoxTable.h"
#include "datastore/Password.h"
#include "datastore/Schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace lodrin {
namespace {

using paradox::ParadoxTable;

const QString kSummaryFile = QStringLiteral("atvetel.txt");
// Lines of each list of the summary that the log shows; the file holds them all.
constexpr int kLoggedLines = 100;
const QString kUsers = QStringLiteral("felhasznalo");
const QString kPassword = QStringLiteral("jelszo");
// Both the name of the table and of the column by which other tables refer to it, so it serves as
// a table name and as an argument of position().
const QString kPlaces = QStringLiteral("ugyfel");
// The tables whose rows belong to a place through their `ugyfel` column.
const QStringList kPlaceRows{QStringLiteral("foglalas"), QStringLiteral("ugyf_megj"), QStringLiteral("megj")};

// Fixed notation keeps large sums out of exponent form: 1234.5 becomes 1234.50.
QString money(double value)
{
    return QString::number(value, 'f', 2);
}

// One is kept for each table of the schema, found or not. After a complete copy, `read` less
// `written` is the number of rows in the left-out list; orphan rows count as written.
struct TableResult
{
    QString name;
    QString file;          // empty: the old folder has no such table
    int read = 0;
    int written = 0;
    QStringList missing;   // columns the old table lacks, left blank
};

// One list of the summary. A damaged folder can list millions of rows, so
// its lines go to a file of their own in the new folder as they come, and
// are copied into the summary at the end.
class SummaryList
{
public:
    explicit SummaryList(const QString &title) : m_title(title) {}

    bool open(const QString &path, QString *error)
    {
        // Opened for reading too, because moveTo() reads the lines back through the same file
        // object.
        m_file.setFileName(path);
        if (m_file.open(QIODevice::ReadWrite | QIODevice::Truncate))
            return true;
        *error = QStringLiteral("Az összesítő nem írható: %1").arg(m_file.errorString());
        return false;
    }

    bool add(const QString &item, QString *error)
    {
        // The length is compared in bytes after the UTF-8 conversion, as accented letters take
        // more than one. A short write counts as a failure.
        const QByteArray line = QStringLiteral("  %1\n").arg(item).toUtf8();
        ++m_count;
        if (m_file.write(line) == line.size())
            return true;
        *error = QStringLiteral("Az összesítő nem írható: %1").arg(m_file.errorString());
        return false;
    }

    // The title with the count, then every line, into `out`; the first
    // kLoggedLines into `log` as well. The list's own file goes.
    bool moveTo(QFile &out, QStringList &log, QString *error)
    {
        // The count is final only now, which is why the title cannot be written ahead of the
        // lines. With 250 lines the log gets the first 100 and a note about 150 more, while `out`
        // gets all 250.
        const QString title = QStringLiteral("%1: %2").arg(m_title).arg(m_count);
        log << QString() << title;
        // Flushing brings a failed write to light before the lines are read back from the start.
        bool ok = out.write('\n' + title.toUtf8() + '\n') >= 0 && m_file.flush() && m_file.seek(0);
        // readLine() keeps the line break that add() wrote; chopped(1) takes it off, as each log
        // entry is a line by itself.
        for (int i = 0; ok && i < kLoggedLines && !m_file.atEnd(); ++i)
            log << QString::fromUtf8(m_file.readLine()).chopped(1);
        if (m_count > kLoggedLines)
            log << QStringLiteral("  … és további %1 sor: a teljes lista az %2 fájlban olvasható.").arg(m_count - kLoggedLines).arg(kSummaryFile);
        QByteArray chunk;
        // Back to the start, since the log's lines have moved the position. Copying in pieces of 1
        // MiB keeps the memory use level however long the list is.
        for (ok = ok && m_file.seek(0); ok && !(chunk = m_file.read(1 << 20)).isEmpty();)
            ok = out.write(chunk) == chunk.size();
        // An error of the summary file is reported first, otherwise that of the list. remove()
        // closes the list's file before deleting it.
        if (!ok || !m_file.remove()) {
            *error = QStringLiteral("Az összesítő nem írható: %1")
                         .arg((out.error() != QFileDevice::NoError ? out : m_file).errorString());
            return false;
        }
        return true;
    }

private:
    QString m_title;
    QFile m_file;
    qint64 m_count = 0;
};

// Good for one import only: the results, the known places and the lists grow during run() and are
// not cleared.
class Importer
{
public:
    Importer(MaintenanceFeedback &feedback, const QString &from) : m_feedback(feedback), m_from(from)
    {
        // Names match without regard to case: UGYFEL.DB, ugyfel.db and Ugyfel.DB are one table.
        // Folders, pipes and broken links are listed too: what stands in a
        // table's place is refused by name, never taken for a missing table.
        for (const QString &name : m_from.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
            m_files.insert(name.toLower(), name);
    }

    // Gives the name as it is spelled on disk, or an empty string when there is none:
    // file("ugyfel", ".db") may give UGYFEL.DB. The keys are lower case and the arguments are not
    // converted, so both must be passed in lower case.
    QString file(const QString &table, const char *extension) const
    {
        return m_files.value(table + QLatin1String(extension));
    }

    // Builds the tables into `db` and the summary's lists beside it in `folder`.
    bool run(QSqlDatabase &db, const QString &folder, QString *error);
    // Writes the summary to `path`, the lines the log shows into `log`.
    bool writeSummary(const QString &path, const QString &to, QStringList *log, QString *error);

private:
    bool copyTable(QSqlDatabase &db, const TableDef &table, TableResult &result, QString *error);
    bool setCounter(QSqlDatabase &db, const QString &table, qint64 value, QString *error);
    bool findTotalsMismatch(QSqlDatabase &db, QString *error);

    MaintenanceFeedback &m_feedback;
    QDir m_from;
    QHash<QString, QString> m_files;
    QList<TableResult> m_results;
    // Keys of the places that were really written, so a row pointing to a place that was left out
    // counts as an orphan as well. Looking here spares a query for each row.
    QSet<qint64> m_places;
    SummaryList m_leftOut{QStringLiteral("Kimaradt sorok (üres vagy ismétlődő kulcs)")};
    SummaryList m_orphans{QStringLiteral("Nem létező szálláshelyhez tartozó sorok (átvéve)")};
    SummaryList m_totals{
        QStringLiteral("Szálláshelyek, amelyek összesítője eltér a foglalásaik összegétől (a tárolt érték maradt)")};
};

bool Importer::run(QSqlDatabase &db, const QString &folder, QString *error)
{
    const QDir dir(folder);
    // The lists are opened before the first row is copied, since copyTable() may add to them at
    // any record.
    if (!m_leftOut.open(dir.filePath(QStringLiteral(".kimaradt")), error)
        || !m_orphans.open(dir.filePath(QStringLiteral(".arva")), error)
        || !m_totals.open(dir.filePath(QStringLiteral(".elteres")), error))
        return false;
    // Only tables that exist take a step. With 5 found, the scale runs from 1 to 7: the tables
    // bring it to 6 and the indexes to 7.
    int present = 0;
    for (const TableDef &t : schema::tables())
        present += file(t.name, ".db").isEmpty() ? 0 : 1;
    // One step per table, one for the indexes; the scale starts at 1.
    m_feedback.startProgress(present + 2);
    // The schema's order decides which places are known when a row is checked: `ugyfel` has to be
    // copied before the tables of kPlaceRows, or their rows would all be listed as orphans.
    for (const TableDef &t : schema::tables()) {
        TableResult result;
        result.name = t.name;
        result.file = file(t.name, ".db");
        if (!result.file.isEmpty()) {
            m_feedback.stepProgress();
            m_feedback.setStatus(QStringLiteral("Átvétel: ") + result.file);
            if (!copyTable(db, t, result, error))
                return false;
        }
        m_results.append(result);
        // The table itself is there (checked before anything was built); its rows may not be.
        if (t.name == kUsers && result.written == 0) {
            *error = QStringLiteral("A(z) %1 tábla egyetlen felhasználót sem tartalmaz: "
                                    "az új adatmappába senki sem tudna belépni.")
                         .arg(result.file);
            return false;
        }
    }
    // Compares sums over two tables, so it has to wait until both are filled.
    if (!findTotalsMismatch(db, error))
        return false;
    // The indexes are made once every row is in (NewStore.h).
    m_feedback.stepProgress();
    m_feedback.setStatus(QStringLiteral("Indexek készítése"));
    return true;
}

// Matches the columns by name, prepares one INSERT for those found, and runs it for each record. A
// bad key costs a single row; an unreadable table or a failed write ends the import.
bool Importer::copyTable(QSqlDatabase &db, const TableDef &table, TableResult &result, QString *error)
{
    ParadoxTable px(m_from.filePath(result.file));
    // The memo file is named before open(), and only when the folder has one.
    if (const QString memo = file(table.name, ".mb"); !memo.isEmpty())
        px.setMemoFile(m_from.filePath(memo));
    if (!px.open(error))
        return false;

    // The two lists run in parallel: columns[i] is the store's column for field number wanted[i].
    // If the store has a, b, c and the old table has c as field 0 and a as field 2, `columns` is
    // a, c, `wanted` is 2, 0, and b is reported missing. Old fields that the schema does not know
    // are never asked for.
    QList<const ColumnDef *> columns;
    QList<int> wanted;
    for (const ColumnDef &c : table.columns) {
        const int i = px.fieldIndex(c.name);
        if (i < 0) {
            result.missing.append(c.name);
            continue;
        }
        columns.append(&c);
        wanted.append(i);
    }
    // The result indexes `columns`, and so the values of a record and the placeholders of the
    // INSERT; it is not the field number in the old table.
    const auto position = [&](const QString &name) {
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i]->name == name)
                return i;
        return -1;
    };
    // Without its key no row of a table could be taken: a table that lacks
    // it, or has none of its columns at all, is damaged, not old.
    QList<int> key;
    for (const QString &k : table.primaryKey) {
        key.append(position(k));
        if (key.last() < 0) {
            *error = QStringLiteral("A(z) %1 fájlból hiányzik a(z) %2 kulcsoszlop, így egyetlen sora sem vehető át.")
                         .arg(result.file, k);
            return false;
        }
    }
    // Reached only by a table without a primary key, as the loop above has already refused a keyed
    // one.
    if (columns.isEmpty()) {
        *error = QStringLiteral("A(z) %1 fájl egyetlen oszlopa sem egyezik a(z) %2 tábla oszlopaival.").arg(result.file, table.name);
        return false;
    }
    // From here on -1 means that the special handling does not apply, either because this is
    // another table or because the old one lacks the column.
    const int password = table.name == kUsers ? position(kPassword) : -1;
    const bool autoKey = table.primaryKey.size() == 1 && table.column(table.primaryKey.first())->type == FieldType::AutoInc;
    const int place = kPlaceRows.contains(table.name) ? position(kPlaces) : -1;
    const bool isPlaces = table.name == kPlaces;

    QStringList names, marks;
    for (const ColumnDef *c : std::as_const(columns)) {
        names.append(c->name);
        marks.append(QStringLiteral("?"));
    }
    // Prepared once for the table; each record only binds new values to the same placeholders.
    QSqlQuery insert(db);
    if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table.name, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))))) {
        *error = engineMessage(insert.lastError());
        return false;
    }
    // Names a row in the lists by its key as it was read, with a key of several columns joined by
    // commas, such as "a = 1, b = 2".
    const auto keyText = [&](const QVariantList &values) {
        QStringList parts;
        for (int i = 0; i < key.size(); ++i)
            parts.append(QStringLiteral("%1 = %2").arg(table.primaryKey[i], values[key[i]].toString()));
        return parts.join(QStringLiteral(", "));
    };

    qint64 maxKey = 0;
    const bool ok = px.readRecords(wanted, [&](int number, const QVariantList &values, QString *why) {
        // Counted before any check, so that skipped rows show up in the summary as the gap between
        // read and written.
        ++result.read;
        const QString where = QStringLiteral("%1 %2. rekord").arg(result.file).arg(number);
        // One empty part is enough to leave the row out. This must come before the insert, because
        // SQLite would give a null integer primary key a number of its own. When the line is
        // listed, add() returns true and the reading goes on.
        for (int k : std::as_const(key)) {
            if (values[k].isNull())
                return m_leftOut.add(QStringLiteral("%1: üres kulcs (%2)").arg(where, table.primaryKey.join(QStringLiteral(", "))), why);
        }
        for (int i = 0; i < columns.size(); ++i)
            insert.bindValue(i, format::toStorage(columns[i]->type, values[i]));
        // The new store never holds a password readable: each goes in in the stored form.
        if (password >= 0 && !values[password].isNull()) {
            // The loop above has already bound the password as it was read, so this binding has to
            // come after it to replace it. An empty hash stops the import rather than storing the
            // text.
            const QString hashed = password::hash(values[password].toString());
            if (hashed.isEmpty()) {
                *why = QStringLiteral("%1: a jelszó nem alakítható át tárolt formára.").arg(where);
                return false;
            }
            insert.bindValue(password, hashed);
        }
        // The low byte of SQLite's extended code is the basic one: 1555, a primary key violation,
        // is 6 * 256 + 19, so the mask gives 19. Of rows with the same key the first one read
        // stays and the later ones are listed.
        if (!insert.exec()) {
            // The only constraint of the new tables is the primary key.
            if ((insert.lastError().nativeErrorCode().toInt() & 0xff) == 19)
                return m_leftOut.add(QStringLiteral("%1: ismétlődő kulcs (%2)").arg(where, keyText(values)), why);
            *why = QStringLiteral("%1 nem írható az új adatbázisba: %2").arg(where, engineMessage(insert.lastError()));
            return false;
        }
        ++result.written;
        if (autoKey)
            maxKey = qMax(maxKey, values[key.first()].toLongLong());
        // Noted only after the insert succeeded; a place that was skipped must not pass as
        // existing.
        if (isPlaces && !key.isEmpty())
            m_places.insert(values[key.first()].toLongLong());
        // The row is already in the store and stays there; it is only listed. An empty owner is
        // treated like an unknown one.
        if (place >= 0 && (values[place].isNull() || !m_places.contains(values[place].toLongLong()))) {
            const QString owner = values[place].isNull() ? QStringLiteral("üres") : values[place].toString();
            return m_orphans.add(QStringLiteral("%1 (%2): a(z) %3 szálláshely nem létezik").arg(where, keyText(values), owner), why);
        }
        return true;
    }, error);
    // The counter is set only after all records went in. The old table's own counter may be higher
    // than any key left in it, when its last rows had been deleted.
    return ok && (!autoKey || setCounter(db, table.name, qMax(maxKey, px.autoIncrement()), error));
}

// The next key the store gives is past both the highest key copied and the
// old table's own counter, so no key is ever given twice.
bool Importer::setCounter(QSqlDatabase &db, const QString &table, qint64 value, QString *error)
{
    // Without keys and without an old counter there is nothing to carry over, and the numbering
    // starts as in any new table.
    if (value <= 0)
        return true;
    QSqlQuery q(db);
    // MAX keeps the counter from going backwards. With 40 as the highest key copied and 57 as the
    // old counter, 57 is stored and the next new row gets 58.
    q.prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = ?"));
    q.addBindValue(value);
    q.addBindValue(table);
    bool ok = q.exec();
    // SQLite adds a table's row here at its first insert, so a table that came over empty has none
    // yet and its counter must be inserted.
    if (ok && q.numRowsAffected() == 0) {
        q.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"));
        q.addBindValue(table);
        q.addBindValue(value);
        ok = q.exec();
    }
    if (!ok)
        *error = engineMessage(q.lastError());
    return ok;
}

// Lists the places whose stored totals differ from the sums of their bookings and changes neither.
// The outer join keeps places without bookings, whose sums count as 0. Differences below 0.005 are
// passed over as rounding: 100.00 against 100.004 is not listed, 100.00 against 100.01 is.
bool Importer::findTotalsMismatch(QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    // The rows are read once from front to back, so the query need not keep them in memory.
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "SELECT u.ugyfel, u.sorszam, u.ugyfel_nev, IFNULL(u.ossz_dij, 0), IFNULL(u.ossz_jut, 0), "
            "IFNULL(s.dij, 0), IFNULL(s.jut, 0) FROM ugyfel u LEFT JOIN "
            "(SELECT ugyfel, SUM(ossz_dij) AS dij, SUM(ossz_jut) AS jut FROM foglalas GROUP BY ugyfel) s "
            "ON s.ugyfel = u.ugyfel "
            "WHERE ABS(IFNULL(u.ossz_dij, 0) - IFNULL(s.dij, 0)) >= 0.005 "
            "OR ABS(IFNULL(u.ossz_jut, 0) - IFNULL(s.jut, 0)) >= 0.005 ORDER BY u.ugyfel"))) {
        *error = engineMessage(q.lastError());
        return false;
    }
    while (q.next()) {
        // The query gives both stored totals first and both sums after them, while the text pairs
        // each total with its sum; hence the order 3, 5, 4, 6.
        const QString line = QStringLiteral("ugyfel = %1 (sorszám %2, %3): össz.díj %4, a foglalásoké %5; "
                                            "össz.jutalék %6, a foglalásoké %7")
                                 .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                      money(q.value(3).toDouble()), money(q.value(5).toDouble()),
                                      money(q.value(4).toDouble()), money(q.value(6).toDouble()));
        if (!m_totals.add(line, error))
            return false;
    }
    return true;
}

bool Importer::writeSummary(const QString &path, const QString &to, QStringList *log, QString *error)
{
    *log = QStringList{
        QStringLiteral("Átvétel Paradox adatmappából: %1").arg(QDir::toNativeSeparators(m_from.path())),
        QStringLiteral("Új adatmappa: %1").arg(QDir::toNativeSeparators(to)),
        QStringLiteral("Időpont: %1").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"))),
        QString(),
        QStringLiteral("Táblák (beolvasott / átvett sorok):"),
    };
    // A line reads like "UGYFEL.DB: 120 / 118" when two of 120 rows were left out.
    for (const TableResult &r : std::as_const(m_results)) {
        if (r.file.isEmpty()) {
            log->append(QStringLiteral("  %1: nincs a Paradox mappában, üresen jött létre").arg(r.name));
            continue;
        }
        QString line = QStringLiteral("  %1: %2 / %3").arg(r.file).arg(r.read).arg(r.written);
        if (!r.missing.isEmpty())
            line += QStringLiteral(" (hiányzó oszlopok, üresen maradtak: %1)").arg(r.missing.join(QStringLiteral(", ")));
        log->append(line);
    }
    // The head of the summary is the head of the log; the lists follow.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(log->join(QLatin1Char('\n')).toUtf8() + '\n') < 0) {
        *error = QStringLiteral("Az összesítő nem írható: %1").arg(file.errorString());
        return false;
    }
    // Each list deletes its own file once copied, so after success only the summary is left of
    // them. The first failure ends the chain with its message in `error`.
    if (!m_leftOut.moveTo(file, *log, error) || !m_orphans.moveTo(file, *log, error) || !m_totals.moveTo(file, *log, error))
        return false;
    // Buffered text may fail to reach the disk only here; left to the destructor, such a failure
    // would go unnoticed.
    if (!file.flush()) {
        *error = QStringLiteral("Az összesítő nem írható: %1").arg(file.errorString());
        return false;
    }
    return true;
}

} // namespace

// Every check that needs no table contents comes before the build, so a wrong folder or a missing
// user table is refused before anything is created.
bool importParadoxFolder(MaintenanceFeedback &feedback, const QString &paradoxFolder, const QString &newFolder,
                         QString *error)
{
    const QString from = QDir::fromNativeSeparators(paradoxFolder);
    if (!QFileInfo(from).isDir()) {
        *error = QStringLiteral("A Paradox adatmappa nem létezik: %1").arg(QDir::toNativeSeparators(paradoxFolder));
        return false;
    }
    if (newFolder.trimmed().isEmpty()) {
        *error = QStringLiteral("Nincs megadva az új adatmappa.");
        return false;
    }
    Importer importer(feedback, from);
    if (importer.file(kUsers, ".db").isEmpty()) {
        *error = QStringLiteral("A Paradox mappában nincs felhasználói tábla (felhasznalo.DB): "
                                "az új adatmappába senki sem tudna belépni.");
        return false;
    }

    const auto target = newstore::Target::folder(newFolder, newstore::Target::Indexes::AfterFill);
    QStringList log;
    // The summary goes into the folder that the build hands over, but it names the one the user
    // typed, made absolute. Because of the && a failed copy writes no summary.
    const bool ok = newstore::build(target, [&](QSqlDatabase &db, const QString &folder, QString *message) {
        return importer.run(db, folder, message)
               && importer.writeSummary(QDir(folder).filePath(kSummaryFile),
                                        QFileInfo(QDir::fromNativeSeparators(newFolder)).absoluteFilePath(), &log,
                                        message);
    }, error);
    // Cleared after success and failure alike, so the window does not keep showing the last
    // table's name.
    feedback.setStatus(QString());
    feedback.resetProgress();
    if (!ok)
        return false;
    for (const QString &line : std::as_const(log))
        feedback.log(line);
    return true;
}

} // namespace lodrin
