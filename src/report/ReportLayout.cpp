/*
 * Breaks the rows into pages by running bands down columns, with runPage() both measuring and
 * drawing. A Cursor carries the state from one page to the next: the row, the open group, the sums
 * and how far a cut band got. The start of each page laid out is kept in m_starts, so drawPage()
 * can draw a page without redoing those before it, while render() can measure and draw in one
 * pass. This needs a page to break alike with and without a canvas, so no decision about a break
 * may depend on the canvas.
 */
#include "report/ReportLayout.h"

#include "report/PageCanvas.h"
#include "report/RowSource.h"
#include "report/TextMeasure.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace lodrin::report {
namespace {

// Slack in millimetres for comparisons, so that rounding in sums of heights does not push out a
// band or line that fits exactly.
constexpr double kEpsilon = 1e-6;

double toMm(double px)
{
    return px * 25.4 / kMeasureDpi;
}

// Text that wraps and grows its band: it may run on over the next pages.
bool isGrowing(const Element &e)
{
    return e.grows && e.wordWrap && e.anchor == Element::Anchor::Top;
}

// Where the texts of a band begin (or, run on to a new page, go on): the
// space above its first text.
double textTop(const Band &band, const Element &e, bool runOn)
{
    if (!runOn)
        return e.rect.top();
    double top = e.rect.top();
    for (const Element &other : band.elements)
        if (other.kind != Element::Kind::Rule && other.anchor == Element::Anchor::Top)
            top = std::min(top, other.rect.top());
    return std::max(0.0, top);
}

// Two nulls belong to the same group, so a run of rows with a blank group field gets one header; a
// null and a value differ.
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
                // A field is listed once however many elements print its sum, otherwise a row's
                // value would be added several times.
                if (f >= 0 && !m_sumFields.contains(f))
                    m_sumFields.append(f);
            }
    // m_starts[i] is the state in which page i begins; the first page begins with an untouched
    // cursor.
    m_starts.append(Cursor{});
}

int ReportLayout::field(const QString &name)
{
    auto it = m_fieldIndexes.constFind(name);
    // Names that were not found are cached too, with their negative index.
    if (it == m_fieldIndexes.constEnd())
        it = m_fieldIndexes.insert(name, m_rows.fieldIndex(name));
    return *it;
}

double ReportLayout::lineHeight(const ReportFont &font)
{
    return toMm(measureMetrics(font).lineSpacing());
}

double ReportLayout::textWidth(const QString &text, const ReportFont &font)
{
    return toMm(measuredAdvance(text, font));
}

ReportFont ReportLayout::fitted(const QString &text, const ReportFont &font, double width)
{
    const double natural = textWidth(text, font);
    if (natural <= width + kEpsilon)
        return font;
    // Widths follow the size closely; the last steps make up for rounding.
    ReportFont out = font;
    // Rounds down to a tenth of a point: 8 pt text 45 mm wide in a 40 mm box gives 7.11, so 7.1 is
    // tried first and lowered by 0.1 while it is still too wide.
    out.points = std::floor(font.points * width / natural * 10) / 10;
    while (out.points > 0.1 && textWidth(text, out) > width + kEpsilon)
        out.points -= 0.1;
    return out;
}

QStringList ReportLayout::wrap(const QString &text, const ReportFont &font, double width)
{
    QStringList lines;
    // No lines at all, unlike a blank paragraph below, so an empty text adds no height to its
    // band.
    if (text.isEmpty())
        return lines;
    const QFont qf = qtFont(font, kMeasureDpi);
    const double widthPx = width * kMeasureDpi / 25.4;
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString &paragraph : plain.split(QLatin1Char('\n'))) {
        // A blank paragraph keeps its place as an empty line: drawing skips it, but its height
        // still counts.
        if (paragraph.trimmed().isEmpty()) {
            lines.append(QString());
            continue;
        }
        QTextLayout layout(paragraph, qf, measureDevice());
        QTextOption option;
        // A word wider than the box is broken inside, so no line runs past the width.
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
    // Row -1 stands for "no row", as in the summary or in the header of a report without rows, and
    // prints blank.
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
        // The sum comes from the cursor passed in, so the page header shows the total before the
        // page's rows and the footer the total after them.
        return f < 0 ? QString() : m_rows.displayText(f, cursor.sums.value(f, 0.0));
    }
    case Element::Kind::Rule:
        break;
    }
    return QString();
}

