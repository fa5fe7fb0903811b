#include "PageCanvas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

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

void PainterCanvas::text(const QRectF &rect, const QString &text, const ReportFont &font, Qt::Alignment alignment)
{
    const QString key = QStringLiteral("%1|%2|%3%4%5").arg(font.family).arg(font.points).arg(font.bold).arg(font.italic)
                            .arg(font.underline);
    auto it = m_fonts.constFind(key);
    if (it == m_fonts.constEnd())
        it = m_fonts.insert(key, qtFont(font, m_dpi));
    m_painter.setFont(*it);
    m_painter.setPen(Qt::black);
    const QRectF box(px(rect.left()), px(rect.top()), px(rect.width()), px(rect.height()));
    const int flags = int(alignment) | Qt::TextSingleLine | Qt::TextDontClip;
    const double advance = QFontMetricsF(*it, m_painter.device()).horizontalAdvance(text);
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
