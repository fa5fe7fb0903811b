#include "Table.h"

#include "Database.h"
#include "Format.h"
#include "SortKey.h"

#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace lodrin {
namespace {

// Rows read in one statement for views, at most; their failures are kept
// by blocks ("pages") of as many rows.
constexpr int kPageSize = 64;
constexpr int kCacheLimit = 4096;
// Keys read before the first screen shows: several screens' worth, and few
// enough to come from a handful of index pages on a cold cache.
constexpr int kFirstKeys = 256;
// Keys read past the row that stays current, so the screen below it is there.
constexpr int kKeysPastStop = 256;
// How long one slice of the key set may hold the event loop.
constexpr int kSliceMs = 8;
// Every this many positions, the order key of the row there is kept as the
// key set is read: a search for a row's place reads only the rows of one
// such stretch.
constexpr size_t kSampleEvery = 128;
// How far stores may have moved a sampled row for it still to be found.
constexpr size_t kSampleDrift = 4;

QString quoted(const QString &identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

QString emptyDatasetMessage()
{
    return QStringLiteral("Üres adathalmazon a művelet nem hajtható végre.");
}

} // namespace

Table::Table(Database &db, const QString &tableName, QObject *parent)
    : Dataset(parent), m_db(db), m_table(schema::normalizedTableName(tableName))
{
    connect(&m_db, &Database::tableChanged, this, &Table::onTableChanged);
    connect(&m_db, &Database::closing, this, &Table::close);
    m_slices.setSingleShot(true);
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &Table::readNextSlice);
}

Table::~Table() = default;

QSqlDatabase Table::connection() const
{
    return m_db.connection();
}

bool Table::setOrderFields(const QStringList &fields)
{
    return setOrder(fields, QString());
}

bool Table::setIndexName(const QString &indexName)
{
    return setOrder({}, indexName);
}

bool Table::setOrder(const QStringList &fields, const QString &indexName)
{
    return rearrange(
        [&] {
            m_orderFields = fields;
            m_indexName = indexName;
        },
        true);
}

QStringList Table::orderFields() const
{
    QStringList out;
    for (const OrderTerm &t : orderTerms())
        out.append(t.column);
    return out;
}

bool Table::reorder()
{
    if (isEditing())
        cancel();
    return startKeys(currentRowId(), m_index);
}

bool Table::rearrange(const std::function<void()> &change, bool reread)
{
    const QStringList orderFields = m_orderFields;
    const QString indexName = m_indexName;
    const QString filterText = m_filterText;
    const QList<FilterCondition> conditions = m_filterConditions;
    const bool filtered = m_filtered;
    change();
    if (!reread || !isOpen() || reorder())
        return true;
    // The rows were not read again: the cursor keeps them, and the order
    // and filter they are in, and goes on reading them.
    m_orderFields = orderFields;
    m_indexName = indexName;
    m_filterText = filterText;
    m_filterConditions = conditions;
    m_filtered = filtered;
    if (!isComplete())
        m_slices.start();
    return false;
}

bool Table::setFilter(const QString &filterText)
{
    QString error;
    const auto conditions = parseFilter(filterText, &error);
    if (!conditions)
        return fail(error);
    for (const FilterCondition &c : *conditions) {
        if (!m_fields.isEmpty()) {
            const Field *f = field(c.column);
            if (!f || !f->isStored())
                return fail(QStringLiteral("Ismeretlen mező a szűrőfeltételben: %1").arg(c.column));
        }
    }
    return rearrange(
        [&] {
            m_filterText = filterText;
            m_filterConditions = *conditions;
        },
        m_filtered);
}

bool Table::setFiltered(bool on)
{
    if (m_filtered == on)
        return true;
    return rearrange([&] { m_filtered = on; }, true);
}

void Table::addLookupField(const QString &name, const QString &label, const QString &keyField,
                           const QString &lookupTable, const QString &lookupKey, const QString &lookupResult,
                           int size)
{
    Field f;
    f.name = name;
    f.label = label;
    f.kind = Field::Kind::Lookup;
    f.type = FieldType::Text;
    f.size = size;
    f.keyField = keyField;
    f.lookupTable = schema::normalizedTableName(lookupTable);
    f.lookupKey = lookupKey;
    f.lookupResult = lookupResult;
    m_extraFields.append(f);
}

void Table::addCalculatedField(const QString &name, const QString &label, FieldType type, int size,
                               std::function<QVariant(const Record &)> calculate)
{
    Field f;
    f.name = name;
    f.label = label;
    f.kind = Field::Kind::Calculated;
    f.type = type;
    f.size = size;
    f.calculate = std::move(calculate);
    m_extraFields.append(f);
}

void Table::setDisplayFormat(const QString &field, const QString &format)
{
    m_formatOverrides.insert(field.toLower(), format);
    const int i = fieldIndex(field);
    if (i >= 0)
        m_fields[i].displayFormat = format;
}

void Table::setLabel(const QString &field, const QString &label)
{
    m_labelOverrides.insert(field.toLower(), label);
    const int i = fieldIndex(field);
    if (i >= 0)
        m_fields[i].label = label;
}

bool Table::loadStructure()
{
    QList<Database::StoredColumn> columns;
    QString error;
    if (!m_db.storedColumns(m_table, &columns, &error))
        return fail(error);
    if (columns.isEmpty())
        return fail(QStringLiteral("A(z) %1 tábla nem található az adatbázisban.").arg(m_table));
    QHash<QString, int> stored; // lower-case name -> column
    for (int i = 0; i < columns.size(); ++i)
        stored.insert(columns.at(i).name.toLower(), i);

    QVector<Field> fields;
    std::vector<bool> known(size_t(columns.size()), false);
    if (const TableDef *def = schema::table(m_table)) {
        for (const ColumnDef &c : def->columns) {
            const auto at = stored.constFind(c.name.toLower());
            if (at == stored.constEnd())
                return fail(QStringLiteral("A(z) %1 táblából hiányzik a(z) %2 oszlop.").arg(m_table, c.name));
            Field f = Field::fromColumn(c);
            f.name = columns.at(*at).name;
            fields.append(f);
            known[size_t(*at)] = true;
        }
    }
    // Columns of the store that the catalogue does not know are shown as they are.
    for (int i = 0; i < columns.size(); ++i) {
        if (known[size_t(i)])
            continue;
        Field f;
        f.name = columns.at(i).name;
        f.type = schema::fieldTypeFromDeclaredType(columns.at(i).declaredType);
        fields.append(f);
    }
    for (const Field &extra : m_extraFields)
        fields.append(extra);
    for (Field &f : fields) {
        if (m_formatOverrides.contains(f.name.toLower()))
            f.displayFormat = m_formatOverrides.value(f.name.toLower());
        if (m_labelOverrides.contains(f.name.toLower()))
            f.label = m_labelOverrides.value(f.name.toLower());
    }
    setFields(fields);
    updatePageFields();
    return true;
}

