#pragma once

#include "report/ReportDescription.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace lodrin {

class Database;

// The agency's own data as every report prints it: the first row of
// `tulajdonos` in `tulajdonos` order, `irszvaros` calculated as
// irsz + ", " + varos with NULL read as empty (so ", " when both are empty);
// all empty without a row.
struct Agency
{
    QString name;
    QString irszvaros;
    QString cim;
    QString telefon;
};

// Opens `tulajdonos` for the run and reads its first row; a table without a
// row gives empty fields. False with the engine's message on failure.
bool readAgency(Database &db, Agency *agency, QString *error);

namespace reportparts {

// The maker's web address printed in every footer; set at build time, empty
// when it is not set.
QString makerWebAddress();

// The agency block between two rules, `width` mm wide from `x`; its height.
double addAgencyBlock(report::Band &band, const Agency &agency, double x, double width, Qt::Alignment alignment);

// The common page footer: a rule, then in Courier New 8 pt "Lodrin" and the
// time of printing, the report title, "oldal: " with the page number, the
// maker's web address and the report's internal name.
report::Band commonFooter(const report::ReportDescription &description);

// A text of the report at a place in its band.
report::Element label(double x, double y, double width, const QString &text, const report::ReportFont &font,
                      Qt::Alignment alignment = Qt::AlignLeft);
report::Element field(double x, double y, double width, const QString &field, const report::ReportFont &font,
                      Qt::Alignment alignment = Qt::AlignLeft);
report::Element rule(double x, double y, double width);

report::ReportFont tahoma(double points, bool bold = false, bool italic = false, bool underline = false);
// The italic 8 pt of column captions.
report::ReportFont captionFont();
// A rule along the bottom of a band, however tall the band grows.
report::Element ruleAtBottom(double width);

// A column of a list report: its place, caption and field.
struct Column
{
    double x, width;
    const char *caption, *field;
    bool right;

    Qt::Alignment alignment() const { return right ? Qt::AlignRight : Qt::AlignLeft; }
};

// A list in columns: the page header (the title, `lines` under it, the
// agency on the right, the columns' captions over a rule) and a detail band
// of the columns' fields.
void layOutColumns(report::ReportDescription &d, const Agency &agency, const QStringList &lines,
                   const QList<Column> &columns);

} // namespace reportparts
} // namespace lodrin
