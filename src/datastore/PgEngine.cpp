/*
 * Runs statements on a PostgreSQL connection through libpq. PgEngine prepares a text under a
 * numbered name and hands out a PgPrepared, whose first step() either executes it whole or
 * declares a cursor and fetches growing batches. Outside a caller's transaction the cursors share
 * one of the engine's own, begun for the first and ended with the last; its number tells a
 * statement that its cursor is lost. With a watcher set, execute() and command() send without
 * blocking and finish() waits, cancelling on a stop.
 */
#include "datastore/PgEngine.h"

#include "datastore/Database.h"
#include "datastore/PgStatementText.h"

#include <libpq-fe.h>

#include <QRegularExpression>
#include <QSqlDriver>

#include <poll.h>

#include <charconv>
#include <cstdlib>
#include <optional>

namespace lodrin {
namespace {

using namespace pgtext;

// Type ids of the server's built-in types (pg_type.dat); a domain reaches
// a client as its base type.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kNumeric = 1700,
};

bool isInteger(Oid type)
{
    return type == kInt8 || type == kInt2 || type == kInt4 || type == kOid;
}

bool isReal(Oid type)
{
    // numeric is read as a double, so about 15 to 17 significant digits survive.
    return type == kFloat4 || type == kFloat8 || type == kNumeric;
}

QString resultMessage(const PGresult *result)
{
    if (const char *primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY))
        return QString::fromUtf8(primary);
    return QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
}

bool succeeded(const PGresult *result)
{
    // A null result counts as PGRES_FATAL_ERROR in libpq, so callers may pass one and get false.
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK || status == PGRES_EMPTY_QUERY;
}

QByteArray unescapedBytes(const char *text)
{
    size_t length = 0;
    unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &length);
    // The array copies the bytes, since libpq's buffer has to go back through PQfreemem().
    QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(length));
    PQfreemem(bytes);
    return out;
}

// A cursor's first batch is a screen's rows, so the first screen costs the
// same at any size; later batches grow, so a walk to the end takes few trips.
constexpr int kFirstBatch = 64;
// Batches double from 64, so the seventh is the first to reach this size.
constexpr int kLargestBatch = 4096;

// A stored column's type in the names of the catalogue (see Schema.h).
QString catalogueType(const QString &serverType)
{
    // "character varying(40)" becomes "VARCHAR(40)"; without a length it falls through to the
    // table below and comes back in upper case.
    static const QRegularExpression varchar(QStringLiteral("^character varying\\((\\d+)\\)$"));
    if (const QRegularExpressionMatch m = varchar.match(serverType); m.hasMatch())
        return QStringLiteral("VARCHAR(%1)").arg(m.captured(1));
    static const QHash<QString, QString> names{
        {QStringLiteral("integer"), QStringLiteral("INTEGER")},
        {QStringLiteral("bigint"), QStringLiteral("INTEGER")},
        {QStringLiteral("smallint"), QStringLiteral("INTEGER")},
        {QStringLiteral("double precision"), QStringLiteral("FLOAT")},
        {QStringLiteral("real"), QStringLiteral("FLOAT")},
        {QStringLiteral("numeric"), QStringLiteral("NUMERIC")},
        {QStringLiteral("text"), QStringLiteral("TEXT")},
        {QStringLiteral("bytea"), QStringLiteral("BLOB")},
        {QStringLiteral("boolean"), QStringLiteral("BOOLEAN")},
        {QStringLiteral("lodrin_date"), QStringLiteral("DATE")},
        {QStringLiteral("lodrin_datetime"), QStringLiteral("DATETIME")},
        {QStringLiteral("lodrin_boolean"), QStringLiteral("BOOLEAN")},
    };
    return names.value(serverType, serverType.toUpper());
}

// One execution at a time of a prepared statement. A null m_result means it has not run since the
// last reset(), and m_row stands at -1 before the first row, so the first step() lands on row 0.
// The engine is used even in the destructor and must outlive the statement.
class PgPrepared : public Statement::Prepared
{
public:
    PgPrepared(PgEngine *engine, QByteArray name, bool kept, QString text, int parameters, bool cursor)
        : m_engine(engine), m_name(std::move(name)), m_kept(kept), m_text(std::move(text)),
          m_values(size_t(parameters)), m_null(size_t(parameters), true), m_cursor(cursor)
    {
    }
    ~PgPrepared() override
    {
        // The cursor bears the prepared statement's name, but the server keeps the two kinds of
        // name apart: closing one does not drop the other. A kept statement's name stays with the
        // engine for the next use of the same text.
        closeCursor();
        PQclear(m_result);
        PQclear(m_described);
        if (!m_kept)
            m_engine->release(m_name);
    }

