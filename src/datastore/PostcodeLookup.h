#pragma once

#include <QString>

namespace lodrin {

class Table;

// The city from the postcode directory: when the edited row's city is empty
// or the default city, it becomes the city of the first `irsz` row whose
// postcode equals the row's postcode exactly. Any other city is kept, and so
// is the city when the directory does not know the postcode. True when the
// city was written.
bool fillCityFromPostcode(Table &row, const QString &postcodeField, const QString &cityField,
                          const QString &defaultCity);

} // namespace lodrin
