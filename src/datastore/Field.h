#pragma once

#include "datastore/Schema.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

namespace lodrin {

class Record;

// One column of a dataset: a stored column, a lookup laid over it, or a
// value calculated from the other fields of the row.
struct Field
{
    enum class Kind { Data, Lookup, Calculated };

    QString name;
    FieldType type = FieldType::Text;
    int size = 0;
    QString label;
    QString displayFormat;
    QString editMask;
    Kind kind = Kind::Data;

    // Lookup: the `lookupResult` of the `lookupTable` row whose `lookupKey`
    // equals this row's `keyField`; empty when there is no such row.
    QString keyField;
    QString lookupTable;
    QString lookupKey;
    QString lookupResult;

    std::function<QVariant(const Record &)> calculate;

    QString title() const { return label.isEmpty() ? name : label; }
    bool isStored() const { return kind == Kind::Data; }
    bool isNumeric() const
    {
        return type == FieldType::Integer || type == FieldType::AutoInc || type == FieldType::Float;
    }

    static Field fromColumn(const ColumnDef &c);
};

// The values of one row, by field position, with the fields to name them.
class Record
{
public:
    Record() = default;
    Record(const QVector<Field> *fields, QVector<QVariant> values) : m_fields(fields), m_values(std::move(values)) {}

    QVariant value(const QString &field) const;
    QVariant value(int index) const { return index >= 0 && index < m_values.size() ? m_values.at(index) : QVariant(); }
    const QVector<QVariant> &values() const { return m_values; }

private:
    const QVector<Field> *m_fields = nullptr;
    QVector<QVariant> m_values;
};

int fieldIndex(const QVector<Field> &fields, const QString &name);

} // namespace lodrin