bool Table::open()
{
    if (isOpen())
        return true;
    m_lastError.clear();
    if (!m_db.isOpen())
        return fail(QStringLiteral("Az adatbázis nincs megnyitva."));
    {
        // The structure, the first keys and the first screen in one read.
        keyread::ReadTransaction reading(rawConnection());
        if (!loadStructure())
            return false;
        for (const FilterCondition &c : std::as_const(m_filterConditions)) {
            const Field *f = field(c.column);
            if (!f || !f->isStored())
                return fail(QStringLiteral("Ismeretlen mező a szűrőfeltételben: %1").arg(c.column));
        }
        if (!readStartKeys(0, 0))
            return false;
    }
    setState(State::Browse);
    showStartKeys();
    return true;
}

void Table::close()
{
    if (!isOpen())
        return;
    m_slices.stop();
    m_keys.clear();
    std::vector<qint64>().swap(m_prefix);
    m_detached = false;
    m_complete = true;
    m_cache.clear();
    m_sampled.clear();
    m_freedLater.clear();
    m_failedPages.clear();
    m_buffer.clear();
    m_bufferFields.clear();
    m_index = -1;
    setState(State::Inactive);
    announceRowsReset();
}

bool Table::refresh()
{
    if (!isOpen())
        return fail(QStringLiteral("A tábla nincs megnyitva."));
    if (isEditing())
        cancel();
    if (startKeys(currentRowId(), m_index))
        return true;
    return fail(QStringLiteral("Nem sikerült frissíteni az adatokat:\n") + m_lastError);
}

QList<Table::OrderTerm> Table::orderTerms() const
{
    QList<OrderTerm> terms;
    const TableDef *def = schema::table(m_table);
    const IndexDef *index = nullptr;
    if (def && !m_indexName.isEmpty())
        index = def->index(m_indexName);
    else if (def && !m_orderFields.isEmpty())
        index = def->indexOnFields(m_orderFields);

    if (index) {
        for (const QString &f : index->fields)
            terms.append({f, index->caseInsensitive, index->descending});
    } else if (!m_orderFields.isEmpty()) {
        for (const QString &f : m_orderFields)
            terms.append({f, false, false});
    } else if (def) {
        for (const QString &f : def->primaryKey)
            terms.append({f, false, false});
    }
    return terms;
}

QString Table::orderSql(bool reversed, int fromTerm) const
{
    QStringList parts;
    const QList<OrderTerm> terms = orderTerms();
    for (const OrderTerm &t : terms.mid(fromTerm)) {
        // Bare column names: the planner matches these terms to the index expressions.
        QString term = t.caseInsensitive ? sortKeySql(t.column) : t.column;
        if (t.descending != reversed)
            term += QStringLiteral(" DESC");
        parts.append(term);
    }
    parts.append(reversed ? QStringLiteral("rowid DESC") : QStringLiteral("rowid"));
    return parts.join(QStringLiteral(", "));
}

QString Table::whereSql() const
{
    if (!m_filtered || m_filterConditions.isEmpty())
        return QString();
    QStringList parts;
    for (const FilterCondition &c : m_filterConditions)
        parts.append(QStringLiteral("%1 = ?").arg(quoted(c.column)));
    return parts.join(QStringLiteral(" AND "));
}

sqlite3 *Table::rawConnection() const
{
    return Database::rawHandle(connection());
}

QVariantList Table::filterValues() const
{
    QVariantList values;
    if (m_filtered)
        for (const FilterCondition &c : m_filterConditions)
            values.append(c.value);
    return values;
}

QString Table::termSql(const OrderTerm &term, const QString &column) const
{
    return term.caseInsensitive ? sortKeySql(column) : column;
}

int Table::recordCount() const
{
    // Counting every row needs every key; the views ask availableCount().
    if (!isComplete())
        const_cast<Table *>(this)->ensureAvailable(std::numeric_limits<int>::max());
    return int(m_keys.size());
}

bool Table::ensureAvailable(int index)
{
    if (index >= 0 && index < int(m_keys.size()))
        return true;
    if (index < 0 || !isOpen() || (m_complete && !m_detached))
        return false;
    const bool all = index == std::numeric_limits<int>::max();
    // Every row, or a count of them, means the rows before the window too.
    if ((all && !ensurePositionKnown()) || m_complete)
        return index < int(m_keys.size());
    const qint64 missing = all ? -1 : qint64(index) + 1 - qint64(m_keys.size()) + kKeysPastStop;
    if (!readKeys(missing, 0, 0, true)) {
        reportReadFailure(QStringLiteral("Nem sikerült beolvasni a sorokat:"));
        return false;
    }
    finishReading();
    return index < int(m_keys.size());
}

bool Table::ensurePositionKnown()
{
    while (m_detached) {
        if (!readPrefix(0)) {
            reportReadFailure(QStringLiteral("Nem sikerült beolvasni a sorokat:"));
            return false;
        }
    }
    return true;
}

bool Table::seekable(const OrderKey &key) const
{
    // In a descending order NULLs come last, where "<" never reaches: such
    // keys are counted past.
    for (const OrderTerm &t : orderTerms())
        if (t.descending)
            return false;
    return !key.empty();
}

bool Table::readKeyRun(const KeyRun &run, qint64 limit, int budgetMs, qint64 stopAt, std::vector<qint64> *out,
                       bool *end, qint64 position)
{
    sqlite3 *raw = rawConnection();
    if (!raw)
        return fail(QStringLiteral("Az adatbázis kapcsolat nem érhető el."));
    const QList<OrderTerm> terms = orderTerms();
    const QString where = whereSql();
    const QVariantList filter = filterValues();
    // The row id and the order values, which the order's index holds.
    QStringList columns{QStringLiteral("rowid")};
    for (const OrderTerm &t : terms)
        columns.append(termSql(t, quoted(t.column)));
    const QString select = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), quoted(m_table));

    // One statement from the first row, or else one per place the key can
    // be left at, nearest first: the rows with every value equal and a
    // later row id, then those with the last value greater, … then those
    // with the first value greater. Each holds its leading values equal and
    // seeks through the order's index on the next one, so rows of a long run
    // of equal values are never walked to reach a row in its middle.
    struct Part
    {
        QString sql;
        std::vector<keyread::SortValue> values;
    };
    std::vector<Part> parts;
    if (!run.from) {
        QString sql = select;
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where;
        sql += QStringLiteral(" ORDER BY ") + orderSql(run.backwards) + QStringLiteral(" LIMIT ?");
        if (run.offset > 0)
            sql += QStringLiteral(" OFFSET ?");
        parts.push_back({sql, {}});
    } else {
        for (int equal = int(terms.size()); equal >= 0; --equal) {
            QStringList conditions;
            if (!where.isEmpty())
                conditions.append(where);
            Part part;
            for (int i = 0; i < equal; ++i) {
                const keyread::SortValue &v = run.from->at(size_t(i));
                const QString e = termSql(terms.at(i), quoted(terms.at(i).column));
                if (v.isNull()) {
                    conditions.append(e + QStringLiteral(" IS NULL"));
                } else {
                    conditions.append(e + QStringLiteral(" = ?"));
                    part.values.push_back(v);
                }
            }
            const bool id = equal == int(terms.size());
            const keyread::SortValue &v = run.from->at(size_t(equal));
            if (id) {
                conditions.append(QStringLiteral("rowid ") + (run.backwards ? QLatin1Char('<') : QLatin1Char('>'))
                                  + (run.inclusive ? QStringLiteral("= ?") : QStringLiteral(" ?")));
                part.values.push_back(v);
            } else {
                const QString e = termSql(terms.at(equal), quoted(terms.at(equal).column));
                // NULLs come first: none before one, every other value after.
                if (v.isNull() && run.backwards)
                    continue;
                if (v.isNull()) {
                    conditions.append(e + QStringLiteral(" IS NOT NULL"));
                } else {
                    conditions.append(e + (run.backwards ? QStringLiteral(" < ?") : QStringLiteral(" > ?")));
                    part.values.push_back(v);
                }
            }
            part.sql = QStringLiteral("%1 WHERE %2 ORDER BY %3 LIMIT ?")
                           .arg(select, conditions.join(QStringLiteral(" AND ")), orderSql(run.backwards, equal));
            parts.push_back(std::move(part));
        }
    }

    qint64 wanted = limit;
    bool stopped = false;
    QElapsedTimer clock;
    clock.start();
    const size_t first = out->size();
    for (const Part &part : parts) {
        keyread::Statement read;
        if (!read.prepare(raw, part.sql, keyread::Statement::Reuse::Keep))
            return fail(read.error());
        read.bind(filter);
        int parameter = int(filter.size()) + 1;
        for (const keyread::SortValue &v : part.values)
            read.bind(parameter++, v);
        read.bind(parameter++, wanted);
        if (run.offset > 0)
            read.bind(parameter++, run.offset);
        while (wanted != 0 && read.step()) {
            const qint64 id = read.int64(0);
            if (position >= 0 && (position + qint64(out->size() - first)) % qint64(kSampleEvery) == 0)
                m_sampled.insert_or_assign(id, keyOfRead(read, terms.size(), id));
            out->push_back(id);
            if (wanted > 0)
                --wanted;
            if (stopAt != 0 && id == stopAt) {
                stopAt = 0;
                if (wanted < 0 || wanted > kKeysPastStop)
                    wanted = kKeysPastStop;
            }
            if (budgetMs > 0 && ((out->size() - first) & 255) == 0 && clock.elapsed() >= budgetMs) {
                stopped = true;
                break;
            }
        }
        if (read.failed())
            return fail(read.error());
        if (stopped || wanted == 0)
            break;
    }
    // Fewer than asked, and not for lack of time: the end of the order.
    *end = !stopped && wanted != 0;
    return true;
}

