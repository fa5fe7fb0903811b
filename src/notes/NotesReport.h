#pragma once

#include "report/ReportDescription.h"
#include "reports/ReportParts.h"

class QWidget;

namespace lodrin {

class Database;

// The notes journal of one place as a report: the agency in the page
// header, the place in the group header, one growing band per note, newest
// first. Printed also without notes (header and footer only).
report::ReportDescription TqrMegjegyzes(const Agency &agency);

// Prints (`print`) or previews the notes of the place `placeKey`; the
// preview returns when it is closed. False when it failed (the user has
// been told why).
bool MegjegyzesNyomtat(Database &db, int placeKey, bool print, QWidget *owner);

} // namespace lodrin
