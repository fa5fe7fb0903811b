#include "PagedQuery.h"

#include "Database.h"
#include "Format.h"
#include "ResultColumns.h"

#include <sqlite3.h>

#include <algorithm>

namespace lodrin {
namespace {

constexpr int kKeptPages = 64;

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

// Counts the rows of `sql` on `raw`. Through a subquery the engine may skip
// reading the rows (a whole table is counted from its tree alone); a
// statement that cannot stand as a subquery is counted by stepping through it.
bool countRows(sqlite3 *raw, const QString &sql, int *rows, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray counting = asSubquery(sql).toUtf8();
    const bool subquery =
        sqlite3_prepare_v2(raw, counting.constData(), int(counting.size()), &stmt, nullptr) == SQLITE_OK && stmt;
    if (!subquery) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(raw, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK || !stmt) {
            *error = QString::fromUtf8(sqlite3_errmsg(raw));
            sqlite3_finalize(stmt);
            return false;
        }
    }
    int n = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        n = subquery ? int(sqlite3_column_int64(stmt, 0)) : n + 1;
    if (rc != SQLITE_DONE)
        *error = QString::fromUtf8(sqlite3_errmsg(raw));
    sqlite3_finalize(stmt);
    *rows = n;
    return rc == SQLITE_DONE;
}

// The counting connection reads and does nothing else: opened read-only,
// writes refused on top of that, and its authorizer lets through only what
// a query needs to read (no ATTACH, no PRAGMA).
int onlyReading(void *, int action, const char *, const char *, const char *, const char *)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE: return SQLITE_OK;
    default: return SQLITE_DENY;
    }
}

int stopRequested(void *flag)
{
    return static_cast<std::atomic<bool> *>(flag)->load() ? 1 : 0;
}

