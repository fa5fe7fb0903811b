#include "Table.h"

#include "Database.h"
#include "Format.h"
#include "KeyReader.h"
#include "SortKey.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>
#include <optional>

namespace lodrin {
namespace {

// Keys read before the first screen shows: several screens' worth, and few
// enough to come from a handful of index pages on a cold cache.
constexpr int kFirstKeys = 256;
constexpr int kKeysPastStop = KeyReader::kKeysPastStop;
// How long one slice of the key set may hold the event loop.
constexpr int kSliceMs = 8;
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
    : Dataset(parent),
      m_db(db),
      m_table(schema::normalizedTableName(tableName)),
      m_sql(m_table),
      m_pages(m_fields, [this](QVector<QVariant> &values) { applyCalculated(values); })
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

StoreEngine *Table::engine() const
{
    return m_db.engine();
}

KeyReader Table::keyReader()
{
    return KeyReader(engine(), m_sql, m_keys);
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
[&] { m_sql.setOrder(fields, indexName); }, true);
}

QStringList Table::orderFields() const
{
    QStringList out;
    for (const OrderTerm &t : m_sql.orderTerms())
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
    const TableStatements arrangement = m_sql;
    change();
    if (!reread || !isOpen() || reorder())
        return true;
    // The rows were not read again: the cursor keeps them, and the order
    // and filter they are in, and goes on reading them.
    m_sql = arrangement;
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
[&] { m_sql.setFilter(filterText, *conditions); }, m_sql.isFiltered());
}