bool Table::continueAfter(const std::vector<qint64> &keys, OrderKey *frontier, KeyRun *run)
{
    if (keys.empty())
        return true;
    keyread::Statement probe;
    if (!prepareProbe(probe, false))
        return fail(probe.error());
    if (!orderKeyOfRow(probe, keys.back(), frontier) && probe.failed())
        return fail(probe.error());
    if (seekable(*frontier))
        run->from = frontier;
    else
        run->offset = qint64(keys.size());
    return true;
}

bool Table::readKeys(qint64 limit, int budgetMs, qint64 stopAt, bool announce)
{
    // Go on after the last key held: through the order's index from its
    // values where they allow it, otherwise by counting past the keys held
    // (which must then start at the first row).
    KeyRun run;
    OrderKey frontier;
    if (!continueAfter(m_keys, &frontier, &run))
        return false;
    if (run.offset > 0 && m_detached) {
        if (!ensurePositionKnown())
            return false;
        run.offset = qint64(m_keys.size());
    }
    std::vector<qint64> more;
    bool end = false;
    if (!readKeyRun(run, limit, budgetMs, stopAt, &more, &end, m_detached ? -1 : qint64(m_keys.size())))
        return false;
    const int first = int(m_keys.size());
    const auto append = [&] { m_keys.insert(m_keys.end(), more.begin(), more.end()); };
    if (announce && !more.empty())
        announceRowsInserted(first, first + int(more.size()) - 1, append);
    else
        append();
    if (end)
        m_complete = true;
    return true;
}

bool Table::readPrefix(int budgetMs)
{
    KeyRun run;
    OrderKey frontier;
    if (!continueAfter(m_prefix, &frontier, &run))
        return false;
    const size_t before = m_prefix.size();
    bool end = false;
    if (!readKeyRun(run, -1, budgetMs, m_keys.front(), &m_prefix, &end, qint64(m_prefix.size())))
        return false;
    const auto it = std::find(m_prefix.begin() + qsizetype(before), m_prefix.end(), m_keys.front());
    if (it != m_prefix.end()) {
        attachWindow(int(it - m_prefix.begin()), end);
    } else if (end) {
        // The window's first row is gone from the order: read it all again.
        return startKeys(currentRowId(), 0);
    }
    return true;
}

void Table::attachWindow(int start, bool prefixAtEnd)
{
    // The prefix is read up to the window's first row, which is row `start`;
    // what it read past the window's end follows the window.
    std::vector<qint64> before(m_prefix.begin(), m_prefix.begin() + start);
    const size_t pastWindow = size_t(start) + m_keys.size();
    std::vector<qint64> after;
    if (m_prefix.size() > pastWindow)
        after.assign(m_prefix.begin() + qsizetype(pastWindow), m_prefix.end());
    std::vector<qint64>().swap(m_prefix);
    m_detached = false;
    if (!before.empty()) {
        announceRowsInserted(0, start - 1, [&] {
            m_keys.insert(m_keys.begin(), before.begin(), before.end());
            m_index += start;
            m_failedPages.clear();
        });
    }
    if (!after.empty()) {
        const int first = int(m_keys.size());
        announceRowsInserted(first, first + int(after.size()) - 1,
                             [&] { m_keys.insert(m_keys.end(), after.begin(), after.end()); });
        m_complete = prefixAtEnd;
    }
    announceCurrent();
}

bool Table::startKeys(qint64 keepRowId, int fallbackIndex)
{
    {
        keyread::ReadTransaction reading(rawConnection());
        if (!readStartKeys(keepRowId, fallbackIndex))
            return false;
    }
    showStartKeys();
    return true;
}

