/*
 * Runs the store's SQL directly on a sqlite3 connection, behind the StoreEngine and Statement
 * interfaces. prepare() wraps a compiled statement in a SqlitePrepared; with Reuse::Keep it
 * returns to the engine's pool when the wrapper dies and is found again by its exact text. The
 * engine must therefore outlive its statements, and its destructor empties the pool before closing
 * a connection it owns. openReader() gives a second, read-only engine on the same file, which a
 * flag can stop. The progress and authorizer callbacks get the engine as a raw pointer, so they
 * are taken off before it goes.
 */
#include "datastore/SqliteEngine.h"

#include "datastore/Database.h"

#include <sqlite3.h>

#include <QHash>

#include <cstring>

namespace lodrin {
namespace {

// The limit covers the idle statements of all texts together; those in use are not counted.
constexpr int kKeptPerConnection = 64;
// How often a running statement calls its watcher: every this many steps of
// the engine (a few microseconds).
constexpr int kProgressSteps = 1000;

// A compiled statement on loan from the pool or owned outright; m_keptAs decides which when it is
// destroyed.
class SqlitePrepared : public Statement::Prepared
{
public:
    SqlitePrepared(SqliteEngine *engine, sqlite3_stmt *stmt, const QString &keptAs)
        : m_engine(engine), m_stmt(stmt), m_keptAs(keptAs)
    {
    }
    ~SqlitePrepared() override
    {
        if (!m_keptAs.isEmpty())
            m_engine->giveBack(m_keptAs, m_stmt);
        else
            sqlite3_finalize(m_stmt);
    }

    void bind(const QVariantList &values, int first) override;
    void bind(int parameter, const SortValue &value) override;
    void bind(int parameter, qint64 value) override;
    bool step() override;
    void reset() override;
    bool failed() const override { return m_failed; }
    QString error() const override;
    qint64 int64(int column) const override;
    SortValue value(int column) const override;
    QVariant variant(int column) const override;
    bool isReadOnly() const override { return sqlite3_stmt_readonly(m_stmt) != 0; }
    int columnCount() const override { return sqlite3_column_count(m_stmt); }
    QString columnName(int column) const override { return QString::fromUtf8(sqlite3_column_name(m_stmt, column)); }
    QString declaredType(int column) const override
    {
        return QString::fromUtf8(sqlite3_column_decltype(m_stmt, column));
    }

private:
    // Not owned; needed for error texts and for giving the statement back.
    SqliteEngine *m_engine;
    sqlite3_stmt *m_stmt;
    QString m_keptAs; // the text it goes back to the engine under (empty: finalized)
    // Set when a step ends in neither a row nor the regular end; stays set until reset().
    bool m_failed = false;
};

// Binds the values to consecutive parameters from `first`, counted from 1 as SQLite does: two
// values with first = 3 fill parameters 3 and 4.
void SqlitePrepared::bind(const QVariantList &values, int first)
{
    int parameter = first;
    for (const QVariant &v : values) {
        if (v.isNull()) {
            sqlite3_bind_null(m_stmt, parameter);
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(m_stmt, parameter, v.toDouble());
        } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int
                   || v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::UInt) {
            // Booleans go in as 0 or 1; through the text branch they would be stored as "true" and
            // "false".
            sqlite3_bind_int64(m_stmt, parameter, v.toLongLong());
        } else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, as the local array is gone before the
            // statement runs.
            sqlite3_bind_blob(m_stmt, parameter, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(m_stmt, parameter, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        ++parameter;
    }
}

// The counterpart of value(): a sort value read from a row is bound with the same storage class
// and bytes, so comparisons in SQL see what the row held.
void SqlitePrepared::bind(int parameter, const SortValue &value)
{
    switch (value.kind) {
    case SortValue::Kind::Null: sqlite3_bind_null(m_stmt, parameter); break;
    case SortValue::Kind::Integer: sqlite3_bind_int64(m_stmt, parameter, value.integer); break;
    case SortValue::Kind::Real: sqlite3_bind_double(m_stmt, parameter, value.real); break;
    case SortValue::Kind::Text:
        sqlite3_bind_text(m_stmt, parameter, value.bytes.constData(), int(value.bytes.size()), SQLITE_TRANSIENT);
        break;
    case SortValue::Kind::Blob:
        sqlite3_bind_blob(m_stmt, parameter, value.bytes.constData(), int(value.bytes.size()), SQLITE_TRANSIENT);
        break;
    }
}

void SqlitePrepared::bind(int parameter, qint64 value)
{
    sqlite3_bind_int64(m_stmt, parameter, value);
}

bool SqlitePrepared::step()
{
    // Stepping a failed statement again could make SQLite start it over from its first row, so it
    // stays ended until reset().
    if (m_failed)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    // False alone does not tell the end of the rows from an error; callers ask failed() for that.
    m_failed = rc != SQLITE_DONE;
    return false;
}

void SqlitePrepared::reset()
{
    sqlite3_reset(m_stmt);
    // sqlite3_reset() keeps the bound values; clearing them makes a parameter that is not bound
    // again NULL instead of a leftover.
    sqlite3_clear_bindings(m_stmt);
    m_failed = false;
}

QString SqlitePrepared::error() const
{
    // This is the connection's latest message, not one kept for the statement, so read it before
    // anything else runs on the connection.
    return QString::fromUtf8(sqlite3_errmsg(m_engine->handle()));
}

qint64 SqlitePrepared::int64(int column) const
{
    // SQLite reads a NULL as 0 here; use variant() or value() where the two must differ.
    return sqlite3_column_int64(m_stmt, column);
}

QVariant SqlitePrepared::variant(int column) const
{
    // The type is that of the value in this row, which in SQLite may differ from the column's
    // declared type.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)),
                                 sqlite3_column_bytes(m_stmt, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, column)),
                          sqlite3_column_bytes(m_stmt, column));
    default:
        return QVariant();
    }
}

