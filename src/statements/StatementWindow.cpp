/*
 * Turns commission statements into a window, a landscape report and mailed PDFs. A window starts
 * either from places and a period, which it composes into drafts through the Register, or from a
 * number, whose statement it reads back as issued. Both ways fill the one StatementLines model
 * m_lines, which the grid, the printout, the export and the mail read. A first statement numbered
 * 0 marks the whole list as a draft; issuing replaces the list with a numbered one and locks the
 * choice of basis. build() has to run before anything that composes or shows state, since those
 * use its widgets.
 */
#include "statements/StatementWindow.h"

#include "datastore/Database.h"
#include "datastore/Format.h"
#include "datastore/Query.h"
#include "datastore/Table.h"
#include "bookings/PeriodDialog.h"
#include "platform/DataGrid.h"
#include "platform/Dialogs.h"
#include "platform/Icons.h"
#include "platform/Mail.h"
#include "platform/PlaceWindowParts.h"
#include "platform/ShortcutPriority.h"
#include "platform/WindowPlacement.h"
#include "report/DatasetRows.h"
#include "report/ReportLayout.h"
#include "report/ReportOutput.h"
#include "reports/ReportActions.h"
#include "reports/ReportParts.h"
#include "search/ExportWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolBar>
#include <QVBoxLayout>

