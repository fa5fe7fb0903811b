/*
 * Prints a report on the default printer or, while the seam is active, renders it to a recording
 * canvas and keeps the result as a run. The seam's state is one object shared by the whole
 * process, and takeRuns() empties its list. Either way, a missing printer or a failure is shown to
 * the user and gives false.
 */
#include "report/ReportPrinting.h"

#include "platform/Dialogs.h"
#include "report/PrinterOutput.h"
#include "report/ReportLayout.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <utility>

namespace lodrin::report {
namespace {

// The defaults are the inactive state; `printer` matters to printReport() only while `active` is
// set.
struct SeamState
{
    bool active = false;
    bool printer = true;
    QList<ReportSeam::Run> runs;
};

SeamState &seam()
{
    static SeamState state;
    return state;
}

const QString kNoPrinter = QStringLiteral("Nincs telepített nyomtató, a nyomtatás nem lehetséges.");

} // namespace

void ReportSeam::activate(bool printerInstalled)
{
    // Replaces the whole state, so runs not yet taken are dropped.
    seam() = SeamState{true, printerInstalled, {}};
}

void ReportSeam::deactivate()
{
    seam() = SeamState{};
}

bool ReportSeam::isActive()
{
    return seam().active;
}

bool ReportSeam::printerInstalled()
{
    return seam().printer;
}

QList<ReportSeam::Run> ReportSeam::takeRuns()
{
    return std::exchange(seam().runs, {});
}

void ReportSeam::record(Run run)
{
    seam().runs.append(std::move(run));
}

bool printReport(ReportLayout &layout, QWidget *owner)
{
    if (ReportSeam::isActive()) {
        if (!ReportSeam::printerInstalled()) {
            HibaUzenet(kNoPrinter, owner);
            return false;
        }
        RecordingCanvas canvas;
        const int pages = layout.render(canvas);
        // Checked after rendering, as rows are read along the way; a report that fails midway
        // leaves no run behind.
        if (!layout.failure().isEmpty()) {
            HibaUzenet(layout.failure(), owner);
            return false;
        }
        ReportSeam::record({Output::Print, layout.description().title, pages, canvas.pages(), {}});
        return true;
    }
    // Without a print system Qt falls back to writing an unnamed PDF, which
    // would report success and print nothing.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        HibaUzenet(kNoPrinter, owner);
        return false;
    }
    // Bound to the printer just checked, so the null test above covers the one used.
    QPrinter printer(info, QPrinter::HighResolution);
    QString error;
    if (!printTo(layout, printer, &error)) {
        HibaUzenet(error, owner);
        return false;
    }
    return true;
}

} // namespace lodrin::report
