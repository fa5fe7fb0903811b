#include "Table.h"

#include "Database.h"
#include "Format.h"
#include "SortKey.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>

namespace lodrin {
namespace {

constexpr int kPageSize = 64;
constexpr int kCacheLimit = 4096;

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
}

Table::~Table() = default;

QSqlDatabase Table::connection() const
{
    return m_db.connection();
}

void Table::setOrderFields(const QStringList &fields)
{
    m_orderFields = fields;
    m_indexName.clear();
    if (isOpen())
        reorder();
}

void Table::setIndexName(const QString &indexName)
{
    m_indexName = indexName;
    m_orderFields.clear();
    if (isOpen())
        reorder();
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
    return reloadKeys(currentRowId(), m_index);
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
    m_filterText = filterText;
    m_filterConditions = *conditions;
    if (isOpen() && m_filtered)
        return reorder();
    return true;
}

bool Table::setFiltered(bool on)
{
    if (m_filtered == on)
        return true;
    m_filtered = on;
    return isOpen() ? reorder() : true;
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
    QSqlQuery q(connection());
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(m_table))))
        return fail(engineMessage(q.lastError()));
    QVector<Field> present;
    while (q.next()) {
        Field f;
        f.name = q.value(1).toString();
        f.type = schema::fieldTypeFromDeclaredType(q.value(2).toString());
        present.append(f);
    }
    if (present.isEmpty())
        return fail(QStringLiteral("A(z) %1 tábla nem található az adatbázisban.").arg(m_table));

    QVector<Field> fields;
    if (const TableDef *def = schema::table(m_table)) {
        for (const ColumnDef &c : def->columns) {
            const int at = lodrin::fieldIndex(present, c.name);
            if (at < 0)
                return fail(QStringLiteral("A(z) %1 táblából hiányzik a(z) %2 oszlop.").arg(m_table, c.name));
            Field f = Field::fromColumn(c);
            f.name = present.at(at).name;
            fields.append(f);
        }
    }
    // Columns of the store that the catalogue does not know are shown as they are.
    for (const Field &p : present)
        if (lodrin::fieldIndex(fields, p.name) < 0)
            fields.append(p);
    for (const Field &extra : m_extraFields)
        fields.append(extra);
    for (Field &f : fields) {
        if (m_formatOverrides.contains(f.name.toLower()))
            f.displayFormat = m_formatOverrides.value(f.name.toLower());
        if (m_labelOverrides.contains(f.name.toLower()))
            f.label = m_labelOverrides.value(f.name.toLower());
    }
    setFields(fields);
    return true;
}

bool Table::open()
{
    if (isOpen())
        return true;
    m_lastError.clear();
    if (!m_db.isOpen())
        return fail(QStringLiteral("Az adatbázis nincs megnyitva."));
    if (!loadStructure())
        return false;
    for (const FilterCondition &c : std::as_const(m_filterConditions)) {
        const Field *f = field(c.column);
        if (!f || !f->isStored())
            return fail(QStringLiteral("Ismeretlen mező a szűrőfeltételben: %1").arg(c.column));
    }
    setState(State::Browse);
    if (!reloadKeys(0, 0)) {
        setState(State::Inactive);
        return false;
    }
    return true;
}

