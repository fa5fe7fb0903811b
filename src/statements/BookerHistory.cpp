/*
 * Reads one booker's bookings with a single query and turns the rows into sums, a modal window, a
 * landscape printout and a delimited export. openBookerBookings fills a Query, bookingSums adds up
 * four amounts from it, and the window keeps both, so the grid, the totals line, the report and
 * the export draw on one reading of the data. The report builder takes the sums and an optional
 * list of a person's fields as arguments and reads no data itself. The last function ties the
 * window and the two personal data commands to the current row of a list.
 */
#include "statements/BookerHistory.h"

#include "datastore/Format.h"
#include "datastore/Query.h"
#include "datastore/Seged.h"
#include "platform/DataGrid.h"
#include "platform/Dialogs.h"
#include "platform/Icons.h"
#include "platform/PlaceWindowParts.h"
#include "platform/ShortcutPriority.h"
#include "platform/WindowPlacement.h"
#include "report/DatasetRows.h"
#include "reports/ReportActions.h"
#include "reports/ReportParts.h"
#include "search/ExportWindow.h"
#include "statements/PersonalData.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace lodrin {

using namespace reportparts;
using report::Band;
using report::Element;
using report::ReportDescription;

namespace {

// Serves as the window caption, the report's title and, with ".csv" added, the name given to the
// export.
const QString kTitle = QStringLiteral("Megrendelő foglalásai");
// The same pattern as the amount columns set up in openBookerBookings, so that totals read like
// the rows above them.
const QString kMoney = QStringLiteral("### ### ##0");

// The outer joins keep a booking whose place or payment method has no matching row. The two head
// counts are coalesced one by one because NULL plus a number is NULL: no adult count and 2
// children gives 2. The key at the end of the order settles ties between rows with the same
// arrival and number.
const QString kBookingsSql = QStringLiteral(
    "SELECT foglalas.foglalaz, ugyfel.ugyfel_nev, foglalas.dat_tol, foglalas.dat_ig, foglalas.nap, "
    "coalesce(foglalas.letszam_felnott, 0) + coalesce(foglalas.letszam_gyerek, 0) AS letszam, fizmod.fizmod_nev, "
    "foglalas.ossz_dij, foglalas.jutalek, foglalas.ossz_jut, foglalas.ar_fogl, foglalas.ar_helyszin, "
    "foglalas.megjegyzes FROM foglalas "
    "LEFT OUTER JOIN ugyfel ON (ugyfel.ugyfel = foglalas.ugyfel) "
    "LEFT OUTER JOIN fizmod ON (fizmod.fizmod = foglalas.fizmod) "
    "WHERE foglalas.foglalo = :foglalo "
    // Both engines put a blank date last this way (they differ on NULLs in
    // a descending order).
    "ORDER BY (foglalas.dat_tol IS NULL), foglalas.dat_tol DESC, foglalas.foglalaz DESC, foglalas.foglalas DESC");

// Returns rich text, so whatever shows it must render markup.
QString totalsText(const statements::Sums &s)
{
    return QStringLiteral("díj: <b>%1</b> &nbsp; jutalék: <b>%2</b> &nbsp; előleg: <b>%3</b> &nbsp; helyszínen: <b>%4</b>")
        .arg(format::number(s.charge, kMoney), format::number(s.commission, kMoney), format::number(s.deposit, kMoney),
             format::number(s.onSite, kMoney));
}

} // namespace

