#pragma once

#include <QStringList>

namespace lodrin::report {

// Makes the report faces resolve to the free faces that the setup script
// installs, where the design face itself is not installed: "Tahoma" to DejaVu
// Sans Condensed (fonts-dejavu-extra: nearly Tahoma's widths, with a true
// bold), "Courier New" to Liberation Mono and "Times New Roman" to Liberation
// Serif (fonts-liberation2, the same metrics). Call once after the
// application object exists. Returns the faces it could not find; reports
// then print in a wider fallback face.
QStringList registerReportFonts();

} // namespace lodrin::report