// The result is indexed like band.elements; elements that do not grow keep an empty list, so the
// indexes stay in step with Progress.
ReportLayout::BandLines ReportLayout::bandLines(const Band &band, int row)
{
    BandLines lines(band.elements.size());
    for (int i = 0; i < band.elements.size(); ++i) {
        const Element &e = band.elements.at(i);
        if (isGrowing(e))
            lines[i] = wrap(e.kind == Element::Kind::Field ? fieldText(e.field, row) : e.text, e.font, e.rect.width());
    }
    return lines;
}

// An empty `from` means that nothing of the band is printed yet; otherwise it holds the number of
// lines already printed for each element.
double ReportLayout::restHeight(const Band &band, const BandLines &lines, const Progress &from)
{
    // Whole, the band keeps its height and grows with its texts; the rest of
    // a band that ran on holds the band's space above its texts, their
    // remaining lines and what lies under them.
    double height = from.isEmpty() ? band.height : 0;
    for (int i = 0; i < band.elements.size(); ++i) {
        const Element &e = band.elements.at(i);
        if (!isGrowing(e))
            continue;
        const int left = int(lines.at(i).size()) - (from.isEmpty() ? 0 : from.at(i));
        const double below = band.height - e.rect.bottom();
        // With a band 6 mm high, text from 1 to 5 mm and three lines of 4 mm, this is 1 + 12 + 1 =
        // 14 mm.
        height = std::max(height, textTop(band, e, !from.isEmpty()) + left * lineHeight(e.font) + below);
    }
    return height;
}

// Works out how many lines of each growing text are done once `room` is filled, and puts these
// totals in `to`. False means that the band cannot be cut here, and `to` must then not be used.
bool ReportLayout::split(const Band &band, const BandLines &lines, const Progress &from, double room, Progress *to)
{
    to->fill(0, band.elements.size());
    bool more = false;
    for (int i = 0; i < band.elements.size(); ++i) {
        const Element &e = band.elements.at(i);
        if (!isGrowing(e)) {
            const double reach = e.kind == Element::Kind::Rule ? e.rect.top() : e.rect.bottom();
            // Fixed elements anchored to the top are drawn with the first piece alone, so that
            // piece must have room for them whole.
            if (from.isEmpty() && e.anchor == Element::Anchor::Top && reach > room + kEpsilon)
                return false;
            continue;
        }
        const int done = from.isEmpty() ? 0 : from.at(i);
        const double top = textTop(band, e, !from.isEmpty());
        // With 10 mm of room, text starting at 1 mm and lines of 4 mm, two lines fit; the third
        // waits for the next piece.
        const int fit = std::max(0, int((room - top + kEpsilon) / lineHeight(e.font)));
        (*to)[i] = std::min(int(lines.at(i).size()), done + fit);
        more = more || to->at(i) > done;
    }
    // At least one text must advance, or place() would carry the same piece from page to page
    // without end.
    return more;
}