bool openBookerBookings(Query &query, int booker, QString *error)
{
    query.setSql(kBookingsSql);
    query.bindValue(QStringLiteral("foglalo"), booker);
    struct Shown { const char *field; FieldType type; const char *label; const char *format; };
    // An empty format means that none is set. The field names must match the column names and
    // aliases in the SELECT above, such as "letszam" for the computed head count.
    const Shown shown[] = {
        {"foglalaz", FieldType::Integer, "sorszám", "00000"}, {"ugyfel_nev", FieldType::Text, "szálláshely", ""},
        {"dat_tol", FieldType::Date, "érkezés", ""},          {"dat_ig", FieldType::Date, "távozás", ""},
        {"nap", FieldType::Integer, "éj", ""},                {"letszam", FieldType::Integer, "fő", ""},
        {"fizmod_nev", FieldType::Text, "fizetés", ""},       {"ossz_dij", FieldType::Float, "díj", "### ### ##0"},
        {"jutalek", FieldType::Float, "jutalék%", "##0.00"},  {"ossz_jut", FieldType::Float, "jutalék", "### ### ##0"},
        {"ar_fogl", FieldType::Float, "előleg", "### ### ##0"}, {"ar_helyszin", FieldType::Float, "helyszínen", "### ### ##0"},
        {"megjegyzes", FieldType::Memo, "megjegyzés", ""},
    };
    for (const Shown &s : shown) {
        const QString name = QString::fromLatin1(s.field);
        query.setFieldType(name, s.type);
        // The labels hold accented letters and are decoded as UTF-8; the field names are plain
        // ASCII, for which Latin-1 is enough.
        query.setLabel(name, QString::fromUtf8(s.label));
        if (*s.format)
            query.setDisplayFormat(name, QString::fromLatin1(s.format));
    }
    if (query.open())
        return true;
    // The caller may pass a null `error` when the result alone is enough.
    if (error)
        *error = QStringLiteral("A megrendelő foglalásai nem olvashatók:\n") + query.lastError();
    return false;
}

// Reads by row index, so the query's current row is not moved by this function. The field
// positions are looked up once before the loop, and with no rows the sums stay as they were
// constructed.
statements::Sums bookingSums(Query &query)
{
    statements::Sums sums;
    const int charge = query.fieldIndex(QStringLiteral("ossz_dij"));
    const int commission = query.fieldIndex(QStringLiteral("ossz_jut"));
    const int deposit = query.fieldIndex(QStringLiteral("ar_fogl"));
    const int onSite = query.fieldIndex(QStringLiteral("ar_helyszin"));
    for (int r = 0; r < query.recordCount(); ++r) {
        sums.charge += NullFloat(query.valueAt(r, charge));
        sums.commission += NullFloat(query.valueAt(r, commission));
        sums.deposit += NullFloat(query.valueAt(r, deposit));
        sums.onSite += NullFloat(query.valueAt(r, onSite));
    }
    return sums;
}

// The heading takes 6 mm and each field 5 mm, so eight fields from y = 8 end at 8 + 6 + 8 * 5 =
// 54. The caller has to store that result as the band's height. Captions fill the first 38 mm and
// values start at 40.
double addPersonFields(Band &band, double y, double width, const PersonFields &person)
{
    band.elements.append(label(0, y, 150, QStringLiteral("A nyilvántartásban tárolt adatai"), tahoma(10, true)));
    y += 6;
    for (const auto &[caption, value] : person) {
        band.elements.append(label(0, y, 38, caption, captionFont()));
        band.elements.append(label(40, y, width - 40, value, tahoma(8)));
        y += 5;
    }
    // The value is appended after its caption, so the last element is the last field's value. The
    // reference is taken after the loop because a further append could move the elements.
    Element &last = band.elements.back();
    last.wordWrap = last.grows = true;
    return y;
}

