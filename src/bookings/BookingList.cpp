/*
 * Shows the bookings of one place in a window and lets the user add, edit, delete and print them.
 * One booking cursor feeds the grid and the detail strip and is also handed to the editor and the
 * deletion, so its current row decides what an action works on. The places cursor is borrowed from
 * the caller and passed on so that the place's totals can follow. The constructor stops early when
 * the bookings cannot be read, and FoglalNyit() therefore tests the cursor before it runs the
 * window.
 */
#include "bookings/BookingList.h"

#include "platform/PlaceWindowParts.h"
#include "platform/WindowPlacement.h"

#include "platform/Look.h"
#include "bookings/BookingEditor.h"
#include "bookings/BookingReports.h"
#include "bookings/BookingStore.h"
#include "platform/DataBinder.h"
#include "platform/DataGrid.h"
#include "platform/ElidedLabel.h"
#include "datastore/Database.h"
#include "platform/Dialogs.h"
#include "platform/Icons.h"
#include "bookings/PeriodDialog.h"
#include "occupancy/CalendarWindow.h"
#include "datastore/Seged.h"
#include "platform/ShortcutPriority.h"
#include "datastore/Table.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace lodrin {

// After a failed open the grid and the detail binder are still null. Such a window must not be
// shown, because showEvent() uses the grid.
Tfrm_Foglal::Tfrm_Foglal(Database &db, Table &places, int placeKey, QWidget *parent)
    : QDialog(parent), m_db(db), m_places(places), m_bookings(new Table(db, QStringLiteral("foglalas"), this))
{
    setObjectName(QStringLiteral("frm_Foglal"));
    setWindowTitle(QStringLiteral("Foglalások"));
    placeOnFirstShow(this, Placement::CentredOverOwner);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(900, 540);

    // Open before the grid and the detail strip are bound to its fields.
    prepareBookings(*m_bookings, placeKey);
    if (!m_bookings->open())
        return; // the opener reports it and shows nothing

    QAction *aUj = windowAction(this, QStringLiteral("aUj"), QStringLiteral("Új"), Qt::Key_Insert, icon(IconId::New));
    QAction *aSzerkeszt = windowAction(this, QStringLiteral("aSzerkeszt"), QStringLiteral("Szerkeszt"), Qt::Key_F2, icon(IconId::Edit));
    QAction *aTorol = windowAction(this, QStringLiteral("aTorol"), QStringLiteral("Töröl"),
                                   QKeySequence(Qt::CTRL | Qt::Key_Delete), icon(IconId::Delete));
    QAction *aBezar = windowAction(this, QStringLiteral("aBezar"), QStringLiteral("Bezár"), Qt::Key_Escape, icon(IconId::Close));
    connect(aUj, &QAction::triggered, this, &Tfrm_Foglal::newBooking);
    connect(aSzerkeszt, &QAction::triggered, this, &Tfrm_Foglal::editBooking);
    connect(aTorol, &QAction::triggered, this, &Tfrm_Foglal::deleteBooking);
    QAction *aNyomtat = windowAction(this, QStringLiteral("aNyomtat"), QStringLiteral("Nyomtat"),
                                   QKeySequence(Qt::CTRL | Qt::Key_P), icon(IconId::Print));
    QAction *aNyomtatKep = windowAction(this, QStringLiteral("aNyomtatKep"), QStringLiteral("Nyomtatási kép"),
                                      QKeySequence(Qt::CTRL | Qt::Key_K), icon(IconId::Search));
    QAction *aExcelbe = windowAction(this, QStringLiteral("aExcelbe"), QStringLiteral("Excelbe..."),
                                   QKeySequence(Qt::CTRL | Qt::Key_E), icon(IconId::Copy));
    QAction *aNyomHtml = windowAction(this, QStringLiteral("aNyomHtml"), QStringLiteral("Html export"),
                                    QKeySequence(Qt::CTRL | Qt::Key_H), icon(IconId::Web));
    QAction *aVisszaigazol = windowAction(this, QStringLiteral("aVisszaigazol"), QStringLiteral("Visszaigazolás"),
                                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), icon(IconId::Accept));
    // Closing by the action or by Esc counts as accept; FoglalNyit() ignores the result of exec(),
    // so the two results mean the same there.
    connect(aBezar, &QAction::triggered, this, &QDialog::accept);
    // Four actions share one slot and differ in the mode alone, which travels through
    // periodReport() to the switch in FoglalasListaNyomtat().
    for (auto [action, mode] : {std::pair{aNyomtat, ListaNyomtat}, std::pair{aNyomtatKep, ListaKep},
                                std::pair{aExcelbe, ListaExcel}, std::pair{aNyomHtml, ListaHtml}})
        connect(action, &QAction::triggered, this, [this, mode] { periodReport(mode); });
    connect(aVisszaigazol, &QAction::triggered, this, &Tfrm_Foglal::confirmation);
    QAction *aFoglaltsag = windowAction(this, QStringLiteral("aFoglaltsag"), QStringLiteral("Foglaltság"), Qt::Key_F6,
                                        icon(IconId::Bookings));
    connect(aFoglaltsag, &QAction::triggered, this, &Tfrm_Foglal::occupancy);
    // Used twice, for the menu of the print button and for a group of the grid's popup, so an
    // output added here appears in both.
    const QList<QAction *> periodActions{aNyomtat, aNyomtatKep, aExcelbe, aNyomHtml};

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QToolBar *toolBar = iconToolBar(this, {{aUj, aSzerkeszt, aTorol}});
    toolBar->addSeparator();
    auto *printMenu = new QMenu(this);
    printMenu->setObjectName(QStringLiteral("printMenu"));
    printMenu->addActions(periodActions);
    // A split button: its main part triggers aNyomtat at once, and the arrow beside it opens the
    // menu with the four outputs.
    auto *printButton = new QToolButton(toolBar);
    printButton->setObjectName(QStringLiteral("btnNyomtat"));
    printButton->setDefaultAction(aNyomtat);
    printButton->setMenu(printMenu);
    printButton->setPopupMode(QToolButton::MenuButtonPopup);
    toolBar->addWidget(printButton);
    toolBar->addAction(aVisszaigazol);
    toolBar->addAction(aFoglaltsag);
    toolBar->addSeparator();
    toolBar->addAction(aBezar);
    layout->addWidget(toolBar);
    layout->addWidget(placeNameStrip(m_places, this));

    // The order matters beyond the display: setColumnShares() below gives its widths by position,
    // one for each of these eleven columns. Adding or moving a column means changing both lists.
    const QList<DatasetModel::Column> columns{
        {QStringLiteral("foglalaz"), QStringLiteral("sorszám")},
        {QStringLiteral("dat_tol"), QStringLiteral("tól")},
        {QStringLiteral("dat_ig"), QStringLiteral("ig")},
        {QStringLiteral("nap"), QStringLiteral("éj")},
        {QStringLiteral("foglalo_nev"), QStringLiteral("ügyfél")},
        {QStringLiteral("letszam_felnott"), QStringLiteral("felnőtt")},
        {QStringLiteral("letszam_gyerek"), QStringLiteral("gyermek")},
        {QStringLiteral("fizmod_nev"), QStringLiteral("fiz.mód")},
        {QStringLiteral("jutalek"), QStringLiteral("jutalék%")},
        {QStringLiteral("ossz_dij"), QStringLiteral("össz.díj")},
        {QStringLiteral("ossz_jut"), QStringLiteral("össz.jut")},
    };
    m_grid = new DataGrid(m_bookings, columns, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    // As the register's, the shares leave 2 % of the width free, so that the
    // columns fit beside the row indicator and the vertical scroll bar.
    m_grid->setColumnShares({0.07, 0.11, 0.11, 0.04, 0.18, 0.065, 0.07, 0.10, 0.07, 0.09, 0.075}, 33);
    // A double click triggers the edit action instead of calling editBooking(), so mouse, key and
    // toolbar take one path.
    connect(m_grid, &QAbstractItemView::doubleClicked, aSzerkeszt, &QAction::trigger);
    // The stretch gives the grid whatever height the toolbar, the name strip and the fixed detail
    // strip leave over.
    layout->addWidget(m_grid, 1);
    layout->addWidget(buildDetailStrip());

    // The popup holds the same action objects as the toolbar, in four groups, so the two cannot
    // differ in what they do.
    gridPopup(m_grid, {{aUj, aSzerkeszt, aTorol}, periodActions, {aVisszaigazol, aFoglaltsag}, {aBezar}});

    ShortcutPriority::install(this);
}