// Keeps text as its UTF-8 bytes, without a round trip through QString, so that bind() can hand
// back exactly the same value.
SortValue SqlitePrepared::value(int column) const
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

} // namespace

SqliteEngine::SqliteEngine(sqlite3 *db) : m_db(db)
{
    const char *file = sqlite3_db_filename(db, "main");
    // Copied because the name belongs to the connection; openReader() opens the same file by it.
    m_file = file ? file : "";
}

SqliteEngine::~SqliteEngine()
{
    // The connection may run statements after its engine goes (its close).
    if (m_progress)
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    if (m_refusedOtherFile || m_ownsConnection) // a reader's guard too: its close may read settings
        sqlite3_set_authorizer(m_db, nullptr, nullptr);
    // Kept statements go before the close: sqlite3_close() refuses a connection that still has
    // unfinalized ones.
    for (const std::vector<sqlite3_stmt *> &statements : std::as_const(m_kept))
        for (sqlite3_stmt *stmt : statements)
            sqlite3_finalize(stmt);
    if (m_ownsConnection)
        sqlite3_close(m_db);
}

// Takes the statement out of the pool, so two users of the same text cannot share one cursor. A
// second user at the same time gets a newly compiled one, and both may be pooled later.
sqlite3_stmt *SqliteEngine::takeKept(const QString &sql)
{
    const auto text = m_kept.find(sql);
    if (text == m_kept.end() || text->empty())
        return nullptr;
    sqlite3_stmt *stmt = text->back();
    text->pop_back();
    --m_keptCount;
    return stmt;
}

void SqliteEngine::giveBack(const QString &sql, sqlite3_stmt *stmt)
{
    // Reset at once, not at the next use: a statement left in the middle of its rows would keep
    // its read transaction open while it lies idle.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (m_keptCount < kKeptPerConnection) {
        m_kept[sql].push_back(stmt);
        ++m_keptCount;
        return;
    }
    sqlite3_finalize(stmt);
}

std::unique_ptr<Statement::Prepared> SqliteEngine::prepare(const QString &sql, Statement::Reuse reuse, QString *error)
{
    const bool keep = reuse == Statement::Reuse::Keep;
    if (keep) {
        if (sqlite3_stmt *stmt = takeKept(sql))
            return std::make_unique<SqlitePrepared>(this, stmt, sql);
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    // The persistent flag tells SQLite that the statement will be held for long, so it does not
    // spend its small fast memory on it.
    if (sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), keep ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(stmt);
        *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return nullptr;
    }
    return std::make_unique<SqlitePrepared>(this, stmt, keep ? sql : QString());
}

