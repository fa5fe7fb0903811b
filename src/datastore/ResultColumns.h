#pragma once

#include "datastore/Schema.h"

#include <QStringList>

namespace lodrin {

// The names under which a query's result columns are known: a name that
// repeats an earlier one (letter case aside) gets "_1", the next repeat
// "_2", and so on, never clashing with a name already in the result; so
// grids, exports and reports can tell `ugyfel` of one table from `ugyfel`
// of another in a join.
QStringList uniqueColumnNames(const QStringList &names);

// The type of a result column: that of the catalogue column of that name
// when every table that has one agrees on it (dates, above all, come back
// from the engine as text), otherwise what the engine says.
FieldType resultColumnType(const QString &name, FieldType fromEngine);

// Which of a result's columns (by position) a user sees. On the server every
// table has a `rowid` column of its own, which a `*` brings along; it is left
// out unless the statement names it, just as SQLite shows its row id only
// when asked for by name.
QList<int> shownColumns(const QStringList &names, const QString &sql);

} // namespace lodrin
