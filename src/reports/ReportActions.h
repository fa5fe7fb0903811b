#pragma once

#include "report/ReportDescription.h"
#include "report/ReportPrinting.h"
#include "report/RowSource.h"

#include <functional>

class QAction;
class QWidget;

namespace lodrin {

class Database;
struct Agency;

// The print, preview and PDF actions of a window that puts out one report
// ("Nyomtat" Ctrl+P, "Nyomtatási kép" Ctrl+K, "Mentés PDF-be" Ctrl+Shift+S),
// each running `output` with its way out.
struct ReportActions
{
    QAction *print;
    QAction *preview;
    QAction *pdf;
};
ReportActions reportActions(QWidget *window, std::function<void(report::Output)> output);

// Reads the agency, describes the report with it and sends it out `output`'s
// way. Failures are told to the user; false then, and when the PDF's save
// was cancelled.
bool outputReport(Database &db, const std::function<report::ReportDescription(const Agency &)> &describe,
                  report::RowSource &rows, report::Output output, QWidget *owner);

} // namespace lodrin
