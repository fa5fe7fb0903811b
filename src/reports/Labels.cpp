/*
 * Turns a label layout into a report with one detail band per label, and previews it over the rows
 * of a table. Font sizes and positions come from a table of steps by label height, the field width
 * from the page, margins and columns. The layout is checked before the report is built, because
 * the width and count formulas divide by its values. Choosing a layout first and printing with it
 * afterwards ends in the same checked path.
 */
#include "reports/Labels.h"

#include "report/DatasetRows.h"
#include "platform/Dialogs.h"
#include "reports/LabelLayouts.h"
#include "reports/ReportParts.h"
#include "report/ReportRun.h"
#include "datastore/Table.h"

#include <cmath>

namespace lodrin {
namespace {

constexpr double kPageWidth = 210;
constexpr double kPageHeight = 297;
constexpr double kFieldLeft = 2.6;

struct Threshold
{
    double below; // applies when the height is below this; 0: always
    LabelStep step;
};

// The first row is the default and the bounds then fall, an order the search in labelStep depends
// on.
const Threshold kSteps[] = {
    {0, {11, 2.6, 10, 19.8, 10, 26.5, 14, 42.3}},
    {50, {11, 2.6, 10, 17.2, 10, 23.8, 12, 33.1}},
    {40, {9, 1.3, 8, 13.2, 8, 18.5, 10, 23.8}},
    {32, {9, 0, 8, 7.9, 8, 13.2, 9, 18.5}},
    {24, {8, 0, 8, 6.6, 8, 10.6, 8, 15.9}},
};

} // namespace

LabelStep labelStep(double height)
{
    LabelStep step = kSteps[0].step;
    // Runs through to the end on purpose: a height of 30 matches 50, 40 and 32 in turn and keeps
    // the step of 32, while 24 does not match. Stopping at the first match would give the default.
    for (const Threshold &t : kSteps)
        if (t.below == 0 || height < t.below)
            step = t.step;
    return step;
}

double labelFieldWidth(int columns, double sideMargin)
{
    // For 3 columns and side margins of 5, a column is 200 ÷ 3 = 66.67 wide and the field 62.67.
    // With the field starting 2.6 in, 1.4 of the 4 remains at its right.
    return (kPageWidth - 2 * sideMargin) / columns - 4;
}

int labelsPerColumn(double topMargin, double height)
{
    // The small addition keeps a quotient that rounding left just under a whole number, such as
    // 9.9999999999, from losing a label.
    return int(std::floor((kPageHeight - 2 * topMargin) / height + 1e-9));
}

QString labelLayoutProblem(const LabelLayout &layout)
{
    // Columns and height come first, since the later checks divide by them.
    if (layout.columns < 1)
        return QStringLiteral("Az oszlopok száma legalább 1 legyen.");
    // Written as a negation so that a NaN height is refused too.
    if (!(layout.height > 0))
        return QStringLiteral("A címke magassága 0-nál nagyobb legyen.");
    if (layout.topMargin < 0 || layout.sideMargin < 0)
        return QStringLiteral("A margó nem lehet negatív.");
    // A top margin of 140 leaves 17 of the page, so a label 20 high gives 0 and is refused.
    if (labelsPerColumn(layout.topMargin, layout.height) < 1)
        return QStringLiteral("A felső margók között egy címke sem fér el az A4-es lapon.");
    // Side margins of 100 with 3 columns give 10 ÷ 3 − 4, below zero.
    if (!(labelFieldWidth(layout.columns, layout.sideMargin) > 0))
        return QStringLiteral("A szélső margók és az oszlopok száma mellett nem marad hely a címkén.");
    return QString();
}

report::ReportDescription TqrCimke(const LabelLayout &layout)
{
    using reportparts::tahoma;
    report::ReportDescription d;
    d.title = QStringLiteral("Címke nyomtatás");
    d.internalName = QStringLiteral("qrCimke");
    d.margins = QMarginsF(layout.sideMargin, layout.topMargin, layout.sideMargin, layout.topMargin);
    d.columns = layout.columns;
    d.detail.height = layout.height;

    const double width = labelFieldWidth(layout.columns, layout.sideMargin);
    const LabelStep s = labelStep(layout.height);
    const struct { const char *field; double points, top, boxHeight; bool bold, underline; } fields[] = {
        {"ugyfel_nev", s.namePt, s.nameTop, 16.2, true, false},
        {"cim_varos", s.cityPt, s.cityTop, 5.6, false, true},
        {"cim_cim", s.streetPt, s.streetTop, 5.6, false, false},
        {"cim_irsz", s.postcodePt, s.postcodeTop, 6.3, true, false},
    };
    for (const auto &f : fields) {
        report::Element e = reportparts::field(kFieldLeft, f.top, width, QString::fromLatin1(f.field),
                                               tahoma(f.points, f.bold, false, f.underline));
        // Replaces the height the field came with, giving a wrapped text room for further lines.
        e.rect.setHeight(f.boxHeight);
        e.wordWrap = true;
        d.detail.elements.append(e);
    }
    return d;
}

bool CimkeNyomtat(Table &places, int columns, double topMargin, double sideMargin, double height, QWidget *owner)
{
    const LabelLayout layout{QString(), topMargin, sideMargin, height, columns};
    const QString problem = labelLayoutProblem(layout);
    if (!problem.isEmpty()) {
        HibaUzenet(problem, owner);
        return false;
    }
    report::DatasetRows rows(places);
    return report::runReport(TqrCimke(layout), rows, report::Output::Preview, owner);
}

bool CimkeValasztNyomtat(Database &db, Table &places, QWidget *owner)
{
    LabelLayout layout;
    // The result can be ignored: the name starts empty and is emptied again when nothing was
    // accepted.
    TorzsCimkeNyit(db, QString(), true, layout, owner);
    if (layout.name.isEmpty())
        return false;
    return CimkeNyomtat(places, layout.columns, layout.topMargin, layout.sideMargin, layout.height, owner);
}

} // namespace lodrin
