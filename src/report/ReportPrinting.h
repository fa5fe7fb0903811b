#pragma once

#include "report/PageCanvas.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace lodrin::report {

class ReportLayout;

// What the preview and the report run both speak of, kept here so that
// neither includes the other: how a report goes out, the preview's extra
// commands, printing with its checks, and the seam tests look through.

// Pdf: a PDF file chosen in a save dialog, named after the title.
enum class Output { Print, Preview, Pdf };

// A command of one report's preview beside printing and saving (the
// confirmation's "E-mail"); it gets the preview as the owner of its boxes.
struct PreviewAction
{
    QString name;
    QString text;
    std::function<void(QWidget *preview)> run;
};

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