bool Table::setFiltered(bool on)
{
    if (m_sql.isFiltered() == on)
        return true;
    return rearrange([&] { m_sql.setFiltered(on); }, true);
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
    m_pages.updatePageFields();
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
        ReadScope reading(engine());
        if (!loadStructure())
            return false;
        for (const FilterCondition &c : m_sql.filterConditions()) {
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
    m_pages.clear();
    m_pages.clearFailures();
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
    if (index < 0 || !isOpen() || isComplete())
        return false;
    const bool all = index == std::numeric_limits<int>::max();
    // Every row, or a count of them, means the rows before the window too.
    if ((all && !ensurePositionKnown()) || m_keys.isComplete())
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
    while (m_keys.isDetached()) {
        if (!readPrefix(0)) {
            reportReadFailure(QStringLiteral("Nem sikerült beolvasni a sorokat:"));
            return false;
        }
    }
    return true;
}

bool Table::readKeys(qint64 limit, int budgetMs, qint64 stopAt, bool announce)
{
    // Go on after the last key held: through the order's index from its
    // values where they allow it, otherwise by counting past the keys held
    // (which must then start at the first row).
    KeyReader reads = keyReader();
    KeyRun run;
    OrderKey frontier;
    if (!reads.continueAfter(m_keys.keys(), &frontier, &run))
        return fail(reads.lastError());
    if (run.offset > 0 && m_keys.isDetached()) {
        if (!ensurePositionKnown())
            return false;
        run.offset = qint64(m_keys.size());
    }
    std::vector<qint64> more;
    bool end = false;
    if (!reads.readRun(run, limit, budgetMs, stopAt, &more, &end, m_keys.isDetached() ? -1 : qint64(m_keys.size())))
        return fail(reads.lastError());
    const int first = int(m_keys.size());
    const auto append = [&] { m_keys.append(more); };
    if (announce && !more.empty())
        announceRowsInserted(first, first + int(more.size()) - 1, append);
    else
        append();
    if (end)
        m_keys.setComplete(true);
    return true;
}

bool Table::readPrefix(int budgetMs)
{
    KeyReader reads = keyReader();
    std::vector<qint64> &prefix = m_keys.prefix();
    KeyRun run;
    OrderKey frontier;
    if (!reads.continueAfter(prefix, &frontier, &run))
        return fail(reads.lastError());
    const size_t before = prefix.size();
    bool end = false;
    if (!reads.readRun(run, -1, budgetMs, m_keys.front(), &prefix, &end, qint64(prefix.size())))
        return fail(reads.lastError());
    const auto it = std::find(prefix.begin() + qsizetype(before), prefix.end(), m_keys.front());
    if (it != prefix.end()) {
        attachWindow(int(it - prefix.begin()), end);
    } else if (end) {
        // The window's first row is gone from the order: read it all again.
        return startKeys(currentRowId(), 0);
    }
    return true;
}

void Table::attachWindow(int start, bool prefixAtEnd)
{
    const KeySet::Join join = m_keys.joinWindow(start);
    if (!join.before.empty()) {
        announceRowsInserted(0, start - 1, [&] {
            m_keys.prepend(join.before);
            m_index += start;
            m_pages.clearFailures();
        });
    }
    if (!join.after.empty()) {
        const int first = int(m_keys.size());
        announceRowsInserted(first, first + int(join.after.size()) - 1, [&] { m_keys.append(join.after); });
        m_keys.setComplete(prefixAtEnd);
    }
    announceCurrent();
}

bool Table::startKeys(qint64 keepRowId, int fallbackIndex)
{
    {
        ReadScope reading(engine());
        if (!readStartKeys(keepRowId, fallbackIndex))
            return false;
    }
    showStartKeys();
    return true;
}

bool Table::readStartKeys(qint64 keepRowId, int fallbackIndex)
{
    m_slices.stop();
    m_keys.startAnew();
    const auto restore = [&] {
        m_keys.restore();
        return false;
    };
    KeyReader reads = keyReader();
    const auto failed = [&] {
        m_lastError = reads.lastError();
        return restore();
    };

    int index = -1;
    bool keyKnown = false;
    if (keepRowId != 0) {
        // The screen around the row kept current, through the order's index.
        // Rows above the window: its place among all the rows is found once
        // the keys from the first row on are read, a slice at a time.
        Statement probe;
        OrderKey key;
        keyKnown = reads.prepareProbe(probe, true) && reads.orderKeyOfRow(probe, keepRowId, &key);
        if (probe.failed()) {
            m_lastError = probe.error();
            return restore();
        }
        if (keyKnown && reads.seekable(key)) {
            std::vector<qint64> above;
            std::vector<qint64> below;
            bool end = false;
            bool top = false;
            if (!reads.readRun({&key, true, false, 0}, kKeysPastStop, 0, 0, &above, &top, -1)
                || !reads.readRun({&key, false, true, 0}, kKeysPastStop + 1, 0, 0, &below, &end, -1))
                return failed();
            m_keys.setWindow(above, below, top, end);
            index = int(above.size());
        }
    }
    if (index < 0) {
        if (!readKeys(kFirstKeys, 0, 0, false))
            return restore();
        // A kept row whose key the index cannot seek (a NULL in it, or a
        // descending order) is read up to; one the filter leaves out is not.
        if (keyKnown) {
            index = m_keys.indexOf(keepRowId);
            if (index < 0 && !m_keys.isComplete()) {
                if (!readKeys(-1, 0, keepRowId, false))
                    return restore();
                index = m_keys.indexOf(keepRowId);
            }
        }
    }
    if (index < 0 && !m_keys.isComplete() && fallbackIndex >= int(m_keys.size())
        && !readKeys(qint64(fallbackIndex) + 1 - qint64(m_keys.size()) + kKeysPastStop, 0, 0, false))
        return restore();
    m_pages.clear();
    m_pages.clearFailures();
    if (index < 0 && !m_keys.empty())
        index = std::clamp(fallbackIndex, 0, int(m_keys.size()) - 1);
    m_index = index;
    m_eof = m_bof = m_keys.empty();
    m_keys.settle();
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
    m_keys.freeLater();
    if (!isOpen() || isComplete())
        return;
    if (!(m_keys.isDetached() ? readPrefix(kSliceMs) : readKeys(-1, kSliceMs, 0, true))) {
        // A refresh reads the key set again.
        reportReadFailure(QStringLiteral("Nem sikerült beolvasni a sorokat:"));
        return;
    }
    finishReading();
}

void Table::finishReading()
{
    if (isComplete()) {
        m_keys.freeLater();
        // A much larger key set's storage, kept by readStartKeys(), goes once
        // the keys are all read.
        m_keys.trim(kKeysPastStop);
        emit keysComplete();
    } else if (!m_slices.isActive()) {
        m_slices.start();
    }
}

int Table::heldLowerBound(qint64 rowId, OrderKey *key)
{
    ReadScope reading(engine());
    KeyReader reads = keyReader();
    Statement probe;
    Statement unfiltered;
    if (!reads.prepareProbe(probe, true) || !reads.orderKeyOfRow(probe, rowId, key) || !reads.prepareProbe(unfiltered, false)) {
        key->clear();
        return -1;
    }
    return reads.lowerBound(unfiltered, *key, 0);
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
    if (at == 0 && m_keys.isDetached()) {
        // Above the window: find the window's place first.
        if (!ensurePositionKnown())
            return -1;
        OrderKey again;
        at = heldLowerBound(rowId, &again);
        if (at >= 0 && at < int(m_keys.size()) && m_keys[size_t(at)] == rowId)
            return at;
    }
    if (at == int(m_keys.size()) && !m_keys.isComplete()) {
        // Further on than the keys read so far: read up to it.
        const int before = int(m_keys.size());
        if (readKeys(-1, 0, rowId, true)) {
            finishReading();
            const int found = m_keys.indexOf(rowId, before);
            if (found >= 0)
                return found;
        }
    }
    // The engine orders some stored value differently from what it was
    // given (a number stored in a text column): look through the keys.
    return m_keys.indexOf(rowId);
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
    return change.kind != RowChange::Kind::Updated || m_sql.dependsOn(change.columns);
}

void Table::followChange(const RowChange &change, bool follow)
{
    const qint64 id = change.rowId;
    m_pages.forget(id);
    m_keys.forget(id);
    if (m_keys.isDetached() && changeMovesRows(change)) {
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
    std::optional<ReadScope> reading(std::in_place, engine());
    KeyReader reads = keyReader();
    Statement probe;
    Statement filteredProbe;
    bool ok = reads.prepareProbe(probe, false) && reads.prepareProbe(filteredProbe, true);
    int oldAt = -1;
    if (ok && change.kind != RowChange::Kind::Inserted) {
        OrderKey before;
        if (reads.orderKeyOfValues(change.before, id, &before)) {
            const int at = reads.lowerBound(probe, before, id);
            ok = at >= 0;
            if (at >= 0 && at < int(m_keys.size()) && m_keys[size_t(at)] == id)
                oldAt = at;
        }
        if (oldAt < 0) {
            // Outside the filter before, or stored other than given.
            oldAt = m_keys.indexOf(id);
        }
    }
    OrderKey after;
    const bool inOrder = ok && change.kind != RowChange::Kind::Deleted && reads.orderKeyOfRow(filteredProbe, id, &after);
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
        m_keys.erase(oldAt);
        if (oldAt < index)
            --index;
        else if (oldAt == index)
            currentMoves = true;
    }
    int newAt = -1;
    if (inOrder) {
        const int at = reads.lowerBound(probe, after, 0);
        // Past the keys read so far, it is read with the rest of them.
        if (at >= 0 && (at < int(m_keys.size()) || m_keys.isComplete())) {
            newAt = at;
            m_keys.insert(newAt, id);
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
    m_pages.clearFailures();
    m_eof = m_bof = m_keys.empty();
    if (m_index >= 0)
        fetchRows(m_index);
    reading.reset();
    announceRowsReset();
    loadCurrent();
}

bool Table::fetchRows(int index)
{
    QString error;
    return m_pages.fetch(engine(), m_sql, m_keys, index, &error) || fail(error);
}

bool Table::fetchRowById(qint64 rowId, QVector<QVariant> *values, bool *found)
{
    QString error;
    return m_pages.fetchById(engine(), m_sql, rowId, values, found, &error) || fail(error);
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
    if (!m_pages.contains(id)) {
        // A page that failed is not read again for every cell a grid paints,
        // only when asked (a move onto it, a refresh).
        if (m_pages.pageFailed(index) && !retry)
            return QVector<QVariant>(m_fields.size());
        if (!fetchRows(index)) {
            m_pages.setPageFailed(index);
            reportReadFailure(QStringLiteral("Nem sikerült beolvasni a sorokat:"));
        } else if (m_pages.clearPageFailed(index)) {
            announceRowChanged(-1);
        }
    }
    const RowPages::Row *cached = m_pages.find(id);
    // A row deleted behind our back reads as blank until the next refresh.
    if (!cached)
        return QVector<QVariant>(m_fields.size());
    if (!whole || cached->whole)
        return cached->values;
    QVector<QVariant> values;
    bool found = false;
    if (!fetchRowById(id, &values, &found)) {
        // Unread as if its page had failed: the views show it so without
        // trying again, until the cursor moves onto it.
        m_pages.setPageFailed(index);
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
    const RowPages::Row *cached = index >= 0 && index < int(m_keys.size()) ? m_pages.find(m_keys[size_t(index)]) : nullptr;
    if (cached && !cached->whole)
        *fieldsRead = m_pages.pageFields();
    else
        fieldsRead->clear();
    return values;
}

void Table::showFields(const QStringList &names)
{
    m_pages.showFields(names);
}

void Table::showRows(int count)
{
    m_pages.showRows(count);
}

QVariant Table::valueAt(int row, int field)
{
    // The edited row shows what is typed; a row being inserted is not one of
    // the stored rows and is shown apart by the views.
    if (row == m_index && state() == State::Edit)
        return value(field);
    if (field >= 0 && field < m_fields.size() && !m_pages.isPageField(field))
        m_pages.readWhole();
    const QVector<QVariant> values = rowAt(row, false, false);
    return field >= 0 && field < values.size() ? values.at(field) : QVariant();
}

bool Table::isRowUnreadable(int index) const
{
    if (index < 0 || index >= int(m_keys.size()) || m_pages.contains(m_keys[size_t(index)]))
        return false;
    return m_pages.pageFailed(index);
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

    // One statement in the cursor's own order (reversed for an upward walk),
    // from the first row wanted on; the row ids are checked against the keys.
    Statement statement;
    if (!statement.prepare(engine(), m_sql.walkSql(m_sql.selectListSql(m_fields), step < 0, step < 0 ? count - 1 - from : from)))
        return fail(statement.error());
    statement.bind(m_sql.filterValues());

    int row = from;
    const auto inRange = [&] { return step > 0 ? row <= to : row >= to; };
    while (inRange() && statement.step()) {
        // Changed behind this cursor's back: the rest as a page read gives it.
        if (statement.int64(0) != m_keys[size_t(row)])
            break;
        if (!visit(row, m_pages.rowValues(statement, true)))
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
    const QString column = TableStatements::quoted(f->name);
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

    // The search and the row's place among the keys held in one read.
    std::optional<ReadScope> reading(std::in_place, engine());
    Statement search;
    if (!search.prepare(engine(), m_sql.searchSql(column, conditions, ci), Statement::Reuse::Keep))
        return fail(search.error());
    const QVariantList filter = m_sql.filterValues();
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
    q.prepare(TableStatements::lookupSql(lookup));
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
        columns.append(TableStatements::quoted(f.name));
        binds.append(format::toStorage(f.type, m_buffer.at(i)));
    }

    qint64 rowId = currentRowId();
    if (!inserting && columns.isEmpty()) {
        setState(State::Browse);
        emit afterPost();
        return true;
    }
    QSqlQuery q(connection());
    if (!q.prepare(inserting ? m_sql.insertSql(columns) : m_sql.updateSql(columns, rowId)))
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
        if (columns.contains(TableStatements::quoted(f.name)))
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
    if (!q.exec(m_sql.deleteSql(rowId)))
        return fail(engineMessage(q.lastError()));
    setState(State::Browse);
    m_keys.erase(m_index);
    m_pages.forget(rowId);
    // The pages moved by one row: those that failed are tried again.
    m_pages.clearFailures();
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
    if (!q.exec(m_sql.deleteAllSql()))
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
            m_pages.clear();
            m_pages.clearFailures();
            announceRowChanged(-1);
            loadCurrent();
            return;
        }
    }
}

} // namespace lodrin
