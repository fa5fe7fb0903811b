#include "PagedQuery.h"

#include "Database.h"
#include "Format.h"
#include "ResultColumns.h"

#include <sqlite3.h>

namespace lodrin {
namespace {

constexpr int kKeptPages = 16;

sqlite3 *handleOf(Database &db)
{
    return Database::rawHandle(db.connection());
}

FieldType engineType(sqlite3_stmt *stmt, int column)
{
    const char *declared = sqlite3_column_decltype(stmt, column);
    if (!declared)
        return FieldType::Text;
    const QByteArray d = QByteArray(declared).toUpper();
    if (d.contains("INT"))
        return FieldType::Integer;
    if (d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB"))
        return FieldType::Float;
    return FieldType::Text;
}

QVariant columnValue(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)), sqlite3_column_bytes(stmt, column));
    default: return QVariant();
    }
}

// The statement as the operand of "FROM (…)": without a closing ";", and on
// lines of its own so that a trailing "--" comment cannot swallow the ")".
QString asSubquery(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql = sql.chopped(1).trimmed();
    return QStringLiteral("SELECT count(*) FROM (\n%1\n)").arg(sql);
}

// Whether only blanks and comments stand between `at` and `end`.
bool onlyBlanksFrom(sqlite3 *raw, const char *at, const char *end)
{
    while (at < end) {
        sqlite3_stmt *next = nullptr;
        const char *tail = nullptr;
        const bool blank = sqlite3_prepare_v2(raw, at, int(end - at), &next, &tail) == SQLITE_OK && !next;
        sqlite3_finalize(next);
        if (!blank || tail <= at)
            return blank;
        at = tail; // past an empty statement (";")
    }
    return true;
}

} // namespace

PagedQuery::PagedQuery(Database &db, QObject *parent) : Dataset(parent), m_db(db)
{
    connect(&m_db, &Database::closing, this, &PagedQuery::close);
}

PagedQuery::~PagedQuery()
{
    finalize();
}

bool PagedQuery::open()
{
    close();
    m_lastError.clear();
    sqlite3 *raw = handleOf(m_db);
    if (!raw)
        return fail(QStringLiteral("Az adatbázis nincs megnyitva."));
    const QByteArray utf8 = m_sql.toUtf8();
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(raw, utf8.constData(), int(utf8.size()), &m_stmt, &tail) != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(raw));
        finalize();
        return fail(error);
    }
    if (!m_stmt)
        return fail(QStringLiteral("Üres SQL utasítás."));
    // A statement after the query would never run: the text is refused whole.
    if (!onlyBlanksFrom(raw, tail, utf8.constData() + utf8.size())) {
        finalize();
        return fail(QStringLiteral("A lekérdezés után más utasítás is áll; egyszerre egy lekérdezés futtatható."));
    }
    if (!sqlite3_stmt_readonly(m_stmt)) {
        finalize();
        return fail(QStringLiteral("Csak adatokat olvasó lekérdezés nyitható meg eredményként."));
    }

    const int columns = sqlite3_column_count(m_stmt);
    QStringList engineNames;
    for (int i = 0; i < columns; ++i)
        engineNames.append(QString::fromUtf8(sqlite3_column_name(m_stmt, i)));
    const QStringList names = uniqueColumnNames(engineNames);
    QVector<Field> fields;
    for (int i = 0; i < columns; ++i) {
        Field f;
        f.name = names.at(i);
        f.type = resultColumnType(engineNames.at(i), engineType(m_stmt, i));
        fields.append(f);
    }
    setFields(fields);

    QString error;
    if (!count(&error)) {
        finalize();
        setFields({});
        return fail(error);
    }
    setState(State::Browse);
    m_index = m_count == 0 ? -1 : 0;
    m_eof = m_bof = m_count == 0;
    announceRowsReset();
    loadCurrent();
    return true;
}

bool PagedQuery::count(QString *error)
{
    sqlite3 *raw = handleOf(m_db);
    // Counting through a subquery lets the engine skip reading the rows (a
    // whole table is counted from its tree alone); a statement that cannot
    // stand as a subquery is counted by stepping through it.
    sqlite3_stmt *counter = nullptr;
    const QByteArray utf8 = asSubquery(m_sql).toUtf8();
    if (sqlite3_prepare_v2(raw, utf8.constData(), int(utf8.size()), &counter, nullptr) == SQLITE_OK && counter) {
        const int rc = sqlite3_step(counter);
        if (rc == SQLITE_ROW) {
            m_count = int(sqlite3_column_int64(counter, 0));
            sqlite3_finalize(counter);
            return true;
        }
        sqlite3_finalize(counter);
    } else if (counter) {
        sqlite3_finalize(counter);
    }

    int rows = 0;
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW)
        ++rows;
    if (rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errmsg(raw));
        return false;
    }
    sqlite3_reset(m_stmt);
    m_stmtRow = 0;
    m_count = rows;
    return true;
}

void PagedQuery::close()
{
    if (!isOpen())
        return;
    finalize();
    m_pages.clear();
    m_recent.clear();
    m_count = 0;
    m_buffer.clear();
    m_index = -1;
    setState(State::Inactive);
    announceRowsReset();
}

void PagedQuery::finalize()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_stmtRow = 0;
}

const PagedQuery::Page *PagedQuery::page(int number)
{
    if (auto it = m_pages.constFind(number); it != m_pages.constEnd()) {
        m_recent.removeOne(number);
        m_recent.append(number);
        return &*it;
    }
    if (!m_stmt)
        return nullptr;
    const int firstRow = number * kPageRows;
    if (m_stmtRow > firstRow) {
        sqlite3_reset(m_stmt);
        m_stmtRow = 0;
    }
    sqlite3 *raw = handleOf(m_db);
    int rc = SQLITE_ROW;
    while (m_stmtRow < firstRow && (rc = sqlite3_step(m_stmt)) == SQLITE_ROW)
        ++m_stmtRow;
    Page rows;
    const int columns = int(m_fields.size());
    while (rc == SQLITE_ROW && rows.size() < kPageRows && (rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
        QVector<QVariant> row(columns);
        for (int i = 0; i < columns; ++i)
            row[i] = format::fromStorage(m_fields.at(i).type, columnValue(m_stmt, i));
        applyCalculated(row);
        rows.append(std::move(row));
        ++m_stmtRow;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // The next read starts the statement again.
        m_lastError = QString::fromUtf8(sqlite3_errmsg(raw));
        sqlite3_reset(m_stmt);
        m_stmtRow = 0;
        return nullptr;
    }
    if (m_recent.size() >= kKeptPages)
        m_pages.remove(m_recent.takeFirst());
    m_recent.append(number);
    return &*m_pages.insert(number, std::move(rows));
}

QVariant PagedQuery::valueAt(int row, int field)
{
    if (row < 0 || row >= m_count || field < 0 || field >= m_fields.size())
        return QVariant();
    const Page *p = page(row / kPageRows);
    const int at = row % kPageRows;
    return p && at < p->size() ? p->at(at).at(field) : QVariant();
}

QVector<QVariant> PagedQuery::readRow(int index)
{
    const Page *p = index >= 0 && index < m_count ? page(index / kPageRows) : nullptr;
    const int at = index % kPageRows;
    return p && at < p->size() ? p->at(at) : QVector<QVariant>(m_fields.size());
}

} // namespace lodrin
