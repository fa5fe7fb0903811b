/*
 * Builds the layouts of three occupancy printouts and gives in-memory rows their display text.
 * Each Tqr function fills a ReportDescription with titles, bands and elements and returns it by
 * value; no data is read here. Elements refer to row fields by name, so those names must match the
 * columns of the row source the report is printed from. Positions are measured from the left edge
 * of the content, whose width comes from the description itself.
 */
#include "occupancy/OccupancyReports.h"

#include "datastore/Format.h"

namespace lodrin {

using namespace reportparts;
using report::Band;
using report::Element;
using report::ReportDescription;
using report::ReportFont;

ReportDescription TqrErkezok(const Agency &agency, const QString &periodLabel)
{
    ReportDescription d;
    d.title = QStringLiteral("Érkezők");
    d.internalName = QStringLiteral("qrErkezok");
    const double w = d.contentWidth();
    // Each entry starts with its left edge and width, leaving a gap of 1 between neighbours: 20 +
    // 42 ends at 62 and the next starts at 63. The last column takes whatever width remains after
    // 166.
    const QList<Column> columns{
        {0, 19, "érkezés", "dat_tol", false},
        {20, 42, "szálláshely", "ugyfel_nev", false},
        {63, 27, "telefon", "telefon", false},
        {91, 38, "foglaló", "foglalo_nev", false},
        {130, 19, "távozás", "dat_ig", false},
        {150, 7, "éj", "nap", true},
        {158, 7, "fő", "letszam", true},
        {166, w - 166, "helyszínen", "ar_helyszin", true},
    };
    layOutColumns(d, agency, {periodLabel}, columns);

    Band &s = d.summary;
    s.height = 6;
    s.elements.append(rule(0, 0, w));
    s.elements.append(label(0, 1, 30, QStringLiteral("összesen"), captionFont()));
    // The totals take position and width from the column they add up, so they stay beneath it when
    // the table above changes. A name listed here must exist in `columns`, as the search result is
    // used directly.
    for (const char *name : {"letszam", "ar_helyszin"}) {
        const Column &c = *std::find_if(columns.begin(), columns.end(),
                                        [&](const Column &k) { return qstrcmp(k.field, name) == 0; });
        Element sum = field(c.x, 1, c.width, QString::fromLatin1(c.field), tahoma(8, true), Qt::AlignRight);
        // field() makes an element that shows a row's value; changing its kind turns it into the
        // sum of that field.
        sum.kind = Element::Kind::Sum;
        s.elements.append(sum);
    }
    d.pageFooter = commonFooter(d);
    return d;
}

ReportDescription TqrFoglaltsag(const Agency &agency, const QString &placeName, const QString &monthLabel)
{
    ReportDescription d;
    d.title = QStringLiteral("Foglaltság");
    d.internalName = QStringLiteral("qrFoglaltsag");
    const double w = d.contentWidth();
    layOutColumns(d, agency, {placeName, monthLabel},
                  {
                      {0, 22, "éjszaka", "datum", false},
                      {23, 18, "nap", "nap", false},
                      {42, 12, "vendég", "vendeg", true},
                      {55, 14, "férőhely", "ferohely", true},
                      {72, 26, "állapot", "allapot", false},
                      {99, w - 99, "foglalók", "foglalok", false},
                  });
    // The bookers of a busy night take more than one line.
    Element &bookers = d.detail.elements.back();
    // This relies on the foglalok column being the last element laid out in the detail band. Use
    // the reference before the append below, which may move the elements in memory and leave it
    // dangling.
    bookers.wordWrap = bookers.grows = true;
    d.detail.elements.append(ruleAtBottom(w));
    d.detail.elements.back().color = QColor(192, 192, 192);
    d.pageFooter = commonFooter(d);
    return d;
}

ReportDescription TqrIrodaFoglaltsag(const Agency &agency, const QDate &first, int nights)
{
    ReportDescription d;
    d.title = QStringLiteral("Iroda foglaltsága");
    d.internalName = QStringLiteral("qrIrodaFoglaltsag");
    // Landscape A4 has to be set before contentWidth() is asked, or the columns would be worked
    // out for the default page.
    d.pageSize = QSizeF(297, 210);
    const double w = d.contentWidth();
    constexpr double kName = 48;
    constexpr double kCapacity = 8;
    // The nights share what the name, the capacity and a gap of 2 leave. A content width of 268
    // and 30 nights would give (268 - 58) / 30 = 7 each. The lower bound of 1 avoids a division by
    // zero.
    const double cell = (w - kName - kCapacity - 2) / std::max(nights, 1);

    Band &h = d.pageHeader;
    h.elements.append(rule(0, 0, 120));
    h.elements.append(label(0, 1.5, 120, d.title, tahoma(16, true)));
    h.elements.append(label(0, 10, 120, format::shortDate(first) + QStringLiteral(" – ")
                                            + format::shortDate(first.addDays(nights - 1)),
                            tahoma(10, true)));
    h.elements.append(rule(0, 20.5, 120));
    addAgencyBlock(h, agency, w - 90, 90, Qt::AlignRight);
    const ReportFont caption = tahoma(7, false, true);
    h.elements.append(label(0, 22, kName, QStringLiteral("szálláshely"), caption));
    h.elements.append(label(kName, 22, kCapacity, QStringLiteral("fh."), caption, Qt::AlignRight));
    // Night n starts at 58 + n * cell, here and in the detail band below; the two formulas must
    // stay equal for the day numbers to stand over their cells.
    for (int n = 0; n < nights; ++n)
        h.elements.append(label(kName + kCapacity + 2 + n * cell, 22, cell, QString::number(first.addDays(n).day()),
                                caption, Qt::AlignHCenter));
    h.elements.append(ruleAtBottom(w));
    h.height = 26.5;

    Band &b = d.detail;
    b.height = 5;
    b.elements.append(field(0, 0.6, kName, QStringLiteral("nev"), tahoma(7)));
    b.elements.append(field(kName, 0.6, kCapacity, QStringLiteral("letszam"), tahoma(7), Qt::AlignRight));
    // The fields are numbered by position from n0, not by day of the month: for a report starting
    // on 15 June, n0 is the 15th.
    for (int n = 0; n < nights; ++n)
        b.elements.append(field(kName + kCapacity + 2 + n * cell, 0.6, cell, QStringLiteral("n%1").arg(n), tahoma(6),
                                Qt::AlignHCenter));
    b.elements.append(ruleAtBottom(w));
    b.elements.back().color = QColor(192, 192, 192);
    d.pageFooter = commonFooter(d);
    return d;
}

// Goes by the type of the value, not by the field: only a QVariant holding a QDate gets the short
// form, so dates must be appended as QDate and not as text.
QString ComputedRows::displayText(int field, const QVariant &value)
{
    Q_UNUSED(field);
    if (value.typeId() == QMetaType::QDate)
        return format::shortDate(value.toDate());
    return value.toString();
}

} // namespace lodrin
