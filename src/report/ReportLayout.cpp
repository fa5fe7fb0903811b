#include "ReportLayout.h"

#include "PageCanvas.h"
#include "RowSource.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QTextLayout>

#include <algorithm>
#include <optional>

namespace lodrin::report {
namespace {

// Text is measured at the resolution of the PDF writer, where hinting no
// longer moves widths: every output then breaks lines the same way.
constexpr double kMeasureDpi = 1200;
constexpr double kEpsilon = 1e-6;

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

double toMm(double px)
{
    return px * 25.4 / kMeasureDpi;
}

bool sameGroup(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

} // namespace

ReportLayout::ReportLayout(const ReportDescription &description, RowSource &rows, const QDateTime &printedAt)
    : m_desc(description), m_rows(rows), m_printedAt(printedAt)
{
    m_rowCount = m_rows.rowCount();
    if (!m_desc.groupHeader.isEmpty())
        m_groupField = field(m_desc.groupHeader.groupField);
    for (const Band *band : {&m_desc.pageHeader, &m_desc.groupHeader, &m_desc.detail, &m_desc.summary,
                             &m_desc.pageFooter})
        for (const Element &e : band->elements)
            if (e.kind == Element::Kind::Sum) {
                const int f = field(e.field);
                if (f >= 0 && !m_sumFields.contains(f))
                    m_sumFields.append(f);
            }
    m_starts.append(Cursor{});
}

int ReportLayout::field(const QString &name)
{
    auto it = m_fieldIndexes.constFind(name);
    if (it == m_fieldIndexes.constEnd())
        it = m_fieldIndexes.insert(name, m_rows.fieldIndex(name));
    return *it;
}

double ReportLayout::lineHeight(const ReportFont &font)
{
    return toMm(QFontMetricsF(qtFont(font, kMeasureDpi), measureDevice()).lineSpacing());
}

QStringList ReportLayout::wrap(const QString &text, const ReportFont &font, double width)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    const QFont qf = qtFont(font, kMeasureDpi);
    const double widthPx = width * kMeasureDpi / 25.4;
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString &paragraph : plain.split(QLatin1Char('\n'))) {
        if (paragraph.trimmed().isEmpty()) {
            lines.append(QString());
            continue;
        }
        QTextLayout layout(paragraph, qf, measureDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthPx);
            lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
    }
    return lines;
}

QString ReportLayout::fieldText(const QString &name, int row)
{
    const int f = field(name);
    if (f < 0 || row < 0 || row >= m_rowCount)
        return QString();
    return m_rows.displayText(f, m_rows.value(row, f));
}

QString ReportLayout::elementText(const Element &e, int row, const Cursor &cursor, int pageNumber)
{
    switch (e.kind) {
    case Element::Kind::Label:
        return e.text;
    case Element::Kind::Field:
        return fieldText(e.field, row);
    case Element::Kind::PrintedAt:
        return QLocale(QLocale::Hungarian, QLocale::Hungary).toString(m_printedAt, QStringLiteral("yyyy.MM.dd. HH:mm:ss"));
    case Element::Kind::PageNumber:
        return e.text + QString::number(pageNumber);
    case Element::Kind::Sum: {
        const int f = field(e.field);
        return f < 0 ? QString() : m_rows.displayText(f, cursor.sums.value(f, 0.0));
    }
    case Element::Kind::Rule:
        break;
    }
    return QString();
}

double ReportLayout::bandHeight(const Band &band, int row)
{
    double height = band.height;
    for (const Element &e : band.elements) {
        if (!e.grows || !e.wordWrap || e.anchor != Element::Anchor::Top)
            continue;
        const QString text = e.kind == Element::Kind::Field ? fieldText(e.field, row) : e.text;
        const double textHeight = double(wrap(text, e.font, e.rect.width()).size()) * lineHeight(e.font);
        height = std::max(height, band.height + e.rect.top() + textHeight - e.rect.bottom());
    }
    return height;
}

void ReportLayout::drawBand(const Band &band, double x, double y, double width, double height, int row,
                            const Cursor &cursor, int pageNumber, PageCanvas &canvas)
{
    Q_UNUSED(width);
    for (const Element &e : band.elements) {
        const double top = e.anchor == Element::Anchor::Top ? y + e.rect.top() : y + height + e.rect.top();
        if (e.kind == Element::Kind::Rule) {
            canvas.rule(QPointF(x + e.rect.left(), top), e.rect.width(), e.thickness, e.color);
            continue;
        }
        const QString text = elementText(e, row, cursor, pageNumber);
        if (text.isEmpty())
            continue;
        const Qt::Alignment horizontal = e.alignment & Qt::AlignHorizontal_Mask;
        if (!e.wordWrap) {
            canvas.text(QRectF(x + e.rect.left(), top, e.rect.width(), e.rect.height()), text, e.font,
                        horizontal | Qt::AlignTop);
            continue;
        }
        const double lh = lineHeight(e.font);
        const QStringList lines = wrap(text, e.font, e.rect.width());
        // A fixed box prints the lines that fit in it; a growing one all of them.
        const int shown = e.grows ? int(lines.size())
                                  : std::min(int(lines.size()), std::max(1, int((e.rect.height() + kEpsilon) / lh)));
        for (int i = 0; i < shown; ++i)
            if (!lines.at(i).isEmpty())
                canvas.text(QRectF(x + e.rect.left(), top + i * lh, e.rect.width(), lh), lines.at(i), e.font,
                            horizontal | Qt::AlignTop);
    }
}