bool Table::readStartKeys(qint64 keepRowId, int fallbackIndex)
{
    m_slices.stop();
    // Keys sampled in another order or under another filter are of no use.
    // They are freed with the next slice: thousands of them cost more than
    // reading a screen.
    if (m_freedLater.empty())
        m_freedLater.swap(m_sampled);
    m_sampled.clear();
    std::vector<qint64> previous;
    previous.swap(m_keys);
    std::vector<qint64> previousPrefix;
    previousPrefix.swap(m_prefix);
    const bool previousComplete = m_complete;
    const bool previousDetached = m_detached;
    m_complete = false;
    m_detached = false;
    const auto restore = [&] {
        m_keys.swap(previous);
        m_prefix.swap(previousPrefix);
        m_complete = previousComplete;
        m_detached = previousDetached;
        // Those sampled before the failure belong to the keys not kept.
        m_sampled.clear();
        return false;
    };

    int index = -1;
    bool keyKnown = false;
    if (keepRowId != 0) {
        // The screen around the row kept current, through the order's index.
        // Rows above the window: its place among all the rows is found once
        // the keys from the first row on are read, a slice at a time.
        keyread::Statement probe;
        OrderKey key;
        keyKnown = prepareProbe(probe, true) && orderKeyOfRow(probe, keepRowId, &key);
        if (probe.failed()) {
            m_lastError = probe.error();
            return restore();
        }
        if (keyKnown && seekable(key)) {
            std::vector<qint64> above;
            std::vector<qint64> below;
            bool end = false;
            bool top = false;
            if (!readKeyRun({&key, true, false, 0}, kKeysPastStop, 0, 0, &above, &top, -1)
                || !readKeyRun({&key, false, true, 0}, kKeysPastStop + 1, 0, 0, &below, &end, -1))
                return restore();
            m_keys.assign(above.rbegin(), above.rend());
            index = int(m_keys.size());
            m_keys.insert(m_keys.end(), below.begin(), below.end());
            m_detached = !top;
            m_complete = end;
        }
    }
    if (index < 0) {
        if (!readKeys(kFirstKeys, 0, 0, false))
            return restore();
        // A kept row whose key the index cannot seek (a NULL in it, or a
        // descending order) is read up to; one the filter leaves out is not.
        if (keyKnown) {
            auto it = std::find(m_keys.begin(), m_keys.end(), keepRowId);
            if (it == m_keys.end() && !m_complete) {
                if (!readKeys(-1, 0, keepRowId, false))
                    return restore();
                it = std::find(m_keys.begin(), m_keys.end(), keepRowId);
            }
            if (it != m_keys.end())
                index = int(it - m_keys.begin());
        }
    }
    if (index < 0 && !m_complete && fallbackIndex >= int(m_keys.size())
        && !readKeys(qint64(fallbackIndex) + 1 - qint64(m_keys.size()) + kKeysPastStop, 0, 0, false))
        return restore();
    m_cache.clear();
    m_failedPages.clear();
    if (index < 0 && !m_keys.empty())
        index = std::clamp(fallbackIndex, 0, int(m_keys.size()) - 1);
    m_index = index;
    m_eof = m_bof = m_keys.empty();
    // The old key set's storage takes the new keys: handing a million keys
    // back to the system costs more than reading a screen.
    previous.assign(m_keys.begin(), m_keys.end());
    m_keys.swap(previous);
    // The current row's screen, read in the same transaction as its keys
    // (a failure is told when the row is read for the views).
    if (m_index >= 0)
        fetchRows(m_index);
    return true;
}

void Table::showStartKeys()
{
    announceRowsReset();
    loadCurrent();
    finishReading();
}

void Table::readNextSlice()
{
    m_freedLater.clear();
    if (!isOpen() || isComplete())
        return;
    if (!(m_detached ? readPrefix(kSliceMs) : readKeys(-1, kSliceMs, 0, true))) {
        // A refresh reads the key set again.
        reportReadFailure(QStringLiteral("Nem sikerült beolvasni a sorokat:"));
        return;
    }
    finishReading();
}

void Table::finishReading()
{
    if (isComplete()) {
        m_freedLater.clear();
        // A much larger key set's storage, kept by readStartKeys(), goes once
        // the keys are all read.
        if (m_keys.capacity() > 2 * m_keys.size() + kKeysPastStop)
            m_keys.shrink_to_fit();
        emit keysComplete();
    } else if (!m_slices.isActive()) {
        m_slices.start();
    }
}

bool Table::prepareProbe(keyread::Statement &probe, bool filtered)
{
    QStringList columns;
    for (const OrderTerm &t : orderTerms())
        columns.append(termSql(t, quoted(t.column)));
    columns.append(QStringLiteral("rowid"));
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(columns.join(QStringLiteral(", ")), quoted(m_table));
    const QString where = filtered ? whereSql() : QString();
    if (!where.isEmpty())
        sql += QStringLiteral(" AND ") + where;
    if (!probe.prepare(rawConnection(), sql, keyread::Statement::Reuse::Keep))
        return false;
    return true;
}

bool Table::orderKeyOfRow(keyread::Statement &probe, qint64 rowId, OrderKey *key)
{
    probe.reset();
    probe.bind(1, rowId);
    if (m_filtered)
        probe.bind(filterValues(), 2);
    key->clear();
    if (!probe.step())
        return false;
    const int terms = int(orderTerms().size());
    for (int i = 0; i <= terms; ++i)
        key->push_back(probe.value(i));
    return true;
}

Table::OrderKey Table::keyOfRead(const keyread::Statement &read, qsizetype terms, qint64 rowId)
{
    OrderKey key;
    key.reserve(size_t(terms) + 1);
    for (int i = 1; i <= terms; ++i)
        key.push_back(read.value(i));
    keyread::SortValue id;
    id.kind = keyread::SortValue::Kind::Integer;
    id.integer = rowId;
    key.push_back(std::move(id));
    return key;
}

bool Table::orderKeyOfValues(const QHash<QString, QVariant> &values, qint64 rowId, OrderKey *key)
{
    // The engine works out the terms from the values, as its index does.
    QStringList columns;
    QVariantList binds;
    for (const OrderTerm &t : orderTerms()) {
        const auto it = values.constFind(t.column.toLower());
        if (it == values.constEnd())
            return false;
        binds.append(*it);
        columns.append(termSql(t, QStringLiteral("?%1").arg(binds.size())));
    }
    keyread::Statement eval;
    if (!eval.prepare(rawConnection(), QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")),
                      keyread::Statement::Reuse::Keep))
        return false;
    eval.bind(binds);
    if (!eval.step())
        return false;
    key->clear();
    for (int i = 0; i < columns.size(); ++i)
        key->push_back(eval.value(i));
    keyread::SortValue id;
    id.kind = keyread::SortValue::Kind::Integer;
    id.integer = rowId;
    key->push_back(id);
    return true;
}

int Table::compareKeys(const OrderKey &a, const OrderKey &b) const
{
    const QList<OrderTerm> terms = orderTerms();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int c = keyread::compare(a[i], b[i]);
        if (c != 0)
            return i < size_t(terms.size()) && terms.at(int(i)).descending ? -c : c;
    }
    return 0;
}

int Table::lowerBound(keyread::Statement &probe, const OrderKey &key, qint64 changedRow)
{
    // Whether the row at `at` comes before `key` (1), not (0), or could not
    // be read (-1). Keys sampled as the key set was read need no read; those
    // read at a sampled position are kept too.
    OrderKey probed;
    const auto comesBefore = [&](size_t at, bool keep) -> int {
        const qint64 id = m_keys[at];
        if (id == changedRow)
            return 0;
        const auto known = m_sampled.find(id);
        if (known != m_sampled.end())
            return compareKeys(known->second, key) < 0 ? 1 : 0;
        if (!orderKeyOfRow(probe, id, &probed))
            return -1;
        const int before = compareKeys(probed, key) < 0 ? 1 : 0;
        if (keep)
            m_sampled.emplace(id, probed);
        return before;
    };
    const size_t count = m_keys.size();
    if (m_sampled.size() > 2 * (count / kSampleEvery) + 1024)
        m_sampled.clear();
    // The stretch between two sampled rows first, then the place in it. A
    // store moves the keys after it by one: the sample may be a few places
    // off the stretch's boundary.
    const auto boundary = [&](size_t stretch) {
        const size_t at = stretch * kSampleEvery;
        for (size_t off = 0; off <= kSampleDrift; ++off) {
            if (at + off < count && m_sampled.count(m_keys[at + off]))
                return at + off;
            if (off > 0 && off <= at && m_sampled.count(m_keys[at - off]))
                return at - off;
        }
        return std::min(at, count - 1);
    };
    // The first of [low, high) for which `before` is 0; -1 when a row could
    // not be read.
    const auto firstNotBefore = [](size_t low, size_t high, const auto &before) -> qint64 {
        while (low < high) {
            const size_t mid = low + (high - low) / 2;
            const int b = before(mid);
            if (b < 0)
                return -1;
            if (b)
                low = mid + 1;
            else
                high = mid;
        }
        return qint64(low);
    };
    const qint64 stretch = firstNotBefore(0, (count + kSampleEvery - 1) / kSampleEvery,
                                          [&](size_t s) { return comesBefore(boundary(s), true); });
    if (stretch < 0)
        return -1;
    const size_t s = size_t(stretch);
    const size_t high = s * kSampleEvery < count ? boundary(s) : count;
    const size_t low = s == 0 ? 0 : boundary(s - 1) + 1;
    return int(firstNotBefore(low, high, [&](size_t at) { return comesBefore(at, false); }));
}

