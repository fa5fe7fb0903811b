/*
 * Builds the SQL text for one table: its ordered key runs, rows by id, searches, probes and
 * changes, in the forms SQLite and PostgreSQL each need. Nothing is executed here; values that
 * stay as ? placeholders are bound by the caller, so the order of the placeholders is part of each
 * method's contract. The order set for the table is turned into a list of terms, and the ORDER BY,
 * the key comparisons and the probes are all derived from that one list, which keeps them
 * consistent. The filter likewise comes from a single pair of methods, one giving its conditions
 * and the other its values in the same sequence.
 */
#include "datastore/TableStatements.h"

#include "datastore/Format.h"
#include "datastore/Schema.h"
#include "datastore/SortKey.h"

namespace lodrin {

// Doubles any quote inside the name before wrapping it, so a name such as a"b becomes "a""b" and
// cannot end the identifier early.
QString TableStatements::quoted(const QString &identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Both are kept; orderTerms() looks at the index name first and falls back to the fields only when
// that name gives no index.
void TableStatements::setOrder(const QStringList &fields, const QString &indexName)
{
    m_orderFields = fields;
    m_indexName = indexName;
}

// The SQL is built from the conditions alone, not from the text. Whether they apply at all depends
// on m_filtered, which is left as it is here.
void TableStatements::setFilter(const QString &text, const QList<FilterCondition> &conditions)
{
    m_filterText = text;
    m_filterConditions = conditions;
}

// Settles the order in falling priority: a catalogue index (by name, or by its fields when no name
// is set), then the plain fields, then the primary key. The list is empty when the table is
// unknown and no fields are set; orderSql() then orders by row id alone.
QList<OrderTerm> TableStatements::orderTerms() const
{
    QList<OrderTerm> terms;
    const TableDef *def = schema::table(m_table);
    const IndexDef *index = nullptr;
    if (def && !m_indexName.isEmpty())
        index = def->index(m_indexName);
    else if (def && !m_orderFields.isEmpty())
        index = def->indexOnFields(m_orderFields);

    // Only an index can make terms case-insensitive or descending; the two fallbacks below sort by
    // the stored values, ascending.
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

// The expression to select or compare for a term. It has to be the one orderSql() sorts by, or a
// key read from a row would not fit the order it is compared in.
QString TableStatements::termSql(const OrderTerm &term, const QString &column)
{
    return term.caseInsensitive ? sortKeySql(column) : column;
}

// The ORDER BY list from term `fromTerm` on; keyRunSql() skips the terms it holds equal, and when
// it skips them all only the row id is left.
QString TableStatements::orderSql(bool reversed, int fromTerm) const
{
    QStringList parts;
    const QList<OrderTerm> terms = orderTerms();
    for (const OrderTerm &t : terms.mid(fromTerm)) {
        // Bare column names: the planner matches these terms to the index expressions.
        QString term = t.caseInsensitive ? sortKeySql(t.column) : t.column;
        // Reversing flips each term: a descending term read in reverse goes up, an ascending one
        // goes down.
        const bool descending = t.descending != reversed;
        if (descending)
            term += QStringLiteral(" DESC");
        // Where SQLite puts NULLs (first going up, last going down), which
        // the server's indexes hold too.
        if (m_dialect == SqlDialect::PostgreSQL)
            term += descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
        parts.append(term);
    }
    // The row id breaks ties, so rows with equal values have one fixed place. Continuing after a
    // key and reading by OFFSET both rely on that. Its direction follows `reversed` alone, not the
    // direction of the terms.
    parts.append(reversed ? QStringLiteral("rowid DESC") : QStringLiteral("rowid"));
    return parts.join(QStringLiteral(", "));
}

// One placeholder per condition, in list order; filterValues() must give its values in that same
// order and be empty under the same circumstances.
QString TableStatements::whereSql() const
{
    if (!m_filtered || m_filterConditions.isEmpty())
        return QString();
    QStringList parts;
    for (const FilterCondition &c : m_filterConditions)
        parts.append(QStringLiteral("%1 = ?").arg(quoted(c.column)));
    return parts.join(QStringLiteral(" AND "));
}

QVariantList TableStatements::filterValues() const
{
    QVariantList values;
    if (m_filtered)
        for (const FilterCondition &c : m_filterConditions)
            values.append(c.value);
    return values;
}

// Tells whether a change to these columns can move a row in the order or in or out of the filter.
// The names in `columns` must already be lower case, since only the other side is folded here.
bool TableStatements::dependsOn(const QStringList &columns) const
{
    for (const OrderTerm &t : orderTerms())
        if (columns.contains(t.column.toLower()))
            return true;
    if (m_filtered)
        for (const FilterCondition &c : m_filterConditions)
            if (columns.contains(c.column.toLower()))
                return true;
    return false;
}

// `from` holds one value per order term and then the row id, so it needs terms + 1 entries. For
// each part the filter values are bound first, then the part's own values, then the limit.
// `offset` counts only when there is no key to start from. The comparisons assume ascending terms,
// so a key may be given only for an order without descending ones.
std::vector<KeyRunPart> TableStatements::keyRunSql(const std::vector<SortValue> *from, bool backwards, bool inclusive,
                                                   bool offset) const
{
    const QList<OrderTerm> terms = orderTerms();
    const QString where = whereSql();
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
    std::vector<KeyRunPart> parts;
    if (!from) {
        QString sql = select;
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where;
        sql += QStringLiteral(" ORDER BY ") + orderSql(backwards) + QStringLiteral(" LIMIT ?");
        if (offset)
            sql += QStringLiteral(" OFFSET ?");
        parts.push_back({sql, {}});
        return parts;
    }
    // For terms a, b and the key (5, 7, row 42) going forwards, the parts are: a = 5 AND b = 7 AND
    // rowid > 42; then a = 5 AND b > 7; then a > 5. Read in this sequence they give the rows in
    // order with none repeated.
    for (int equal = int(terms.size()); equal >= 0; --equal) {
        QStringList conditions;
        if (!where.isEmpty())
            conditions.append(where);
        KeyRunPart part;
        for (int i = 0; i < equal; ++i) {
            const SortValue &v = from->at(size_t(i));
            const QString e = termSql(terms.at(i), quoted(terms.at(i).column));
            // An equality with NULL is never true in SQL, so a NULL is tested by IS NULL and adds
            // no value to bind.
            if (v.isNull()) {
                conditions.append(e + QStringLiteral(" IS NULL"));
            } else {
                conditions.append(e + QStringLiteral(" = ?"));
                part.values.push_back(v);
            }
        }
        const bool id = equal == int(terms.size());
        const SortValue &v = from->at(size_t(equal));
        // Only this part can meet the key's own row, so `inclusive` matters here and nowhere else.
        if (id) {
            conditions.append(QStringLiteral("rowid ") + (backwards ? QLatin1Char('<') : QLatin1Char('>'))
                              + (inclusive ? QStringLiteral("= ?") : QStringLiteral(" ?")));
            part.values.push_back(v);
        } else {
            const QString e = termSql(terms.at(equal), quoted(terms.at(equal).column));
            // NULLs come first: none before one, every other value after.
            if (v.isNull() && backwards)
                continue;
            if (v.isNull()) {
                conditions.append(e + QStringLiteral(" IS NOT NULL"));
            } else {
                conditions.append(e + (backwards ? QStringLiteral(" < ?") : QStringLiteral(" > ?")));
                part.values.push_back(v);
            }
        }
        part.sql = QStringLiteral("%1 WHERE %2 ORDER BY %3 LIMIT ?")
                       .arg(select, conditions.join(QStringLiteral(" AND ")), orderSql(backwards, equal));
        parts.push_back(std::move(part));
    }
    return parts;
}

// Reads one row's order key: the terms first and the row id last, unlike keyRunSql(), which puts
// the row id first. The row id is bound before the filter values. With `filtered`, a row outside
// the filter gives no result row.
QString TableStatements::probeSql(bool filtered) const
{
    QStringList columns;
    for (const OrderTerm &t : orderTerms())
        columns.append(termSql(t, quoted(t.column)));
    columns.append(QStringLiteral("rowid"));
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(columns.join(QStringLiteral(", ")), quoted(m_table));
    const QString where = filtered ? whereSql() : QString();
    if (!where.isEmpty())
        sql += QStringLiteral(" AND ") + where;
    return sql;
}

// Numbered parameters (?1, ?2, …) let the caller tie each place to its position in the bind list.
QString TableStatements::valueSql(const QString &column, int parameter) const
{
    const QString bound = QStringLiteral("?%1").arg(parameter);
    // The server takes a parameter as text where nothing says otherwise;
    // SQLite gives a number the type of its column.
    const TableDef *def = schema::table(m_table);
    const ColumnDef *c = def ? def->column(column) : nullptr;
    if (m_dialect != SqlDialect::PostgreSQL || !c)
        return bound;
    switch (c->type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Boolean: return QStringLiteral("CAST(%1 AS BIGINT)").arg(bound);
    case FieldType::Float: return QStringLiteral("CAST(%1 AS DOUBLE PRECISION)").arg(bound);
    default: return bound;
    }
}

// Works out an order key from given values without reading the table, so it also serves for values
// no longer stored. `values` is keyed by lower-case column name. If a term's column is missing the
// result is empty, though `binds` may already have grown.
QString TableStatements::orderValuesSql(const QHash<QString, QVariant> &values, QVariantList *binds) const
{
    // The engine works out the terms from the values, as its index does.
    QStringList columns;
    for (const OrderTerm &t : orderTerms()) {
        const auto it = values.constFind(t.column.toLower());
        if (it == values.constEnd())
            return QString();
        // Appending first makes the list's size the parameter number: with an empty list the first
        // term gets ?1.
        binds->append(*it);
        columns.append(termSql(t, valueSql(t.column, binds->size())));
    }
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "));
}

// Column 0 is the row id. An empty `read` takes all fields; otherwise it needs one entry per
// field. Skipped fields and those neither stored nor looked up yield no column, so a column's
// position is not its field's index plus one.
QString TableStatements::selectListSql(const QVector<Field> &fields, const std::vector<bool> &read) const
{
    QStringList cols{QStringLiteral("t.rowid")};
    for (int i = 0; i < fields.size(); ++i) {
        const Field &f = fields.at(i);
        if (!read.empty() && !read[size_t(i)])
            continue;
        if (f.kind == Field::Kind::Data) {
            cols.append(QStringLiteral("t.") + quoted(f.name));
        } else if (f.kind == Field::Kind::Lookup) {
            // A subquery rather than a join: a row with no match stays, with NULL here, and one
            // with several matches is not repeated.
            cols.append(QStringLiteral("(SELECT l.%1 FROM %2 l WHERE l.%3 = t.%4 LIMIT 1)")
                            .arg(quoted(f.lookupResult), quoted(f.lookupTable), quoted(f.lookupKey),
                                 quoted(f.keyField)));
        }
    }
    return cols.join(QStringLiteral(", "));
}

// For a count of 3 the list is "?,?,?". `count` must be at least 1, as the server rejects an empty
// IN (). The rows come in no set order, so the caller has to match them by the row id in the first
// column.
QString TableStatements::rowsByIdSql(const QString &selectList, int count) const
{
    QString places = QStringLiteral("?,").repeated(count);
    places.chop(1);
    return QStringLiteral("SELECT %1 FROM %2 t WHERE t.rowid IN (%3)").arg(selectList, quoted(m_table), places);
}

QString TableStatements::rowByIdSql(const QString &selectList) const
{
    return QStringLiteral("SELECT %1 FROM %2 t WHERE t.rowid = ?").arg(selectList, quoted(m_table));
}

// Only the filter values are bound; the offset is written into the text.
QString TableStatements::walkSql(const QString &selectList, bool reversed, int offset) const
{
    QString sql = QStringLiteral("SELECT %1 FROM %2 t").arg(selectList, quoted(m_table));
    const QString where = whereSql();
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    // No limit but the offset: SQLite has no LIMIT ALL, the server no LIMIT -1.
    return sql + QStringLiteral(" ORDER BY %1 LIMIT %2 OFFSET %3")
                     .arg(orderSql(reversed), m_dialect == SqlDialect::PostgreSQL ? QStringLiteral("ALL") : QStringLiteral("-1"))
                     .arg(offset);
}

// Appends the values for its placeholders to `binds`; they are bound after the filter's, because
// searchSql() puts the filter first.
QStringList TableStatements::searchConditions(const Field &field, const QVariant &value, bool ci, bool partial,
                                              QVariantList *binds)
{
    const QString column = quoted(field.name);
    const QString wanted = value.toString();
    if (ci) {
        // The order key folds accents as well as case, so it only narrows the
        // search (through its index); the candidates are then compared
        // without regard to case alone, in order. A typed "dz" may be the
        // start of a "dzs", whose key differs: its key is searched from "d".
        const QString key = sortKey(partial && wanted.endsWith(QLatin1String("dz"), Qt::CaseInsensitive)
                                        ? wanted.chopped(1)
                                        : wanted);
        if (partial) {
            *binds << key << QString(key + QString::fromUcs4(U"\U0010FFFF"));
            return {QStringLiteral("%1 >= ? AND %1 < ?").arg(sortKeySql(field.name))};
        }
        *binds << key;
        return {QStringLiteral("%1 = ?").arg(sortKeySql(field.name))};
    }
    if (partial) {
        *binds << wanted << QString(wanted + QString::fromUcs4(U"\U0010FFFF"));
        return {QStringLiteral("%1 >= ? AND %1 < ?").arg(column)};
    }
    if (value.isNull())
        return {column + QStringLiteral(" IS NULL")};
    *binds << format::toStorage(field.type, value);
    return {column + QStringLiteral(" = ?")};
}

// The searched value is column 0 and the row id column 1, which TableKeys::firstMatch() reads by
// position. Batch adds two parameters after all the others, the limit and then the offset.
QString TableStatements::searchSql(const QString &column, const QStringList &conditions, SearchRows rows) const
{
    QStringList where = conditions;
    const QString filter = whereSql();
    if (!filter.isEmpty())
        where.prepend(filter);
    return QStringLiteral("SELECT %1, rowid FROM %2 WHERE %3 ORDER BY %4%5")
        .arg(column, quoted(m_table), where.join(QStringLiteral(" AND ")), orderSql(),
             rows == SearchRows::First   ? QStringLiteral(" LIMIT 1")
             : rows == SearchRows::Batch ? QStringLiteral(" LIMIT ? OFFSET ?")
                                         : QString());
}

// Column names go in as given, so the caller must already have quoted them. With no columns the
// row takes its defaults, since an empty column list is not valid SQL.
QString TableStatements::insertSql(const QStringList &columns) const
{
    QString sql = columns.isEmpty()
                      ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_table))
                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quoted(m_table), columns.join(QStringLiteral(", ")),
                                 QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    // The server tells the new row's id only this way.
    if (m_dialect == SqlDialect::PostgreSQL)
        sql += QStringLiteral(" RETURNING rowid");
    return sql;
}

// Binds the new values first, then the expected values of `unchanged`. If one of those columns
// holds something else by now, no row matches and nothing is written; the caller sees this in the
// number of rows affected. IS NOT DISTINCT FROM lets a NULL match a NULL. `columns` must not be
// empty, and both lists go in as given.
QString TableStatements::updateSql(const QStringList &columns, qint64 rowId, const QStringList &unchanged) const
{
    QStringList sets;
    for (const QString &c : columns)
        sets.append(c + QStringLiteral(" = ?"));
    QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = %3").arg(quoted(m_table), sets.join(QStringLiteral(", "))).arg(rowId);
    for (const QString &c : unchanged)
        sql += QStringLiteral(" AND %1 IS NOT DISTINCT FROM ?").arg(c);
    return sql;
}

QString TableStatements::deleteSql(qint64 rowId) const
{
    return QStringLiteral("DELETE FROM %1 WHERE rowid = %2").arg(quoted(m_table)).arg(rowId);
}

// The filter is not applied: rows outside it are deleted too.
QString TableStatements::deleteAllSql() const
{
    return QStringLiteral("DELETE FROM %1").arg(quoted(m_table));
}

// The standalone form of the subquery in selectListSql(), for one key value. Where several rows
// match, no order decides which one is taken.
QString TableStatements::lookupSql(const Field &lookup)
{
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
        .arg(quoted(lookup.lookupResult), quoted(lookup.lookupTable), quoted(lookup.lookupKey));
}

} // namespace lodrin
