#pragma once

#include <QString>

class QPrinter;

namespace lodrin::report {

class ReportLayout;

// The pages onto a printer already set up (its document name is the report
// title; the paper is A4 from its corner). Apart from the other outputs so
// that only those who print link the print system.
bool printTo(ReportLayout &layout, QPrinter &printer, QString *error);

} // namespace lodrin::report