// Coordinates are in millimetres on a landscape A4 page. Each column is given as left edge, width,
// heading, field and whether it is a number set to the right; the remark takes the width left over
// after 235.
ReportDescription TqrMegrendeloFoglalasai(const Agency &agency, const QString &title, const QString &booker,
                                          const statements::Sums &sums, const PersonFields &person)
{
    ReportDescription d;
    d.title = title;
    d.internalName = QStringLiteral("qrMegrendeloFoglalasai");
    d.pageSize = QSizeF(297, 210);
    const double w = d.contentWidth();
    const QList<Column> columns{
        {0, 13, "sorszám", "foglalaz", false},     {14, 42, "szálláshely", "ugyfel_nev", false},
        {57, 18, "érkezés", "dat_tol", false},      {76, 18, "távozás", "dat_ig", false},
        {95, 7, "éj", "nap", true},                 {103, 7, "fő", "letszam", true},
        {114, 24, "fizetés", "fizmod_nev", false},  {139, 20, "díj", "ossz_dij", true},
        {160, 12, "jut.%", "jutalek", true},        {173, 18, "jutalék", "ossz_jut", true},
        {192, 18, "előleg", "ar_fogl", true},       {211, 20, "helyszínen", "ar_helyszin", true},
        {235, w - 235, "megjegyzés", "megjegyzes", false},
    };
    layOutColumns(d, agency, {booker}, columns);
    // Relies on the remark being the last column, and so the last element of the detail band. A
    // column added after it would get the wrapping instead.
    Element &remark = d.detail.elements.back();
    remark.wordWrap = remark.grows = true;

    Band &s = d.summary;
    s.elements.append(rule(0, 0, w));
    s.elements.append(label(0, 1, 60, QStringLiteral("összesen"), tahoma(8, true)));
    // Each name here must also be the field of a column above, as the search result is
    // dereferenced without a test for the end.
    const std::pair<const char *, double> totals[] = {
        {"ossz_dij", sums.charge}, {"ossz_jut", sums.commission}, {"ar_fogl", sums.deposit}, {"ar_helyszin", sums.onSite}};
    for (const auto &[name, value] : totals) {
        // Taking position and width from the column keeps a total under its figures when the
        // columns are rearranged: "ossz_jut" lands at 173 with a width of 18.
        const Column &c = *std::find_if(columns.begin(), columns.end(),
                                        [&](const Column &k) { return qstrcmp(k.field, name) == 0; });
        s.elements.append(label(c.x, 1, c.width, format::number(value, kMoney), tahoma(8, true), Qt::AlignRight));
    }
    // The totals line takes the first 8 mm and a person's fields start below it. With an empty
    // list the band stays 8 mm high and no heading is printed.
    s.height = person.isEmpty() ? 8 : addPersonFields(s, 8, w, person);
    d.pageFooter = commonFooter(d);
    return d;
}

