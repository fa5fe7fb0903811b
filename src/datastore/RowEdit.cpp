/*
 * Keeps two copies of one row, as read and as typed, and works out from their difference what to
 * write. start() or startNew() fills both, set() changes the typed one with the fields that depend
 * on it, and store() writes the difference. When store() reports that the row changed meanwhile,
 * rebase() takes the row as now stored for the new original, and store() can be tried again.
 * Storing and removing leave both copies alone, so the next edit must begin with a start.
 */
#include "datastore/RowEdit.h"

#include "datastore/Database.h"
#include "datastore/Format.h"
#include "datastore/Query.h"
#include "datastore/TableStatements.h"

#include <QSqlError>
#include <QSqlQuery>

namespace lodrin {
namespace {

// Two nulls are the same, and a null differs from any value, 0 included, so clearing a field
// counts as a change.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

// A null key, a key without a match and a failed read all give a null: the lookup goes blank and
// the edit goes on.
QVariant lookupValue(QSqlDatabase connection, const Field &lookup, const QVariant &key)
{
    if (key.isNull())
        return QVariant();
    QSqlQuery q(connection);
    if (Query::execBound(q, TableStatements::lookupSql(lookup), {key}) && q.next())
        return q.value(0);
    return QVariant();
}

} // namespace

RowEdit::RowEdit(const QVector<Field> &fields, std::function<void(QVector<QVariant> &)> calculate)
    : m_fields(fields), m_calculate(std::move(calculate))
{
}

void RowEdit::startNew()
{
    m_values = QVector<QVariant>(m_fields.size());
    m_calculate(m_values);
    // Copied after the calculation, so both copies start equal and a new row is unmodified until
    // something is set.
    m_original = m_values;
}

void RowEdit::start(QVector<QVariant> stored)
{
    m_values = std::move(stored);
    m_original = m_values;
}

QVector<int> RowEdit::set(QSqlDatabase connection, int i, const QVariant &value)
{
    // The trip through the storage form lets the comparison below ignore differences that storage
    // would not keep.
    const QVariant stored = format::fromStorage(m_fields.at(i).type, format::toStorage(m_fields.at(i).type, value));
    if (sameValue(m_values.at(i), stored))
        return {};
    QVector<int> changed{i};
    m_values[i] = stored;
    // Lookups are read before the recalculation, so calculated fields work from the new ones.
    for (int k = 0; k < m_fields.size(); ++k) {
        const Field &f = m_fields.at(k);
        if (f.kind == Field::Kind::Lookup && f.keyField.compare(m_fields.at(i).name, Qt::CaseInsensitive) == 0) {
            m_values[k] = lookupValue(connection, f, stored);
            changed.append(k);
        }
    }
    recalculate(&changed);
    return changed;
}

void RowEdit::recalculate(QVector<int> *changed)
{
    // m_calculate fills the row in place and does not say what it changed, hence the copy to
    // compare with.
    const QVector<QVariant> before = m_values;
    m_calculate(m_values);
    for (int k = 0; k < m_fields.size(); ++k)
        if (m_fields.at(k).kind == Field::Kind::Calculated && !sameValue(before.at(k), m_values.at(k)))
            changed->append(k);
}

bool RowEdit::isModified() const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).isStored() && !sameValue(m_values.at(i), m_original.at(i)))
            return true;
    return false;
}

