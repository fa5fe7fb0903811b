/*
 * Opens the register table with its grid settings and reads screens of it as display text, so that
 * benchmarks do the work a grid would.
 */
#include "BenchRegister.h"

#include "BenchSupport.h"

#include "datastore/Table.h"
#include "places/PlacesTable.h"

namespace lodrin::bench {

const QStringList &placeGrid()
{
    static const QStringList fields = [] {
        QStringList out;
        for (const RegisterColumn &c : registerColumns())
            out.append(c.field);
        return out;
    }();
    return fields;
}

qint64 readScreen(Table &t, int from, int rows, const QStringList &grid)
{
    QList<int> columns;
    for (const QString &name : grid)
        columns.append(t.fieldIndex(name));
    qint64 n = 0;
    const int end = std::min(t.availableCount(), from + rows);
    // A negative `from` cuts the screen short: -5 with 40 rows reads rows 0 to 34.
    for (int r = std::max(0, from); r < end; ++r)
        for (int c : std::as_const(columns))
            n += t.displayTextAt(r, c).size();
    return n;
}

std::unique_ptr<Table> openRegister(Database &db, const QString &order, int rows)
{
    auto t = std::make_unique<Table>(db, QStringLiteral("ugyfel"));
    setUpPlacesTable(*t);
    t->showRows(rows);
    t->setOrderFields({order});
    // A failed open is only printed; the caller still gets the table, not null, and can ask its
    // lastError().
    if (!t->open())
        print(QStringLiteral("  open failed: %1\n").arg(t->lastError()));
    return t;
}

} // namespace lodrin::bench