    void bind(const QVariantList &values, int first) override
    {
        int parameter = first;
        for (const QVariant &v : values)
            set(parameter++, parameterText(v), v.isNull());
    }
    void bind(int parameter, const SortValue &value) override
    {
        switch (value.kind) {
        case SortValue::Kind::Null: set(parameter, {}, true); break;
        case SortValue::Kind::Integer: set(parameter, QByteArray::number(value.integer), false); break;
        case SortValue::Kind::Real: set(parameter, realText(value.real), false); break;
        case SortValue::Kind::Text: set(parameter, value.bytes, false); break;
        case SortValue::Kind::Blob: set(parameter, hexBytes(value.bytes), false); break;
        }
    }
    void bind(int parameter, qint64 value) override { set(parameter, QByteArray::number(value), false); }

    bool step() override
    {
        // After a failure step() stays false until reset(), so the statement is not silently run
        // again.
        if (m_failed)
            return false;
        if (!m_result) {
            // With 64 rows in the batch and m_row at 63, an open cursor fetches again; fetch()
            // puts m_row back to -1 and the increment below makes it 0. A result of exactly 64
            // rows needs a second fetch, which brings none, to learn that it ended.
            if (!execute())
                return false;
        } else if (m_row + 1 >= PQntuples(m_result) && m_open && !fetch()) {
            return false;
        }
        return ++m_row < PQntuples(m_result);
    }
    void reset() override
    {
        closeCursor();
        m_batch = kFirstBatch;
        PQclear(m_result);
        m_result = nullptr;
        m_row = -1;
        m_failed = false;
        // Bound values do not survive a reset: they are sent as NULL until bound again.
        std::fill(m_null.begin(), m_null.end(), true);
    }
    bool failed() const override { return m_failed; }
    QString error() const override { return m_error; }

    qint64 int64(int column) const override
    {
        // Values arrive as text, a boolean as "t" or "f". A null gives an empty text here and so
        // 0; value() tests for null first.
        const char *text = PQgetvalue(m_result, m_row, column);
        if (PQftype(m_result, column) == kBool)
            return *text == 't' ? 1 : 0;
        return std::strtoll(text, nullptr, 10);
    }
    SortValue value(int column) const override
    {
        SortValue v;
        if (PQgetisnull(m_result, m_row, column))
            return v;
        const Oid type = PQftype(m_result, column);
        const char *text = PQgetvalue(m_result, m_row, column);
        if (isInteger(type) || type == kBool) {
            v.kind = SortValue::Kind::Integer;
            v.integer = int64(column);
        } else if (isReal(type)) {
            v.kind = SortValue::Kind::Real;
            // Not strtod(): it reads "7.5" as 7 under a Hungarian locale.
            std::from_chars(text, text + PQgetlength(m_result, m_row, column), v.real);
        } else if (type == kBytea) {
            v.kind = SortValue::Kind::Blob;
            v.bytes = unescapedBytes(text);
        } else {
            v.kind = SortValue::Kind::Text;
            v.bytes = QByteArray(text, PQgetlength(m_result, m_row, column));
        }
        return v;
    }
    QVariant variant(int column) const override
    {
        const SortValue v = value(column);
        switch (v.kind) {
        case SortValue::Kind::Null: return QVariant();
        case SortValue::Kind::Integer: return qlonglong(v.integer);
        case SortValue::Kind::Real: return v.real;
        case SortValue::Kind::Text: return QString::fromUtf8(v.bytes);
        case SortValue::Kind::Blob: return v.bytes;
        }
        return QVariant();
    }

