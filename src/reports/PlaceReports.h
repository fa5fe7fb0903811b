#pragma once

#include "report/ReportDescription.h"
#include "reports/ReportParts.h"

class QWidget;

namespace lodrin {

class Database;
class Table;

// The report descriptions of the place reports, for the entry routines and
// for tools that write them without a window.
report::ReportDescription TqrUgyfel_reszl(const Agency &agency); // the data sheet, "Adatlap"
report::ReportDescription TqrUgyfel(const Agency &agency);       // the full list, "Szálláshelyek listája"

// The data sheet of the place with key `placeKey`, from the register's own
// table `places`: for the run the table is filtered to that one place; its
// filter text and filtered flag are put back on every way out. `print` sends
// it to the printer, else the preview opens and the call returns when it is
// closed. False when it failed (the user has been told why).
bool AdatlapNyomtat(Database &db, Table &places, int placeKey, bool print, QWidget *owner);

// The full list: every row of `places` in its current order, under its filter.
bool TeljesListaNyomtat(Database &db, Table &places, bool print, QWidget *owner);

} // namespace lodrin
