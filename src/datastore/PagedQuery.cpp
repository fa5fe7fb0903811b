#include "datastore/PagedQuery.h"

#include "datastore/Database.h"
#include "datastore/Format.h"
#include "datastore/ResultColumns.h"

#include <algorithm>

namespace lodrin {
namespace {

constexpr int kKeptPages = 64;

FieldType engineType(const QString &declared)
{
    const QString d = declared.toUpper();
    if (d.contains(QLatin1String("INT")))
        return FieldType::Integer;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("DOUB")))
        return FieldType::Float;
    return FieldType::Text;
}

// The statement as the operand of "FROM (…)": without a closing ";", and on
// lines of its own so that a trailing "--" comment cannot swallow the ")".
QString asSubquery(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql = sql.chopped(1).trimmed();
    return QStringLiteral("(\n%1\n)").arg(sql);
}

// The statement's rows from row `first` on: the engine passes over the rows
// before it without reading their columns, several times faster than
// stepping through them.
QString fromRow(const QString &sql, int first, SqlDialect dialect)
{
    const QString limit = dialect == SqlDialect::SQLite ? QStringLiteral("LIMIT -1 ") : QString();
    return QStringLiteral("SELECT * FROM %1 AS q %2OFFSET %3").arg(asSubquery(sql), limit).arg(first);
}

// Counts the rows of `sql` on `engine`. Through a subquery the engine may
// skip reading the rows (a whole table is counted from its tree alone); a
// statement that cannot stand as a subquery is counted by stepping through it.
bool countRows(StoreEngine *engine, const QString &sql, int *rows, QString *error)
{
    Statement counting;
    const bool subquery = counting.prepare(engine, QStringLiteral("SELECT count(*) FROM %1 AS q").arg(asSubquery(sql)));
    if (!subquery && !counting.prepare(engine, sql)) {
        *error = counting.error();
        return false;
    }
    int n = 0;
    while (counting.step())
        n = subquery ? int(counting.int64(0)) : n + 1;
    if (counting.failed()) {
        *error = counting.error();
        return false;
    }
    *rows = n;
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
    clearError();
    StoreEngine *engine = m_db.engine();
    if (!engine)
        return fail(QStringLiteral("Az adatbázis nincs megnyitva."));
    bool restBlank = true;
    QString error;
    m_stmt = engine->prepareFirst(m_sql, &restBlank, &error);
    if (!m_stmt)
        return fail(error.isEmpty() ? QStringLiteral("Üres SQL utasítás.") : error);
    // A statement after the query would never run: the text is refused whole.
    if (!restBlank) {
        finalize();
        return fail(QStringLiteral("A lekérdezés után más utasítás is áll; egyszerre egy lekérdezés futtatható."));
    }
    if (!m_stmt->isReadOnly()) {
        finalize();
        return fail(QStringLiteral("Csak adatokat olvasó lekérdezés nyitható meg eredményként."));
    }

    const int columns = m_stmt->columnCount();
    QStringList engineNames;
    for (int i = 0; i < columns; ++i)
        engineNames.append(m_stmt->columnName(i));
    m_columns = shownColumns(engineNames, m_sql);
    QStringList shownNames;
    for (int column : std::as_const(m_columns))
        shownNames.append(engineNames.at(column));
    const QStringList names = uniqueColumnNames(shownNames);
    QVector<Field> fields;
    for (int i = 0; i < m_columns.size(); ++i) {
        Field f;
        f.name = names.at(i);
        f.type = resultColumnType(shownNames.at(i), engineType(m_stmt->declaredType(m_columns.at(i))));
        fields.append(f);
    }
    setFields(fields);

    // The first page is all that opening reads; a statement that fails at
    // its first rows fails to open.
    const Page *first = page(0);
    if (!first) {
        const QString error = lastError();
        finalize();
        m_pages.clear();
        m_recent.clear();
        m_count = -1;
        setFields({});
        return fail(error);
    }
    m_available = int(first->size());
    setState(State::Browse);
    placeCurrent(m_available == 0 ? -1 : 0);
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
    clearCurrent();
    setState(State::Inactive);
    announceRowsReset();
}

void PagedQuery::finalize()
{
    m_from.reset();
    m_fromRefused = false;
    m_stmt.reset();
    m_stmtRow = 0;
}

void PagedQuery::rewind()
{
    m_from.reset();
    m_stmt->reset();
    m_stmtRow = 0;
}

bool PagedQuery::seek(int target)
{
    // Close ahead, the rows are stepped through. Behind, or far ahead of a
    // known end, the statement runs again from `target` on: that row exists,
    // so where that run ends is the result's end. A statement that cannot
    // stand as a subquery starts again from its first row when behind.
    const int ahead = target - m_stmtRow;
    const bool far = ahead < 0 ? target > kLongRead : ahead > kLongRead && target < m_count && m_stmtRow < target / 2;
    if (far && !m_fromRefused) {
        QString error;
        std::unique_ptr<Statement::Prepared> from =
            m_db.engine()->prepare(fromRow(m_sql, target, m_db.engine()->dialect()), Statement::Reuse::Once, &error);
        if (from && from->columnCount() == m_stmt->columnCount()) {
            m_stmt->reset();
            m_from = std::move(from);
            m_stmtRow = target;
            return true;
        }
        m_fromRefused = true;
    }
    if (ahead < 0)
        rewind();
    return skipTo(target);
}

Statement::Prepared *PagedQuery::cursor() const
{
    return m_from ? m_from.get() : m_stmt.get();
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
    const bool ok = countRows(m_db.engine(), m_sql, &rows, &error);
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
    m_counter = std::make_unique<Counter>();
    m_counter->thread = std::thread([this, engine = m_db.engine(), sql = m_sql, stop = &m_counter->stop,
                                     generation = m_generation] {
        int rows = 0;
        QString error;
        // The engine outlives the thread: its connection's closing ends the count first.
        const std::unique_ptr<StoreEngine> reader = engine->openReader(stop, &error);
        const bool ok = reader && countRows(reader.get(), sql, &rows, &error);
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
        fail(error);
        emit countFinished(false);
        return;
    }
    if (m_count < 0)
        m_count = rows;
    emit countFinished(true);
}

bool PagedQuery::skipTo(int target)
{
    Statement::Prepared *rows = cursor();
    for (; m_stmtRow < target; ++m_stmtRow)
        if (!rows->step())
            return false;
    return true;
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
    m_reading = true;
    Page rows;
    bool more = seek(number * kPageRows); // false once the statement ended (or failed)
    Statement::Prepared *read = cursor();
    if (more) {
        const int columns = int(m_fields.size());
        while (rows.size() < kPageRows && (more = read->step())) {
            QVector<QVariant> row(columns);
            for (int i = 0; i < columns; ++i)
                row[i] = format::fromStorage(m_fields.at(i).type, read->variant(m_columns.at(i)));
            applyCalculated(row);
            rows.append(std::move(row));
            ++m_stmtRow;
        }
    }
    m_reading = false;
    if (read->failed()) {
        // The next read starts the statement again.
        fail(read->error());
        rewind();
        return nullptr;
    }
    if (!more && m_count < 0) {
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
