#include "report/PageCanvas.h"

#include "report/TextMeasure.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace lodrin::report {

QFont qtFont(const ReportFont &font, double dpi)
{
    QFont f(font.family);
    // Points are 1/72 inch: a pixel size keeps the text at true size on any device.
    f.setPixelSize(std::max(1, int(font.points * dpi / 72.0 + 0.5)));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setKerning(true);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

PainterCanvas::PainterCanvas(QPainter &painter, double dpi, std::function<void()> newPage)
    : m_painter(painter), m_dpi(dpi), m_newPage(std::move(newPage))
{
}

void PainterCanvas::beginPage(int)
{
    if (!m_first && m_newPage)
        m_newPage();
    m_first = false;
}

const PainterCanvas::Face &PainterCanvas::face(const ReportFont &font)
{
    if (m_current >= 0 && m_faces.at(m_current).font == font)
        return m_faces.at(m_current);
    auto it = std::find_if(m_faces.cbegin(), m_faces.cend(), [&](const Face &f) { return f.font == font; });
    if (it == m_faces.cend()) {
        // Built for the device, so that the painter takes it as it is.
        const QFont qf(qtFont(font, m_dpi), m_painter.device());
        m_faces.push_back({font, qf, QFontMetricsF(qf, m_painter.device())});
        it = m_faces.cend() - 1;
    }
    m_current = int(it - m_faces.cbegin());
    m_painter.setFont(it->qfont);
    return *it;
}

void PainterCanvas::text(const QRectF &rect, const QString &text, const ReportFont &font, Qt::Alignment alignment)
{
    // The painter's font and pen change only when they must: setting either
    // costs as much as drawing a short text.
    const Face &f = face(font);
    if (m_ruled) {
        m_painter.setPen(Qt::black);
        m_ruled = false;
    }
    const QRectF box(px(rect.left()), px(rect.top()), px(rect.width()), px(rect.height()));
    const int flags = int(alignment) | Qt::TextSingleLine | Qt::TextDontClip;
    // At the layout's own resolution the text was measured a moment ago.
    const double advance = m_dpi == kMeasureDpi ? measuredAdvance(text, font) : f.metrics.horizontalAdvance(text);
    if (advance <= box.width()) {
        m_painter.drawText(box, flags, text);
        return;
    }
    // The layout makes every text fit its box at its own resolution; what a
    // coarser device adds by rounding is taken back by narrowing the text,
    // never by cutting it.
    const double scale = box.width() / advance;
    m_painter.save();
    m_painter.translate(box.left(), 0);
    m_painter.scale(scale, 1);
    m_painter.drawText(QRectF(0, box.top(), advance, box.height()), flags, text);
    m_painter.restore();
}

void PainterCanvas::rule(const QPointF &from, double length, double thickness, const QColor &color)
{
    QPen pen(color);
    pen.setWidthF(std::max(1.0, px(thickness)));
    pen.setCapStyle(Qt::FlatCap);
    m_painter.setPen(pen);
    m_ruled = true;
    m_painter.drawLine(QPointF(px(from.x()), px(from.y())), QPointF(px(from.x() + length), px(from.y())));
}

void RecordingCanvas::beginPage(int pageNumber)
{
    m_pages.append(Page{pageNumber, {}});
}

void RecordingCanvas::text(const QRectF &rect, const QString &text, const ReportFont &font, Qt::Alignment alignment)
{
    m_pages.last().items.append(Item{Item::Kind::Text, rect, text, font, alignment});
}

void RecordingCanvas::rule(const QPointF &from, double length, double thickness, const QColor &)
{
    m_pages.last().items.append(Item{Item::Kind::Rule, QRectF(from, QSizeF(length, thickness)), {}, {}, {}});
}

QStringList RecordingCanvas::Page::texts() const
{
    QStringList out;
    for (const Item &item : items)
        if (item.kind == Item::Kind::Text)
            out.append(item.text);
    return out;
}

const RecordingCanvas::Item *RecordingCanvas::Page::find(const QString &text, bool prefix) const
{
    for (const Item &item : items)
        if (item.kind == Item::Kind::Text && (prefix ? item.text.startsWith(text) : item.text == text))
            return &item;
    return nullptr;
}

} // namespace lodrin::report