// Reads the data first and builds the widgets after. When a read fails it returns early with
// m_error set, and then m_grid and m_state are still null and the window has no actions, so
// error() must be checked before the window is shown. The query has the dialog as its parent and
// is deleted with it.
Tfrm_MegrendeloFoglalasai::Tfrm_MegrendeloFoglalasai(Database &db, int booker, QWidget *parent)
    : QDialog(parent), m_db(db), m_query(new Query(db, this))
{
    setObjectName(QStringLiteral("frm_MegrendeloFoglalasai"));
    placeOnFirstShow(this, Placement::CentredOverOwner);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(1040, 520);

    const std::optional<QVariant> name = Query::scalar(
        db, QStringLiteral("SELECT foglalo_nev FROM foglalo WHERE foglalo = :foglalo"),
        {{QStringLiteral("foglalo"), booker}}, &m_error);
    if (!name) {
        // The failed read has put its own reason into m_error, which is kept as the second line of
        // the message.
        m_error = QStringLiteral("A megrendelő nem olvasható:\n") + m_error;
        return;
    }
    m_name = NullStr(*name);
    setWindowTitle(kTitle + QStringLiteral(": ") + m_name);
    if (!openBookerBookings(*m_query, booker, &m_error))
        return;
    // Summed once here; the totals line and the printout both use this copy.
    m_sums = bookingSums(*m_query);

    const ReportActions out = reportActions(this, [this](report::Output how) { output(how); });
    QAction *aExcelbe = windowAction(this, QStringLiteral("aExcelbe"), QStringLiteral("Excelbe..."),
                                     QKeySequence(Qt::CTRL | Qt::Key_E), icon(IconId::Copy));
    QAction *aBezar = windowAction(this, QStringLiteral("aBezar"), QStringLiteral("Bezár"), Qt::Key_Escape,
                                   icon(IconId::Close));
    connect(aExcelbe, &QAction::triggered, this, &Tfrm_MegrendeloFoglalasai::exportRows);
    connect(aBezar, &QAction::triggered, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(iconToolBar(this, {{out.print, out.preview, out.pdf, aExcelbe}, {aBezar}}));
    // The label shows markup, so the name is escaped: an "&" or "<" in it would otherwise be read
    // as part of the markup.
    m_state = new QLabel(QStringLiteral("<b>%1</b> &nbsp; %2 foglalás &nbsp; %3")
                             .arg(m_name.toHtmlEscaped())
                             .arg(m_query->recordCount())
                             .arg(totalsText(m_sums)),
                         this);
    m_state->setObjectName(QStringLiteral("lbl_osszesen"));
    m_state->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(m_state);

    // The remark is left out of the grid, though the query, the printout and the export source
    // have it. The twelve fields match the twelve shares below in order, and those add up to 1.00,
    // so a new column means dividing them again.
    QList<DatasetModel::Column> columns;
    for (const char *field : {"foglalaz", "ugyfel_nev", "dat_tol", "dat_ig", "nap", "letszam", "fizmod_nev", "ossz_dij",
                              "jutalek", "ossz_jut", "ar_fogl", "ar_helyszin"})
        columns.append({QString::fromLatin1(field), {}});
    m_grid = new DataGrid(m_query, columns, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    // Every column in view at the window's width.
    m_grid->setColumnShares({0.06, 0.17, 0.09, 0.09, 0.04, 0.04, 0.10, 0.09, 0.07, 0.08, 0.08, 0.09}, 33);
    layout->addWidget(m_grid, 1);
    gridPopup(m_grid, {{out.print, out.preview, out.pdf, aExcelbe}});
    ShortcutPriority::install(this);
}

// Looks among the window's own children only, by object name, and gives null when no action has
// that name, as after a failed read.
QAction *Tfrm_MegrendeloFoglalasai::action(const QString &name) const
{
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

void Tfrm_MegrendeloFoglalasai::output(report::Output how)
{
    // Wraps the query that the grid shows, so the printout has the same rows in the same order.
    report::DatasetRows rows(*m_query);
    // The description is built in a callback because it needs the Agency that outputReport hands
    // over. No person is passed, so the summary holds the sums alone.
    outputReport(m_db, [&](const Agency &agency) { return TqrMegrendeloFoglalasai(agency, kTitle, m_name, m_sums); }, rows,
                 how, this);
}

void Tfrm_MegrendeloFoglalasai::exportRows()
{
    // The source is the query, not the grid, so the remark is among its fields.
    HataroltExport(*m_query, kTitle + QStringLiteral(".csv"), this);
}

void MegrendeloFoglalasaiNyit(Database &db, int booker, QWidget *parent)
{
    Tfrm_MegrendeloFoglalasai window(db, booker, parent);
    // The window is not shown after a failed read; the message is placed over the parent instead.
    if (!window.error().isEmpty()) {
        HibaUzenet(window.error(), parent);
        return;
    }
    window.exec();
}

// The commands share one signature, database, booker key and owner window, which lets a single
// wrapper turn each of them into a list action.
QList<ListDescription::Action> bookerRegisterActions()
{
    // On the list's current booker; nothing on an empty list.
    const auto onBooker = [](void (*run)(Database &, int, QWidget *)) {
        // The function pointer is copied into the returned lambda because the parameter is gone
        // once onBooker returns. The key is read when the action runs, so it is that of the row
        // current at that moment.
        return [run](ListWindow &list) {
            if (list.table().currentIndex() >= 0)
                run(list.database(), NullInt(list.table().value(QStringLiteral("foglalo"))), &list);
        };
    };
    return {
        {QStringLiteral("aFoglalasai"), QStringLiteral("Foglalásai"), IconId::Bookings, QKeySequence(Qt::Key_F4),
         onBooker(&MegrendeloFoglalasaiNyit)},
        {QStringLiteral("aSzemelyesAdatok"), QStringLiteral("Személyes adatok..."), IconId::Copy,
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), onBooker(&MegrendeloAdatai)},
        {QStringLiteral("aAdatTorles"), QStringLiteral("Személyes adatok törlése..."), IconId::Delete,
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete), onBooker(&MegrendeloAdatTorles)},
    };
}

} // namespace lodrin