Tfrm_Foglal::~Tfrm_Foglal()
{
    // A row still pending is dropped before the cursor closes. Both calls are made here because
    // the table, a Qt child, is deleted only after this body.
    m_bookings->cancel();
    m_bookings->close();
}

// Looks the action up by object name among the direct children; an unknown name gives null.
// Renaming an action therefore breaks callers without a compile error.
QAction *Tfrm_Foglal::action(const QString &name) const
{
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

// The labels and the note are tied to the booking cursor through m_detail, which is why no code
// here fills them row by row. The binder has to exist before the first label is made, as the
// helpers below ask it for them.
QWidget *Tfrm_Foglal::buildDetailStrip()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("detailStrip"));
    m_detail = new DataBinder(m_bookings, this);

    // Values are cut to the room their place gets: a new booking's values
    // repaint them and never lay the strip out again.
    auto value = [this](const char *field, bool bold = false) {
        return m_detail->valueLabel(QString::fromLatin1(field), bold);
    };
    // Numbers and dates are not cut unless longer than their widest usual value.
    auto whole = [&](const char *field, const char *widest) {
        ElidedLabel *l = value(field);
        l->setWidest(QString::fromUtf8(widest));
        return l;
    };
    // Several values on one line, split by a short text.
    auto line = [&](std::initializer_list<std::pair<const char *, const char *>> fields, const QString &between) {
        // Separators go between values, not before the first. The closing stretch packs the line
        // to the left, and code that adds to the line afterwards has to insert before that
        // stretch.
        auto *h = new QHBoxLayout;
        h->setSpacing(6);
        bool first = true;
        for (const auto &[field, widest] : fields) {
            if (!first)
                h->addWidget(new QLabel(between));
            first = false;
            h->addWidget(whole(field, widest));
        }
        h->addStretch();
        return h;
    };
    const char *date = "0000. 00. 00.";
    const char *money = "000 000 000";
    // The group box starts without a parent and gets one when the row layout of the panel takes it
    // in. Column 1, the value column, receives the spare width.
    auto box = [](const QString &title) {
        auto *g = new QGroupBox(title);
        auto *grid = new QGridLayout(g);
        grid->setContentsMargins(6, 2, 6, 2);
        grid->setVerticalSpacing(2);
        grid->setHorizontalSpacing(8);
        grid->setColumnStretch(1, 1);
        return std::pair{g, grid};
    };

    auto [general, g1] = box(QStringLiteral("Általános"));
    g1->addWidget(look::captionLabel(QStringLiteral("sorszám")), 0, 0);
    g1->addWidget(value("foglalaz", true), 0, 1);
    g1->addWidget(look::captionLabel(QStringLiteral("ügyfél")), 1, 0);
    g1->addWidget(value("foglalo_nev", true), 1, 1);
    g1->addWidget(look::captionLabel(QStringLiteral("időszak/nap")), 2, 0);
    auto *period = line({{"dat_tol", date}, {"dat_ig", date}}, QStringLiteral("-"));
    // The line ends with a stretch, so count() - 1 is the place just before it. From start, dash,
    // end, stretch the count is 4 and the slash goes to index 3; then the count is 5 and the
    // nights go to index 4, giving start - end / nights.
    period->insertWidget(period->count() - 1, new QLabel(QStringLiteral("/")));
    period->insertWidget(period->count() - 1, whole("nap", "000"));
    g1->addLayout(period, 2, 1);
    g1->addWidget(look::captionLabel(QStringLiteral("létszám feln./gy.")), 3, 0);
    g1->addLayout(line({{"letszam_felnott", "000"}, {"letszam_gyerek", "000"}}, QStringLiteral("/")), 3, 1);

    auto [payment, g2] = box(QStringLiteral("Fizetés"));
    g2->addWidget(look::captionLabel(QStringLiteral("jut/teljes/telj.jut")), 0, 0);
    g2->addLayout(line({{"jutalek", "00,00%"}, {"ossz_dij", money}, {"ossz_jut", money}}, QStringLiteral("/")), 0, 1);
    g2->addWidget(look::captionLabel(QStringLiteral("fizetési mód")), 1, 0);
    g2->addWidget(value("fizmod_nev"), 1, 1);
    g2->addWidget(look::captionLabel(QStringLiteral("előleg")), 2, 0);
    g2->addWidget(value("ar_fogl"), 2, 1);
    g2->addWidget(look::captionLabel(QStringLiteral("helyszínen")), 3, 0);
    g2->addWidget(value("ar_helyszin"), 3, 1);

    auto *note = new QPlainTextEdit(panel);
    note->setObjectName(QStringLiteral("memoMegjegyzes"));
    note->setReadOnly(true);
    note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    note->setFont(look::fixedPitchFont());
    // A click can focus the note to scroll it or copy from it, while Tab passes it by.
    note->setFocusPolicy(Qt::ClickFocus);
    m_detail->bind(note, QStringLiteral("megjegyzes"));

    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 0, 2, 2);
    // Equal stretch factors share the width evenly among the two boxes and the note.
    row->addWidget(general, 3);
    row->addWidget(payment, 3);
    row->addWidget(note, 3);
    panel->setFixedHeight(110);
    return panel;
}

