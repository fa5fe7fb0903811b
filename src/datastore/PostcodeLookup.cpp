#include "PostcodeLookup.h"

#include "Database.h"
#include "Query.h"
#include "Seged.h"
#include "Table.h"

namespace lodrin {

bool fillCityFromPostcode(Table &row, const QString &postcodeField, const QString &cityField,
                          const QString &defaultCity)
{
    const QString city = NullStr(row.value(cityField));
    if (!city.isEmpty() && city != defaultCity)
        return false;
    const auto found = Query::scalar(row.database(), QStringLiteral("SELECT varos FROM irsz WHERE irsz = :irsz ORDER BY id LIMIT 1"),
                                     {{QStringLiteral("irsz"), NullStr(row.value(postcodeField))}});
    if (!found || found->isNull())
        return false;
    return row.setValue(cityField, *found);
}

} // namespace lodrin