bool RowEdit::store(QSqlDatabase connection, const TableStatements &sql, bool inserting, qint64 rowId,
                    RowChange *change, QString *error, bool *changedMeanwhile) const
{
    *changedMeanwhile = false;
    QStringList columns;
    QVariantList binds;
    for (int i = 0; i < m_fields.size(); ++i) {
        const Field &f = m_fields.at(i);
        // On insert an AutoInc key is left for the engine to assign.
        if (!f.isStored() || (inserting && f.type == FieldType::AutoInc))
            continue;
        // A new row names only its filled fields, leaving the rest to the table's defaults; an
        // edited row names only those that differ.
        if (inserting ? m_values.at(i).isNull() : sameValue(m_values.at(i), m_original.at(i)))
            continue;
        columns.append(TableStatements::quoted(f.name));
        binds.append(format::toStorage(f.type, m_values.at(i)));
        change->columns.append(f.name.toLower());
    }
    if (!inserting && columns.isEmpty())
        return true;
    // Another desk may have stored the row since this edit read it: the
    // update then finds no row that still holds what was read.
    QStringList unchanged;
    // The old values follow the new ones in `binds`, as placeholders are filled in order: one
    // changed field out of three data fields gives 1 + 3 values. All data fields are checked, so
    // another desk's change to a field untouched here also stops the update.
    if (!inserting && sql.dialect() == SqlDialect::PostgreSQL) {
        for (int i = 0; i < m_fields.size(); ++i) {
            if (m_fields.at(i).kind != Field::Kind::Data)
                continue;
            unchanged.append(TableStatements::quoted(m_fields.at(i).name));
            binds.append(format::toStorage(m_fields.at(i).type, m_original.at(i)));
        }
    }
    QSqlQuery q(connection);
    if (!Query::execBound(q, inserting ? sql.insertSql(columns) : sql.updateSql(columns, rowId, unchanged), binds)) {
        *error = engineMessage(q.lastError());
        return false;
    }
    // An update that matches no row is no error to the engine, so only the count tells; a row
    // deleted meanwhile looks the same. `error` stays unset here, so callers must look at
    // `changedMeanwhile`.
    if (!unchanged.isEmpty() && q.numRowsAffected() == 0) {
        *changedMeanwhile = true;
        return false;
    }
    change->table = sql.table();
    // On PostgreSQL the insert itself returns the new row id as a result row; otherwise the
    // driver's last insert id is used.
    change->rowId = !inserting ? rowId
                    : sql.dialect() == SqlDialect::PostgreSQL ? (q.next() ? q.value(0).toLongLong() : 0)
                                                              : q.lastInsertId().toLongLong();
    change->kind = inserting ? RowChange::Kind::Inserted : RowChange::Kind::Updated;
    if (!inserting)
        change->before = storedValues(m_original);
    return true;
}

QVector<int> RowEdit::rebase(const QVector<QVariant> &stored, QVector<int> *both)
{
    QVector<int> changed;
    for (int i = 0; i < m_fields.size() && i < stored.size(); ++i) {
        const Field::Kind kind = m_fields.at(i).kind;
        if ((kind != Field::Kind::Data && kind != Field::Kind::Lookup) || sameValue(stored.at(i), m_original.at(i)))
            continue;
        // Compares the value as read, as typed and as now stored. Read 5, typed 5, stored 7 takes
        // 7; read 5, typed 6, stored 7 keeps 6 and reports the field in `both`; read 5, typed 7,
        // stored 7 is no clash.
        if (sameValue(m_values.at(i), m_original.at(i))) {
            m_values[i] = stored.at(i);
            changed.append(i);
        } else if (kind == Field::Kind::Data && !sameValue(m_values.at(i), stored.at(i))) {
            both->append(i);
        }
    }
    // The next store() then writes only what differs from the other desk's row, and its check on
    // the old values can match again.
    m_original = stored;
    recalculate(&changed);
    return changed;
}

bool RowEdit::remove(QSqlDatabase connection, const TableStatements &sql, qint64 rowId,
                     const QVector<QVariant> &stored, RowChange *change, QString *error) const
{
    QSqlQuery q(connection);
    if (!q.exec(sql.deleteSql(rowId))) {
        *error = engineMessage(q.lastError());
        return false;
    }
    change->table = sql.table();
    change->rowId = rowId;
    change->kind = RowChange::Kind::Deleted;
    // Taken from the caller's `stored`, since the row deleted need not be the one held in this
    // edit.
    change->before = storedValues(stored);
    return true;
}

// Gives no RowChange, so announcing the emptied table is left to the caller.
bool RowEdit::removeAll(QSqlDatabase connection, const TableStatements &sql, QString *error)
{
    QSqlQuery q(connection);
    if (q.exec(sql.deleteAllSql()))
        return true;
    *error = engineMessage(q.lastError());
    return false;
}

QHash<QString, QVariant> RowEdit::storedValues(const QVector<QVariant> &values) const
{
    QHash<QString, QVariant> stored;
    // A list shorter than the fields is accepted and gives only the columns it covers.
    for (int i = 0; i < m_fields.size() && i < values.size(); ++i)
        if (m_fields.at(i).kind == Field::Kind::Data)
            stored.insert(m_fields.at(i).name.toLower(), format::toStorage(m_fields.at(i).type, values.at(i)));
    return stored;
}

} // namespace lodrin
