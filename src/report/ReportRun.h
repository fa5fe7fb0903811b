#pragma once

#include "report/ReportDescription.h"
#include "report/ReportPrinting.h"

#include <QList>

class QWidget;

namespace lodrin::report {

class RowSource;

// Runs one report: Print sends it straight to the default printer (the job
// named after the report title); Preview opens the modal print preview and
// returns when it is closed, with `actions` beside its own. A failure is shown to the user in Hungarian
// (HibaUzenet) and false returned.
bool runReport(const ReportDescription &description, RowSource &rows, Output output, QWidget *owner,
               const QList<PreviewAction> &actions = {});

} // namespace lodrin::report