    // Judged from the text as typed; the server is not asked.
    bool isReadOnly() const override { return readsOnly(m_text); }
    int columnCount() const override { return description() ? PQnfields(description()) : 0; }
    QString columnName(int column) const override
    {
        return description() ? QString::fromUtf8(PQfname(description(), column)) : QString();
    }
    QString declaredType(int column) const override
    {
        // Asked of the server on first use and then kept, since a grid asks column by column and
        // the answer covers them all.
        if (!m_declared)
            m_declared = declaredTypes();
        return m_declared->value(column);
    }

private:
    void set(int parameter, const QByteArray &value, bool null)
    {
        // Past the statement's parameters: SQLite refuses such a bind too.
        if (parameter < 1 || size_t(parameter) > m_values.size())
            return;
        // Parameters count from 1 as in SQLite, the vectors from 0: parameter 1 goes into slot 0.
        m_values[size_t(parameter - 1)] = value;
        m_null[size_t(parameter - 1)] = null;
    }
    bool execute()
    {
        // A cursor is declared from the text itself; the prepared statement then serves only to
        // have checked it and to describe its columns.
        if (m_cursor) {
            QString error;
            if (!m_engine->openCursor(m_name, m_text.toUtf8(), &m_transaction, &error))
                return failWith(error);
            m_open = true;
            return fetch();
        }
        std::vector<const char *> values(m_values.size());
        // An empty text and a null differ only by the flag: constData() of an empty array is still
        // a valid pointer. The pointers lead into m_values, which must not change until the call
        // returns.
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = m_null[i] ? nullptr : m_values[i].constData();
        m_result = m_engine->execute(m_name, values);
        if (!m_result) {
            m_failed = true;
            m_error = m_engine->connectionError();
            return false;
        }
        if (!succeeded(m_result)) {
            m_failed = true;
            m_error = resultMessage(m_result);
            // Nulling the pointer keeps reset() and the destructor from clearing the result twice,
            // and lets description() fall back on the prepared statement.
            PQclear(std::exchange(m_result, nullptr));
            return false;
        }
        return true;
    }
    // The cursor's next batch in place of the last; it closes after its last row.
    bool fetch()
    {
        PQclear(m_result);
        m_row = -1;
        QString error;
        m_result = m_engine->fetch(m_name, m_transaction, m_batch, &error);
        if (!m_result) {
            closeCursor();
            return failWith(error);
        }
        // Fewer rows than asked for means the end: of 100 rows the first fetch brings 64 and
        // leaves the cursor open, the second asks for 128, gets 36 and closes it. Closing here
        // lets the engine end its transaction without waiting for the statement to be destroyed.
        if (PQntuples(m_result) < m_batch)
            closeCursor();
        // Grown only after the comparison above: a full batch of 64 measured against 128 would
        // look like the last one.
        m_batch = std::min(m_batch * 2, kLargestBatch);
        return true;
    }
    void closeCursor()
    {
        if (m_open)
            m_engine->closeCursor(m_name, m_transaction);
        // Cleared so that a second call, from reset() or the destructor, does not count the cursor
        // off twice.
        m_open = false;
    }
    bool failWith(const QString &error)
    {
        m_failed = true;
        m_error = error;
        return false;
    }
    // Every column's own type (a domain's name too), which the result gives
    // only as its base type: one look into the catalogue for all of them.
    QStringList declaredTypes() const
    {
        const PGresult *d = description();
        QStringList types(d ? PQnfields(d) : 0);
        QStringList tables, numbers, columns;
        for (int i = 0; i < types.size(); ++i) {
            // A computed column belongs to no table and keeps an empty type: for "SELECT id, a + b
            // FROM t" only column 0 is looked up.
            if (PQftable(d, i) == InvalidOid)
                continue;
            tables.append(QString::number(PQftable(d, i)));
            numbers.append(QString::number(PQftablecol(d, i)));
            columns.append(QString::number(i));
        }
        if (columns.isEmpty())
            return types;
        // Makes an array literal such as "{0,2}"; the items are plain numbers, so none needs
        // quoting.
        const auto array = [](const QStringList &items) { return ('{' + items.join(QLatin1Char(',')) + '}').toUtf8(); };
        const QByteArray arrays[] = {array(tables), array(numbers), array(columns)};
        const char *values[] = {arrays[0].constData(), arrays[1].constData(), arrays[2].constData()};
        PGresult *r = PQexecParams(m_engine->handle(),
                                   "SELECT c.col, format_type(a.atttypid, a.atttypmod) "
                                   "FROM unnest($1::oid[], $2::int2[], $3::int4[]) AS c(rel, num, col) "
                                   "JOIN pg_attribute a ON a.attrelid = c.rel AND a.attnum = c.num",
                                   3, nullptr, values, nullptr, nullptr, 0);
        // The join may return its rows in any order, so each carries its column's index back. If
        // the lookup fails, the types stay empty.
        if (PQresultStatus(r) == PGRES_TUPLES_OK)
            for (int row = 0; row < PQntuples(r); ++row)
                types[std::atoi(PQgetvalue(r, row, 0))] = catalogueType(QString::fromUtf8(PQgetvalue(r, row, 1)));
        PQclear(r);
        return types;
    }
    // The columns of the result, known before it runs.
    const PGresult *description() const
    {
        // A result in hand describes itself. Before the first run the server is asked once and its
        // answer kept, even a failed one, which then reads as no columns.
        if (m_result)
            return m_result;
        if (!m_described)
            m_described = PQdescribePrepared(m_engine->handle(), m_name.constData());
        return PQresultStatus(m_described) == PGRES_COMMAND_OK ? m_described : nullptr;
    }

