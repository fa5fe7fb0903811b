/*
 * Lays out the printed notes journal and runs it for one place. TqrMegjegyzes() only describes the
 * bands and names the columns to fill them; MegjegyzesNyomtat() reads the agency, opens the
 * place's query and hands its rows to that layout. The field names in the bands therefore have to
 * match columns selected by preparePlaceNotes().
 */
#include "notes/NotesReport.h"

#include "report/DatasetRows.h"
#include "platform/Dialogs.h"
#include "notes/NotesStore.h"
#include "datastore/Query.h"
#include "report/ReportRun.h"

namespace lodrin {

using namespace reportparts;
using report::Band;
using report::Element;
using report::ReportDescription;

namespace {

// The offset counts from the band's bottom edge, so the rule stays under the text when a band
// grows.
Element ruleUnderBand(double width)
{
    Element e = rule(0, -0.3, width);
    e.anchor = Element::Anchor::Bottom;
    return e;
}

} // namespace

ReportDescription TqrMegjegyzes(const Agency &agency)
{
    ReportDescription d;
    d.title = QStringLiteral("Megjegyzések");
    d.internalName = QStringLiteral("qrMegjegyzes");
    const double w = d.contentWidth();

    Band &h = d.pageHeader;
    h.elements.append(rule(0, 0, 90));
    h.elements.append(label(0, 1.5, 90, QStringLiteral("Megjegyzések"), tahoma(16, true)));
    h.elements.append(rule(0, 10, 90));
    // At least 12, to clear the rule at 10. An agency block returning 8 gives 8 + 2 = 10, so 12
    // holds; one returning 15 makes the band 17.
    h.height = std::max(12.0, addAgencyBlock(h, agency, 110, w - 110, Qt::AlignRight) + 2);
    h.elements.append(ruleUnderBand(w));

    Band &g = d.groupHeader;
    // The query reads a single place, so all rows share this value and form one group.
    g.groupField = QStringLiteral("ugyfel");
    g.height = 11;
    // The columns leave no overlap: the name ends at 95, the phone runs from 97 to 132, the
    // postcode from 134 to 146, and the town takes the rest.
    g.elements.append(field(0, 1, 95, QStringLiteral("ugyfel_nev"), tahoma(11, true)));
    g.elements.append(field(97, 1.5, 35, QStringLiteral("kapcs_mobil"), tahoma(8)));
    g.elements.append(field(134, 1.5, 12, QStringLiteral("cim_irsz"), tahoma(8)));
    g.elements.append(field(146, 1.5, w - 146, QStringLiteral("cim_varos"), tahoma(8)));
    g.elements.append(field(134, 5.5, w - 134, QStringLiteral("cim_cim"), tahoma(8)));
    g.elements.append(ruleUnderBand(w));

    Band &b = d.detail;
    b.height = 11; // a millimetre under the text: the rule clears its descenders
    b.elements.append(field(0, 1, 25, QStringLiteral("datum"), tahoma(9, true)));
    b.elements.append(field(27, 1, w - 27, QStringLiteral("rovid"), tahoma(9, true)));
    Element text = field(0, 5.5, w, QStringLiteral("megjegyzes"), tahoma(9));
    text.wordWrap = true;
    text.grows = true;
    b.elements.append(text);
    b.elements.append(ruleUnderBand(w));

    d.pageFooter = commonFooter(d);
    return d;
}

bool MegjegyzesNyomtat(Database &db, int placeKey, bool print, QWidget *owner)
{
    Agency agency;
    QString error;
    if (!readAgency(db, &agency, &error)) {
        HibaUzenet(error, owner);
        return false;
    }
    Query notes(db);
    preparePlaceNotes(notes, placeKey);
    if (!notes.open()) {
        HibaUzenet(QStringLiteral("A megjegyzések nem olvashatók:\n") + notes.lastError(), owner);
        return false;
    }
    // The rows draw on the open query, so both have to live until runReport() returns.
    report::DatasetRows rows(notes);
    return report::runReport(TqrMegjegyzes(agency), rows, print ? report::Output::Print : report::Output::Preview, owner);
}

} // namespace lodrin