// Draws the piece of a band between two progress states. An empty `from` marks the first piece and
// an empty `to` the last, so a band drawn whole has both empty.
void ReportLayout::drawBand(const Band &band, const BandLines &lines, const Progress &from, const Progress &to,
                            double x, double y, double height, int row, const Cursor &cursor, int pageNumber,
                            PageCanvas &canvas)
{
    for (int i = 0; i < band.elements.size(); ++i) {
        const Element &e = band.elements.at(i);
        const Qt::Alignment horizontal = e.alignment & Qt::AlignHorizontal_Mask;
        if (isGrowing(e)) {
            const double lh = lineHeight(e.font);
            const int first = from.isEmpty() ? 0 : from.at(i);
            const int last = to.isEmpty() ? int(lines.at(i).size()) : to.at(i);
            const double top = y + textTop(band, e, !from.isEmpty());
            for (int line = first; line < last; ++line)
                if (!lines.at(i).at(line).isEmpty())
                    canvas.text(QRectF(x + e.rect.left(), top + (line - first) * lh, e.rect.width(), lh),
                                lines.at(i).at(line), e.font, horizontal | Qt::AlignTop);
            continue;
        }
        const bool bottom = e.anchor == Element::Anchor::Bottom;
        // Elements anchored to the bottom belong to the last piece, the other fixed ones to the
        // first; each is thus drawn once for a band that is cut.
        if (bottom ? !to.isEmpty() : !from.isEmpty())
            continue;
        // A bottom anchor counts from the lower edge: in a band grown to 14 mm, a top of -1 lies
        // 13 mm below `y`.
        const double top = bottom ? y + height + e.rect.top() : y + e.rect.top();
        if (e.kind == Element::Kind::Rule) {
            canvas.rule(QPointF(x + e.rect.left(), top), e.rect.width(), e.thickness, e.color);
            continue;
        }
        const QString text = elementText(e, row, cursor, pageNumber);
        if (text.isEmpty())
            continue;
        if (!e.wordWrap) {
            // A text wider than its box prints smaller, never cut.
            canvas.text(QRectF(x + e.rect.left(), top, e.rect.width(), e.rect.height()), text,
                        fitted(text, e.font, e.rect.width()), horizontal | Qt::AlignTop);
            continue;
        }
        // A fixed box prints the lines that fit in it.
        const double lh = lineHeight(e.font);
        const QStringList boxLines = wrap(text, e.font, e.rect.width());
        // At least one line is shown, even in a box lower than a line; a 10 mm box with 4 mm lines
        // shows two.
        const int shown = std::min(int(boxLines.size()), std::max(1, int((e.rect.height() + kEpsilon) / lh)));
        for (int line = 0; line < shown; ++line)
            if (!boxLines.at(line).isEmpty())
                canvas.text(QRectF(x + e.rect.left(), top + line * lh, e.rect.width(), lh), boxLines.at(line), e.font,
                            horizontal | Qt::AlignTop);
    }
}

bool ReportLayout::atEnd(const Cursor &cursor)
{
    return cursor.row >= m_rowCount && (m_desc.summary.isEmpty() || cursor.summaryDone);
}

// Fills one page from `cursor` and returns the state where the next one starts. A null canvas
// makes it a measuring run with the same breaks. The cursor is a copy, so the stored page start
// stays as it was.
ReportLayout::Cursor ReportLayout::runPage(Cursor cursor, PageCanvas *canvas, int pageNumber)
{
    const double left = m_desc.margins.left();
    const double columnWidth = m_desc.columnWidth();
    const double footerHeight = m_desc.pageFooter.isEmpty() ? 0 : m_desc.pageFooter.height;
    // The footer's space is set aside beforehand: 297 mm of paper with a 10 mm margin and an 8 mm
    // footer leaves the body down to 279 mm.
    const double bottom = m_desc.pageSize.height() - m_desc.margins.bottom() - footerHeight;
    // What the page header shows of the rows: the first row of the page.
    const int headerRow = m_rowCount == 0 ? -1 : std::min(cursor.row, m_rowCount - 1);

    if (canvas)
        canvas->beginPage(pageNumber);
    double bodyTop = m_desc.margins.top();
    if (!m_desc.pageHeader.isEmpty()) {
        const BandLines lines = bandLines(m_desc.pageHeader, headerRow);
        const double h = restHeight(m_desc.pageHeader, lines, {});
        if (canvas)
            drawBand(m_desc.pageHeader, lines, {}, {}, left, bodyTop, h, headerRow, cursor, pageNumber, *canvas);
        bodyTop += h;
    }

    int column = 0;
    double y = bodyTop;
    // Places a band in the current column, moving to the next column when it
    // does not fit. A band taller than a column starts where it is and runs
    // on, line by line, in the next columns and pages (the cursor says how
    // far it got); one that cannot be cut into lines is placed anyway on an
    // empty column, cut by the page, or the report would never end.
    // False when the page is full before the band is done.
    auto place = [&](const Band &band, int row) -> bool {
        if (band.isEmpty())
            return true;
        const BandLines lines = bandLines(band, row);
        // Takes over the progress left by the previous page and clears it, so the next band starts
        // whole. It reaches the right band because the cursor moves past a band only once that
        // band is done.
        Progress from = std::exchange(cursor.carried, {});
        for (;;) {
            const double rest = restHeight(band, lines, from);
            const double room = bottom - y;
            const double x = left + column * columnWidth;
            const bool emptyColumn = y <= bodyTop + kEpsilon;
            Progress to;
            // A band is cut only at the top of a column or when no full column could hold it. With
            // 200 mm columns and 50 mm left, an 80 mm band moves on whole, while a 230 mm band
            // starts here.
            if (rest > room + kEpsilon && (emptyColumn || rest > bottom - bodyTop + kEpsilon)
                && split(band, lines, from, room, &to)) {
                if (canvas)
                    drawBand(band, lines, from, to, x, y, room, row, cursor, pageNumber, *canvas);
                from = to;
            } else if (rest <= room + kEpsilon || emptyColumn) {
                if (canvas)
                    drawBand(band, lines, from, {}, x, y, rest, row, cursor, pageNumber, *canvas);
                y += rest;
                return true;
            }
            if (++column >= m_desc.columns) {
                // Still empty if the band had not started, in which case the next page begins it
                // from the top.
                cursor.carried = from;
                return false;
            }
            y = bodyTop;
        }
    };

    while (!atEnd(cursor)) {
        if (cursor.row < m_rowCount) {
            if (m_groupField >= 0) {
                const QVariant group = m_rows.value(cursor.row, m_groupField);
                if (!cursor.groupOpen || !sameGroup(group, cursor.group)) {
                    if (!place(m_desc.groupHeader, cursor.row))
                        break;
                    // Recorded after the header is placed: if the page fills up first, the next
                    // page sees the group as still unopened and goes on with its header.
                    cursor.group = group;
                    cursor.groupOpen = true;
                }
            }
            if (!place(m_desc.detail, cursor.row))
                break;
            // Added once the row is printed to its end, so a row that runs over a page break
            // counts once, on the page where it finishes.
            for (int f : std::as_const(m_sumFields)) {
                const QVariant v = m_rows.value(cursor.row, f);
                if (!v.isNull())
                    cursor.sums[f] += v.toDouble();
            }
            ++cursor.row;
        } else {
            if (!place(m_desc.summary, -1))
                break;
            cursor.summaryDone = true;
        }
    }

    if (canvas) {
        if (!m_desc.pageFooter.isEmpty()) {
            const BandLines lines = bandLines(m_desc.pageFooter, headerRow);
            // The cursor has moved past this page's rows by now, so its sums include them;
            // `headerRow` still names the row the page began with.
            drawBand(m_desc.pageFooter, lines, {}, {}, left, bottom, footerHeight, headerRow, cursor, pageNumber,
                     *canvas);
        }
        canvas->endPage();
    }
    return cursor;
}

