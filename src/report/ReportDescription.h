#pragma once

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace lodrin::report {

// A face by its design name ("Tahoma", "Courier New", "Times New Roman");
// registerReportFonts() makes those names resolve to the installed faces.
struct ReportFont
{
    QString family = QStringLiteral("Tahoma");
    double points = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const ReportFont &) const = default;
};

// One thing printed in a band. Positions are millimetres from the band's
// top-left corner (a detail column's corner in a multi-column report).
struct Element
{
    enum class Kind {
        Label,      // `text`
        Field,      // the row's `field`, as the field displays it
        Rule,       // a horizontal line along the top of `rect`, `rect.width()` long
        PrintedAt,  // date and time of printing
        PageNumber, // `text` followed by the page number
        Sum,        // the sum of `field` over the rows printed so far; a blank adds nothing
    };
    enum class Anchor {
        Top,    // `rect` measured from the band's top
        Bottom, // `rect.top()` measured from the band's bottom: follows a band that grows
    };

    Kind kind = Kind::Label;
    QRectF rect;
    QString text;
    QString field;
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    // Word-wrapped across `rect.width()`; with `grows` the band grows with the
    // text, over the next pages when it must. A text that does not wrap
    // prints smaller when it is wider than its box.
    bool wordWrap = false;
    bool grows = false;
    Anchor anchor = Anchor::Top;
    double thickness = 0.2; // rules, in millimetres
    QColor color = Qt::black;
};

struct Band
{
    double height = 0; // millimetres; 0 with no elements: the band is absent
    QList<Element> elements;
    // Group header only: printed before the first row and whenever this field changes.
    QString groupField;

    bool isEmpty() const { return elements.isEmpty() && height <= 0; }
};

// A report as a description: page set-up, bands and their elements. The same
// description is laid out for the printer, a PDF file, the preview and HTML.
struct ReportDescription
{
    QString title;        // names the preview, the print job and the files
    QString internalName; // "qrUgyfel": printed in the footer, used in file names
    QSizeF pageSize{210, 297};
    QMarginsF margins{10, 10, 10, 10};
    // The detail band in columns of equal width, each filled top to bottom
    // before the next.
    int columns = 1;

    Band pageHeader;  // every page, the first included
    Band pageFooter;  // every page, at the bottom of the printable area
    Band groupHeader; // see Band::groupField
    Band detail;      // once per row
    Band summary;     // after the last row

    double contentWidth() const { return pageSize.width() - margins.left() - margins.right(); }
    double columnWidth() const { return contentWidth() / std::max(1, columns); }
};

} // namespace lodrin::report