// Compiles the first statement of `text` and reports whether anything but blanks follows. A null
// result with an empty `error` means there was no statement at all, with a text in it that
// compiling failed; `restBlank` is set in neither case.
std::unique_ptr<Statement::Prepared> SqliteEngine::prepareFirst(const QString &text, bool *restBlank, QString *error)
{
    const QByteArray utf8 = text.toUtf8();
    const char *end = utf8.constData() + utf8.size();
    const char *tail = nullptr;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, &tail) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return nullptr;
    }
    error->clear();
    if (!stmt) // only blanks or comments
        return nullptr;
    // Past the statement, whatever prepares to nothing is blank (";" too).
    *restBlank = true;
    // Compiles the rest piece by piece without running it. For "SELECT 1;;" the tail ";" compiles
    // to nothing and the rest is blank; for "SELECT 1; SELECT 2" the second statement ends the
    // loop with false, as text that does not compile would.
    for (const char *at = tail; at < end && *restBlank;) {
        sqlite3_stmt *next = nullptr;
        const char *after = nullptr;
        *restBlank = sqlite3_prepare_v2(m_db, at, int(end - at), &next, &after) == SQLITE_OK && !next;
        sqlite3_finalize(next);
        // Without progress the loop would not end.
        if (after <= at)
            break;
        at = after;
    }
    return std::make_unique<SqlitePrepared>(this, stmt, QString());
}

namespace {

// A reader's authorizer lets through only what a query needs to read (no
// ATTACH, no PRAGMA), on top of its read-only file and query_only.
int onlyReading(void *, int action, const char *, const char *, const char *, const char *)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE: return SQLITE_OK;
    // SQLITE_DENY makes the whole statement fail as it is compiled, before any of it runs.
    default: return SQLITE_DENY;
    }
}

} // namespace

