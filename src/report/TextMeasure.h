#pragma once

#include "report/ReportDescription.h"

class QFontMetricsF;
class QPaintDevice;

namespace lodrin::report {

// Text is measured at the resolution of the PDF writer, where hinting no
// longer moves widths: every output then breaks lines the same way.
constexpr double kMeasureDpi = 1200;

// A 1×1 image at the measuring resolution.
QPaintDevice *measureDevice();

// The metrics of a face at the measuring resolution, kept for the run.
const QFontMetricsF &measureMetrics(const ReportFont &font);

// The advance of a line of text at the measuring resolution, in pixels.
double measuredAdvance(const QString &text, const ReportFont &font);

} // namespace lodrin::report