int Table::heldLowerBound(qint64 rowId, OrderKey *key)
{
    keyread::ReadTransaction reading(rawConnection());
    keyread::Statement probe;
    keyread::Statement unfiltered;
    if (!prepareProbe(probe, true) || !orderKeyOfRow(probe, rowId, key) || !prepareProbe(unfiltered, false)) {
        key->clear();
        return -1;
    }
    return lowerBound(unfiltered, *key, 0);
}

int Table::positionOf(qint64 rowId)
{
    OrderKey key;
    int at = heldLowerBound(rowId, &key);
    return positionOf(rowId, key, at);
}

int Table::positionOf(qint64 rowId, const OrderKey &key, int at)
{
    if (key.empty())
        return -1;
    if (at >= 0 && at < int(m_keys.size()) && m_keys[size_t(at)] == rowId)
        return at;
    if (at == 0 && m_detached) {
        // Above the window: find the window's place first.
        if (!ensurePositionKnown())
            return -1;
        OrderKey again;
        at = heldLowerBound(rowId, &again);
        if (at >= 0 && at < int(m_keys.size()) && m_keys[size_t(at)] == rowId)
            return at;
    }
    if (at == int(m_keys.size()) && !m_complete) {
        // Further on than the keys read so far: read up to it.
        const int before = int(m_keys.size());
        if (readKeys(-1, 0, rowId, true)) {
            finishReading();
            const auto it = std::find(m_keys.begin() + before, m_keys.end(), rowId);
            if (it != m_keys.end())
                return int(it - m_keys.begin());
        }
    }
    // The engine orders some stored value differently from what it was
    // given (a number stored in a text column): look through the keys.
    const auto it = std::find(m_keys.begin(), m_keys.end(), rowId);
    return it == m_keys.end() ? -1 : int(it - m_keys.begin());
}

QHash<QString, QVariant> Table::storedValues(const QVector<QVariant> &values) const
{
    QHash<QString, QVariant> stored;
    for (int i = 0; i < m_fields.size() && i < values.size(); ++i)
        if (m_fields.at(i).kind == Field::Kind::Data)
            stored.insert(m_fields.at(i).name.toLower(), format::toStorage(m_fields.at(i).type, values.at(i)));
    return stored;
}

bool Table::changeMovesRows(const RowChange &change) const
{
    if (change.kind != RowChange::Kind::Updated)
        return true;
    for (const OrderTerm &t : orderTerms())
        if (change.columns.contains(t.column.toLower()))
            return true;
    if (m_filtered)
        for (const FilterCondition &c : m_filterConditions)
            if (change.columns.contains(c.column.toLower()))
                return true;
    return false;
}

void Table::followChange(const RowChange &change, bool follow)
{
    const qint64 id = change.rowId;
    m_cache.remove(id);
    m_sampled.erase(id);
    if (m_detached && changeMovesRows(change)) {
        // A window of a few hundred keys is read again sooner than mended.
        if (!startKeys(follow ? id : currentRowId(), m_index)) {
            reportReadFailure(QStringLiteral("Nem sikerült frissíteni az adatokat:"));
            m_lastError.clear();
        }
        return;
    }
    if (!changeMovesRows(change)) {
        const int at = id == currentRowId() ? m_index : -1;
        if (at >= 0) {
            bool found = false;
            m_bufferFields.clear();
            if (!fetchRowById(id, &m_buffer, &found)) {
                // Stored, but not read back: say so rather than show blanks.
                reportReadFailure(QStringLiteral("A mentett sor nem olvasható vissza:"));
                m_lastError.clear();
            }
            announceCurrent();
        }
        announceRowChanged(at);
        return;
    }

    // The probes of both searches, and the current row's screen, in one read.
    std::optional<keyread::ReadTransaction> reading(std::in_place, rawConnection());
    keyread::Statement probe;
    keyread::Statement filteredProbe;
    bool ok = prepareProbe(probe, false) && prepareProbe(filteredProbe, true);
    int oldAt = -1;
    if (ok && change.kind != RowChange::Kind::Inserted) {
        OrderKey before;
        if (orderKeyOfValues(change.before, id, &before)) {
            const int at = lowerBound(probe, before, id);
            ok = at >= 0;
            if (at >= 0 && at < int(m_keys.size()) && m_keys[size_t(at)] == id)
                oldAt = at;
        }
        if (oldAt < 0) {
            // Outside the filter before, or stored other than given.
            const auto it = std::find(m_keys.begin(), m_keys.end(), id);
            if (it != m_keys.end())
                oldAt = int(it - m_keys.begin());
        }
    }
    OrderKey after;
    const bool inOrder = ok && change.kind != RowChange::Kind::Deleted && orderKeyOfRow(filteredProbe, id, &after);
    if (!ok || filteredProbe.failed()) {
        reading.reset();
        // A row could not be read: read the whole key set instead.
        if (!startKeys(follow ? id : currentRowId(), m_index)) {
            reportReadFailure(QStringLiteral("Nem sikerült frissíteni az adatokat:"));
            m_lastError.clear();
        }
        return;
    }

    int index = m_index;
    bool currentMoves = follow;
    if (oldAt >= 0) {
        m_keys.erase(m_keys.begin() + oldAt);
        if (oldAt < index)
            --index;
        else if (oldAt == index)
            currentMoves = true;
    }
    int newAt = -1;
    if (inOrder) {
        const int at = lowerBound(probe, after, 0);
        // Past the keys read so far, it is read with the rest of them.
        if (at >= 0 && (at < int(m_keys.size()) || m_complete)) {
            newAt = at;
            m_keys.insert(m_keys.begin() + newAt, id);
            if (!currentMoves && newAt <= index)
                ++index;
        }
    }
    if (currentMoves)
        index = newAt >= 0 ? newAt : std::min(index, int(m_keys.size()) - 1);
    if (index < 0 && !m_keys.empty())
        index = 0;
    m_index = m_keys.empty() ? -1 : index;
    // The pages moved: those that failed are tried again.
    m_failedPages.clear();
    m_eof = m_bof = m_keys.empty();
    if (m_index >= 0)
        fetchRows(m_index);
    reading.reset();
    announceRowsReset();
    loadCurrent();
}