// `stop` is kept as a pointer and read while statements run, so the flag must outlive the reader.
// Once it is true, a running statement ends with an error at its next progress call.
std::unique_ptr<StoreEngine> SqliteEngine::openReader(const std::atomic<bool> *stop, QString *error) const
{
    sqlite3 *db = nullptr;
    const int opened = sqlite3_open_v2(m_file.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // SQLite gives a handle even when opening fails, except when it has no memory for one. That
    // handle carries the error message and still has to be closed.
    if (!db) {
        *error = QStringLiteral("Nincs memória.");
        return nullptr;
    }
    auto reader = std::make_unique<SqliteEngine>(db);
    // From here the reader's destructor closes the connection, on the failing return below too.
    reader->m_ownsConnection = true;
    // It only reads, yet it is set up as every connection to the store is:
    // no connection of the programs runs with settings of its own.
    if (opened == SQLITE_OK)
        for (const char *pragma : Database::kDurabilityPragmas)
            sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
    if (opened != SQLITE_OK || sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK
        || sqlite3_exec(db, "PRAGMA query_only=ON", nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_set_authorizer(db, &onlyReading, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return nullptr;
    }
    // Waits up to 2000 ms for a lock before a read fails as busy.
    sqlite3_busy_timeout(db, 2000);
    reader->watchProgress([stop] { return stop->load(); });
    return reader;
}

// For statements that return no rows: one that yields a row counts as not run successfully.
bool SqliteEngine::run(const QString &sql)
{
    Statement statement;
    return statement.prepare(this, sql, Statement::Reuse::Keep) && !statement.step() && !statement.failed();
}

// True only if this call opened the transaction. Within one already open it returns false, and
// endRead() must then not be called, as it would commit that outer transaction.
bool SqliteEngine::beginRead()
{
    // Should BEGIN fail, the reads run each in a transaction of its own.
    return sqlite3_get_autocommit(m_db) && run(QStringLiteral("BEGIN"));
}

void SqliteEngine::endRead()
{
    // Autocommit is on again when SQLite has itself rolled the transaction back after an error;
    // nothing is left to end.
    if (sqlite3_get_autocommit(m_db))
        return;
    // A failed COMMIT can leave the transaction open, and later reads would go on seeing its old
    // state; the rollback ends it.
    if (!run(QStringLiteral("COMMIT")))
        run(QStringLiteral("ROLLBACK"));
}

// Runs the statements one after another and stops at the first failure. It opens no transaction,
// so what ran before the failure stays unless the caller or the script has one open.
bool SqliteEngine::runScript(const QString &script, QString *error)
{
    const QByteArray utf8 = script.toUtf8();
    const char *at = utf8.constData();
    const char *end = at + utf8.size();
    while (at < end) {
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        // Compiled only when its turn comes, so a statement can use a table that an earlier one in
        // the script created.
        if (sqlite3_prepare_v2(m_db, at, int(end - at), &stmt, &tail) != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return false;
        }
        at = tail;
        if (!stmt) // only blanks or a comment were left
            continue;
        int rc;
        // Rows are stepped over and dropped; a statement has done all its work only at
        // SQLITE_DONE.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        // Read before finalizing, while the message is still that of the step.
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            *error = message;
            return false;
        }
    }
    return true;
}

bool SqliteEngine::guardUserStatements(std::function<void()> refusedOtherFile, QString *error)
{
    // Also tells the destructor that an authorizer is to be removed. The function is called while
    // SQLite is compiling a statement, so it must not use this connection.
    m_refusedOtherFile = std::move(refusedOtherFile);
    // The defensive mode refuses PRAGMA writable_schema, journal_mode=OFF,
    // schema_version and the like; the authorizer every ATTACH and DETACH.
    if (sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK
        || sqlite3_set_authorizer(m_db, &SqliteEngine::onAuthorize, this) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false;
    }
    return true;
}

// Replaces the earlier watcher; an empty function switches watching off. A watcher that returns
// true stops the running statement.
void SqliteEngine::watchProgress(std::function<bool()> progress)
{
    m_progress = std::move(progress);
    if (m_progress)
        sqlite3_progress_handler(m_db, kProgressSteps, &SqliteEngine::onProgress, this);
    else
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

int SqliteEngine::onProgress(void *self)
{
    // Non-zero: the engine ends the statement with SQLITE_INTERRUPT.
    const auto *engine = static_cast<SqliteEngine *>(self);
    return engine->m_progress && engine->m_progress() ? 1 : 0;
}

int SqliteEngine::onAuthorize(void *self, int action, const char *, const char *, const char *, const char *)
{
    if (action != SQLITE_ATTACH && action != SQLITE_DETACH)
        return SQLITE_OK;
    // Reports the refusal to the owner first; the denial itself then makes the statement fail to
    // compile.
    if (const auto *engine = static_cast<SqliteEngine *>(self); engine->m_refusedOtherFile)
        engine->m_refusedOtherFile();
    return SQLITE_DENY;
}

// Answers from a cache that holds for one schema version. A table that does not exist gives an
// empty list and true, not an error; creating it later moves the version, so the cached empty list
// is dropped.
bool SqliteEngine::storedColumns(const QString &table, QList<StoredColumn> *columns, QString *error)
{
    // Any change of the schema (here or by another connection) moves its version.
    Statement version;
    if (!version.prepare(this, QStringLiteral("PRAGMA schema_version"), Statement::Reuse::Keep) || !version.step()) {
        *error = version.error();
        return false;
    }
    if (version.int64(0) != m_schemaVersion) {
        m_columns.clear();
        m_schemaVersion = version.int64(0);
    }
    // SQLite matches table names without regard to ASCII case, so spellings such as Foglalas and
    // foglalas share one entry.
    const QString key = table.toLower();
    if (const auto cached = m_columns.constFind(key); cached != m_columns.constEnd()) {
        *columns = *cached;
        return true;
    }
    // The pragma itself rather than its table-valued form, which on a new
    // connection first builds a virtual table: that costs more than the read.
    QString literal = table;
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    Statement info;
    if (!info.prepare(this, QStringLiteral("PRAGMA table_info('%1')").arg(literal))) {
        *error = info.error();
        return false;
    }
    QList<StoredColumn> read;
    // Columns 1 and 2 of table_info are the name and the declared type; column 0 is the position.
    while (info.step())
        read.append({info.variant(1).toString(), info.variant(2).toString()});
    if (info.failed()) {
        *error = info.error();
        return false;
    }
    // Stored only after a complete read, so a failed one does not leave a partial list in the
    // cache.
    m_columns.insert(key, read);
    *columns = read;
    return true;
}

} // namespace lodrin