    PgEngine *m_engine;
    QByteArray m_name;
    // The name belongs to the engine's cache and may be shared by several objects with the same
    // text, so the destructor must not release it.
    bool m_kept;
    QString m_text;
    std::vector<QByteArray> m_values;
    std::vector<bool> m_null;
    PGresult *m_result = nullptr;
    mutable PGresult *m_described = nullptr;
    mutable std::optional<QStringList> m_declared;
    int m_row = -1;
    bool m_failed = false;
    QString m_error;
    const bool m_cursor;  // the rows come through a cursor, a batch at a time
    bool m_open = false;  // the cursor is open: more rows may follow the batch
    // The engine's transaction number when the cursor was opened; once the engine's has moved on,
    // the cursor is gone.
    int m_transaction = 0;
    int m_batch = kFirstBatch;
};

} // namespace

PgEngine::PgEngine(PGconn *conn) : m_conn(conn) {}

PgEngine::~PgEngine()
{
    if (m_ownsConnection)
        PQfinish(m_conn);
}

QString PgEngine::connectionError() const
{
    QString message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    // libpq puts the severity before the text: "FATAL:  too many connections" is shown as "too
    // many connections".
    for (const char *lead : {"ERROR:", "FATAL:"})
        if (message.startsWith(QLatin1String(lead)))
            message = message.mid(int(qstrlen(lead))).trimmed();
    // With no message there is nothing of the server's to show, so that case is worded as a lost
    // connection too.
    if (connectionLost() || message.isEmpty())
        return lostConnectionMessage(message);
    return message;
}

int PgEngine::serverProcess() const
{
    return PQbackendPID(m_conn);
}

bool PgEngine::connectionLost() const
{
    // PQstatus() asks the server nothing; a loss shows only after some call has tried the
    // connection.
    return PQstatus(m_conn) == CONNECTION_BAD;
}

bool PgEngine::reconnect()
{
    // PQreset() reopens the same PGconn, so pointers to it, the Qt driver's included, stay valid.
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK)
        return false;
    // The old session's statements, cursors and transaction went with it.
    m_kept.clear();
    m_released.clear();
    m_cursors = 0;
    m_ownTransaction = false;
    // Cursors opened before carry the old number: their next fetch is refused and their closing
    // ignored. m_named is not started over, so new statements never take an old one's name.
    ++m_transaction;
    QString error;
    return setUpSession(&error);
}

bool PgEngine::setUpSession(QString *error)
{
    // Messages in the server's words but never its notices on stderr; a
    // lock another desk holds is waited for as long as SQLite's busy
    // timeout waits, then the statement fails with the server's message.
    return runScript(QStringLiteral("SET client_min_messages = warning; SET lock_timeout = '3s'"), error);
}

PGconn *PgEngine::driverConnection(const QSqlDriver *driver)
{
    const QVariant handle = driver ? driver->handle() : QVariant();
    // The variant holds the pointer itself, so constData() points to a PGconn*. The type name must
    // be tested before the cast, which would misread another driver's handle.
    if (handle.isValid() && (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0))
        return *static_cast<PGconn *const *>(handle.constData());
    return nullptr;
}

