/*
 * Runs the whole layout through a painter on the printer as one job, and returns false with a
 * message in `error` if the start, the rows or the finish fails.
 */
#include "report/PrinterOutput.h"

#include "report/PageCanvas.h"
#include "report/ReportLayout.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace lodrin::report {

bool printTo(ReportLayout &layout, QPrinter &printer, QString *error)
{
    const ReportDescription &d = layout.description();
    printer.setDocName(d.title);
    // Puts the origin at the paper's corner; the layout's coordinates already include the report's
    // margins, so the printer must add none.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(d.pageSize, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = QStringLiteral("A nyomtatás nem indítható el: %1").arg(d.title);
        return false;
    }
    PainterCanvas canvas(painter, printer.resolution(), [&printer] { printer.newPage(); });
    layout.render(canvas);
    // Rows may be read while pages are drawn, so a failure can come to light after rendering has
    // begun.
    if (const QString failure = layout.failure(); !failure.isEmpty()) {
        // The job is thrown away: no part of the report reaches the paper.
        printer.abort();
        painter.end();
        *error = failure;
        return false;
    }
    if (!painter.end()) {
        *error = QStringLiteral("A nyomtatás nem fejeződött be: %1").arg(d.title);
        return false;
    }
    return true;
}

} // namespace lodrin::report