QString Table::selectListSql(bool whole) const
{
    QStringList cols{QStringLiteral("t.rowid")};
    for (int i = 0; i < m_fields.size(); ++i) {
        const Field &f = m_fields.at(i);
        if (!whole && !isPageField(i))
            continue;
        if (f.kind == Field::Kind::Data) {
            cols.append(QStringLiteral("t.") + quoted(f.name));
        } else if (f.kind == Field::Kind::Lookup) {
            cols.append(QStringLiteral("(SELECT l.%1 FROM %2 l WHERE l.%3 = t.%4 LIMIT 1)")
                            .arg(quoted(f.lookupResult), quoted(f.lookupTable), quoted(f.lookupKey),
                                 quoted(f.keyField)));
        }
    }
    return cols.join(QStringLiteral(", "));
}

QVector<QVariant> Table::rowValues(const keyread::Statement &read, bool whole) const
{
    // Column 0 is the row id; the fields read follow in order.
    QVector<QVariant> values(m_fields.size());
    int col = 1;
    for (int i = 0; i < m_fields.size(); ++i) {
        const Field &f = m_fields.at(i);
        if (f.kind == Field::Kind::Calculated || !(whole || isPageField(i)))
            continue;
        QVariant v = read.variant(col++);
        // Text as stored is already what a text field holds.
        values[i] = (f.type == FieldType::Text || f.type == FieldType::Memo) && v.typeId() == QMetaType::QString
                        ? std::move(v)
                        : format::fromStorage(f.type, v);
    }
    applyCalculated(values);
    return values;
}

bool Table::fetchRows(int index)
{
    // The rows not read yet from `index` on, as many as a view shows: down
    // the order, or up it when the row below is read and the one above is
    // not (scrolling up). The run stops at the first row read already.
    const int count = int(m_keys.size());
    if (index < 0 || index >= count)
        return true;
    const auto isRead = [&](int i) { return m_cache.contains(m_keys[size_t(i)]); };
    const int step = index + 1 < count && isRead(index + 1) && index > 0 && !isRead(index - 1) ? -1 : 1;
    std::vector<qint64> ids;
    for (int i = index; i >= 0 && i < count && int(ids.size()) < rowsPerRead() && !isRead(i); i += step)
        ids.push_back(m_keys[size_t(i)]);
    if (ids.empty())
        return true;
    if (m_cache.size() > kCacheLimit)
        m_cache.clear();
    sqlite3 *raw = rawConnection();
    if (!raw)
        return fail(QStringLiteral("Az adatbázis kapcsolat nem érhető el."));

    // One text for every read (the places not needed stay NULL), so the
    // statement is parsed once.
    const bool whole = m_pageFields.empty();
    QString places = QStringLiteral("?,").repeated(kPageSize);
    places.chop(1);
    keyread::Statement read;
    if (!read.prepare(raw, QStringLiteral("SELECT %1 FROM %2 t WHERE t.rowid IN (%3)").arg(selectListSql(whole), quoted(m_table), places),
                      keyread::Statement::Reuse::Keep))
        return fail(read.error());
    for (size_t i = 0; i < ids.size(); ++i)
        read.bind(int(i) + 1, ids[i]);
    while (read.step())
        m_cache.insert(read.int64(0), {rowValues(read, whole), whole});
    // A damaged page stops the walk part way: the rest of the rows are unread, not blank.
    if (read.failed())
        return fail(read.error());
    return true;
}

bool Table::fetchRowById(qint64 rowId, QVector<QVariant> *values, bool *found)
{
    m_cache.remove(rowId);
    *found = false;
    *values = QVector<QVariant>(m_fields.size());
    sqlite3 *raw = rawConnection();
    if (!raw)
        return fail(QStringLiteral("Az adatbázis kapcsolat nem érhető el."));
    keyread::Statement read;
    if (!read.prepare(raw, QStringLiteral("SELECT %1 FROM %2 t WHERE t.rowid = ?").arg(selectListSql(), quoted(m_table)),
                      keyread::Statement::Reuse::Keep))
        return fail(read.error());
    read.bind(1, rowId);
    if (!read.step())
        return read.failed() ? fail(read.error()) : true;
    *values = rowValues(read, true);
    m_cache.insert(rowId, {*values, true});
    *found = true;
    return true;
}

void Table::reportReadFailure(const QString &what)
{
    emit readFailed(what + QLatin1Char('\n') + m_lastError);
}

QVector<QVariant> Table::rowAt(int index, bool retry, bool whole)
{
    if (index < 0 || index >= int(m_keys.size()))
        return QVector<QVariant>(m_fields.size());
    const qint64 id = m_keys[size_t(index)];
    if (!m_cache.contains(id)) {
        const int page = index - index % kPageSize;
        // A page that failed is not read again for every cell a grid paints,
        // only when asked (a move onto it, a refresh).
        if (m_failedPages.contains(page) && !retry)
            return QVector<QVariant>(m_fields.size());
        if (!fetchRows(index)) {
            m_failedPages.insert(page);
            reportReadFailure(QStringLiteral("Nem sikerült beolvasni a sorokat:"));
        } else if (m_failedPages.remove(page)) {
            announceRowChanged(-1);
        }
    }
    const auto cached = m_cache.constFind(id);
    // A row deleted behind our back reads as blank until the next refresh.
    if (cached == m_cache.constEnd())
        return QVector<QVariant>(m_fields.size());
    if (!whole || cached->whole)
        return cached->values;
    QVector<QVariant> values;
    bool found = false;
    if (!fetchRowById(id, &values, &found)) {
        // Unread as if its page had failed: the views show it so without
        // trying again, until the cursor moves onto it.
        m_failedPages.insert(index - index % kPageSize);
        reportReadFailure(QStringLiteral("Nem sikerült beolvasni a sorokat:"));
    }
    return values;
}

QVector<QVariant> Table::readRow(int index)
{
    return rowAt(index, true, true);
}

QVector<QVariant> Table::readCurrentRow(int index, std::vector<bool> *fieldsRead)
{
    // As the views read it; the other fields when one of them is asked for.
    QVector<QVariant> values = rowAt(index, true, false);
    const auto cached = index >= 0 && index < int(m_keys.size()) ? m_cache.constFind(m_keys[size_t(index)])
                                                                  : m_cache.constEnd();
    if (cached != m_cache.constEnd() && !cached->whole)
        *fieldsRead = m_pageFields;
    else
        fieldsRead->clear();
    return values;
}

void Table::showFields(const QStringList &names)
{
    const qsizetype before = m_shownFields.size();
    for (const QString &name : names)
        m_shownFields.insert(name.toLower());
    updatePageFields();
    // Rows read in part hold the fields shown when they were read.
    if (m_shownFields.size() != before)
        m_cache.removeIf([](const auto &row) { return !row.value().whole; });
}

void Table::showRows(int count)
{
    m_rowsShown = std::max(m_rowsShown, count);
}

void Table::updatePageFields()
{
    // Calculated fields may stand on any other field: with one, rows are
    // read whole.
    m_pageFields.clear();
    if (m_shownFields.isEmpty() || m_pageAll)
        return;
    std::vector<bool> page(size_t(m_fields.size()), false);
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).kind == Field::Kind::Calculated)
            return;
        page[size_t(i)] = m_shownFields.contains(m_fields.at(i).name.toLower());
    }
    m_pageFields = std::move(page);
}