bool PgEngine::run(const char *sql)
{
    // Blocks and does not ask the watcher, so a pending stop cannot cancel the BEGIN, COMMIT or
    // ROLLBACK sent through here.
    PGresult *r = PQexec(m_conn, sql);
    const bool ok = succeeded(r);
    PQclear(r);
    return ok;
}

void PgEngine::release(const QByteArray &name)
{
    // Only noted, not sent: a destructor may run inside a failed transaction, where the server
    // would refuse the DEALLOCATE.
    m_released.append(name);
}

void PgEngine::dropReleased()
{
    // Not in a failed transaction: every statement but its end fails there.
    if (m_released.isEmpty() || PQtransactionStatus(m_conn) == PQTRANS_INERROR)
        return;
    QByteArray script;
    for (const QByteArray &name : std::as_const(m_released))
        script += "DEALLOCATE " + name + ';';
    // The names are forgotten only on success; otherwise the next call tries again.
    if (run(script.constData()))
        m_released.clear();
}

std::unique_ptr<Statement::Prepared> PgEngine::prepare(const QString &sql, Statement::Reuse reuse, QString *error)
{
    dropReleased();
    const bool keep = reuse == Statement::Reuse::Keep;
    int parameters = 0;
    const QByteArray text = numberedParameters(sql, &parameters).toUtf8();
    if (keep) {
        // Looked up by the text as given, before its parameters are numbered; a hit costs no trip
        // to the server.
        if (const auto kept = m_kept.constFind(sql); kept != m_kept.constEnd())
            return std::make_unique<PgPrepared>(this, *kept, true, sql, parameters, false);
    }
    const QByteArray name = "lodrin_" + QByteArray::number(++m_named);
    // A text that does not prepare fails the transaction it is in: the open
    // cursors' own stays whole behind a savepoint.
    const bool guarded = m_ownTransaction && run("SAVEPOINT lodrin_prepare");
    PGresult *r = PQprepare(m_conn, name.constData(), text.constData(), 0, nullptr);
    const bool prepared = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!prepared)
        *error = r ? resultMessage(r) : connectionError();
    PQclear(r);
    if (guarded && !prepared)
        run("ROLLBACK TO SAVEPOINT lodrin_prepare");
    // Needed after a failure as well: ROLLBACK TO undoes what followed the savepoint but leaves
    // the savepoint itself standing.
    if (guarded)
        run("RELEASE SAVEPOINT lodrin_prepare");
    if (!prepared)
        return nullptr;
    if (keep)
        m_kept.insert(sql, name);
    // A statement with parameters is read whole: its text alone cannot be declared.
    const bool cursor = m_onDemand && !keep && parameters == 0 && cursorQuery(sql);
    return std::make_unique<PgPrepared>(this, name, keep, sql, parameters, cursor);
}

std::unique_ptr<Statement::Prepared> PgEngine::prepareFirst(const QString &text, bool *restBlank, QString *error)
{
    // Null with an empty error means that the text holds no statement; PagedQuery::open() tells
    // the two cases apart by it.
    error->clear();
    const QString first = firstStatement(text, restBlank);
    if (first.isEmpty())
        return nullptr;
    return prepare(first, Statement::Reuse::Once, error);
}

PGresult *PgEngine::execute(const QByteArray &name, const std::vector<const char *> &values)
{
    // Without a watcher the plain blocking call will do. The caller clears the result; null means
    // that the statement could not be sent or no result came, and the reason is in
    // connectionError().
    if (!m_progress)
        return PQexecPrepared(m_conn, name.constData(), int(values.size()), values.data(), nullptr, nullptr, 0);
    if (!PQsendQueryPrepared(m_conn, name.constData(), int(values.size()), values.data(), nullptr, nullptr, 0))
        return nullptr;
    return finish();
}

PGresult *PgEngine::command(const QByteArray &sql)
{
    if (!m_progress)
        return PQexec(m_conn, sql.constData());
    if (!PQsendQuery(m_conn, sql.constData()))
        return nullptr;
    return finish();
}

