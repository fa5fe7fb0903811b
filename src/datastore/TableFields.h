#pragma once

#include "datastore/Field.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <functional>

namespace lodrin {

class Database;

// The fields of a table cursor as it configures them: the table's stored
// columns (in the catalogue's order, then those the catalogue does not
// know), the lookups and calculated fields added to them, and the display
// formats and labels this cursor gives them.
class TableFields
{
public:
    void addLookup(const QString &name, const QString &label, const QString &keyField, const QString &lookupTable,
                   const QString &lookupKey, const QString &lookupResult, int size);
    void addCalculated(const QString &name, const QString &label, FieldType type, int size,
                       std::function<QVariant(const Record &)> calculate);
    void setDisplayFormat(const QString &field, const QString &format);
    void setLabel(const QString &field, const QString &label);

    // The fields of `table` as stored in `db` now; false with a message in
    // Hungarian (or the engine's) when the store lacks the table or a
    // column of the catalogue.
    bool read(Database &db, const QString &table, QVector<Field> *fields, QString *error) const;

private:
    QVector<Field> m_extra; // lookups and calculated fields
    QHash<QString, QString> m_formats; // by lower-case field name
    QHash<QString, QString> m_labels;
};

} // namespace lodrin