void Table::close()
{
    if (!isOpen())
        return;
    m_keys.clear();
    m_cache.clear();
    m_failedPages.clear();
    m_buffer.clear();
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
    if (reloadKeys(currentRowId(), m_index))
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

QString Table::orderSql(bool reversed) const
{
    QStringList parts;
    for (const OrderTerm &t : orderTerms()) {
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

void Table::bindFilter(QSqlQuery &q) const
{
    if (!m_filtered)
        return;
    for (const FilterCondition &c : m_filterConditions)
        q.addBindValue(c.value);
}

sqlite3 *Table::rawConnection() const
{
    const QVariant handle = connection().driver()->handle();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
               ? *static_cast<sqlite3 *const *>(handle.constData())
               : nullptr;
}

void Table::bindFilter(sqlite3_stmt *stmt) const
{
    if (!m_filtered)
        return;
    int param = 1;
    for (const FilterCondition &c : m_filterConditions) {
        if (c.value.typeId() == QMetaType::Double) {
            sqlite3_bind_double(stmt, param++, c.value.toDouble());
        } else if (c.value.typeId() == QMetaType::LongLong || c.value.typeId() == QMetaType::Int) {
            sqlite3_bind_int64(stmt, param++, c.value.toLongLong());
        } else {
            const QByteArray text = c.value.toString().toUtf8();
            sqlite3_bind_text(stmt, param++, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
}

bool Table::reloadKeys(qint64 keepRowId, int fallbackIndex)
{
    QString sql = QStringLiteral("SELECT rowid FROM %1").arg(quoted(m_table));
    const QString where = whereSql();
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY ") + orderSql();

    // The keys of a whole table are read on every open and re-order: straight
    // through SQLite, which is much faster than a row at a time through QSqlQuery.
    sqlite3 *raw = rawConnection();
    if (!raw)
        return fail(QStringLiteral("Az adatbázis kapcsolat nem érhető el."));
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(raw, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
        return fail(QString::fromUtf8(sqlite3_errmsg(raw)));
    bindFilter(stmt);
    std::vector<qint64> keys;
    keys.reserve(std::max<size_t>(m_keys.size(), 1024));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        keys.push_back(sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return fail(QString::fromUtf8(sqlite3_errmsg(raw)));
    m_keys.swap(keys);
    m_cache.clear();
    m_failedPages.clear();

    int index = -1;
    if (keepRowId != 0) {
        const auto it = std::find(m_keys.begin(), m_keys.end(), keepRowId);
        if (it != m_keys.end())
            index = int(it - m_keys.begin());
    }
    if (index < 0 && !m_keys.empty())
        index = std::clamp(fallbackIndex, 0, int(m_keys.size()) - 1);
    m_index = index;
    m_eof = m_bof = m_keys.empty();
    announceRowsReset();
    loadCurrent();
    return true;
}

QString Table::selectListSql() const
{
    QStringList cols{QStringLiteral("t.rowid")};
    for (const Field &f : m_fields) {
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

bool Table::fetchPage(int index)
{
    const int start = index - index % kPageSize;
    const int end = std::min(int(m_keys.size()), start + kPageSize);
    QStringList ids;
    for (int i = start; i < end; ++i)
        if (!m_cache.contains(m_keys[size_t(i)]))
            ids.append(QString::number(m_keys[size_t(i)]));
    if (ids.isEmpty())
        return true;
    if (m_cache.size() > kCacheLimit)
        m_cache.clear();

    QSqlQuery q(connection());
    q.setForwardOnly(true);
    // The ids are our own integers, never user text.
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 t WHERE t.rowid IN (%3)")
                    .arg(selectListSql(), quoted(m_table), ids.join(QLatin1Char(',')))))
        return fail(engineMessage(q.lastError()));
    while (q.next()) {
        QVector<QVariant> values(m_fields.size());
        int col = 1;
        for (int i = 0; i < m_fields.size(); ++i) {
            const Field &f = m_fields.at(i);
            if (f.kind != Field::Kind::Calculated)
                values[i] = format::fromStorage(f.type, q.value(col++));
        }
        applyCalculated(values);
        m_cache.insert(q.value(0).toLongLong(), values);
    }
    // A damaged page stops the walk part way: the rest of the rows are unread, not blank.
    if (q.lastError().isValid())
        return fail(engineMessage(q.lastError()));
    return true;
}

bool Table::fetchRowById(qint64 rowId, QVector<QVariant> *values, bool *found)
{
    m_cache.remove(rowId);
    *found = false;
    *values = QVector<QVariant>(m_fields.size());
    QSqlQuery q(connection());
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 t WHERE t.rowid = %3")
                    .arg(selectListSql(), quoted(m_table)).arg(rowId)))
        return fail(engineMessage(q.lastError()));
    if (!q.next())
        return q.lastError().isValid() ? fail(engineMessage(q.lastError())) : true;
    int col = 1;
    for (int i = 0; i < m_fields.size(); ++i) {
        const Field &f = m_fields.at(i);
        if (f.kind != Field::Kind::Calculated)
            (*values)[i] = format::fromStorage(f.type, q.value(col++));
    }
    applyCalculated(*values);
    m_cache.insert(rowId, *values);
    *found = true;
    return true;
}

void Table::reportReadFailure(const QString &what)
{
    emit readFailed(what + QLatin1Char('\n') + m_lastError);
}

QVector<QVariant> Table::rowAt(int index, bool retry)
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
        if (!fetchPage(index)) {
            m_failedPages.insert(page);
            reportReadFailure(QStringLiteral("Nem sikerült beolvasni a sorokat:"));
        } else if (m_failedPages.remove(page)) {
            announceRowChanged(-1);
        }
    }
    // A row deleted behind our back reads as blank until the next refresh.
    return m_cache.value(id, QVector<QVariant>(m_fields.size()));
}

QVector<QVariant> Table::readRow(int index)
{
    return rowAt(index, true);
}

QVariant Table::valueAt(int row, int field)
{
    // The edited row shows what is typed; a row being inserted is not one of
    // the stored rows and is shown apart by the views.
    if (row == m_index && state() == State::Edit)
        return value(field);
    const QVector<QVariant> values = rowAt(row, false);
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
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(raw, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
        return fail(QString::fromUtf8(sqlite3_errmsg(raw)));
    bindFilter(stmt);

    int row = from;
    const auto inRange = [&] { return step > 0 ? row <= to : row >= to; };
    QVector<QVariant> values(m_fields.size());
    int rc = SQLITE_ROW;
    while (inRange() && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // Changed behind this cursor's back: the rest as a page read gives it.
        if (sqlite3_column_int64(stmt, 0) != m_keys[size_t(row)])
            break;
        int col = 1;
        for (int i = 0; i < m_fields.size(); ++i) {
            const Field &f = m_fields.at(i);
            if (f.kind == Field::Kind::Calculated)
                continue;
            QVariant v;
            switch (sqlite3_column_type(stmt, col)) {
            case SQLITE_INTEGER: v = qlonglong(sqlite3_column_int64(stmt, col)); break;
            case SQLITE_FLOAT: v = sqlite3_column_double(stmt, col); break;
            case SQLITE_TEXT:
                v = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, col)),
                                      sqlite3_column_bytes(stmt, col));
                // Text as stored is already what the field holds.
                if (f.type == FieldType::Text || f.type == FieldType::Memo) {
                    values[i] = std::move(v);
                    ++col;
                    continue;
                }
                break;
            case SQLITE_BLOB:
                v = QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, col)), sqlite3_column_bytes(stmt, col));
                break;
            default: break;
            }
            values[i] = format::fromStorage(f.type, v);
            ++col;
        }
        applyCalculated(values);
        if (!visit(row, values)) {
            sqlite3_finalize(stmt);
            return true;
        }
        row += step;
    }
    const bool failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
    const QString message = failed ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString();
    sqlite3_finalize(stmt);
    if (failed)
        return fail(message);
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
    const auto it = std::find(m_keys.begin(), m_keys.end(), rowId);
    return it != m_keys.end() && moveTo(int(it - m_keys.begin()));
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

    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %3 ORDER BY %4%5")
                       .arg(column, quoted(m_table), conditions.join(QStringLiteral(" AND ")), orderSql(),
                            ci ? QString() : QStringLiteral(" LIMIT 1"))))
        return fail(engineMessage(q.lastError()));
    bindFilter(q);
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec())
        return fail(engineMessage(q.lastError()));
    while (q.next()) {
        if (ci) {
            const QString candidate = q.value(1).toString();
            const bool matches = partial ? candidate.startsWith(wanted, Qt::CaseInsensitive)
                                         : candidate.compare(wanted, Qt::CaseInsensitive) == 0;
            if (!matches)
                continue;
        }
        return moveToRowId(q.value(0).toLongLong());
    }
    if (q.lastError().isValid())
        return fail(engineMessage(q.lastError()));
    return false;
}