// Read from the places cursor at each call and not kept from the constructor. That cursor has to
// stay on the place the window was opened for, or new bookings and reports would go to another
// one.
int Tfrm_Foglal::placeKey() const
{
    return NullInt(m_places.value(QStringLiteral("ugyfel")));
}

// Adds through the list's own cursor. When no booker is chosen or the editor is cancelled, the
// opener leaves no pending row behind.
void Tfrm_Foglal::newBooking()
{
    FoglalSzerkesztNyit(m_db, *m_bookings, m_places, true, placeKey(), this);
}

void Tfrm_Foglal::editBooking()
{
    if (m_bookings->isEmpty())
        return;
    // The place key is passed for the sake of the signature; the opener uses it for new bookings
    // alone.
    FoglalSzerkesztNyit(m_db, *m_bookings, m_places, false, placeKey(), this);
}

void Tfrm_Foglal::occupancy()
{
    // A booking opened from the calendar becomes the list's current one.
    FoglaltsagNyit(
        m_db, placeKey(),
        [this](qint64 booking, QWidget *owner) {
            if (m_bookings->moveToRowId(booking))
                FoglalSzerkesztNyit(m_db, *m_bookings, m_places, false, placeKey(), owner);
            else
                HibaUzenet(QStringLiteral("A foglalást közben törölték."), owner);
        },
        this);
}

