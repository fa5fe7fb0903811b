/*
 * Runs statements through SQLite's C API and reads their columns either as Qt values or as
 * SortValue, which compare() puts in the engine's order. A Statement is prepared, bound, stepped
 * and read, and reset before it runs again. Prepared handles wait between uses in one map shared
 * by all threads under a mutex: takeKept() lends a handle out and giveBack() returns it.
 * Statements that keep their handle must be gone before releaseStatements() runs, since a later
 * return would open a new entry for that connection. ReadTransaction sends its BEGIN and COMMIT
 * through the same kept statements.
 */
#include "KeyRead.h"

#include <sqlite3.h>

#include <QHash>

#include <cstring>
#include <mutex>

namespace lodrin::keyread {
namespace {

// Integers and reals share a rank, so 1 and 1.5 are then compared by number and not by type.
int rank(SortValue::Kind kind)
{
    switch (kind) {
    case SortValue::Kind::Null: return 0;
    case SortValue::Kind::Integer:
    case SortValue::Kind::Real: return 1;
    case SortValue::Kind::Text: return 2;
    case SortValue::Kind::Blob: return 3;
    }
    return 0;
}

// Uses only "<" and never subtracts, so values at the far ends of the 64-bit range cannot
// overflow.
template <typename T> int threeWay(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int compare(const SortValue &a, const SortValue &b)
{
    if (const int r = threeWay(rank(a.kind), rank(b.kind)))
        return r;
    switch (a.kind) {
    case SortValue::Kind::Null:
        return 0;
    case SortValue::Kind::Integer:
    case SortValue::Kind::Real:
        // Two integers are compared as integers, because a double cannot tell 9007199254740992
        // from 9007199254740993.
        if (a.kind == SortValue::Kind::Integer && b.kind == SortValue::Kind::Integer)
            return threeWay(a.integer, b.integer);
        return threeWay(a.kind == SortValue::Kind::Integer ? double(a.integer) : a.real,
                        b.kind == SortValue::Kind::Integer ? double(b.integer) : b.real);
    case SortValue::Kind::Text:
    case SortValue::Kind::Blob: {
        // The shared length decides first, then the shorter value comes first: "ab" and "abc"
        // agree over 2 bytes, and 2 < 3 gives -1. memcmp() compares unsigned bytes, and is skipped
        // when either side is empty.
        const qsizetype common = std::min(a.bytes.size(), b.bytes.size());
        if (const int c = common ? std::memcmp(a.bytes.constData(), b.bytes.constData(), size_t(common)) : 0)
            return c < 0 ? -1 : 1;
        return threeWay(a.bytes.size(), b.bytes.size());
    }
    }
    return 0;
}

// Statements kept prepared between uses, per connection and text. A cursor
// runs the same few statements again and again (its key reads, probes and
// page reads), and parsing their sort-key expressions would cost as much as
// running them.
namespace {

// Counts handles over all texts of one connection; a handle returned when 64 are already held is
// finalized instead.
constexpr int kKeptPerConnection = 64;

// Several Statements of the same text may be alive at once, hence a list for each text. `count` is
// the sum of the list lengths and has to change with them.
struct Kept
{
    QHash<QString, std::vector<sqlite3_stmt *>> byText;
    int count = 0;
};

std::mutex g_keptLock;
QHash<sqlite3 *, Kept> g_kept;

// The handle leaves the map while it is in use, so two Statements never step the same one. A text
// whose list has run empty stays in the map, which is why empty() is checked too.
sqlite3_stmt *takeKept(sqlite3 *db, const QString &sql)
{
    const std::lock_guard lock(g_keptLock);
    const auto connection = g_kept.find(db);
    if (connection == g_kept.end())
        return nullptr;
    const auto text = connection->byText.find(sql);
    if (text == connection->byText.end() || text->empty())
        return nullptr;
    sqlite3_stmt *stmt = text->back();
    text->pop_back();
    --connection->count;
    return stmt;
}

// The reset comes first: it ends the run, so an idle handle holds no read open, and SQLite takes
// new bindings only on a statement that is not running.
void giveBack(sqlite3 *db, const QString &sql, sqlite3_stmt *stmt)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    {
        const std::lock_guard lock(g_keptLock);
        Kept &connection = g_kept[db];
        if (connection.count < kKeptPerConnection) {
            connection.byText[sql].push_back(stmt);
            ++connection.count;
            return;
        }
    }
    sqlite3_finalize(stmt);
}

} // namespace

// The entry is taken out under the lock and finalized after it, so other connections do not wait
// for that work.
void releaseStatements(sqlite3 *db)
{
    Kept kept;
    {
        const std::lock_guard lock(g_keptLock);
        kept = g_kept.take(db);
    }
    for (const std::vector<sqlite3_stmt *> &statements : std::as_const(kept.byText))
        for (sqlite3_stmt *stmt : statements)
            sqlite3_finalize(stmt);
}

Statement::~Statement()
{
    release();
}

void Statement::release()
{
    // Needs the connection and text the handle was prepared with. Without a handle the other
    // branch does nothing, as finalizing null is harmless.
    if (m_stmt && m_kept)
        giveBack(m_db, m_sql, m_stmt);
    else
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_kept = false;
}

bool Statement::prepare(sqlite3 *db, const QString &sql, Reuse reuse)
{
    // Has to come before m_db and m_sql change, or the old handle would be filed under the new
    // connection or text.
    release();
    m_db = db;
    m_failed = false;
    if (!db) {
        m_failed = true;
        return false;
    }
    if (reuse == Reuse::Keep) {
        m_stmt = takeKept(db, sql);
        if (m_stmt) {
            m_kept = true;
            m_sql = sql;
            return true;
        }
    }
    const QByteArray utf8 = sql.toUtf8();
    // Tells SQLite that the handle will live long, so that it does not tie up the connection's
    // small pool of fast memory.
    const unsigned flags = reuse == Reuse::Keep ? SQLITE_PREPARE_PERSISTENT : 0;
    if (sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), flags, &m_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        m_failed = true;
        return false;
    }
    m_kept = reuse == Reuse::Keep;
    if (m_kept)
        m_sql = sql;
    return true;
}

void Statement::bind(const QVariantList &values, int first)
{
    // SQLite counts parameters from 1: two values with `first` 2 go to parameters 2 and 3.
    int parameter = first;
    for (const QVariant &v : values) {
        if (v.isNull()) {
            sqlite3_bind_null(m_stmt, parameter);
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(m_stmt, parameter, v.toDouble());
        } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int
                   || v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::UInt) {
            // Bound as a number because SQLite ranks any number before any text; a bool goes in as
            // 0 or 1.
            sqlite3_bind_int64(m_stmt, parameter, v.toLongLong());
        } else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which are gone at the end of this
            // branch.
            sqlite3_bind_blob(m_stmt, parameter, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(m_stmt, parameter, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        ++parameter;
    }
}

void Statement::bind(int parameter, const SortValue &value)
{
    switch (value.kind) {
    case SortValue::Kind::Null: sqlite3_bind_null(m_stmt, parameter); break;
    case SortValue::Kind::Integer: sqlite3_bind_int64(m_stmt, parameter, value.integer); break;
    case SortValue::Kind::Real: sqlite3_bind_double(m_stmt, parameter, value.real); break;
    case SortValue::Kind::Text:
        // The bytes go back just as value() read them, with no conversion on the way, so a key
        // read from one row can be bound to seek from it.
        sqlite3_bind_text(m_stmt, parameter, value.bytes.constData(), int(value.bytes.size()), SQLITE_TRANSIENT);
        break;
    case SortValue::Kind::Blob:
        sqlite3_bind_blob(m_stmt, parameter, value.bytes.constData(), int(value.bytes.size()), SQLITE_TRANSIENT);
        break;
    }
}

void Statement::bind(int parameter, qint64 value)
{
    sqlite3_bind_int64(m_stmt, parameter, value);
}

bool Statement::step()
{
    // After a failure nothing runs until reset() or a new prepare(), so a loop over step() ends
    // and failed() still tells why.
    if (!m_stmt || m_failed)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    m_failed = rc != SQLITE_DONE;
    return false;
}

void Statement::reset()
{
    if (!m_stmt)
        return;
    sqlite3_reset(m_stmt);
    // Every parameter has to be bound again after this; one left out would read as NULL.
    sqlite3_clear_bindings(m_stmt);
    m_failed = false;
}

QString Statement::error() const
{
    // This is the connection's latest message, so it has to be fetched before another call on the
    // same connection replaces it.
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("Az adatbázis kapcsolat nem érhető el.");
}

qint64 Statement::int64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

QVariant Statement::variant(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_TEXT:
        // Copied, since SQLite's pointer holds only until the next step or reset. The explicit
        // length keeps text with a zero byte in it whole.
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)),
                                 sqlite3_column_bytes(m_stmt, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, column)),
                          sqlite3_column_bytes(m_stmt, column));
    default:
        return QVariant();
    }
}