QString ReportLayout::failure() const
{
    const QString rows = m_rows.failure();
    return rows.isEmpty() ? rows : QStringLiteral("A(z) „%1” nem készült el:\n%2").arg(m_desc.title, rows);
}

bool ReportLayout::layoutNextPage()
{
    if (m_complete)
        return false;
    // While the layout is incomplete, m_starts holds one entry more than the pages counted, so
    // this index is valid.
    const Cursor next = runPage(m_starts.at(m_pageCount), nullptr, m_pageCount + 1);
    ++m_pageCount;
    // A read failure ends the layout as well; without a further start, no page follows the one
    // where it happened.
    if (atEnd(next) || !m_rows.failure().isEmpty())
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
    // Lays out pages until the wanted one is known or the report ends; an index past the end draws
    // nothing.
    while (index >= m_pageCount && layoutNextPage()) {
    }
    if (index < 0 || index >= m_pageCount)
        return false;
    // The returned cursor is dropped, since the next page's start was stored when this page was
    // laid out.
    runPage(m_starts.at(index), &canvas, index + 1);
    return true;
}

int ReportLayout::render(PageCanvas &canvas)
{
    if (m_pageCount > 0) {
        // drawPage() also lays out pages not reached yet, so a report measured only in part is
        // still drawn to its end.
        for (int i = 0; m_rows.failure().isEmpty() && drawPage(i, canvas); ++i) {
        }
        return m_pageCount;
    }
    // One pass: the state after each drawn page is the start of the next.
    Cursor cursor = m_starts.first();
    for (;;) {
        // Runs before the end is tested, so a report without rows or summary still gives one page
        // with its header and footer.
        cursor = runPage(cursor, &canvas, m_pageCount + 1);
        ++m_pageCount;
        if (atEnd(cursor) || !m_rows.failure().isEmpty())
            break;
        // Stored as layoutNextPage() would, so drawPage() can draw single pages again afterwards.
        m_starts.append(cursor);
    }
    m_complete = true;
    return m_pageCount;
}

} // namespace lodrin::report