// Does nothing on an empty list, or while a row is being edited, when the current row would be the
// pending one. After a Yes, the booking and the totals are handled in one call, and a failure is
// shown with its reason.
void Tfrm_Foglal::deleteBooking()
{
    if (m_bookings->isEmpty() || m_bookings->isEditing())
        return;
    if (!Kerdez(QStringLiteral("Valóban töröljem a foglalást?"), QStringLiteral("Megerősítés"), this))
        return;
    QString error;
    if (!deleteBookingWithTotals(*m_bookings, m_places, &error))
        HibaUzenet(QStringLiteral("A foglalás törlése nem sikerült:\n") + error, this);
}

// proposedPeriod() supplies the dates the question starts from, based on today. A refusal in the
// dialog ends here, before any query is run.
void Tfrm_Foglal::periodReport(int mode)
{
    auto [from, to] = proposedPeriod(QDate::currentDate());
    if (!IdoszakBeker(from, to, this))
        return;
    FoglalasListaNyomtat(m_db, placeKey(), mode, from, to, this);
}

void Tfrm_Foglal::confirmation()
{
    // An empty list has no current booking: key 0 shows the captions only.
    FoglalasIgazolasNyomtat(m_db, m_bookings->isEmpty() ? 0 : NullInt(m_bookings->value(QStringLiteral("foglalas"))),
                            this);
}

void Tfrm_Foglal::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Puts the focus on the grid, so the arrow keys move through the bookings as soon as the
    // window appears.
    m_grid->setFocus(Qt::OtherFocusReason);
}

void FoglalNyit(Database &db, Table &places, QWidget *parent)
{
    // Bookings belong to a place: an empty register has none to list.
    if (!places.isOpen() || places.currentRowId() == 0)
        return;
    Tfrm_Foglal window(db, places, NullInt(places.value(QStringLiteral("ugyfel"))), parent);
    // A constructor has no result to return, so the state of the cursor tells whether the window
    // is complete. The test has to precede exec(), since showing a half-built window would reach
    // for the missing grid.
    if (!window.bookings().isOpen()) {
        HibaUzenet(window.bookings().lastError(), parent);
        return;
    }
    window.exec();
}

} // namespace lodrin