bool Table::insert()
{
    if (!isOpen())
        return fail(QStringLiteral("A tábla nincs megnyitva."));
    if (isEditing() && !post())
        return false;
    m_buffer = QVector<QVariant>(m_fields.size());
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

    // Does the row move in the order, or leave or enter the filter?
    bool moves = inserting;
    if (!moves) {
        QStringList affected;
        for (const OrderTerm &t : orderTerms())
            affected.append(t.column);
        if (m_filtered)
            for (const FilterCondition &c : m_filterConditions)
                affected.append(c.column);
        for (const QString &c : affected)
            if (columns.contains(quoted(field(c) ? field(c)->name : c)))
                moves = true;
    }
    setState(State::Browse);
    if (moves) {
        if (!reloadKeys(rowId, m_index)) {
            reportReadFailure(QStringLiteral("Nem sikerült frissíteni az adatokat:"));
            m_lastError.clear();
        }
    } else {
        bool found = false;
        if (!fetchRowById(rowId, &m_buffer, &found)) {
            // Stored, but not read back: say so rather than show blanks.
            reportReadFailure(QStringLiteral("A mentett sor nem olvasható vissza:"));
            m_lastError.clear();
        }
        announceRowChanged(m_index);
        announceCurrent();
    }
    m_db.notifyChanged(m_table, this);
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
    m_db.notifyChanged(m_table, this);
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
    const bool ok = reloadKeys(0, 0);
    m_db.notifyChanged(m_table, this);
    return ok;
}

void Table::onTableChanged(const QString &table, QObject *source)
{
    if (source == this || !isOpen() || isEditing())
        return;
    if (table == m_table) {
        // Nobody asked for this refresh, so nobody would hear of its failure.
        if (!refresh())
            emit readFailed(m_lastError);
        return;
    }
    for (const Field &f : std::as_const(m_fields)) {
        if (f.kind == Field::Kind::Lookup && f.lookupTable == table) {
            m_cache.clear();
            m_failedPages.clear();
            announceRowChanged(-1);
            loadCurrent();
            return;
        }
    }
}

} // namespace lodrin