bool PgEngine::openCursor(const QByteArray &name, const QByteArray &query, int *transaction, QString *error)
{
    // Only an idle connection gets a transaction of the engine's own. Otherwise the cursor joins
    // the open one, be it the engine's from an earlier cursor or a caller's, which the engine must
    // not end.
    if (PQtransactionStatus(m_conn) == PQTRANS_IDLE) {
        // One snapshot for the cursor and whatever else reads meanwhile (a
        // count on this connection), and never a store from a query.
        if (!run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")) {
            *error = connectionError();
            return false;
        }
        m_ownTransaction = true;
        m_cursors = 0;
        ++m_transaction;
    }
    // DECLARE needs a transaction block, which the step above ensures. NO SCROLL suffices since
    // fetch() only goes forward.
    PGresult *r = command("DECLARE " + name + " NO SCROLL CURSOR FOR " + query);
    const bool ok = r && succeeded(r);
    if (!ok) {
        *error = r ? resultMessage(r) : connectionError();
        // Called after the message is taken, since the ROLLBACK would replace the connection's
        // last error. The failed DECLARE has broken the transaction for the other cursors in it
        // too.
        dropCursors();
    }
    PQclear(r);
    if (!ok)
        return false;
    ++m_cursors;
    *transaction = m_transaction;
    return true;
}

PGresult *PgEngine::fetch(const QByteArray &name, int transaction, int rows, QString *error)
{
    // Without this check the FETCH would name a cursor that ended with its transaction, and its
    // failure would drop the cursors of the present one.
    if (transaction != m_transaction) {
        *error = QStringLiteral("A lekérdezés olvasása megszakadt: egy másik olvasás hibája lezárta.");
        return nullptr;
    }
    PGresult *r = command("FETCH FORWARD " + QByteArray::number(rows) + " FROM " + name);
    if (r && succeeded(r))
        return r;
    *error = r ? resultMessage(r) : connectionError();
    PQclear(r);
    dropCursors();
    return nullptr;
}

void PgEngine::closeCursor(const QByteArray &name, int transaction)
{
    // dropCursors() or reconnect() has already taken this cursor out of the count.
    if (transaction != m_transaction)
        return;
    // A failed transaction refuses CLOSE, and its end closes the cursors anyway.
    if (PQtransactionStatus(m_conn) == PQTRANS_INTRANS)
        run(("CLOSE " + name).constData());
    // With two cursors open, closing the first leaves the count at 1 and the transaction running;
    // closing the second brings it to 0 and ends it. A caller's transaction is left alone.
    if (--m_cursors == 0 && m_ownTransaction) {
        endRead();
        m_ownTransaction = false;
    }
}

void PgEngine::dropCursors()
{
    // In a transaction of the connection's own, the failure stays there
    // (as any failed statement's does); the engine's ends now.
    if (!m_ownTransaction)
        return;
    run("ROLLBACK");
    m_ownTransaction = false;
    m_cursors = 0;
    // The new number makes the other statements' cursors stale: fetch() reports them as
    // interrupted and closeCursor() skips them.
    ++m_transaction;
}

PGresult *PgEngine::finish()
{
    // The statement runs on the server; the watcher is asked between waits
    // of a few milliseconds, and a stop cancels it there.
    bool cancelled = false;
    while (PQisBusy(m_conn)) {
        // A cancel is only a request and is sent once. The loop goes on until the server answers,
        // with an error result if the cancel took effect or the normal one if the statement was
        // faster.
        if (!cancelled && m_progress && m_progress()) {
            if (PGcancel *cancel = PQgetCancel(m_conn)) {
                char message[256];
                PQcancel(cancel, message, sizeof message);
                PQfreeCancel(cancel);
            }
            cancelled = true;
        }
        // The wait ends when data arrives or after 5 ms, whichever is first; PQconsumeInput() does
        // no harm when nothing has come.
        pollfd wait{PQsocket(m_conn), POLLIN, 0};
        poll(&wait, 1, 5);
        if (!PQconsumeInput(m_conn))
            break;
    }
    PGresult *result = PQgetResult(m_conn);
    // libpq accepts no new command until PQgetResult() has returned null, so the results are
    // drained even after a failure.
    while (PGresult *more = PQgetResult(m_conn)) {
        // A script's later results: keep the first failure, else the last.
        if (result && !succeeded(result)) {
            PQclear(more);
            continue;
        }
        PQclear(result);
        result = more;
    }
    return result;
}

