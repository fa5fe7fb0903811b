#pragma once

#include "report/ReportDescription.h"
#include "report/RowSource.h"

#include <QDateTime>
#include <QString>

namespace lodrin::bench {

// The floor of a report written as PDF: the pages of `description` over
// `rows` drawn by hand onto a QPdfWriter of the report layer's resolution.
// Every label, field text, page number and rule of every band, at its place
// in its face; bands at their fixed heights, a new page when the next does
// not fit. None of the layout's work: no measuring, wrapping, fitting or
// growing bands, no page index. One column; sums are not printed. The page
// count, or 0 when the file cannot be written.
int drawBareReport(const report::ReportDescription &description, report::RowSource &rows, const QString &path,
                   const QDateTime &printedAt);

} // namespace lodrin::bench
