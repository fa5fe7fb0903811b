/*
 * Turns schema columns into fields and finds fields by name, which is how a record's values are
 * read by name.
 */
#include "datastore/Field.h"

namespace lodrin {

Field Field::fromColumn(const ColumnDef &c)
{
    Field f;
    f.name = c.name;
    f.type = c.type;
    f.size = c.size;
    f.label = c.label;
    f.displayFormat = c.displayFormat;
    f.editMask = c.editMask;
    return f;
}

int fieldIndex(const QVector<Field> &fields, const QString &name)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Record::value(const QString &field) const
{
    // An unknown name gives -1, which value(int) answers with NULL.
    return m_fields ? value(fieldIndex(*m_fields, field)) : QVariant();
}

} // namespace lodrin