namespace lodrin {

using namespace reportparts;
using namespace statements;
using report::Band;
using report::Element;
using report::ReportDescription;
using report::ReportFont;

namespace {

const QString kTitle = QStringLiteral("Jutalék elszámolás");
const QString kMoney = QStringLiteral("### ### ##0");

// Both dates belong to the period, as the bookings are selected with >= and <=. The last word
// tells which date of a booking was held against it: arrival or departure.
QString periodText(const CommissionStatement &s)
{
    return QStringLiteral("%1 – %2, %3 szerint")
        .arg(format::shortDate(s.from), format::shortDate(s.to),
             s.basis == Basis::Arrival ? QStringLiteral("érkezés") : QStringLiteral("távozás"));
}

QString numberText(int number)
{
    return format::number(number, QStringLiteral("00000"));
}

// A PDF of `statements` at `path`; false with the reason.
bool writeStatementsPdf(const Agency &agency, const QList<CommissionStatement> &list, const QString &path, QString *error)
{
    // The order matters: the row source is made over the filled lines and the layout over the row
    // source, so the statements go in before either exists.
    StatementLines rows;
    rows.setStatements(list);
    report::DatasetRows source(rows);
    report::ReportLayout layout(TqrElszamolas(agency, list), source, QDateTime::currentDateTime());
    return report::writePdf(layout, path, error);
}

} // namespace

// The page header speaks for the whole list but is taken from the first statement. The list must
// therefore share one period and basis, and be all drafts or all issued, which is how
// Register::compose and Register::issue leave it.
ReportDescription TqrElszamolas(const Agency &agency, const QList<CommissionStatement> &list)
{
    ReportDescription d;
    d.title = kTitle;
    d.internalName = QStringLiteral("qrElszamolas");
    // A4 lying on its side, in millimetres. The content width is asked for only after the size is
    // set, because the last column and the right-hand blocks are measured from it.
    d.pageSize = QSizeF(297, 210);
    const double w = d.contentWidth();

    struct Column { double x, width; const char *caption, *field; bool right; };
    // One table places the captions, the detail fields and the totals, so a column moved here
    // moves in all three. Neighbours keep a gap of at least 1: the first ends at 14 and the second
    // starts at 15. The last column takes what is left of the width after 244. The field names
    // have to be those the rows of StatementLines answer to.
    const Column columns[] = {
        {0, 14, "sorszám", "foglalaz", false},   {15, 52, "foglaló", "foglalo_nev", false},
        {68, 19, "érkezés", "dat_tol", false},   {88, 19, "távozás", "dat_ig", false},
        {108, 8, "éj", "nap", true},             {117, 8, "fő", "letszam", true},
        {129, 28, "fizetés", "fizmod_nev", false}, {158, 22, "díj", "ossz_dij", true},
        {181, 14, "jut.%", "jutalek", true},     {196, 22, "jutalék", "ossz_jut", true},
        {219, 24, "előleg", "ar_fogl", true},    {244, w - 244, "helyszínen", "ar_helyszin", true},
    };

    // value(0) gives a default statement for an empty list where first() would not be allowed, so
    // an empty list still yields a description.
    const CommissionStatement first = list.value(0);
    Band &h = d.pageHeader;
    h.elements.append(rule(0, 0, 150));
    h.elements.append(label(0, 1.5, 150, d.title, tahoma(16, true)));
    h.elements.append(label(0, 10, 150, periodText(first), tahoma(10, true)));
    h.elements.append(label(0, 15, 150,
                            first.number != 0 ? QStringLiteral("Kelt: %1").arg(format::shortDate(first.issued))
                                              : QStringLiteral("Nincs kiállítva (tervezet)"),
                            tahoma(8, false, true)));
    h.elements.append(rule(0, 20.5, 150));
    // The left block of the header is 150 wide, so the agency's block starts at 160 and takes the
    // rest of the width.
    addAgencyBlock(h, agency, 160, w - 160, Qt::AlignRight);
    const ReportFont caption = tahoma(8, false, true);
    for (const Column &c : columns)
        h.elements.append(label(c.x, 22, c.width, QString::fromUtf8(c.caption), caption,
                                c.right ? Qt::AlignRight : Qt::AlignLeft));
    Element below = rule(0, -0.3, w);
    below.anchor = Element::Anchor::Bottom;
    h.elements.append(below);
    h.height = 26.5;

    Band &g = d.groupHeader;
    g.groupField = QStringLiteral("ugyfel");
    g.height = 7;
    g.elements.append(field(0, 1.5, 150, QStringLiteral("ugyfel_nev"), tahoma(10, true)));
    // A draft has no number yet: the page header says so.
    if (first.number != 0) {
        // Measured from the right edge: the caption runs from w - 80 to w - 30 and the number from
        // w - 28 to w, which leaves 2 between them.
        g.elements.append(label(w - 80, 1.5, 50, QStringLiteral("elszámolás száma:"), caption, Qt::AlignRight));
        g.elements.append(field(w - 28, 1.5, 28, QStringLiteral("elszamolas"), tahoma(10, true), Qt::AlignRight));
    }

    Band &b = d.detail;
    b.height = 5.5;
    for (const Column &c : columns)
        b.elements.append(field(c.x, 0.8, c.width, QString::fromLatin1(c.field), tahoma(8),
                                c.right ? Qt::AlignRight : Qt::AlignLeft));

    // The totals of every place, from the statements themselves: an issued
    // one prints the totals it was issued with.
    Sums all;
    // Adds up the stored totals, not the lines, so the last row agrees with the statements even
    // where the lines would add up otherwise.
    for (const CommissionStatement &s : list)
        all.add(s.totals);
    Band &s = d.summary;
    s.height = 16;
    s.elements.append(rule(0, 0, w));
    s.elements.append(label(0, 1, 60, QStringLiteral("mindösszesen"), tahoma(8, true)));
    // The names are the field names of the columns table; each amount is printed under the column
    // that carries its name.
    const std::pair<const char *, double> sums[] = {
        {"ossz_dij", all.charge}, {"ossz_jut", all.commission}, {"ar_fogl", all.deposit}, {"ar_helyszin", all.onSite}};
    for (const auto &[name, value] : sums) {
        // The result is used without a test for the end, so each name in sums must also stand in
        // columns. Renaming a field means changing both. The comparison is by text, as two equal
        // literals need not share an address.
        const Column &c = *std::find_if(std::begin(columns), std::end(columns),
                                        [&](const Column &k) { return qstrcmp(k.field, name) == 0; });
        s.elements.append(label(c.x, 1, c.width, format::number(value, kMoney), tahoma(8, true), Qt::AlignRight));
    }
    s.elements.append(label(0, 8, w,
                            QStringLiteral("Ez az irat jutalék elszámolás, nem számla. A számlát az iroda számlázó "
                                           "programja állítja ki."),
                            tahoma(7, false, true)));
    d.pageFooter = commonFooter(d);
    return d;
}

// The widgets come first: compose() reads the basis box and showState() writes the label. The
// window is not yet visible here, so a failure shows no message box and is left in error() for the
// caller to test before exec().
Tfrm_Elszamolas::Tfrm_Elszamolas(Database &db, QList<int> places, const QDate &from, const QDate &to,
                                 const QString &user, QWidget *parent)
    : QDialog(parent), m_db(db), m_places(std::move(places)), m_user(user), m_from(from), m_to(to), m_lines(new StatementLines(this))
{
    build();
    compose();
}

// Composes nothing: period, basis, lines and totals come from the stored statement. When it cannot
// be read, the constructor returns with an empty grid and the reason in error(), so the caller has
// to test that before showing the window.
Tfrm_Elszamolas::Tfrm_Elszamolas(Database &db, int number, QWidget *parent)
    : QDialog(parent), m_db(db), m_lines(new StatementLines(this))
{
    build();
    CommissionStatement s;
    if (!Register(db).issued(number, &s, &m_error))
        return;
    m_places = {s.place};
    m_from = s.from;
    m_to = s.to;
    m_lines->setStatements({s});
    // The box is only brought in line with the stored basis. Its signal is held back until the
    // constructor ends, so setting it does not count as the user's choice.
    const QSignalBlocker quiet(m_basis);
    m_basis->setCurrentIndex(s.basis == Basis::Arrival ? 0 : 1);
    showState();
}

void Tfrm_Elszamolas::build()
{
    setObjectName(QStringLiteral("frm_Elszamolas"));
    setWindowTitle(kTitle);
    placeOnFirstShow(this, Placement::CentredOverOwner);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(1040, 560);

    QAction *aKiallit = windowAction(this, QStringLiteral("aKiallit"), QStringLiteral("Kiállítás"),
                                     QKeySequence(Qt::CTRL | Qt::Key_Return), icon(IconId::Accept));
    const ReportActions out = reportActions(this, [this](report::Output how) { output(how); });
    QAction *aExcelbe = windowAction(this, QStringLiteral("aExcelbe"), QStringLiteral("Excelbe..."),
                                     QKeySequence(Qt::CTRL | Qt::Key_E), icon(IconId::Copy));
    QAction *aLevel = windowAction(this, QStringLiteral("aLevel"), QStringLiteral("Küldés e-mailben"),
                                   QKeySequence(Qt::CTRL | Qt::Key_L), icon(IconId::Mail));
    QAction *aBezar = windowAction(this, QStringLiteral("aBezar"), QStringLiteral("Bezár"), Qt::Key_Escape,
                                   icon(IconId::Close));
    connect(aKiallit, &QAction::triggered, this, &Tfrm_Elszamolas::issue);
    connect(aExcelbe, &QAction::triggered, this, &Tfrm_Elszamolas::exportRows);
    connect(aLevel, &QAction::triggered, this, &Tfrm_Elszamolas::sendByMail);
    connect(aBezar, &QAction::triggered, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(iconToolBar(this, {{aKiallit}, {out.print, out.preview, out.pdf, aExcelbe, aLevel}, {aBezar}}));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(8, 4, 8, 4);
    m_basis = new QComboBox(this);
    m_basis->setObjectName(QStringLiteral("cb_alap"));
    // The order is a rule: index 0 is arrival and index 1 departure, both in compose() and in the
    // constructor that opens an issued statement.
    m_basis->addItems({QStringLiteral("érkezés szerint"), QStringLiteral("távozás szerint")});
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("lbl_allapot"));
    row->addWidget(m_basis);
    row->addWidget(m_state, 1);
    layout->addLayout(row);

    QList<DatasetModel::Column> columns;
    // The order here is the order on screen, and the shares given to setColumnShares below belong
    // to these names by position.
    for (const char *name : {"elszamolas", "ugyfel_nev", "foglalaz", "foglalo_nev", "dat_tol", "dat_ig", "nap", "letszam",
                             "fizmod_nev", "ossz_dij", "jutalek", "ossz_jut", "ar_fogl", "ar_helyszin"})
        columns.append({QString::fromLatin1(name), {}});
    m_grid = new DataGrid(m_lines, columns, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    // Every column in view at the window's width.
    m_grid->setColumnShares({0.07, 0.12, 0.055, 0.125, 0.09, 0.09, 0.03, 0.03, 0.075, 0.065, 0.06, 0.06, 0.06, 0.07}, 33);
    layout->addWidget(m_grid, 1);
    gridPopup(m_grid, {{out.print, out.preview, out.pdf, aExcelbe, aLevel}});
    // Connected after the box is filled, because adding the first item already changes the index
    // from -1 to 0 and would compose in the middle of building. An issued list is never composed
    // again from here, since that would replace the stored lines with today's bookings.
    connect(m_basis, &QComboBox::currentIndexChanged, this, [this] {
        if (!issued())
            compose();
    });
    ShortcutPriority::install(this);
}

// Looks among the window's own children only and gives null for an unknown name. showState() uses
// the result directly, so the name aKiallit has to stay the same there and in build().
QAction *Tfrm_Elszamolas::action(const QString &name) const
{
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

// Testing the first statement is enough, because Register::issue numbers the whole list or sets
// every number back to 0. An empty list counts as not issued.
bool Tfrm_Elszamolas::issued() const
{
    return !m_lines->statements().isEmpty() && m_lines->statements().first().number != 0;
}

// Replaces the shown list with fresh drafts for the same places and period. The message box
// appears only when the user changes the basis in an open window; during construction the reason
// stays in m_error.
void Tfrm_Elszamolas::compose()
{
    QList<CommissionStatement> list;
    m_error.clear();
    if (!Register(m_db).compose(m_places, m_from, m_to,
                                m_basis->currentIndex() == 0 ? Basis::Arrival : Basis::Departure, &list, &m_error)
        && isVisible())
        HibaUzenet(m_error, this);
    m_lines->setStatements(list);
    showState();
}

// To be called after each change of m_lines: the label, the basis box and the issue action are all
// derived from the list. The count is that of the statements, not of m_places, as places without
// bookings may have been left out.
void Tfrm_Elszamolas::showState()
{
    const QList<CommissionStatement> &list = m_lines->statements();
    QString text = QStringLiteral("<b>%1 – %2</b> &nbsp; %3 szálláshely")
                       .arg(format::shortDate(m_from), format::shortDate(m_to))
                       .arg(list.size());
    // Issuing counts up by one through the list, so first and last describe the whole range: three
    // statements issued after number 41 show as 42 to 44. A single one shows just its number.
    if (issued())
        text += QStringLiteral(", kiállítva %1, sorszám: %2").arg(format::shortDate(list.first().issued),
                                                                  list.size() == 1 ? numberText(list.first().number)
                                                                                   : numberText(list.first().number)
                                                                                         + QStringLiteral("–")
                                                                                         + numberText(list.last().number));
    else
        text += QStringLiteral(", nincs kiállítva");
    m_state->setText(text);
    m_basis->setEnabled(!issued());
    action(QStringLiteral("aKiallit"))->setEnabled(!issued() && !list.isEmpty());
}

void Tfrm_Elszamolas::issue()
{
    // Works on a copy. A refusal by the user or a failed save leaves the shown drafts untouched,
    // and the numbered copy is shown only once it is stored.
    QList<CommissionStatement> list = m_lines->statements();
    if (issued() || list.isEmpty())
        return;
    if (!Kerdez(QStringLiteral("Kiállítja a(z) %1 elszámolást? A kiállított elszámolás sorszámot kap, és "
                               "újranyomtatva is így jelenik meg.")
                    .arg(list.size()),
                kTitle, this))
        return;
    QString error;
    if (!Register(m_db).issue(&list, QDate::currentDate(), m_user, &error)) {
        HibaUzenet(error, this);
        return;
    }
    m_lines->setStatements(list);
    showState();
}

void Tfrm_Elszamolas::output(report::Output how)
{
    // Drafts may be printed too; their header then says that they are not issued. The rows and the
    // description are both taken from m_lines, so they describe the same statements.
    report::DatasetRows rows(*m_lines);
    outputReport(m_db, [&](const Agency &agency) { return TqrElszamolas(agency, m_lines->statements()); }, rows, how, this);
}

void Tfrm_Elszamolas::exportRows()
{
    HataroltExport(*m_lines, kTitle + QStringLiteral(".csv"), this);
}

void Tfrm_Elszamolas::sendByMail()
{
    // Only numbered statements are mailed, as the number goes into the file name and the subject
    // text. Drafts are issued first. issue() returns nothing, so issued() is asked again: after a
    // refusal or an error it is still false and nothing is sent.
    if (!issued()) {
        if (m_lines->statements().isEmpty())
            return;
        issue();
        if (!issued())
            return;
    }
    Agency agency;
    QString error;
    if (!readAgency(m_db, &agency, &error)) {
        HibaUzenet(error, this);
        return;
    }
    const QDir folder(QDir::temp().filePath(QStringLiteral("lodrin-elszamolas")));
    if (!QDir().mkpath(folder.path())) {
        HibaUzenet(QStringLiteral("Nem sikerült létrehozni a mappát:\n") + QDir::toNativeSeparators(folder.path()), this);
        return;
    }
    // One PDF for each statement, so that a place receives its own lines and totals only. The
    // number in the name keeps the files of one run apart.
    for (const CommissionStatement &s : m_lines->statements()) {
        const QString name = kTitle + QLatin1Char(' ') + numberText(s.number);
        const QString path = folder.filePath(name + QStringLiteral(".pdf"));
        if (!writeStatementsPdf(agency, {s}, path, &error)) {
            HibaUzenet(QStringLiteral("A PDF mentése nem sikerült:\n") + error, this);
            return;
        }
        // The address is read now and is not part of the issued statement, so a reprint goes to
        // the contact the place has today. No value at all means that the query failed.
        const std::optional<QVariant> address = Query::scalar(
            m_db, QStringLiteral("SELECT coalesce(kapcs_emil, tul_emil) FROM ugyfel WHERE ugyfel = :hely"),
            {{QStringLiteral("hely"), s.place}}, &error);
        if (!address) {
            HibaUzenet(error, this);
            return;
        }
        // A false return ends the whole run: the places further down the list get no mail, while
        // the statements keep the numbers they were issued with.
        if (!LevelIras(address->toString().trimmed(), name, path, this))
            return;
    }
}

void ElszamolasNyit(Database &db, Table &places, bool all, const QString &user, QWidget *parent)
{
    QList<int> keys;
    if (all) {
        const int key = places.fieldIndex(QStringLiteral("ugyfel"));
        // The last row is recordCount() - 1, which would be -1 for an empty table, so the rows are
        // read only when there are some. An empty table ends at the message below instead.
        if (places.recordCount() > 0
            && !places.readRows(0, places.recordCount() - 1, [&](int, const QVector<QVariant> &values) {
                   keys.append(values.value(key).toInt());
                   return true;
               })) {
            HibaUzenet(places.lastError(), parent);
            return;
        }
    } else if (places.currentIndex() >= 0) {
        keys = {places.value(QStringLiteral("ugyfel")).toInt()};
    }
    if (keys.isEmpty()) {
        InfoUzenet(QStringLiteral("Nincs szálláshely, amelyről elszámolás készülhetne."), parent);
        return;
    }
    // Offers the whole of the previous month. On 15 March of a leap year, from becomes 1 March,
    // then 1 February, and to is 28 days later, 29 February. In January addMonths steps back into
    // December of the year before.
    const QDate today = QDate::currentDate();
    QDate from(today.year(), today.month(), 1);
    from = from.addMonths(-1);
    QDate to = from.addDays(from.daysInMonth() - 1);
    if (!IdoszakBeker(from, to, parent))
        return;
    Tfrm_Elszamolas window(db, keys, from, to, user, parent);
    // The constructor has already composed the statements, so a failure is reported here and the
    // window is not opened.
    if (!window.error().isEmpty()) {
        HibaUzenet(window.error(), parent);
        return;
    }
    window.exec();
}

void ElszamolasUjra(Database &db, QWidget *parent)
{
    QString text;
    if (!BekerSzoveg(kTitle, QStringLiteral("Az elszámolás sorszáma:"), QString(), false, text, parent))
        return;
    bool ok = false;
    // Read as a decimal number, so leading zeros do no harm: 00042 gives 42. Empty text or letters
    // leave ok false, and 0 is refused because it marks a draft.
    const int number = text.trimmed().toInt(&ok);
    if (!ok || number <= 0) {
        HibaUzenet(QStringLiteral("Az elszámolás sorszáma pozitív egész szám."), parent);
        return;
    }
    Tfrm_Elszamolas window(db, number, parent);
    if (!window.error().isEmpty()) {
        HibaUzenet(window.error(), parent);
        return;
    }
    window.exec();
}

} // namespace lodrin