std::unique_ptr<StoreEngine> PgEngine::openReader(const std::atomic<bool> *stop, QString *error) const
{
    // The options this connection was opened with (a password typed at the
    // start included), never written anywhere.
    PQconninfoOption *options = PQconninfo(m_conn);
    if (!options) {
        *error = QStringLiteral("Nincs memória.");
        return nullptr;
    }
    std::vector<const char *> keywords;
    std::vector<const char *> values;
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        // Options without a value are left out and take their defaults; both lists must end with a
        // null.
        if (o->val && *o->val) {
            keywords.push_back(o->keyword);
            values.push_back(o->val);
        }
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    PGconn *conn = PQconnectdbParams(keywords.data(), values.data(), 0);
    // Freed only now: the value pointers lead into these options while the connection is made.
    PQconninfoFree(options);
    auto reader = std::make_unique<PgEngine>(conn);
    // Set before the check below, so that a failed connection is closed by the reader's
    // destructor, after its message has been read.
    reader->m_ownsConnection = true;
    if (PQstatus(conn) != CONNECTION_OK || !reader->run("SET default_transaction_read_only = on")) {
        *error = reader->connectionError();
        return nullptr;
    }
    // From here on the reader's statements can be stopped. It keeps the bare pointer, so the flag
    // must outlive the reader; PagedQuery::endCount() joins its thread before freeing it.
    reader->watchProgress([stop] { return stop->load(); });
    return reader;
}

bool PgEngine::beginRead()
{
    // One snapshot for every read of the operation, as SQLite's read
    // transaction gives.
    return PQtransactionStatus(m_conn) == PQTRANS_IDLE && run("BEGIN ISOLATION LEVEL REPEATABLE READ");
}

void PgEngine::endRead()
{
    // Also ends the cursors' transaction for closeCursor(). A failed transaction can only be
    // rolled back, and outside one there is nothing to do.
    switch (PQtransactionStatus(m_conn)) {
    case PQTRANS_INTRANS:
        if (!run("COMMIT"))
            run("ROLLBACK");
        break;
    case PQTRANS_INERROR: run("ROLLBACK"); break;
    default: break;
    }
}

bool PgEngine::storedColumns(const QString &table, QList<StoredColumn> *columns, QString *error)
{
    Statement read;
    // Unquoted names are stored in lower case, hence lower(). Dropped columns keep a row in
    // pg_attribute and system columns have numbers below 1, so both are filtered out. An unknown
    // table gives an empty list and true.
    if (!read.prepare(this,
                      QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
                                     "JOIN pg_class c ON c.oid = a.attrelid "
                                     "WHERE c.relname = lower(?) AND c.relkind IN ('r', 'p') AND pg_table_is_visible(c.oid) "
                                     "AND a.attnum > 0 AND NOT a.attisdropped AND a.attname <> 'rowid' ORDER BY a.attnum"),
                      Statement::Reuse::Keep)) {
        *error = read.error();
        return false;
    }
    read.bind({table});
    QList<StoredColumn> found;
    while (read.step())
        found.append({read.variant(0).toString(), catalogueType(read.variant(1).toString())});
    if (read.failed()) {
        *error = read.error();
        return false;
    }
    *columns = found;
    return true;
}

bool PgEngine::runScript(const QString &script, QString *error)
{
    // Done before the script is sent, since the connection takes one command at a time.
    dropReleased();
    if (!PQsendQuery(m_conn, script.toUtf8().constData())) {
        *error = connectionError();
        return false;
    }
    // Goes through finish() with or without a watcher; of several statements the first failure is
    // the one reported.
    PGresult *r = finish();
    const bool ok = r && succeeded(r);
    if (!ok)
        *error = r ? resultMessage(r) : connectionError();
    PQclear(r);
    return ok;
}

bool PgEngine::guardUserStatements(std::function<void()>, QString *)
{
    // The server keeps its files to itself: reading or writing one from SQL
    // takes rights (superuser, pg_read_server_files…) that a desk's role
    // is not given, and no setting of a session reaches the stored data.
    return true;
}

void PgEngine::watchProgress(std::function<bool()> progress)
{
    // An empty function brings back the blocking calls. The watcher is called while a statement is
    // running, so it must be quick and must not use this connection.
    m_progress = std::move(progress);
}

} // namespace lodrin
