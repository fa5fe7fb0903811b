#pragma once

#include <QImage>
#include <QString>

namespace lodrin::report {

class ReportLayout;

// The outputs of a laid-out report. Each draws the pages from the layout, one
// page at a time. On failure the engine's or system's message is in `error`
// and no partial file is left.
bool writePdf(ReportLayout &layout, const QString &path, QString *error, int *pages = nullptr);
bool writeHtml(ReportLayout &layout, const QString &path, QString *error);
// Page `index` (from 0) as an image at `dpi`, white paper; null when there is no such page.
QImage pageImage(ReportLayout &layout, int index, double dpi);

} // namespace lodrin::report
