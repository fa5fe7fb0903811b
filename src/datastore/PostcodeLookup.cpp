/*
 * Fills a row's city with one directory read on the row's own database, and hands the result back
 * to the row.
 */
#include "datastore/PostcodeLookup.h"

#include "datastore/Database.h"
#include "datastore/Query.h"
#include "datastore/Seged.h"
#include "datastore/Table.h"

namespace lodrin {

bool fillCityFromPostcode(Table &row, const QString &postcodeField, const QString &cityField,
                          const QString &defaultCity)
{
    const QString city = NullStr(row.value(cityField));
    if (!city.isEmpty() && city != defaultCity)
        return false;
    const auto found = Query::scalar(row.database(), QStringLiteral("SELECT varos FROM irsz WHERE irsz = :irsz ORDER BY id LIMIT 1"),
                                     {{QStringLiteral("irsz"), NullStr(row.value(postcodeField))}});
    // A failed read gives nullopt and an unknown postcode a null value; both leave the row as it
    // was.
    if (!found || found->isNull())
        return false;
    return row.setValue(cityField, *found);
}

} // namespace lodrin
