#pragma once

#include <QStringList>

namespace lodrin::report {

// Makes the report faces resolve to the metric-compatible free faces that the
// setup script installs: "Tahoma" to the Tahoma of fonts-wine (loaded from its
// own folder, which fontconfig does not scan), "Courier New" to Liberation
// Mono and "Times New Roman" to Liberation Serif (fonts-liberation2). Call once
// after the application object exists. Returns the faces it could not find;
// reports then print in a wider fallback face.
QStringList registerReportFonts();

} // namespace lodrin::report
