/*
 * Supplies the agency's data and the building blocks from which report bands are put together.
 * Small functions make single elements, and the larger ones append those to a band at fixed
 * millimetre positions. layOutColumns fills the page header and detail band of the description it
 * is given, while commonFooter returns a band for the caller to place. Both read the title and
 * contentWidth() when called, so whatever these depend on must be set beforehand.
 */
#include "reports/ReportParts.h"

#include "datastore/MakerInfo.h"

#include "datastore/Seged.h"
#include "datastore/Table.h"

namespace lodrin {

using report::Band;
using report::Element;
using report::ReportDescription;
using report::ReportFont;

bool readAgency(Database &db, Agency *agency, QString *error)
{
    Table table(db, QStringLiteral("tulajdonos"));
    table.setOrderFields({QStringLiteral("tulajdonos")});
    // Worked out per record: irsz 1234 and varos Abc give "1234, Abc". The comma stays when one of
    // them is empty.
    table.addCalculatedField(QStringLiteral("irszvaros"), QString(), FieldType::Text, 50, [](const Record &r) {
        return QVariant(NullStr(r.value(QStringLiteral("irsz"))) + QStringLiteral(", ")
                        + NullStr(r.value(QStringLiteral("varos"))));
    });
    // On failure `*agency` keeps its old content; it is cleared only once the table is open, so an
    // empty table leaves no leftovers in it.
    if (!table.open()) {
        *error = table.lastError();
        return false;
    }
    *agency = Agency{};
    if (!table.isEmpty()) {
        table.first();
        agency->name = NullStr(table.value(QStringLiteral("tulajdonos")));
        agency->irszvaros = NullStr(table.value(QStringLiteral("irszvaros")));
        agency->cim = NullStr(table.value(QStringLiteral("cim")));
        agency->telefon = NullStr(table.value(QStringLiteral("telefon")));
    }
    table.close();
    return true;
}

namespace reportparts {

QString makerWebAddress()
{
    return QString::fromUtf8(maker::kWebPage);
}

ReportFont tahoma(double points, bool bold, bool italic, bool underline)
{
    return ReportFont{QStringLiteral("Tahoma"), points, bold, italic, underline};
}

Element label(double x, double y, double width, const QString &text, const ReportFont &font, Qt::Alignment alignment)
{
    Element e;
    e.kind = Element::Kind::Label;
    // The height follows the font at half a millimetre per point: 8 pt gives 4 mm, 16 pt gives 8
    // mm.
    e.rect = QRectF(x, y, width, font.points * 0.5);
    e.text = text;
    e.font = font;
    e.alignment = alignment;
    return e;
}

Element field(double x, double y, double width, const QString &name, const ReportFont &font, Qt::Alignment alignment)
{
    // Built on label() so that a field and a label with the same arguments cover the same
    // rectangle.
    Element e = label(x, y, width, QString(), font, alignment);
    e.kind = Element::Kind::Field;
    e.field = name;
    return e;
}

Element rule(double x, double y, double width)
{
    Element e;
    e.kind = Element::Kind::Rule;
    e.rect = QRectF(x, y, width, 0);
    return e;
}

double addAgencyBlock(Band &band, const Agency &agency, double x, double width, Qt::Alignment alignment)
{
    band.elements.append(rule(x, 0, width));
    band.elements.append(label(x, 1, width, agency.name, tahoma(10, true), alignment));
    band.elements.append(label(x, 6, width, agency.irszvaros, tahoma(8), alignment));
    band.elements.append(label(x, 9.8, width, agency.cim, tahoma(8), alignment));
    band.elements.append(label(x, 13.6, width, agency.telefon, tahoma(8), alignment));
    band.elements.append(rule(x, 18, width));
    // Half a millimetre below the closing rule at 18. The band's own height is not touched; the
    // caller sets it.
    return 18.5;
}

Band commonFooter(const report::ReportDescription &description)
{
    const ReportFont courier{QStringLiteral("Courier New"), 8};
    const double w = description.contentWidth();
    Band band;
    band.height = 13;
    band.elements.append(rule(0, 0.5, w));
    band.elements.append(label(0, 1.5, 60, QStringLiteral("Lodrin"), courier));
    // label() supplies place and font, then the kind is switched; the text stays empty because the
    // time is known only at printing.
    Element printedAt = label(w - 60, 1.5, 60, QString(), courier, Qt::AlignRight);
    printedAt.kind = Element::Kind::PrintedAt;
    band.elements.append(printedAt);
    band.elements.append(label(w - 120, 5, 120, description.title, courier, Qt::AlignRight));
    Element page = label(0, 8.5, 50, QStringLiteral("oldal: "), courier);
    page.kind = Element::Kind::PageNumber;
    band.elements.append(page);
    // Fills the gap between the two 50 mm texts on this line: with a width of 190 it runs from 50
    // to 140.
    band.elements.append(label(50, 8.5, w - 100, makerWebAddress(), courier, Qt::AlignHCenter));
    band.elements.append(label(w - 50, 8.5, 50, description.internalName, courier, Qt::AlignRight));
    return band;
}

ReportFont captionFont()
{
    return tahoma(8, false, true);
}

Element ruleAtBottom(double width)
{
    // Measured from the bottom edge because of the anchor, so the negative value lifts the rule
    // just inside the band.
    Element e = rule(0, -0.3, width);
    e.anchor = Element::Anchor::Bottom;
    return e;
}

void layOutColumns(ReportDescription &d, const Agency &agency, const QStringList &lines, const QList<Column> &columns)
{
    const double w = d.contentWidth();
    Band &h = d.pageHeader;
    h.elements.append(rule(0, 0, 100));
    h.elements.append(label(0, 1.5, 100, d.title, tahoma(16, true)));
    // Lines are 5 mm apart from 10 down, so two of them end at 20, just above the rule at 20.5. A
    // third would run across that rule.
    for (int i = 0; i < lines.size(); ++i)
        h.elements.append(label(0, 10 + 5 * i, 100, lines.at(i), tahoma(10, true)));
    h.elements.append(rule(0, 20.5, 100));
    // The title side takes 100 mm and a gap of 10 follows, so the content must be wider than 110
    // mm.
    addAgencyBlock(h, agency, 110, w - 110, Qt::AlignRight);
    for (const Column &c : columns)
        h.elements.append(label(c.x, 22, c.width, QString::fromUtf8(c.caption), captionFont(), c.alignment()));
    h.elements.append(ruleAtBottom(w));
    h.height = 26.5;

    Band &b = d.detail;
    b.height = 5.5;
    // Uses the same x, width and alignment as the captions, which keeps the data under its
    // heading. Field names are read as Latin-1, captions as UTF-8.
    for (const Column &c : columns)
        b.elements.append(field(c.x, 0.8, c.width, QString::fromLatin1(c.field), tahoma(8), c.alignment()));
}

} // namespace reportparts
} // namespace lodrin
