#include "report/TextMeasure.h"

#include "report/PageCanvas.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <deque>

namespace lodrin::report {
namespace {

// Texts measured before, by face. Every text printed is measured (it must fit
// its box), and the canvas measures again what it draws; many texts repeat
// (captions, places, areas, types), and building the face's font and metrics
// anew, or shaping the same text again, cost more than looking them up.
struct Face
{
    ReportFont font;
    QFontMetricsF metrics;
    QHash<QString, double> advances;
};

// A bound on the texts kept per face: a long report is not held in memory.
constexpr qsizetype kKeptAdvances = 8192;

Face &face(const ReportFont &font)
{
    thread_local std::deque<Face> faces; // references stay valid as it grows
    thread_local Face *last = nullptr;   // the layout and the canvas ask for the same face in turn
    if (last && last->font == font)
        return *last;
    for (Face &f : faces)
        if (f.font == font)
            return *(last = &f);
    faces.push_back({font, QFontMetricsF(qtFont(font, kMeasureDpi), measureDevice()), {}});
    return *(last = &faces.back());
}

} // namespace

QPaintDevice *measureDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dpm = int(kMeasureDpi / 0.0254 + 0.5);
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        return image;
    }();
    return &device;
}

const QFontMetricsF &measureMetrics(const ReportFont &font)
{
    return face(font).metrics;
}

double measuredAdvance(const QString &text, const ReportFont &font)
{
    Face &f = face(font);
    if (const auto it = f.advances.constFind(text); it != f.advances.constEnd())
        return *it;
    if (f.advances.size() >= kKeptAdvances)
        f.advances.clear();
    const double advance = f.metrics.horizontalAdvance(text);
    f.advances.insert(text, advance);
    return advance;
}

} // namespace lodrin::report
