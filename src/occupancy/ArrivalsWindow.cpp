/*
 * Shows the arriving bookings of a period in a grid fed by one paged query that the dialog owns.
 * The constructor opens the query, starts its count and builds the actions and the grid around it,
 * and refreshing reopens that same query for the same period. Printing, PDF and export read from
 * it too, so they follow what the grid shows. The constructor cannot return a failure, so a caller
 * has to look at arrivals().isOpen() before running the window.
 */
#include "occupancy/ArrivalsWindow.h"

#include "datastore/Beall.h"
#include "datastore/Format.h"
#include "occupancy/Occupancy.h"
#include "occupancy/OccupancyReports.h"
#include "reports/ReportActions.h"
#include "platform/DataGrid.h"
#include "platform/Dialogs.h"
#include "platform/Icons.h"
#include "platform/PlaceWindowParts.h"
#include "platform/ShortcutPriority.h"
#include "platform/WindowPlacement.h"
#include "report/DatasetRows.h"
#include "search/ExportWindow.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace lodrin {
namespace {

// Ends with a line break so that the query's own error text starts on a new line.
const QString kReadFailed = QStringLiteral("Az érkezők nem olvashatók:\n");

} // namespace

Tfrm_Erkezok::Tfrm_Erkezok(Database &db, const QDate &from, int days, QWidget *parent)
    : QDialog(parent), m_db(db), m_from(from), m_days(days), m_query(new occupancy::Arrivals(db, this))
{
    setObjectName(QStringLiteral("frm_Erkezok"));
    setWindowTitle(QStringLiteral("Érkezők"));
    placeOnFirstShow(this, Placement::CentredOverOwner);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(980, 540);

    // Leaving here keeps m_grid and m_period null, so a window whose query failed must not be
    // shown or refreshed; arrivals() is still there to give the error.
    if (!m_query->open(m_from, m_days))
        return; // the opener reports it and shows nothing
    // Connected before the count starts, so that its end cannot be missed.
    connect(m_query, &PagedQuery::countFinished, this, &Tfrm_Erkezok::showPeriod);
    m_query->startCount();

    const ReportActions out = reportActions(this, [this](report::Output how) { output(how); });
    QAction *aExcelbe = windowAction(this, QStringLiteral("aExcelbe"), QStringLiteral("Excelbe..."),
                                     QKeySequence(Qt::CTRL | Qt::Key_E), icon(IconId::Copy));
    QAction *aFrissit = windowAction(this, QStringLiteral("aFrissit"), QStringLiteral("Frissít"), Qt::Key_F5,
                                     icon(IconId::Refresh));
    QAction *aBezar = windowAction(this, QStringLiteral("aBezar"), QStringLiteral("Bezár"), Qt::Key_Escape,
                                   icon(IconId::Close));
    connect(aExcelbe, &QAction::triggered, this, &Tfrm_Erkezok::exportRows);
    connect(aFrissit, &QAction::triggered, this, &Tfrm_Erkezok::refresh);
    connect(aBezar, &QAction::triggered, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(iconToolBar(this, {{out.print, out.preview, out.pdf, aExcelbe}, {aFrissit}, {aBezar}}));
    m_period = new QLabel(this);
    m_period->setObjectName(QStringLiteral("lbl_idoszak"));
    m_period->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(m_period);

    const QList<DatasetModel::Column> columns{
        {QStringLiteral("dat_tol"), {}},   {QStringLiteral("ugyfel_nev"), {}}, {QStringLiteral("telefon"), {}},
        {QStringLiteral("foglalo_nev"), {}}, {QStringLiteral("dat_ig"), {}},   {QStringLiteral("nap"), {}},
        {QStringLiteral("letszam"), {}},   {QStringLiteral("ar_helyszin"), {}},
    };
    m_grid = new DataGrid(m_query, columns, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    // One share per column, matched by position with the list above: 0.22 belongs to ugyfel_nev.
    // Adding or moving a column means changing both lists.
    m_grid->setColumnShares({0.10, 0.22, 0.13, 0.20, 0.10, 0.04, 0.04, 0.15}, 33);
    layout->addWidget(m_grid, 1);
    gridPopup(m_grid, {{out.print, out.preview, out.pdf, aExcelbe}, {aFrissit}});
    showPeriod();

    ShortcutPriority::install(this);
}

QAction *Tfrm_Erkezok::action(const QString &name) const
{
    // Finds actions owned by the window itself, by object name; one inside a child widget does not
    // match, and an unknown name gives null.
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

void Tfrm_Erkezok::showPeriod()
{
    // The count comes from a thread; until then the rows shown so far.
    const int count = m_query->knownCount();
    // The last day shown is m_days - 1 after the first: 7 days from 1 May read 1 May to 7 May. A
    // negative count means it is not known yet.
    m_period->setText(QStringLiteral("<b>%1 – %2</b> &nbsp; (%3 nap), %4")
                          .arg(format::shortDate(m_from), format::shortDate(m_from.addDays(m_days - 1)))
                          .arg(m_days)
                          .arg(count >= 0 ? QStringLiteral("%1 érkezés").arg(count) : QStringLiteral("számolás…")));
}

void Tfrm_Erkezok::refresh()
{
    // m_from was fixed at construction, so a window left open past midnight keeps its first day.
    // The count restarts only after a successful open, but the label is rewritten either way.
    if (!m_query->open(m_from, m_days))
        HibaUzenet(kReadFailed + m_query->lastError(), this);
    else
        m_query->startCount();
    showPeriod();
}

void Tfrm_Erkezok::output(report::Output how)
{
    report::DatasetRows rows(*m_query);
    const QString period = format::shortDate(m_from) + QStringLiteral(" – ") + format::shortDate(m_from.addDays(m_days - 1));
    outputReport(m_db, [&](const Agency &agency) { return TqrErkezok(agency, period); }, rows, how, this);
}

void Tfrm_Erkezok::exportRows()
{
    HataroltExport(*m_query, QStringLiteral("Érkezők.csv"), this);
}

void ErkezokNyit(Database &db, QWidget *parent)
{
    Tfrm_Erkezok window(db, QDate::currentDate(), Beall().ErkezokNapok, parent);
    // The message belongs to the parent because the window itself has not been shown.
    if (!window.arrivals().isOpen()) {
        HibaUzenet(kReadFailed + window.arrivals().lastError(), parent);
        return;
    }
    window.exec();
}

} // namespace lodrin