int Table::rowsPerRead() const
{
    return m_rowsShown > 0 ? std::min(m_rowsShown, kPageSize) : kPageSize;
}

bool Table::isPageField(int field) const
{
    return m_pageFields.empty() || m_pageFields[size_t(field)];
}

QVariant Table::valueAt(int row, int field)
{
    // The edited row shows what is typed; a row being inserted is not one of
    // the stored rows and is shown apart by the views.
    if (row == m_index && state() == State::Edit)
        return value(field);
    if (field >= 0 && field < m_fields.size() && !isPageField(field)) {
        // Asked for more than the views said they show: rows are read whole
        // from now on, and those read in part are read again.
        m_pageAll = true;
        updatePageFields();
        m_cache.removeIf([](const auto &row) { return !row.value().whole; });
    }
    const QVector<QVariant> values = rowAt(row, false, false);
    return field >= 0 && field < values.size() ? values.at(field) : QVariant();
}

bool Table::isRowUnreadable(int index) const
{
    if (index < 0 || index >= int(m_keys.size()) || m_cache.contains(m_keys[size_t(index)]))
        return false;
    return m_failedPages.contains(index - index % kPageSize);
}

bool Table::readRows(int from, int to, const std::function<bool(int, const QVector<QVariant> &)> &visit)
{
    // The walk counts rows from the first one of the order.
    if (!ensurePositionKnown())
        return false;
    ensureAvailable(std::max(from, to));
    const int count = int(m_keys.size());
    if (from < 0 || from >= count)
        return true;
    to = std::clamp(to, 0, count - 1);
    const int step = to < from ? -1 : 1;
    sqlite3 *raw = rawConnection();
    if (!raw)
        return fail(QStringLiteral("Az adatbázis kapcsolat nem érhető el."));

    // One statement in the cursor's own order (reversed for an upward walk),
    // from the first row wanted on; the row ids are checked against the keys.
    QString sql = QStringLiteral("SELECT %1 FROM %2 t").arg(selectListSql(), quoted(m_table));
    const QString where = whereSql();
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY %1 LIMIT -1 OFFSET %2").arg(orderSql(step < 0)).arg(step < 0 ? count - 1 - from : from);
    keyread::Statement statement;
    if (!statement.prepare(raw, sql))
        return fail(statement.error());
    statement.bind(filterValues());

    int row = from;
    const auto inRange = [&] { return step > 0 ? row <= to : row >= to; };
    while (inRange() && statement.step()) {
        // Changed behind this cursor's back: the rest as a page read gives it.
        if (statement.int64(0) != m_keys[size_t(row)])
            break;
        if (!visit(row, rowValues(statement, true)))
            return true;
        row += step;
    }
    if (statement.failed())
        return fail(statement.error());
    for (; inRange(); row += step)
        if (!visit(row, readRow(row)))
            break;
    return true;
}

qint64 Table::currentRowId() const
{
    return m_index >= 0 && m_index < int(m_keys.size()) ? m_keys[size_t(m_index)] : 0;
}

bool Table::moveToRowId(qint64 rowId)
{
    const int at = positionOf(rowId);
    return at >= 0 && moveTo(at);
}

bool Table::locate(const QString &fieldName, const QVariant &value, LocateOptions options)
{
    // Empty after a miss, so a caller can tell "not found" from a failure.
    m_lastError.clear();
    const Field *f = field(fieldName);
    if (!f || !f->isStored())
        return fail(QStringLiteral("Ismeretlen mező: %1").arg(fieldName));
    if (isEditing())
        return fail(QStringLiteral("Szerkesztés közben nem lehet keresni."));

    QStringList conditions;
    QVariantList binds;
    const QString column = quoted(f->name);
    const bool text = f->type == FieldType::Text || f->type == FieldType::Memo;
    const bool ci = text && options.testFlag(CaseInsensitive);
    const bool partial = text && options.testFlag(PartialKey);
    const QString wanted = value.toString();
    if (partial && wanted.isEmpty())
        return fail(QStringLiteral("Üres keresési érték."));
    if (ci) {
        // The order key folds accents as well as case, so it only narrows the
        // search (through its index); the candidates are then compared
        // without regard to case alone, in order. A typed "dz" may be the
        // start of a "dzs", whose key differs: its key is searched from "d".
        const QString key = sortKey(partial && wanted.endsWith(QLatin1String("dz"), Qt::CaseInsensitive)
                                        ? wanted.chopped(1)
                                        : wanted);
        if (partial) {
            conditions.append(QStringLiteral("%1 >= ? AND %1 < ?").arg(sortKeySql(f->name)));
            binds << key << QString(key + QString::fromUcs4(U"\U0010FFFF"));
        } else {
            conditions.append(QStringLiteral("%1 = ?").arg(sortKeySql(f->name)));
            binds << key;
        }
    } else if (partial) {
        conditions.append(QStringLiteral("%1 >= ? AND %1 < ?").arg(column));
        binds << wanted << QString(wanted + QString::fromUcs4(U"\U0010FFFF"));
    } else if (value.isNull()) {
        conditions.append(column + QStringLiteral(" IS NULL"));
    } else {
        conditions.append(column + QStringLiteral(" = ?"));
        binds << format::toStorage(f->type, value);
    }
    const QString where = whereSql();
    if (!where.isEmpty())
        conditions.prepend(where);

    // The search and the row's place among the keys held in one read.
    std::optional<keyread::ReadTransaction> reading(std::in_place, rawConnection());
    keyread::Statement search;
    if (!search.prepare(rawConnection(),
                        QStringLiteral("SELECT %1, rowid FROM %2 WHERE %3 ORDER BY %4%5")
                            .arg(column, quoted(m_table), conditions.join(QStringLiteral(" AND ")), orderSql(),
                                 ci ? QString() : QStringLiteral(" LIMIT 1")),
                        keyread::Statement::Reuse::Keep))
        return fail(search.error());
    const QVariantList filter = filterValues();
    search.bind(filter);
    search.bind(binds, int(filter.size()) + 1);
    qint64 found = 0;
    while (found == 0 && search.step()) {
        if (ci) {
            const QString candidate = search.variant(0).toString();
            const bool matches = partial ? candidate.startsWith(wanted, Qt::CaseInsensitive)
                                         : candidate.compare(wanted, Qt::CaseInsensitive) == 0;
            if (!matches)
                continue;
        }
        found = search.int64(1);
    }
    if (search.failed())
        return fail(search.error());
    search.reset();
    if (found == 0)
        return false;
    OrderKey key;
    const int at = heldLowerBound(found, &key);
    // The current row's screen too, before the transaction ends.
    const bool held = at >= 0 && at < int(m_keys.size()) && m_keys[size_t(at)] == found;
    if (held)
        fetchRows(at);
    reading.reset();
    return moveTo(held ? at : positionOf(found, key, at));
}

bool Table::insert()
{
    if (!isOpen())
        return fail(QStringLiteral("A tábla nincs megnyitva."));
    if (isEditing() && !post())
        return false;
    m_buffer = QVector<QVariant>(m_fields.size());
    m_bufferFields.clear();
    applyCalculated(m_buffer);
    m_original = m_buffer;
    setState(State::Insert);
    announceCurrent();
    return true;
}