bool ReportLayout::atEnd(const Cursor &cursor)
{
    return cursor.row >= m_rowCount && (m_desc.summary.isEmpty() || cursor.summaryDone);
}

ReportLayout::Cursor ReportLayout::runPage(Cursor cursor, PageCanvas *canvas, int pageNumber)
{
    const double left = m_desc.margins.left();
    const double width = m_desc.contentWidth();
    const double columnWidth = m_desc.columnWidth();
    const double footerHeight = m_desc.pageFooter.isEmpty() ? 0 : m_desc.pageFooter.height;
    const double bottom = m_desc.pageSize.height() - m_desc.margins.bottom() - footerHeight;
    // What the page header shows of the rows: the first row of the page.
    const int headerRow = m_rowCount == 0 ? -1 : std::min(cursor.row, m_rowCount - 1);

    if (canvas)
        canvas->beginPage(pageNumber);
    double bodyTop = m_desc.margins.top();
    if (!m_desc.pageHeader.isEmpty()) {
        const double h = bandHeight(m_desc.pageHeader, headerRow);
        if (canvas)
            drawBand(m_desc.pageHeader, left, bodyTop, width, h, headerRow, cursor, pageNumber, *canvas);
        bodyTop += h;
    }

    int column = 0;
    double y = bodyTop;
    // Places a band in the current column, moving to the next column when it
    // does not fit; false when the page is full. A band taller than an empty
    // column is placed anyway (and cut by the page), or the report never ends.
    auto place = [&](const Band &band, int row, double bandWidth) -> std::optional<double> {
        const double h = bandHeight(band, row);
        while (y + h > bottom + kEpsilon && y > bodyTop + kEpsilon) {
            if (++column >= m_desc.columns)
                return std::nullopt;
            y = bodyTop;
        }
        const double x = left + column * columnWidth;
        if (canvas)
            drawBand(band, x, y, bandWidth, h, row, cursor, pageNumber, *canvas);
        y += h;
        return h;
    };

    while (!atEnd(cursor)) {
        if (cursor.row < m_rowCount) {
            if (m_groupField >= 0) {
                const QVariant group = m_rows.value(cursor.row, m_groupField);
                if (!cursor.groupOpen || !sameGroup(group, cursor.group)) {
                    if (!place(m_desc.groupHeader, cursor.row, columnWidth))
                        break;
                    cursor.group = group;
                    cursor.groupOpen = true;
                }
            }
            if (!m_desc.detail.isEmpty() && !place(m_desc.detail, cursor.row, columnWidth))
                break;
            for (int f : std::as_const(m_sumFields)) {
                const QVariant v = m_rows.value(cursor.row, f);
                if (!v.isNull())
                    cursor.sums[f] += v.toDouble();
            }
            ++cursor.row;
        } else {
            if (!place(m_desc.summary, -1, columnWidth))
                break;
            cursor.summaryDone = true;
        }
    }

    if (canvas) {
        if (!m_desc.pageFooter.isEmpty())
            drawBand(m_desc.pageFooter, left, bottom, width, footerHeight, headerRow, cursor, pageNumber, *canvas);
        canvas->endPage();
    }
    return cursor;
}

bool ReportLayout::layoutNextPage()
{
    if (m_complete)
        return false;
    const Cursor next = runPage(m_starts.at(m_pageCount), nullptr, m_pageCount + 1);
    ++m_pageCount;
    if (atEnd(next))
        m_complete = true;
    else
        m_starts.append(next);
    return true;
}

void ReportLayout::layoutAll()
{
    while (layoutNextPage()) {
    }
}

bool ReportLayout::drawPage(int index, PageCanvas &canvas)
{
    while (index >= m_pageCount && layoutNextPage()) {
    }
    if (index < 0 || index >= m_pageCount)
        return false;
    runPage(m_starts.at(index), &canvas, index + 1);
    return true;
}

int ReportLayout::render(PageCanvas &canvas)
{
    if (m_pageCount > 0) {
        for (int i = 0; drawPage(i, canvas); ++i) {
        }
        return m_pageCount;
    }
    // One pass: the state after each drawn page is the start of the next.
    Cursor cursor = m_starts.first();
    for (;;) {
        cursor = runPage(cursor, &canvas, m_pageCount + 1);
        ++m_pageCount;
        if (atEnd(cursor))
            break;
        m_starts.append(cursor);
    }
    m_complete = true;
    return m_pageCount;
}

} // namespace lodrin::report
