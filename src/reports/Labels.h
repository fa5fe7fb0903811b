#pragma once

#include "report/ReportDescription.h"

#include <QString>

class QWidget;

namespace lodrin {

class Database;
class Table;

// A label sheet layout, as the `cimke` table keeps it.
struct LabelLayout
{
    QString name;
    double topMargin = 0;  // also the bottom margin
    double sideMargin = 0; // left and right
    double height = 0;     // of one label
    int columns = 0;
};

// Font size (points) and top (millimetres from the label's top) of the four
// fields for a label height: the last matching step wins, so a height of
// exactly 50, 40, 32 or 24 mm takes the step above it.
struct LabelStep
{
    double namePt, nameTop, cityPt, cityTop, streetPt, streetTop, postcodePt, postcodeTop;
};
LabelStep labelStep(double height);

// Width of the four fields: (210 − 2 × side margin) ÷ columns − 4 mm.
double labelFieldWidth(int columns, double sideMargin);
// Labels in one column: ⌊(297 − 2 × top margin) ÷ height⌋.
int labelsPerColumn(double topMargin, double height);

// Why the layout cannot make a label sheet, in Hungarian; empty when it can.
QString labelLayoutProblem(const LabelLayout &layout);

// The label report `TqrCimke` for a layout that can make a sheet.
report::ReportDescription TqrCimke(const LabelLayout &layout);

// Previews one label per row of the register's table `places`, in its order
// and under its filter. A layout that cannot make a sheet is refused with a
// message and nothing is built.
bool CimkeNyomtat(Table &places, int columns, double topMargin, double sideMargin, double height, QWidget *owner);

// The label-printing action: the layout list in choose-one mode, then the
// labels with the chosen layout; nothing when no layout was chosen.
bool CimkeValasztNyomtat(Database &db, Table &places, QWidget *owner);

} // namespace lodrin
