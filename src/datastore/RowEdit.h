#pragma once

#include "datastore/Field.h"

#include <QHash>
#include <QSqlDatabase>
#include <QVariant>
#include <QVector>

#include <functional>

namespace lodrin {

class TableStatements;
struct RowChange;

// The edit cycle of one cursor's current row: the row as it was when the
// edit began and as it is being typed (its lookups and calculated fields
// kept in step), and the statements that store or remove it, each giving
// the RowChange that announces it.
class RowEdit
{
public:
    // `fields` are the cursor's; `calculate` fills in its calculated fields.
    RowEdit(const QVector<Field> &fields, std::function<void(QVector<QVariant> &)> calculate);

    // A new row: blanks, and the calculated fields of blanks.
    void startNew();
    // The stored row as it is now.
    void start(QVector<QVariant> stored);
    const QVector<QVariant> &values() const { return m_values; }
    const QVector<QVariant> &original() const { return m_original; }
    // Sets a stored field as the store would give it back, and the lookups
    // keyed by it (read on `connection`) and the calculated fields. The
    // fields whose values changed, that field first.
    QVector<int> set(QSqlDatabase connection, int field, const QVariant &value);
    // A stored field differs from the row as the edit began.
    bool isModified() const;

    // Stores the row (a new one, or else row `rowId`) on `connection`;
    // `change` is what to announce (nothing when no field changed: its kind
    // stays Unknown). False with the engine's message.
    //
    // On a server shared by several desks an edited row is stored only if
    // it still holds what it held when the edit began: otherwise nothing is
    // written and `changedMeanwhile` is set (see rebase()).
    bool store(QSqlDatabase connection, const TableStatements &sql, bool inserting, qint64 rowId, RowChange *change,
               QString *error, bool *changedMeanwhile) const;
    // The edit goes on from the row as another desk stored it: the fields
    // typed here keep the typing, the others take the stored values. The
    // fields whose values changed in the buffer, and in `both` those changed
    // here and there alike.
    QVector<int> rebase(const QVector<QVariant> &stored, QVector<int> *both);
    // Deletes row `rowId`, whose stored values are `stored`.
    bool remove(QSqlDatabase connection, const TableStatements &sql, qint64 rowId, const QVector<QVariant> &stored,
                RowChange *change, QString *error) const;

    // Deletes every row of the table.
    static bool removeAll(QSqlDatabase connection, const TableStatements &sql, QString *error);

private:
    // Fills in the calculated fields; those whose values changed go to `changed`.
    void recalculate(QVector<int> *changed);
    // The values of the data fields as stored, by lower-case column.
    QHash<QString, QVariant> storedValues(const QVector<QVariant> &values) const;

    const QVector<Field> &m_fields;
    std::function<void(QVector<QVariant> &)> m_calculate;
    QVector<QVariant> m_original;
    QVector<QVariant> m_values;
};

} // namespace lodrin