// Text stays as UTF-8 bytes, the form compare() needs, and a NULL column leaves the kind at its
// default, Null.
SortValue Statement::value(int column) const
{
    SortValue v;
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        v.kind = SortValue::Kind::Integer;
        v.integer = sqlite3_column_int64(m_stmt, column);
        break;
    case SQLITE_FLOAT:
        v.kind = SortValue::Kind::Real;
        v.real = sqlite3_column_double(m_stmt, column);
        break;
    case SQLITE_TEXT:
        v.kind = SortValue::Kind::Text;
        v.bytes = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)),
                             sqlite3_column_bytes(m_stmt, column));
        break;
    case SQLITE_BLOB:
        v.kind = SortValue::Kind::Blob;
        v.bytes = QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, column)),
                             sqlite3_column_bytes(m_stmt, column));
        break;
    default:
        break;
    }
    return v;
}

namespace {

// For statements that return no rows: success is a step() that gives no row and did not fail.
bool run(sqlite3 *db, const QString &sql)
{
    Statement statement;
    return statement.prepare(db, sql, Statement::Reuse::Keep) && !statement.step() && !statement.failed();
}

} // namespace

ReadTransaction::ReadTransaction(sqlite3 *db)
{
    // Should BEGIN fail, the reads run each in a transaction of its own.
    if (db && sqlite3_get_autocommit(db) && run(db, QStringLiteral("BEGIN")))
        m_db = db;
}

// Ends only a transaction begun here: an inner scope found autocommit off, left m_db null and
// leaves the outer one alone. Autocommit being on again means the transaction is already over, as
// after a rollback by SQLite itself. The ROLLBACK keeps a failed COMMIT from leaving the
// connection inside a transaction.
ReadTransaction::~ReadTransaction()
{
    if (!m_db || sqlite3_get_autocommit(m_db))
        return;
    if (!run(m_db, QStringLiteral("COMMIT")))
        run(m_db, QStringLiteral("ROLLBACK"));
}

} // namespace lodrin::keyread
