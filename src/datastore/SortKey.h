#pragma once

#include <QString>

namespace lodrin {

// The order of the "ci" indexes: without regard to case, with the Hungarian
// letters where a Hungarian reader expects them (á beside a, ö and ő after o,
// cs after c, dzs after dz, and so on).
//
// The key is built with SQLite's own lower() and replace() only, so the
// indexes on it stay usable and writable from the standard sqlite3 shell.
// sortKey() computes in C++ exactly what sortKeySql() computes in SQL.
QString sortKey(const QString &text);
QString sortKeySql(const QString &columnExpression);

} // namespace lodrin
