/*
 * Lays a report out once over its rows and passes that layout to the printer, the PDF writer or
 * the preview. For a preview, the layout's failure text decides the result. While the test seam is
 * active, a preview is rendered and recorded instead of opened.
 */
#include "report/ReportRun.h"

#include "platform/Dialogs.h"
#include "report/ReportLayout.h"
#include "report/ReportPreview.h"

#include <QDateTime>

namespace lodrin::report {

bool runReport(const ReportDescription &description, RowSource &rows, Output output, QWidget *owner,
               const QList<PreviewAction> &actions)
{
    ReportLayout layout(description, rows, QDateTime::currentDateTime());
    if (output == Output::Print)
        return printReport(layout, owner);
    if (output == Output::Pdf)
        return savePdfAs(layout, owner);
    if (ReportSeam::isActive()) {
        RecordingCanvas canvas;
        const int pages = layout.render(canvas);
        if (!layout.failure().isEmpty()) {
            HibaUzenet(layout.failure(), owner);
            return false;
        }
        ReportSeam::record({Output::Preview, description.title, pages, canvas.pages(), actions});
        return true;
    }
    ReportPreview preview(layout, owner, actions);
    // Its first page could not be made: nothing to show.
    if (!layout.failure().isEmpty()) {
        HibaUzenet(layout.failure(), owner);
        return false;
    }
    preview.exec();
    // Asked again because rows are read as pages are needed, so a failure can arise while the
    // preview is open.
    return layout.failure().isEmpty();
}

} // namespace lodrin::report
