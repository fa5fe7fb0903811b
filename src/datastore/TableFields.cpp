/*
 * Builds a cursor's field list from the columns found in the store, the catalogue's definition of
 * the table, and the lookup and calculated fields added by hand. The setters only record what is
 * wanted; read() combines it, so a setting takes effect with the next read.
 */
#include "datastore/TableFields.h"

#include "datastore/Database.h"
#include "datastore/Schema.h"

namespace lodrin {

void TableFields::addLookup(const QString &name, const QString &label, const QString &keyField,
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
    // Normalized like the cursor's own table name, so a change announced for that table can be
    // matched by plain comparison.
    f.lookupTable = schema::normalizedTableName(lookupTable);
    f.lookupKey = lookupKey;
    f.lookupResult = lookupResult;
    m_extra.append(f);
}

void TableFields::addCalculated(const QString &name, const QString &label, FieldType type, int size,
                                std::function<QVariant(const Record &)> calculate)
{
    Field f;
    f.name = name;
    f.label = label;
    f.kind = Field::Kind::Calculated;
    f.type = type;
    f.size = size;
    f.calculate = std::move(calculate);
    m_extra.append(f);
}

void TableFields::setDisplayFormat(const QString &field, const QString &format)
{
    m_formats.insert(field.toLower(), format);
}

void TableFields::setLabel(const QString &field, const QString &label)
{
    m_labels.insert(field.toLower(), label);
}

// The list is built in a local variable and handed over at the end, so a failed read leaves `out`
// as it was.
bool TableFields::read(Database &db, const QString &table, QVector<Field> *out, QString *error) const
{
    QList<StoredColumn> columns;
    if (!db.storedColumns(table, &columns, error))
        return false;
    if (columns.isEmpty()) {
        *error = QStringLiteral("A(z) %1 tábla nem található az adatbázisban.").arg(table);
        return false;
    }
    QHash<QString, int> stored; // lower-case name -> column
    for (int i = 0; i < columns.size(); ++i)
        stored.insert(columns.at(i).name.toLower(), i);

    QVector<Field> fields;
    std::vector<bool> known(size_t(columns.size()), false);
    if (const TableDef *def = schema::table(table)) {
        for (const ColumnDef &c : def->columns) {
            const auto at = stored.constFind(c.name.toLower());
            // A column the catalogue expects must exist, or the whole read fails.
            if (at == stored.constEnd()) {
                *error = QStringLiteral("A(z) %1 táblából hiányzik a(z) %2 oszlop.").arg(table, c.name);
                return false;
            }
            Field f = Field::fromColumn(c);
            // The store's spelling of the name is kept: for "Nev" in the catalogue and "NEV" in
            // the store, the field is called "NEV".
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
    // Added before the loop, so formats and labels reach these fields too.
    fields.append(m_extra);
    for (Field &f : fields) {
        const QString key = f.name.toLower();
        if (m_formats.contains(key))
            f.displayFormat = m_formats.value(key);
        if (m_labels.contains(key))
            f.label = m_labels.value(key);
    }
    *out = std::move(fields);
    return true;
}

} // namespace lodrin