bool countReadOnly(const QByteArray &file, const QString &sql, std::atomic<bool> *stop, int *rows, QString *error)
{
    sqlite3 *raw = nullptr;
    bool ok = sqlite3_open_v2(file.constData(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
              && sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) == SQLITE_OK
              && sqlite3_exec(raw, "PRAGMA query_only=ON", nullptr, nullptr, nullptr) == SQLITE_OK
              && sqlite3_set_authorizer(raw, &onlyReading, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(raw, 2000);
        sqlite3_progress_handler(raw, 1000, &stopRequested, stop);
        ok = countRows(raw, sql, rows, error);
    } else {
        *error = raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QStringLiteral("Nincs memória.");
    }
    sqlite3_close(raw);
    return ok;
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

// How far past the rows stepped so far a read may go before it counts as a
// long one that its user may want to stop.
constexpr int kLongRead = 4096;

} // namespace

struct PagedQuery::Counter
{
    std::atomic<bool> stop{false};
    std::thread thread;
};

PagedQuery::PagedQuery(Database &db, QObject *parent) : Dataset(parent), m_db(db)
{
    connect(&m_db, &Database::closing, this, &PagedQuery::close);
}

PagedQuery::~PagedQuery()
{
    endCount();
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

    // The first page is all that opening reads; a statement that fails at
    // its first rows fails to open.
    const Page *first = page(0);
    if (!first) {
        const QString error = m_lastError;
        finalize();
        m_pages.clear();
        m_recent.clear();
        m_count = -1;
        setFields({});
        return fail(error);
    }
    m_available = int(first->size());
    setState(State::Browse);
    m_index = m_available == 0 ? -1 : 0;
    m_eof = m_bof = m_available == 0;
    announceRowsReset();
    loadCurrent();
    return true;
}

void PagedQuery::close()
{
    ++m_generation;
    endCount();
    if (!isOpen())
        return;
    finalize();
    m_pages.clear();
    m_recent.clear();
    m_available = 0;
    m_count = -1;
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

int PagedQuery::recordCount() const
{
    if (!isOpen())
        return 0;
    // Counting changes no row: the count is a cache, filled from a const call.
    if (m_count < 0)
        const_cast<PagedQuery *>(this)->countHere();
    return m_count < 0 ? m_available : m_count;
}

bool PagedQuery::countHere()
{
    if (m_count >= 0)
        return true;
    if (!isOpen() || m_reading)
        return false;
    int rows = 0;
    QString error;
    m_reading = true;
    const bool ok = countRows(handleOf(m_db), m_sql, &rows, &error);
    m_reading = false;
    if (!ok)
        return fail(error);
    m_count = rows;
    return true;
}

void PagedQuery::startCount()
{
    if (!isOpen() || m_count >= 0 || m_counter)
        return;
    const char *file = sqlite3_db_filename(handleOf(m_db), "main");
    m_counter = std::make_unique<Counter>();
    m_counter->thread = std::thread([this, file = QByteArray(file ? file : ""), sql = m_sql,
                                     stop = &m_counter->stop, generation = m_generation] {
        int rows = 0;
        QString error;
        const bool ok = countReadOnly(file, sql, stop, &rows, &error);
        QMetaObject::invokeMethod(
            this, [this, generation, ok, rows, error] { finishCount(generation, ok, rows, error); },
            Qt::QueuedConnection);
    });
}

void PagedQuery::stopCount()
{
    if (m_counter)
        m_counter->stop = true;
}

void PagedQuery::endCount()
{
    if (!m_counter)
        return;
    m_counter->stop = true;
    m_counter->thread.join();
    m_counter.reset();
}

void PagedQuery::finishCount(int generation, bool ok, int rows, const QString &error)
{
    if (generation != m_generation)
        return;
    endCount();
    // The rows may have been read to their end meanwhile.
    if (m_count < 0 && !ok) {
        m_lastError = error;
        emit countFinished(false);
        return;
    }
    if (m_count < 0)
        m_count = rows;
    emit countFinished(true);
}

bool PagedQuery::skipTo(int target, int *rc)
{
    while (m_stmtRow < target && (*rc = sqlite3_step(m_stmt)) == SQLITE_ROW)
        ++m_stmtRow;
    return *rc == SQLITE_ROW || *rc == SQLITE_DONE;
}

const PagedQuery::Page *PagedQuery::page(int number)
{
    if (auto it = m_pages.constFind(number); it != m_pages.constEnd()) {
        m_recent.removeOne(number);
        m_recent.append(number);
        return &*it;
    }
    // A long read lets events in: a paint meanwhile finds only the pages kept.
    if (!m_stmt || m_reading)
        return nullptr;
    const int firstRow = number * kPageRows;
    if (m_stmtRow > firstRow) {
        sqlite3_reset(m_stmt);
        m_stmtRow = 0;
    }
    m_reading = true;
    int rc = SQLITE_ROW;
    Page rows;
    if (skipTo(firstRow, &rc)) {
        const int columns = int(m_fields.size());
        while (rc == SQLITE_ROW && rows.size() < kPageRows && (rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
            QVector<QVariant> row(columns);
            for (int i = 0; i < columns; ++i)
                row[i] = format::fromStorage(m_fields.at(i).type, columnValue(m_stmt, i));
            applyCalculated(row);
            rows.append(std::move(row));
            ++m_stmtRow;
        }
    }
    m_reading = false;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // The next read starts the statement again.
        m_lastError = QString::fromUtf8(sqlite3_errmsg(handleOf(m_db)));
        sqlite3_reset(m_stmt);
        m_stmtRow = 0;
        return nullptr;
    }
    if (rc == SQLITE_DONE && m_count < 0) {
        // Walked to the end: that is the count, whatever a thread still does.
        m_count = m_stmtRow;
        stopCount();
    }
    if (m_recent.size() >= kKeptPages)
        m_pages.remove(m_recent.takeFirst());
    m_recent.append(number);
    return &*m_pages.insert(number, std::move(rows));
}

bool PagedQuery::ensureAvailable(int index)
{
    if (index < 0 || !isOpen())
        return false;
    if (index < m_available)
        return true;
    if (isComplete() || m_reading)
        return false;
    // Rows the statement must step through to reach the page of `row`: from
    // where it stands, or from the start when the page lies behind it.
    auto steps = [this](int row) {
        const int start = row / kPageRows * kPageRows;
        return start >= m_stmtRow ? start - m_stmtRow : start;
    };
    const bool longRead = steps(m_count >= 0 ? std::min(index, m_count - 1) : index) > kLongRead;
    if (longRead)
        emit longReadStarted();
    // A jump far ahead (Ctrl+End) needs the count first, to know where the
    // last page starts.
    if (m_count < 0 && index >= m_stmtRow + kLongRead)
        countHere();
    const int target = m_count >= 0 ? std::min(index, m_count - 1) : index;
    const Page *p = page(target / kPageRows);
    int reached = p ? target / kPageRows * kPageRows + int(p->size()) : 0;
    // The statement ended before the page: every row up to its end is there.
    if (p && p->isEmpty() && m_count >= 0)
        reached = m_count;
    if (longRead)
        emit longReadFinished();
    if (reached > m_available)
        announceRowsInserted(m_available, reached - 1, [this, reached] { m_available = reached; });
    return index < m_available;
}

QVariant PagedQuery::valueAt(int row, int field)
{
    if (row < 0 || row >= std::max(m_available, m_count) || field < 0 || field >= m_fields.size())
        return QVariant();
    const Page *p = page(row / kPageRows);
    const int at = row % kPageRows;
    return p && at < p->size() ? p->at(at).at(field) : QVariant();
}

QVector<QVariant> PagedQuery::readRow(int index)
{
    const Page *p = index >= 0 && index < std::max(m_available, m_count) ? page(index / kPageRows) : nullptr;
    const int at = index % kPageRows;
    return p && at < p->size() ? p->at(at) : QVector<QVariant>(m_fields.size());
}

} // namespace lodrin
