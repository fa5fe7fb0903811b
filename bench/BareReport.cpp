/*
 * Draws a report straight onto a PDF with one painter, walking the rows once from first to last.
 * Three closures share the running state: `place` checks whether a band still fits and asks
 * `newPage` for room, and both hand bands to `draw`, which paints the elements at fixed offsets.
 * The vertical position, the page number and the page's first row live outside them, so a page
 * break inside `place` moves the position it then draws at.
 */
#include "BareReport.h"

#include "report/PageCanvas.h"

#include <QHash>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>

namespace lodrin::bench {

using report::Band;
using report::Element;

namespace {

constexpr int kPdfDpi = 1200;

} // namespace

int drawBareReport(const report::ReportDescription &d, report::RowSource &rows, const QString &path,
                   const QDateTime &printedAt)
{
    QPdfWriter writer(path);
    writer.setResolution(kPdfDpi);
    writer.setPageSize(QPageSize(d.pageSize, QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF());
    QPainter p(&writer);
    if (!p.isActive())
        return 0;
    // Millimetres to device dots: 10 mm gives 10 * 1200 / 25.4, about 472.4. The writer's own
    // margins are zero, so the description's margins are added by hand.
    const auto px = [](double mm) { return mm * kPdfDpi / 25.4; };
    QHash<QString, QFont> fonts;
    QString currentFont;
    const QString printed = QLocale(QLocale::Hungarian, QLocale::Hungary).toString(printedAt, QStringLiteral("yyyy.MM.dd. HH:mm:ss"));
    QHash<QString, int> fieldIndexes;
    const auto fieldIndex = [&](const QString &name) {
        auto it = fieldIndexes.constFind(name);
        // The index is kept even when negative, so an unknown field is looked up only once.
        if (it == fieldIndexes.constEnd())
            it = fieldIndexes.insert(name, rows.fieldIndex(name));
        return *it;
    };

    int page = 0;
    const auto draw = [&](const Band &band, double top, int row) {
        for (const Element &e : band.elements) {
            // A bottom-anchored element counts from the band's lower edge: top 100, height 20 and
            // rect top -5 give 115.
            const double y = top + (e.anchor == Element::Anchor::Bottom ? band.height : 0) + e.rect.top();
            if (e.kind == Element::Kind::Rule) {
                QPen pen(e.color);
                pen.setWidthF(px(e.thickness));
                pen.setCapStyle(Qt::FlatCap);
                p.setPen(pen);
                p.drawLine(QPointF(px(d.margins.left() + e.rect.left()), px(y)),
                           QPointF(px(d.margins.left() + e.rect.right()), px(y)));
                continue;
            }
            QString text;
            switch (e.kind) {
            case Element::Kind::Label: text = e.text; break;
            case Element::Kind::PrintedAt: text = printed; break;
            case Element::Kind::PageNumber: text = e.text + QString::number(page); break;
            case Element::Kind::Field:
                // An unknown field or a band drawn without a row (-1) leaves the text empty, and
                // the element is skipped below.
                if (const int f = fieldIndex(e.field); f >= 0 && row >= 0)
                    text = rows.displayText(f, rows.value(row, f));
                break;
            default: break;
            }
            if (text.isEmpty())
                continue;
            const QString key = e.font.family + QString::number(e.font.points) + QChar(e.font.bold ? 'b' : '-')
                                + QChar(e.font.italic ? 'i' : '-');
            if (key != currentFont) {
                auto it = fonts.constFind(key);
                if (it == fonts.constEnd())
                    it = fonts.insert(key, QFont(report::qtFont(e.font, kPdfDpi), &writer));
                p.setFont(*it);
                currentFont = key;
            }
            // Set again for each text, since a rule leaves its own wide pen on the painter.
            p.setPen(e.color);
            p.drawText(QRectF(px(d.margins.left() + e.rect.left()), px(y), px(e.rect.width()), px(e.rect.height())),
                       int(e.alignment | Qt::AlignTop) | Qt::TextSingleLine | Qt::TextDontClip, text);
        }
    };

    // The lower limit of the bands and the footer's top at once: 297 high, margin 10 and footer 8
    // give 279.
    const double bottom = d.pageSize.height() - d.margins.bottom() - d.pageFooter.height;
    const int groupField = d.groupHeader.isEmpty() ? -1 : fieldIndex(d.groupHeader.groupField);
    const int rowCount = rows.rowCount();
    double y = 0;
    int headerRow = -1; // the first row of the page, as the layout's header and footer show it
    const auto newPage = [&](int row) {
        if (page > 0) {
            // The footer belongs to the page being left, so it is drawn before the writer moves
            // on.
            draw(d.pageFooter, bottom, headerRow);
            writer.newPage();
        }
        ++page;
        headerRow = row;
        y = d.margins.top();
        draw(d.pageHeader, y, headerRow);
        y += d.pageHeader.height;
    };
    const auto place = [&](const Band &band, int row) {
        // The tolerance keeps rounding in the summed heights from pushing out a band that fits
        // exactly.
        if (y + band.height > bottom + 1e-6)
            newPage(row);
        draw(band, y, row);
        y += band.height;
    };
    newPage(rowCount > 0 ? 0 : -1);
    QVariant group;
    for (int row = 0; row < rowCount; ++row) {
        if (groupField >= 0) {
            const QVariant value = rows.value(row, groupField);
            // Row 0 is tested by itself because an invalid first value would equal the still empty
            // `group`.
            if (row == 0 || value != group)
                place(d.groupHeader, row);
            group = value;
        }
        place(d.detail, row);
    }
    if (!d.summary.isEmpty())
        place(d.summary, -1);
    draw(d.pageFooter, bottom, headerRow);
    p.end();
    return page;
}

} // namespace lodrin::bench
