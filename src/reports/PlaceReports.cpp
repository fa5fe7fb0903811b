/*
 * Builds two reports about places, a one-place data sheet and a full list, and runs them over the
 * register's own table. Each entry routine reads the agency's data first, builds a description
 * from it and passes that with the table to a shared run step. The descriptions hold positions and
 * field names, not data, so they can be made without a table. The data sheet narrows the register
 * to one place while it runs, and a local object puts the register's state back afterwards.
 */
#include "reports/PlaceReports.h"

#include "report/DatasetRows.h"
#include "platform/Dialogs.h"
#include "report/ReportRun.h"
#include "datastore/Table.h"

namespace lodrin {

using namespace reportparts;
using report::Band;
using report::Element;
using report::ReportDescription;
using report::ReportFont;

namespace {

ReportDescription pageSetUp(const QString &title, const QString &internalName)
{
    ReportDescription d;
    d.title = title;
    d.internalName = internalName;
    return d;
}

Element ruleUnderBand(double width)
{
    // Needs no band height: the small negative offset goes with the bottom anchor, so the rule can
    // be added before the height is set, as TqrUgyfel does, and keeps to the lower edge of a band
    // that memos make taller.
    Element e = rule(0, -0.3, width);
    e.anchor = Element::Anchor::Bottom;
    return e;
}

// A memo in Times New Roman 9 pt that wraps and grows its band.
Element memo(double x, double y, double width, const QString &name)
{
    Element e = field(x, y, width, name, ReportFont{QStringLiteral("Times New Roman"), 9});
    e.wordWrap = true;
    e.grows = true;
    return e;
}

// A section heading centred across the band between two rules.
void addSection(Band &band, double y, double width, const QString &text)
{
    band.elements.append(rule(0, y, width));
    band.elements.append(label(0, y + 0.8, width, text, tahoma(9, true, true), Qt::AlignHCenter));
    band.elements.append(rule(0, y + 5, width));
}

bool run(const ReportDescription &description, Table &places, bool print, QWidget *owner)
{
    // The row source lives on the stack, which is enough because runReport returns only after the
    // printing is done or the preview is closed.
    report::DatasetRows rows(places);
    return report::runReport(description, rows, print ? report::Output::Print : report::Output::Preview, owner);
}

} // namespace

// Places everything by hand in one tall detail band. Positions are offsets within the band, and
// the last item of a line often takes its width from the content width, so it reaches the right
// edge.
ReportDescription TqrUgyfel_reszl(const Agency &agency)
{
    ReportDescription d = pageSetUp(QStringLiteral("Adatlap"), QStringLiteral("qrUgyfel_reszl"));
    const double w = d.contentWidth();

    const double agencyWidth = 75;
    // The agency block reports how high it came out, and the header takes that height plus 2, so
    // it follows the agency's data rather than a fixed size.
    d.pageHeader.height = addAgencyBlock(d.pageHeader, agency, 0, agencyWidth, Qt::AlignLeft) + 2;
    d.pageHeader.elements.append(rule(agencyWidth + 5, 0, w - agencyWidth - 5));
    d.pageHeader.elements.append(
        label(agencyWidth + 5, 5, w - agencyWidth - 5, QStringLiteral("Adatlap"), tahoma(16, true), Qt::AlignHCenter));
    d.pageHeader.elements.append(rule(agencyWidth + 5, 18, w - agencyWidth - 5));
    d.pageHeader.elements.append(ruleUnderBand(w));

    const ReportFont caption = tahoma(9, false, true);
    const ReportFont value = tahoma(9, true);
    Band &b = d.detail;
    // The memos start at 57.5, which leaves them 8.5 before the band has to grow.
    b.height = 66;
    // Puts a value directly after its caption, so x plus both widths must stay short of the next
    // pair. For the area, 74 + 13 + 34 = 121, and the next pair starts at 122.
    auto pair = [&](double x, double y, double captionWidth, const QString &text, double valueWidth,
                    const QString &name, Qt::Alignment alignment = Qt::AlignLeft) {
        b.elements.append(label(x, y, captionWidth, text, caption));
        b.elements.append(field(x + captionWidth, y, valueWidth, name, value, alignment));
    };
    // 1
    b.elements.append(field(0, 2, 72, QStringLiteral("ugyfel_nev"), tahoma(11, true)));
    pair(74, 2.5, 13, QStringLiteral("terület"), 34, QStringLiteral("terulet_nev"));
    pair(122, 2.5, 10, QStringLiteral("típus"), 30, QStringLiteral("tipus_nev"));
    pair(163, 2.5, 14, QStringLiteral("sorszám"), 13, QStringLiteral("sorszam"), Qt::AlignRight);
    // 2
    pair(0, 8, 15, QStringLiteral("jutalék%"), 14, QStringLiteral("jutalek"));
    pair(31, 8, 14, QStringLiteral("össz díj"), 24, QStringLiteral("ossz_dij"));
    pair(71, 8, 21, QStringLiteral("össz jutalék"), 24, QStringLiteral("ossz_jut"));
    // The 138 is the pair's x plus its caption width, 119 + 19, so the value ends at the content's
    // right edge.
    pair(119, 8, 19, QStringLiteral("bankszámla"), w - 138, QStringLiteral("bankszamla"));
    // 3, 4
    addSection(b, 13.5, w, QStringLiteral("Cím adatok"));
    b.elements.append(label(0, 19.5, 8, QStringLiteral("cím"), caption));
    // The address parts adjoin: each x is the previous x plus its width, 8 + 9 = 17, 17 + 10 = 27,
    // 27 + 26 = 53. Changing one width means moving all that follow.
    b.elements.append(field(8, 19.5, 9, QStringLiteral("cim_orszag"), value));
    b.elements.append(field(17, 19.5, 10, QStringLiteral("cim_irsz"), value));
    b.elements.append(field(27, 19.5, 26, QStringLiteral("cim_varos"), value));
    b.elements.append(field(53, 19.5, 42, QStringLiteral("cim_cim"), value));
    b.elements.append(label(96, 19.5, 12, QStringLiteral("lev.cím"), caption));
    b.elements.append(field(108, 19.5, 9, QStringLiteral("lev_orszag"), value));
    b.elements.append(field(117, 19.5, 10, QStringLiteral("lev_irsz"), value));
    b.elements.append(field(127, 19.5, 24, QStringLiteral("lev_varos"), value));
    b.elements.append(field(151, 19.5, w - 151, QStringLiteral("lev_cim"), value));
    // 5 to 9: the contact person at the left, the owner at the right
    addSection(b, 25, w, QStringLiteral("Tulajdonos, elérhetőség"));
    // Each entry is one printed line with the columns for the left and the right half. An empty
    // second name means that the half has a single field.
    const struct { const char *caption, *left1, *left2, *right1, *right2; } contacts[] = {
        {"", "kapcsolat", "", "tulajdonos", ""},
        {"mobil", "kapcs_mobil", "kapcs_mobil2", "tul_mobil", "tul_mobil2"},
        {"telefon/fax", "kapcs_telefon", "kapcs_fax", "tul_telefon", "tul_fax"},
        {"e-mail", "kapcs_emil", "", "tul_emil", ""},
    };
    double y = 31;
    for (const auto &c : contacts) {
        // The first entry has no caption of its own; its two halves get different headings, where
        // the other lines show the same caption on both sides.
        const bool first = &c == &contacts[0];
        const QString leftCaption = first ? QStringLiteral("Kapcsolattartó") : QString::fromUtf8(c.caption);
        const QString rightCaption = first ? QStringLiteral("Tulajdonos") : QString::fromUtf8(c.caption);
        // Draws the two halves with the same code, the left from 0 and the right from 96.
        for (const auto &[x, text, one, two] : {std::tuple{0.0, leftCaption, c.left1, c.left2},
                                                std::tuple{96.0, rightCaption, c.right1, c.right2}}) {
            b.elements.append(label(x, y, 22, text, caption));
            // Tests the first character, so an empty name counts as absent. Two fields share the
            // space as 36 + 36; a single one gets the whole 72.
            if (*two) {
                b.elements.append(field(x + 22, y, 36, QString::fromLatin1(one), value));
                b.elements.append(field(x + 58, y, 36, QString::fromLatin1(two), value));
            } else {
                b.elements.append(field(x + 22, y, 72, QString::fromLatin1(one), value));
            }
        }
        // Four lines from 31 in steps of 4.8 begin at 31, 35.8, 40.6 and 45.4. The last step ends
        // at 50.2, just above the section at 51, so a fifth line would run into it.
        y += 4.8;
    }
    // 10, 11
    addSection(b, 51, w, QStringLiteral("Egyéb"));
    b.elements.append(label(0, 57.5, 20, QStringLiteral("szolgáltatás"), caption));
    // Both memos can grow, so they are the lowest content of the band, with only the
    // bottom-anchored rule after them.
    b.elements.append(memo(20, 57.5, 74, QStringLiteral("szolgaltatas")));
    b.elements.append(label(96, 57.5, 20, QStringLiteral("megjegyzés"), caption));
    b.elements.append(memo(116, 57.5, w - 116, QStringLiteral("megjegyzes")));
    b.elements.append(ruleUnderBand(w));

    d.pageFooter = commonFooter(d);
    return d;
}

// Prints each place on two lines under a header row of captions. The header's captions and the
// detail's fields are separate elements tied only by equal x positions, so a column must be moved
// in both bands.
ReportDescription TqrUgyfel(const Agency &agency)
{
    ReportDescription d = pageSetUp(QStringLiteral("Szálláshelyek listája"), QStringLiteral("qrUgyfel"));
    const double w = d.contentWidth();

    Band &h = d.pageHeader;
    h.elements.append(rule(0, 0, 100));
    h.elements.append(label(0, 1.5, 100, QStringLiteral("Szálláshelyek listája"), tahoma(16, true)));
    h.elements.append(label(0, 10, 100, QStringLiteral("névsorban"), tahoma(10, true)));
    h.elements.append(rule(0, 15.5, 100));
    // The returned height is not used here, because the header's height is fixed below to suit the
    // caption row at 21.
    addAgencyBlock(h, agency, 110, w - 110, Qt::AlignRight);
    const ReportFont caption = tahoma(8, false, true);
    h.elements.append(label(0, 21, 60, QStringLiteral("Szálláshely"), caption));
    h.elements.append(label(62, 21, 16, QStringLiteral("sorszám"), caption, Qt::AlignHCenter));
    h.elements.append(label(80, 21, 28, QStringLiteral("kapcs.telefon"), caption));
    h.elements.append(label(108, 21, 28, QStringLiteral("kapcs.mobil"), caption));
    h.elements.append(label(136, 21, w - 136, QStringLiteral("cím"), caption));
    h.elements.append(ruleUnderBand(w));
    h.height = 25.5;

    const ReportFont value = tahoma(8);
    Band &b = d.detail;
    b.height = 9.5;
    // Ends at 61, one short of the number column at 62, so a long name does not touch it.
    b.elements.append(field(0, 0.6, 61, QStringLiteral("ugyfel_nev"), tahoma(10, true)));
    b.elements.append(field(62, 1, 16, QStringLiteral("sorszam"), value, Qt::AlignHCenter));
    b.elements.append(field(80, 1, 27, QStringLiteral("kapcs_telefon"), value));
    b.elements.append(field(108, 1, 27, QStringLiteral("kapcs_mobil"), value));
    b.elements.append(field(136, 1, 8, QStringLiteral("cim_orszag"), value));
    b.elements.append(field(144, 1, 10, QStringLiteral("cim_irsz"), value));
    b.elements.append(field(154, 1, w - 154, QStringLiteral("cim_varos"), value));
    b.elements.append(label(0, 5, 11, QStringLiteral("terület"), caption));
    b.elements.append(field(11, 5, 26, QStringLiteral("terulet_nev"), value));
    b.elements.append(label(38, 5, 8, QStringLiteral("típus"), caption));
    b.elements.append(field(46, 5, 32, QStringLiteral("tipus_nev"), value));
    // Starts at 136 like the country above it, so the street stands as the second line of the
    // address.
    b.elements.append(field(136, 5, w - 136, QStringLiteral("cim_cim"), value));
    b.elements.append(ruleUnderBand(w));

    d.pageFooter = commonFooter(d);
    return d;
}

bool AdatlapNyomtat(Database &db, Table &places, int placeKey, bool print, QWidget *owner)
{
    Agency agency;
    QString error;
    // Read before the register is touched, so a failure here leaves nothing to put back.
    if (!readAgency(db, &agency, &error)) {
        HibaUzenet(error, owner);
        return false;
    }
    // The register's filter comes back however the run ends.
    struct Restore
    {
        // Must stay the first member: members are initialised in order, and the defaults below
        // read the state through this reference.
        Table &table;
        QString text = table.filter();
        bool on = table.isFiltered();
        // Kept by row id rather than position, since positions differ between the filtered and the
        // full register.
        qint64 row = table.currentRowId();
        ~Restore()
        {
            // In the order that keeps the place current: an unfiltered
            // register must not pass through its filter on the way back.
            if (!on)
                table.setFiltered(false);
            // The text goes back before the flag, so a register that was filtered ends up filtered
            // by its old text, not by the single place.
            table.setFilter(text);
            table.setFiltered(on);
            // Comes last, once the old set of rows is back; the row need not be among those of the
            // one-place filter.
            table.moveToRowId(row);
        }
    } restore{places};
    // If only the second call fails, the text has already been changed; the return then still runs
    // the destructor, which puts it back. The message is taken from the table before that happens.
    if (!places.setFilter(QStringLiteral("ugyfel=%1").arg(placeKey)) || !places.setFiltered(true)) {
        HibaUzenet(places.lastError(), owner);
        return false;
    }
    // The result is worked out before the destructor runs, so the one-place filter holds for the
    // whole printing or preview.
    return run(TqrUgyfel_reszl(agency), places, print, owner);
}

bool TeljesListaNyomtat(Database &db, Table &places, bool print, QWidget *owner)
{
    Agency agency;
    QString error;
    if (!readAgency(db, &agency, &error)) {
        HibaUzenet(error, owner);
        return false;
    }
    // Unlike the data sheet, this sets no filter, so there is no filter state to save around the
    // run.
    return run(TqrUgyfel(agency), places, print, owner);
}

} // namespace lodrin
