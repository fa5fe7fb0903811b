#pragma once

#include "PageCanvas.h"
#include "ReportPreview.h"
#include "ReportDescription.h"

#include <QList>
#include <QString>

class QWidget;

namespace lodrin::report {

class ReportLayout;
class RowSource;

enum class Output { Print, Preview };

// Runs one report: Print sends it straight to the default printer (the job
// named after the report title); Preview opens the modal print preview and
// returns when it is closed, with `actions` beside its own. A failure is shown to the user in Hungarian
// (HibaUzenet) and false returned.
bool runReport(const ReportDescription &description, RowSource &rows, Output output, QWidget *owner,
               const QList<PreviewAction> &actions = {});

// Sends a laid-out report to the default printer; says so when there is none.
bool printReport(ReportLayout &layout, QWidget *owner);

// Where tests look instead of a printer or a preview window. While active,
// runReport lays the whole report out, records it with every page drawn, and
// shows nothing; printing finds a printer exactly when `printerInstalled`.
class ReportSeam
{
public:
    struct Run
    {
        Output output;
        QString title;
        int pages = 0;
        QList<RecordingCanvas::Page> contents;
        QList<PreviewAction> actions; // the preview's own commands, for a test to run
    };

    static void activate(bool printerInstalled = true);
    static void deactivate();
    static bool isActive();
    static bool printerInstalled();
    // Every report run since the last call, oldest first; clears the record.
    static QList<Run> takeRuns();
    static void record(Run run);
};

} // namespace lodrin::report
