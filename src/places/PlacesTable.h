#pragma once

#include <QList>
#include <QString>

namespace lodrin {

class Table;

// The register's places table as the main window holds it. It needs no
// widget, so the program, the tests and the benchmarks all set it up here.

// A column of the register's grid: the field it shows and its caption.
struct RegisterColumn
{
    QString field;
    QString caption;
};

// The grid's columns, left to right.
const QList<RegisterColumn> &registerColumns();

// Gives `places` the register's layout: the looked-up type and area names,
// the first order (by place number) and the fields that the grid and its row
// colours (an inactive place is grey) show. The caller opens it.
void setUpPlacesTable(Table &places);

} // namespace lodrin