bool Table::edit()
{
    if (!isOpen())
        return fail(QStringLiteral("A tábla nincs megnyitva."));
    if (isEditing())
        return true;
    if (m_keys.empty())
        return insert();
    // Edit the stored row as it is now, not as it was cached.
    bool found = false;
    QVector<QVariant> fresh;
    if (!fetchRowById(currentRowId(), &fresh, &found))
        return fail(QStringLiteral("Nem sikerült beolvasni a sort:\n") + m_lastError);
    if (!found)
        return fail(QStringLiteral("A sort időközben törölték."));
    m_buffer = fresh;
    m_bufferFields.clear();
    m_original = m_buffer;
    setState(State::Edit);
    announceCurrent();
    return true;
}

bool Table::setValue(const QString &fieldName, const QVariant &value)
{
    const int i = fieldIndex(fieldName);
    if (i < 0)
        return fail(QStringLiteral("Ismeretlen mező: %1").arg(fieldName));
    return setValue(i, value);
}

bool Table::setValue(int i, const QVariant &value)
{
    if (!isEditing())
        return fail(QStringLiteral("A sor nincs szerkesztés alatt."));
    if (i < 0 || i >= m_fields.size() || !m_fields.at(i).isStored())
        return fail(QStringLiteral("A mező nem írható."));
    const QVariant stored = format::fromStorage(m_fields.at(i).type, format::toStorage(m_fields.at(i).type, value));
    if (sameValue(m_buffer.at(i), stored))
        return true;
    m_buffer[i] = stored;
    emit fieldChanged(i);
    for (int k = 0; k < m_fields.size(); ++k) {
        const Field &f = m_fields.at(k);
        if (f.kind == Field::Kind::Lookup && f.keyField.compare(m_fields.at(i).name, Qt::CaseInsensitive) == 0) {
            m_buffer[k] = lookupValue(f, stored);
            emit fieldChanged(k);
        }
    }
    QVector<QVariant> before = m_buffer;
    applyCalculated(m_buffer);
    for (int k = 0; k < m_fields.size(); ++k)
        if (m_fields.at(k).kind == Field::Kind::Calculated && !sameValue(before.at(k), m_buffer.at(k)))
            emit fieldChanged(k);
    return true;
}

QVariant Table::lookupValue(const Field &lookup, const QVariant &key) const
{
    if (key.isNull())
        return QVariant();
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
                  .arg(quoted(lookup.lookupResult), quoted(lookup.lookupTable), quoted(lookup.lookupKey)));
    q.addBindValue(key);
    if (q.exec() && q.next())
        return q.value(0);
    return QVariant();
}

bool Table::isModified() const
{
    if (!isEditing())
        return false;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).isStored() && !sameValue(m_buffer.at(i), m_original.at(i)))
            return true;
    return false;
}

bool Table::post()
{
    if (!isEditing())
        return true;
    m_lastError.clear();
    const bool inserting = state() == State::Insert;
    QStringList columns;
    QVariantList binds;
    for (int i = 0; i < m_fields.size(); ++i) {
        const Field &f = m_fields.at(i);
        if (!f.isStored() || (inserting && f.type == FieldType::AutoInc))
            continue;
        if (inserting ? m_buffer.at(i).isNull() : sameValue(m_buffer.at(i), m_original.at(i)))
            continue;
        columns.append(quoted(f.name));
        binds.append(format::toStorage(f.type, m_buffer.at(i)));
    }

    qint64 rowId = currentRowId();
    if (!inserting && columns.isEmpty()) {
        setState(State::Browse);
        emit afterPost();
        return true;
    }
    QSqlQuery q(connection());
    QString sql;
    if (inserting) {
        sql = columns.isEmpty()
                  ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_table))
                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(quoted(m_table), columns.join(QStringLiteral(", ")),
                             QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    } else {
        QStringList sets;
        for (const QString &c : columns)
            sets.append(c + QStringLiteral(" = ?"));
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = %3")
                  .arg(quoted(m_table), sets.join(QStringLiteral(", ")))
                  .arg(rowId);
    }
    if (!q.prepare(sql))
        return fail(engineMessage(q.lastError()));
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec())
        return fail(engineMessage(q.lastError()));
    if (inserting)
        rowId = q.lastInsertId().toLongLong();

    RowChange change;
    change.table = m_table;
    change.source = this;
    change.rowId = rowId;
    change.kind = inserting ? RowChange::Kind::Inserted : RowChange::Kind::Updated;
    for (int i = 0; i < m_fields.size(); ++i) {
        const Field &f = m_fields.at(i);
        if (columns.contains(quoted(f.name)))
            change.columns.append(f.name.toLower());
    }
    if (!inserting)
        change.before = storedValues(m_original);
    setState(State::Browse);
    followChange(change, true);
    m_db.notifyChanged(change);
    emit afterPost();
    return true;
}

void Table::cancel()
{
    if (!isEditing())
        return;
    setState(State::Browse);
    loadCurrent();
    emit afterCancel();
}

bool Table::remove()
{
    if (!isOpen())
        return fail(QStringLiteral("A tábla nincs megnyitva."));
    if (state() == State::Insert) {
        cancel();
        return true;
    }
    if (m_keys.empty())
        return fail(emptyDatasetMessage());
    const qint64 rowId = currentRowId();
    RowChange change;
    change.table = m_table;
    change.source = this;
    change.rowId = rowId;
    change.kind = RowChange::Kind::Deleted;
    change.before = storedValues(rowAt(m_index, true, true));
    QSqlQuery q(connection());
    if (!q.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = %2").arg(quoted(m_table)).arg(rowId)))
        return fail(engineMessage(q.lastError()));
    setState(State::Browse);
    m_keys.erase(m_keys.begin() + m_index);
    m_cache.remove(rowId);
    // The pages moved by one row: those that failed are tried again.
    m_failedPages.clear();
    if (m_index >= int(m_keys.size()))
        m_index = int(m_keys.size()) - 1;
    m_eof = m_bof = m_keys.empty();
    announceRowsReset();
    loadCurrent();
    m_db.notifyChanged(change);
    emit afterDelete();
    return true;
}

bool Table::emptyTable()
{
    if (!isOpen())
        return fail(QStringLiteral("A tábla nincs megnyitva."));
    if (isEditing())
        cancel();
    QSqlQuery q(connection());
    if (!q.exec(QStringLiteral("DELETE FROM %1").arg(quoted(m_table))))
        return fail(engineMessage(q.lastError()));
    const bool ok = startKeys(0, 0);
    m_db.notifyChanged(m_table, this);
    return ok;
}

void Table::onTableChanged(const RowChange &change)
{
    if (change.source == this || !isOpen() || isEditing())
        return;
    if (change.table == m_table) {
        if (change.kind != RowChange::Kind::Unknown) {
            followChange(change, false);
            return;
        }
        // Nobody asked for this refresh, so nobody would hear of its failure.
        if (!refresh())
            emit readFailed(m_lastError);
        return;
    }
    for (const Field &f : std::as_const(m_fields)) {
        if (f.kind == Field::Kind::Lookup && f.lookupTable == change.table) {
            m_cache.clear();
            m_failedPages.clear();
            announceRowChanged(-1);
            loadCurrent();
            return;
        }
    }
}

} // namespace lodrin
