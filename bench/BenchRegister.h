#pragma once

// The register as the benchmarks drive it, whatever the store's engine.

#include <QString>
#include <QStringList>

#include <memory>

namespace lodrin {
class Database;
class Table;
}

namespace lodrin::bench {

// The register grid's columns, as the main window shows them.
const QStringList &placeGrid();

// What a grid shows: its `grid` columns of `rows` rows from `from`, as far
// as the cursor has them now. The characters read, for a sink.
qint64 readScreen(Table &t, int from, int rows, const QStringList &grid);

// The register as the main window opens it, showing `rows` rows.
std::unique_ptr<Table> openRegister(Database &db, const QString &order, int rows);

} // namespace lodrin::bench
