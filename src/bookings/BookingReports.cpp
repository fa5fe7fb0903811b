/*
 * Prints, previews, exports and mails two documents: the list of a place's bookings in a period
 * and the confirmation of one booking. Each run reads the agency, builds a description made of
 * bands, opens a prepared query and joins the two in a report layout; the Excel export takes the
 * query directly. The descriptions name their fields as text, so those names have to match the
 * columns of the SQL here. The confirmation's preview carries an e-mail action, which runs its own
 * query and writes a PDF before the message is opened.
 */
#include "bookings/BookingReports.h"

#include "report/DatasetRows.h"
#include "platform/Dialogs.h"
#include "search/ExportWindow.h"
#include "platform/Mail.h"
#include "datastore/Format.h"
#include "datastore/Seged.h"
#include "datastore/Query.h"
#include "report/ReportLayout.h"
#include "report/ReportOutput.h"
#include "report/ReportRun.h"

#include <QDateTime>
#include <QDir>

namespace lodrin {

using namespace reportparts;
using report::Band;
using report::Element;
using report::ReportDescription;
using report::ReportFont;

namespace {

// Also the stem of the proposed export file names and the title of the confirmation, so a new
// wording shows in several places.
const QString kListTitle = QStringLiteral("Foglalások listája");

// The period is tested against the arrival day, both ends included: a booking from 30 June to 3
// July is listed for June and not for July. The outer joins keep a booking whose booker or payment
// mode has no match; its name is then null.
const QString kListSql = QStringLiteral("SELECT\n"
                                        " foglalas.*,\n"
                                        " ugyfel.ugyfel_nev,\n"
                                        " foglalo.foglalo_nev,\n"
                                        " fizmod.fizmod_nev\n"
                                        "FROM foglalas\n"
                                        " LEFT OUTER JOIN ugyfel ON (foglalas.ugyfel = ugyfel.ugyfel)\n"
                                        " LEFT OUTER JOIN foglalo ON (foglalas.foglalo = foglalo.foglalo)\n"
                                        " LEFT OUTER JOIN fizmod ON (foglalas.fizmod = fizmod.fizmod)\n"
                                        "WHERE (foglalas.dat_tol BETWEEN :d1 AND :d2) AND (foglalas.ugyfel = :pugyfel)\n"
                                        "ORDER BY foglalas.dat_tol;");

// ugyfel.* brings the address and contact fields of the place. Both starred tables have a column
// named ugyfel, so the result holds that name twice; the confirmation prints neither.
const QString kConfirmationSql = QStringLiteral("SELECT\n"
                                                " foglalas.*,\n"
                                                " ugyfel.*,\n"
                                                " foglalo.foglalo_nev,\n"
                                                " fizmod.fizmod_nev\n"
                                                "FROM foglalas\n"
                                                " LEFT OUTER JOIN ugyfel ON (foglalas.ugyfel = ugyfel.ugyfel)\n"
                                                " LEFT OUTER JOIN foglalo ON (foglalas.foglalo = foglalo.foglalo)\n"
                                                " LEFT OUTER JOIN fizmod ON (foglalas.fizmod = fizmod.fizmod)\n"
                                                "WHERE foglalas.foglalas = :pfoglalas;");

// Shared by both queries, so amounts look the same in the list and on the confirmation.
const QString kAmount = QStringLiteral("### ### ##0");

// Placed from the bottom edge of the band, just above it. In a band that grows with a long note
// the rule thus stays below the text, and the band's height may be set after the rule is added.
Element ruleUnderBand(double width)
{
    Element e = rule(0, -0.3, width);
    e.anchor = Element::Anchor::Bottom;
    return e;
}

// Takes the element by value and returns the changed copy, so it can wrap a field() call in place.
Element grown(Element e)
{
    e.wordWrap = true;
    e.grows = true;
    return e;
}

// Begins as a bold, right-aligned field and then changes its kind, so that it prints the total of
// the named field and not one row's value.
Element sum(double x, double width, const QString &name)
{
    Element e = field(x, 1, width, name, tahoma(8, true), Qt::AlignRight);
    e.kind = Element::Kind::Sum;
    return e;
}

// The title between two rules at the left, the agency block at the right.
void addTitle(Band &band, const QString &title, const Agency &agency, double width)
{
    band.elements.append(rule(0, 0, 100));
    band.elements.append(label(0, 1.5, 100, title, tahoma(16, true)));
    band.elements.append(rule(0, 20.5, 100));
    // The agency block begins at 110, clear of the title rules, which end at 100, and runs to the
    // right edge.
    addAgencyBlock(band, agency, 110, width - 110, Qt::AlignRight);
}

// The footer's rule, which the list draws light grey and the confirmation leaves out.
Element *footerRule(Band &footer)
{
    // The result points into the list of the band passed in, so it must be used before elements
    // are added or removed. Null means the footer has no rule.
    for (Element &e : footer.elements)
        if (e.kind == Element::Kind::Rule)
            return &e;
    return nullptr;
}

// False means the user has already been told, so callers return without a message of their own.
bool readAgencyOrSay(Database &db, Agency *agency, QWidget *owner)
{
    QString error;
    if (readAgency(db, agency, &error))
        return true;
    HibaUzenet(error, owner);
    return false;
}

// The query must have its SQL and parameters set before the call. As with the agency, the message
// has been shown when this returns false.
bool openOrSay(Query &query, QWidget *owner)
{
    if (query.open())
        return true;
    HibaUzenet(query.lastError(), owner);
    return false;
}

// Expects an open query. False covers both a dialog the user cancelled, which passes silently, and
// a failed write, which is reported.
bool writeHtmlFile(const ReportDescription &description, Query &query, QWidget *owner)
{
    FileDialogOptions options;
    options.caption = QStringLiteral("Html export");
    options.filter = QStringLiteral("Html dokumentumok (*.htm)");
    options.proposedName = description.title + QStringLiteral(".htm");
    options.defaultSuffix = QStringLiteral("htm");
    const std::optional<QString> path = chooseSaveFile(options, owner);
    if (!path)
        return false;
    report::DatasetRows rows(query);
    report::ReportLayout layout(description, rows, QDateTime::currentDateTime());
    QString error;
    if (!report::writeHtml(layout, *path, &error)) {
        HibaUzenet(QStringLiteral("A Html export nem sikerült:\n") + error, owner);
        return false;
    }
    return true;
}

// The confirmation as a PDF named after the booking number, in a folder of
// the program's own under the temporary folder (the mail program reads it
// after we return), then a new message to the booker with it attached.
void mailConfirmation(Database &db, int bookingKey, const Agency &agency, QWidget *owner)
{
    // Reads the booking through a query of its own, leaving alone the one from which the preview
    // takes its rows.
    Query query(db);
    prepareFoglIgazolQuery(query, bookingKey);
    if (!openOrSay(query, owner))
        return;
    const int column = query.fieldIndex(QStringLiteral("foglalaz"));
    // Number 42 becomes 00042 and ends up in the file name. Without a row the number stays empty
    // and the name goes without it.
    const QString number =
        query.isEmpty() ? QString() : format::number(NullFloat(query.valueAt(0, column)), QStringLiteral("00000"));
    QString name = QStringLiteral("Foglalás igazolás");
    if (!number.isEmpty())
        name += QLatin1Char(' ') + number;
    const QDir folder(QDir::temp().filePath(QStringLiteral("lodrin-igazolas")));
    QString error;
    // mkpath() also succeeds when the folder is already there, so a second mail works the same
    // way. The same booking number gives the same path each time.
    if (!QDir().mkpath(folder.path())) {
        HibaUzenet(QStringLiteral("Nem sikerült létrehozni a mappát:\n") + QDir::toNativeSeparators(folder.path()),
                   owner);
        return;
    }
    const QString path = folder.filePath(name + QStringLiteral(".pdf"));
    report::DatasetRows rows(query);
    report::ReportLayout layout(TqrFoglIgazol(agency), rows, QDateTime::currentDateTime());
    // The file has to be complete before the message is opened, as it is attached by its path; a
    // failure ends here without a message to the booker.
    if (!report::writePdf(layout, path, &error)) {
        HibaUzenet(QStringLiteral("A PDF mentése nem sikerült:\n") + error, owner);
        return;
    }
    // Asked for separately because the confirmation query selects just the name of the booker. No
    // value means the read failed, and the reason is shown.
    const std::optional<QVariant> address = Query::scalar(
        db,
        QStringLiteral("SELECT foglalo.emil FROM foglalas JOIN foglalo ON (foglalas.foglalo = foglalo.foglalo) "
                       "WHERE foglalas.foglalas = :pfoglalas"),
        {{QStringLiteral("pfoglalas"), bookingKey}}, &error);
    if (!address) {
        HibaUzenet(error, owner);
        return;
    }
    LevelIras(NullStr(*address).trimmed(), name, path, owner);
}

} // namespace

// One column table drives the captions, the detail fields and the sums, so a column keeps the same
// edge and width from the header to the totals.
ReportDescription TqrFoglalas(const Agency &agency, const QString &periodLabel)
{
    ReportDescription d;
    d.title = kListTitle;
    d.internalName = QStringLiteral("qrUgyfel");
    const double w = d.contentWidth();

    // Columns: left edge, width, caption, field, right-aligned, summed. The
    // amounts hold 999 999 999 in bold; a larger one prints smaller.
    struct Column { double x, width; const char *caption, *field; bool right, summed = false; };
    // The columns are one or two units apart and end at 167 + 23 = 190, so a wider one has to take
    // its room from a neighbour.
    const Column columns[] = {
        {0, 10, "id", "foglalaz", false},
        {11, 33, "foglaló", "foglalo_nev", false},
        {45, 18, "tól", "dat_tol", false},
        {64, 18, "ig", "dat_ig", false},
        {83, 7, "éj", "nap", true},
        {91, 10, "gyerek", "letszam_gyerek", true},
        {102, 10, "felnőtt", "letszam_felnott", true},
        {114, 19, "fiz.mód", "fizmod_nev", false},
        {134, 9, "jut.%", "jutalek", true},
        {144, 22, "díj", "ossz_dij", true, true},
        {167, 23, "jutalék", "ossz_jut", true, true},
    };

    Band &h = d.pageHeader;
    addTitle(h, kListTitle, agency, w);
    // The place's name comes from the query, although it stands in the page header. It sits
    // between the title and the period, above the title's lower rule at 20.5; the column captions
    // follow at 22.
    h.elements.append(field(0, 10, 100, QStringLiteral("ugyfel_nev"), tahoma(10, true)));
    h.elements.append(label(0, 15, 100, periodLabel, tahoma(10, true)));
    const ReportFont caption = tahoma(8, false, true);
    const ReportFont value = tahoma(8);
    for (const Column &c : columns)
        h.elements.append(label(c.x, 22, c.width, QString::fromUtf8(c.caption), caption,
                                c.right ? Qt::AlignRight : Qt::AlignLeft));
    h.elements.append(ruleUnderBand(w));
    h.height = 26.5;

    Band &b = d.detail;
    b.height = 9.5; // the rule under the band clears the note's descenders
    for (const Column &c : columns)
        b.elements.append(field(c.x, 0.8, c.width, QString::fromLatin1(c.field), value,
                                c.right ? Qt::AlignRight : Qt::AlignLeft));
    b.elements.append(label(0, 4.6, 17, QStringLiteral("megjegyzés"), caption));
    // The note takes a second line of the row, beside its caption, and wraps over the rest of the
    // width. Its growth stretches the band and carries the rule below it down.
    b.elements.append(grown(field(17, 4.6, w - 17, QStringLiteral("megjegyzes"), value)));
    b.elements.append(ruleUnderBand(w));

    Band &s = d.summary;
    s.height = 6;
    s.elements.append(label(0, 1, 30, QStringLiteral("összesen"), caption));
    // Only the two amount columns are flagged as summed, so the totals appear right under them.
    for (const Column &c : columns)
        if (c.summed)
            s.elements.append(sum(c.x, c.width, QString::fromLatin1(c.field)));
    s.elements.append(ruleUnderBand(w));

    d.pageFooter = commonFooter(d);
    // Searched in the description's own footer, after the assignment, so that the new colour
    // reaches the report and not a temporary copy.
    if (Element *r = footerRule(d.pageFooter))
        r->color = QColor(192, 192, 192);
    return d;
}

// The body is first laid out in the detail band with its own coordinates from 0, then moved into
// the page header as a block. The order of these steps matters, as the shift uses the header's
// height before it is enlarged.
ReportDescription TqrFoglIgazol(const Agency &agency)
{
    ReportDescription d;
    d.title = kListTitle; // names the preview and the print job as the list does
    d.internalName = QStringLiteral("qrUgyfel");
    const double w = d.contentWidth();

    Band &h = d.pageHeader;
    addTitle(h, QStringLiteral("Foglalás igazolás"), agency, w);
    h.elements.append(rule(0, 21.7, w));
    h.height = 22;

    const ReportFont caption = tahoma(9, false, true);
    const ReportFont value = tahoma(9, true);
    const ReportFont large = tahoma(10, true);
    // A reference to the description's own band: the helpers below write into it, and clearing b
    // later clears the detail of the report.
    Band &b = d.detail;
    auto text = [&](double x, double y, double width, const QString &t) {
        b.elements.append(label(x, y, width, t, caption));
    };
    auto val = [&](double x, double y, double width, const char *name, const ReportFont &font,
                   Qt::Alignment alignment = Qt::AlignLeft) {
        b.elements.append(field(x, y, width, QString::fromLatin1(name), font, alignment));
    };
    // A centred heading between two rules 5 apart. The first line of each section follows 6.5
    // below the given y, for example 7 and 13.5, so moving a section means moving its lines too.
    auto section = [&](double y, const QString &t) {
        b.elements.append(rule(0, y, w));
        b.elements.append(label(0, y + 0.8, w, t, caption, Qt::AlignHCenter));
        b.elements.append(rule(0, y + 5, w));
    };
    text(0, 1, 20, QStringLiteral("hivatkozás"));
    val(20, 1, 25, "foglalaz", large);
    text(60, 1, 16, QStringLiteral("foglaló"));
    val(76, 1, w - 76, "foglalo_nev", large);
    section(7, QStringLiteral("Szálláshely adatok"));
    text(0, 13.5, 25, QStringLiteral("szálláshely"));
    val(25, 13.5, w - 25, "ugyfel_nev", large);
    text(0, 18.5, 25, QStringLiteral("cím"));
    // The parts of the address join edge to edge: 25 + 10 = 35, 35 + 12 = 47, 47 + 40 = 87, and
    // the street takes the rest of the width.
    val(25, 18.5, 10, "cim_orszag", value);
    val(35, 18.5, 12, "cim_irsz", value);
    val(47, 18.5, 40, "cim_varos", value);
    val(87, 18.5, w - 87, "cim_cim", value);
    text(0, 23, 25, QStringLiteral("kapcsolattartó"));
    val(25, 23, w - 25, "kapcsolat", value);
    text(0, 27.5, 25, QStringLiteral("elérhetőség"));
    val(25, 27.5, 50, "kapcs_telefon", value);
    val(75, 27.5, 50, "kapcs_mobil", value);
    section(32.5, QStringLiteral("Időszak, létszám adatok"));
    text(0, 39, 25, QStringLiteral("időszak"));
    val(25, 39, 25, "dat_tol", value);
    val(52, 39, 25, "dat_ig", value);
    text(80, 39, 25, QStringLiteral("éjszakák száma"));
    val(105, 39, 8, "nap", value, Qt::AlignRight);
    text(118, 39, 15, QStringLiteral("gyermek"));
    val(133, 39, 8, "letszam_gyerek", value, Qt::AlignRight);
    text(148, 39, 15, QStringLiteral("felnőtt"));
    val(163, 39, 8, "letszam_felnott", value, Qt::AlignRight);
    section(44, QStringLiteral("fizetési adatok"));
    text(0, 50.5, 25, QStringLiteral("előleg"));
    val(25, 50.5, 22, "ar_fogl", value, Qt::AlignRight);
    text(55, 50.5, 35, QStringLiteral("helyszínen fizetendő"));
    val(90, 50.5, 22, "ar_helyszin", value, Qt::AlignRight);
    text(120, 50.5, 15, QStringLiteral("fiz.mód"));
    val(135, 50.5, w - 135, "fizmod_nev", value);
    b.elements.append(ruleUnderBand(w));
    b.height = 56;
    // A key that matches no booking still shows the headings and captions,
    // and a detail band prints only for a row: the block goes under the
    // header, whose fields show the (one) row, or nothing without it.
    for (Element e : std::as_const(b.elements)) {
        // Only elements measured from the top move: the reference at y 1 lands at 1 + 22 = 23. The
        // closing rule is measured from the bottom and finds its place by itself once the header
        // is enlarged to 22 + 56 = 78.
        if (e.anchor == Element::Anchor::Top)
            e.rect.translate(0, h.height);
        h.elements.append(e);
    }
    h.height += b.height;
    // Emptied because its content now stands in the header; otherwise the block would print a
    // second time for the row.
    b = Band{};

    // The signature line right of centre, then the common lines below it.
    Band footer = commonFooter(d);
    footer.elements.removeIf([](const Element &e) { return e.kind == Element::Kind::Rule; });
    const double shift = 10;
    // Moves the common lines down by 10 to free the room for the signature, and the footer's
    // height grows by the same amount below. This has to run before the dots and their caption are
    // added, or they would move as well.
    for (Element &e : footer.elements)
        e.rect.translate(0, shift);
    // The rules of the report layer are solid: the dotted line is drawn as dots.
    for (double x = 115; x < 175; x += 1.0) {
        // Dots half a unit long, one unit apart, from 115 up to 174: sixty in a row.
        Element dot = rule(x, 5, 0.5);
        dot.color = Qt::gray;
        footer.elements.append(dot);
    }
    // Starts at 115 and is 60 wide like the dotted line, so the centred word stands under its
    // middle.
    footer.elements.append(label(115, 6, 60, QStringLiteral("aláírás"), tahoma(8), Qt::AlignHCenter));
    footer.height += shift;
    d.pageFooter = footer;
    return d;
}

// Sets the query up without opening it; callers do that and report a failure. The display formats
// belong to the query's fields, so the descriptions carry none.
void prepareFoglalasQuery(Query &query, int placeKey, const QDate &from, const QDate &to)
{
    query.setSql(kListSql);
    query.bindValue(QStringLiteral("d1"), from);
    query.bindValue(QStringLiteral("d2"), to);
    query.bindValue(QStringLiteral("pugyfel"), placeKey);
    query.setDisplayFormat(QStringLiteral("foglalaz"), QStringLiteral("00000"));
    query.setDisplayFormat(QStringLiteral("jutalek"), QStringLiteral("##0%"));
    query.setDisplayFormat(QStringLiteral("ossz_dij"), kAmount);
    query.setDisplayFormat(QStringLiteral("ossz_jut"), kAmount);
}

// Used for the preview and for the mailed PDF, which keeps the two alike. A key that matches no
// booking is allowed and gives the form with captions and empty fields.
void prepareFoglIgazolQuery(Query &query, int bookingKey)
{
    query.setSql(kConfirmationSql);
    query.bindValue(QStringLiteral("pfoglalas"), bookingKey);
    query.setDisplayFormat(QStringLiteral("foglalaz"), QStringLiteral("00000"));
    query.setDisplayFormat(QStringLiteral("ar_fogl"), kAmount);
    query.setDisplayFormat(QStringLiteral("ar_helyszin"), kAmount);
}

// From 1 to 31 July 2024 it gives 2024.07.01 - 2024.07.31, whatever the system's date format is.
QString periodLabel(const QDate &from, const QDate &to)
{
    const QString format = QStringLiteral("yyyy.MM.dd");
    return from.toString(format) + QStringLiteral(" - ") + to.toString(format);
}

// The agency and the query are read before the mode is looked at, so each output starts from the
// same data, and a failed read ends the call with false after telling the user.
bool FoglalasListaNyomtat(Database &db, int placeKey, int mode, const QDate &from, const QDate &to, QWidget *owner)
{
    Agency agency;
    if (!readAgencyOrSay(db, &agency, owner))
        return false;
    const ReportDescription description = TqrFoglalas(agency, periodLabel(from, to));
    Query query(db);
    prepareFoglalasQuery(query, placeKey, from, to);
    if (!openOrSay(query, owner))
        return false;

    switch (mode) {
    case ListaNyomtat:
    case ListaKep: {
        report::DatasetRows rows(query);
        return report::runReport(description, rows,
                                 mode == ListaNyomtat ? report::Output::Print : report::Output::Preview, owner);
    }
    case ListaExcel:
        // Exports the rows of the open query, not the laid-out report, so the bands and the totals
        // play no part. The result is true whatever the user does in the export.
        HataroltExport(query, description.title + QStringLiteral(".csv"), owner);
        return true;
    case ListaHtml:
        return writeHtmlFile(description, query, owner);
    }
    // Reached with a mode that is none of the four; nothing is output.
    return false;
}

bool FoglalasIgazolasNyomtat(Database &db, int bookingKey, QWidget *owner)
{
    Agency agency;
    if (!readAgencyOrSay(db, &agency, owner))
        return false;
    Query query(db);
    prepareFoglIgazolQuery(query, bookingKey);
    if (!openOrSay(query, owner))
        return false;
    report::DatasetRows rows(query);
    // The action captures the database by reference, so it must outlive the preview, while the key
    // and the agency are copied. The preview passes itself as the widget over which the messages
    // of the mailing appear.
    const report::PreviewAction mail{QStringLiteral("aEmail"), QStringLiteral("E-mail"),
                                     [&db, bookingKey, agency](QWidget *preview) {
                                         mailConfirmation(db, bookingKey, agency, preview);
                                     }};
    // Opens as a preview and does not print by itself; the rows and the query above stay alive
    // until runReport() returns.
    return report::runReport(TqrFoglIgazol(agency), rows, report::Output::Preview, owner, {mail});
}

} // namespace lodrin
