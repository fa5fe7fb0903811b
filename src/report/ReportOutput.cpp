/*
 * Turns a report layout into a PDF file, an HTML file or the image of one page. The two writers
 * hand a canvas to render(), which goes through the pages in order, while pageImage() asks for a
 * single page. render() returns just a page count, so the writers ask the layout for a failure
 * afterwards. Both write through QSaveFile, which replaces the target at commit(); a failure found
 * earlier leaves a file already at the path as it was.
 */
#include "report/ReportOutput.h"

#include "report/PageCanvas.h"
#include "report/ReportLayout.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextStream>

namespace lodrin::report {
namespace {

constexpr int kPdfDpi = 1200;

// QString::number ignores the user's locale, so the decimal sign is the dot CSS needs: 7.5 gives
// 7.50mm.
QString mm(double v)
{
    return QString::number(v, 'f', 2) + QStringLiteral("mm");
}

// The same pages as HTML: each page a box of the paper's size, each text and
// rule placed where the printer puts it.
class HtmlCanvas : public PageCanvas
{
public:
    HtmlCanvas(QTextStream &out, const QSizeF &page) : m_out(out), m_page(page) {}

    void beginPage(int pageNumber) override
    {
        m_out << QStringLiteral("<div class=\"page\" id=\"oldal%1\" style=\"width:%2;height:%3\">\n")
                     .arg(pageNumber)
                     .arg(mm(m_page.width()), mm(m_page.height()));
    }
    // Only the left, top and width of `rect` are used, so a vertical alignment has no effect.
    // Right wins over centre, and left is the fallback.
    void text(const QRectF &rect, const QString &text, const ReportFont &font, Qt::Alignment alignment) override
    {
        const char *align = alignment & Qt::AlignRight ? "right" : alignment & Qt::AlignHCenter ? "center" : "left";
        // The text goes in with the last arg() call, which fills its four places in one pass, so a
        // %1 within the report's own text prints as it stands.
        m_out << QStringLiteral("<div style=\"left:%1;top:%2;width:%3;font:%4%5%6pt '%7';text-align:%8%9\">%10</div>\n")
                     .arg(mm(rect.left()), mm(rect.top()), mm(rect.width()))
                     .arg(QLatin1String(font.italic ? "italic " : ""), QLatin1String(font.bold ? "bold " : ""))
                     .arg(font.points)
                     .arg(font.family, QLatin1String(align),
                          QLatin1String(font.underline ? ";text-decoration:underline" : ""), text.toHtmlEscaped());
    }
    // An empty box whose top border is the line, so the thickness extends downwards from `from`.
    void rule(const QPointF &from, double length, double thickness, const QColor &color) override
    {
        m_out << QStringLiteral("<div style=\"left:%1;top:%2;width:%3;border-top:%4 solid %5\"></div>\n")
                     .arg(mm(from.x()), mm(from.y()), mm(length), mm(thickness), color.name());
    }
    void endPage() override { m_out << "</div>\n"; }

private:
    QTextStream &m_out;
    QSizeF m_page;
};

} // namespace

// `error` must point to a string, as it is written without a check; `pages` may be null and is set
// on success only.
bool writePdf(ReportLayout &layout, const QString &path, QString *error, int *pages)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const ReportDescription &d = layout.description();
    QPdfWriter writer(&file);
    writer.setResolution(kPdfDpi);
    writer.setTitle(d.title);
    writer.setCreator(QStringLiteral("Lodrin"));
    // With no margins the painter's origin is the corner of the paper. Set before the painter
    // begins, so that the first page has this size too.
    writer.setPageLayout(QPageLayout(QPageSize(d.pageSize, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&writer)) {
        *error = QStringLiteral("A PDF fájl nem írható: %1").arg(path);
        file.cancelWriting();
        return false;
    }
    PainterCanvas canvas(painter, kPdfDpi, [&writer] { writer.newPage(); });
    const int count = layout.render(canvas);
    // Ending the painter completes the PDF, so it has to come before commit().
    painter.end();
    if (const QString failure = layout.failure(); !failure.isEmpty()) {
        *error = failure;
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    if (pages)
        *pages = count;
    return true;
}

bool writeHtml(ReportLayout &layout, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const ReportDescription &d = layout.description();
    QTextStream out(&file);
    // The boxes are positioned within .page, so their offsets count from the paper's corner; `pre`
    // keeps runs of spaces and stops the browser from breaking lines anew.
    out << "<!DOCTYPE html>\n<html lang=\"hu\">\n<head>\n<meta charset=\"utf-8\">\n<title>" << d.title.toHtmlEscaped()
        << "</title>\n<style>\n"
           "body{background:#888;margin:0;padding:8mm 0}\n"
           ".page{position:relative;background:#fff;margin:0 auto 8mm;overflow:hidden}\n"
           ".page div{position:absolute;white-space:pre;overflow:hidden}\n"
           "</style>\n</head>\n<body>\n";
    HtmlCanvas canvas(out, d.pageSize);
    layout.render(canvas);
    if (const QString failure = layout.failure(); !failure.isEmpty()) {
        *error = failure;
        file.cancelWriting();
        return false;
    }
    out << "</body>\n</html>\n";
    // The stream buffers its text; whatever is not flushed before commit() would be missing from
    // the file.
    out.flush();
    if (out.status() != QTextStream::Ok || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

QImage pageImage(ReportLayout &layout, int index, double dpi)
{
    const QSizeF size = layout.description().pageSize;
    // Adding 0.5 rounds to the nearest pixel: 210 mm at 96 dpi is 793.7, so 794 pixels.
    QImage image(QSize(int(size.width() * dpi / 25.4 + 0.5), int(size.height() * dpi / 25.4 + 0.5)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    const int dpm = int(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PainterCanvas canvas(painter, dpi);
    if (!layout.drawPage(index, canvas))
        return QImage();
    return image;
}

} // namespace lodrin::report
