#include "BookingList.h"

#include "Look.h"
#include "BookingEditor.h"
#include "BookingReports.h"
#include "BookingStore.h"
#include "DataBinder.h"
#include "DataGrid.h"
#include "Database.h"
#include "Dialogs.h"
#include "Icons.h"
#include "PeriodDialog.h"
#include "Seged.h"
#include "ShortcutPriority.h"
#include "Table.h"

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

Tfrm_Foglal::Tfrm_Foglal(Database &db, Table &places, int placeKey, QWidget *parent)
    : QDialog(parent), m_db(db), m_places(places), m_bookings(new Table(db, QStringLiteral("foglalas"), this))
{
    setObjectName(QStringLiteral("frm_Foglal"));
    setWindowTitle(QStringLiteral("Foglalások"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(900, 540);

    // Open before the grid and the detail strip are bound to its fields.
    prepareBookings(*m_bookings, placeKey);
    if (!m_bookings->open())
        return; // the opener reports it and shows nothing

    QAction *aUj = makeAction(QStringLiteral("aUj"), QStringLiteral("Új"), Qt::Key_Insert, IconId::New);
    QAction *aSzerkeszt = makeAction(QStringLiteral("aSzerkeszt"), QStringLiteral("Szerkeszt"), Qt::Key_F2, IconId::Edit);
    QAction *aTorol = makeAction(QStringLiteral("aTorol"), QStringLiteral("Töröl"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                                 IconId::Delete);
    QAction *aBezar = makeAction(QStringLiteral("aBezar"), QStringLiteral("Bezár"), Qt::Key_Escape, IconId::Close);
    connect(aUj, &QAction::triggered, this, &Tfrm_Foglal::newBooking);
    connect(aSzerkeszt, &QAction::triggered, this, &Tfrm_Foglal::editBooking);
    connect(aTorol, &QAction::triggered, this, &Tfrm_Foglal::deleteBooking);
    QAction *aNyomtat = makeAction(QStringLiteral("aNyomtat"), QStringLiteral("Nyomtat"),
                                   QKeySequence(Qt::CTRL | Qt::Key_P), IconId::Print);
    QAction *aNyomtatKep = makeAction(QStringLiteral("aNyomtatKep"), QStringLiteral("Nyomtatási kép"),
                                      QKeySequence(Qt::CTRL | Qt::Key_K), IconId::Search);
    QAction *aExcelbe = makeAction(QStringLiteral("aExcelbe"), QStringLiteral("Excelbe..."),
                                   QKeySequence(Qt::CTRL | Qt::Key_E), IconId::Copy);
    QAction *aNyomHtml = makeAction(QStringLiteral("aNyomHtml"), QStringLiteral("Html export"),
                                    QKeySequence(Qt::CTRL | Qt::Key_H), IconId::Web);
    QAction *aVisszaigazol = makeAction(QStringLiteral("aVisszaigazol"), QStringLiteral("Visszaigazolás"),
                                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), IconId::Accept);
    connect(aBezar, &QAction::triggered, this, &QDialog::accept);
    for (auto [action, mode] : {std::pair{aNyomtat, ListaNyomtat}, std::pair{aNyomtatKep, ListaKep},
                                std::pair{aExcelbe, ListaExcel}, std::pair{aNyomHtml, ListaHtml}})
        connect(action, &QAction::triggered, this, [this, mode] { periodReport(mode); });
    connect(aVisszaigazol, &QAction::triggered, this, &Tfrm_Foglal::confirmation);
    const QList<QAction *> periodActions{aNyomtat, aNyomtatKep, aExcelbe, aNyomHtml};

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly); // the captions show as hints
    toolBar->setIconSize(QSize(20, 20));
    toolBar->addActions({aUj, aSzerkeszt, aTorol});
    toolBar->addSeparator();
    auto *printMenu = new QMenu(this);
    printMenu->setObjectName(QStringLiteral("printMenu"));
    printMenu->addActions(periodActions);
    auto *printButton = new QToolButton(toolBar);
    printButton->setObjectName(QStringLiteral("btnNyomtat"));
    printButton->setDefaultAction(aNyomtat);
    printButton->setMenu(printMenu);
    printButton->setPopupMode(QToolButton::MenuButtonPopup);
    toolBar->addWidget(printButton);
    toolBar->addAction(aVisszaigazol);
    toolBar->addSeparator();
    toolBar->addAction(aBezar);
    layout->addWidget(toolBar);
    layout->addWidget(buildPlaceStrip());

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
    connect(m_grid, &QAbstractItemView::doubleClicked, aSzerkeszt, &QAction::trigger);
    layout->addWidget(m_grid, 1);
    layout->addWidget(buildDetailStrip());

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("popup"));
    m_popup->addActions({aUj, aSzerkeszt, aTorol});
    m_popup->addSeparator();
    m_popup->addActions(periodActions);
    m_popup->addSeparator();
    m_popup->addAction(aVisszaigazol);
    m_popup->addSeparator();
    m_popup->addAction(aBezar);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popup->popup(m_grid->viewport()->mapToGlobal(pos)); });

    ShortcutPriority::install(this);
}

Tfrm_Foglal::~Tfrm_Foglal()
{
    m_bookings->cancel();
    m_bookings->close();
}

QAction *Tfrm_Foglal::makeAction(const QString &name, const QString &caption, const QKeySequence &shortcut, IconId image)
{
    auto *a = new QAction(icon(image), caption, this);
    a->setObjectName(name);
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WindowShortcut);
    a->setToolTip(caption);
    a->setStatusTip(caption);
    addAction(a);
    return a;
}

QAction *Tfrm_Foglal::action(const QString &name) const
{
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

QWidget *Tfrm_Foglal::buildPlaceStrip()
{
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("placeStrip"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(2, 3, 2, 3);
    row->setSpacing(0);
    row->addWidget(new QLabel(QStringLiteral("   szálláshely:   "), strip));
    auto *name = new QLabel(strip);
    name->setObjectName(QStringLiteral("lbl_ugyfel_nev"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    // Follows the register's row, so a renamed place shows its new name here.
    m_placeBinder = new DataBinder(&m_places, this);
    m_placeBinder->bind(name, QStringLiteral("ugyfel_nev"));
    row->addWidget(name, 1);
    return strip;
}

QWidget *Tfrm_Foglal::buildDetailStrip()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("detailStrip"));
    m_detail = new DataBinder(m_bookings, this);

    auto value = [this](const char *field, bool bold = false) {
        return m_detail->valueLabel(QString::fromLatin1(field), bold);
    };
    // Several values on one line, split by a short text.
    auto line = [&](std::initializer_list<const char *> fields, const QString &between) {
        auto *h = new QHBoxLayout;
        h->setSpacing(6);
        bool first = true;
        for (const char *f : fields) {
            if (!first)
                h->addWidget(new QLabel(between));
            first = false;
            h->addWidget(value(f));
        }
        h->addStretch();
        return h;
    };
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
    auto *period = line({"dat_tol", "dat_ig"}, QStringLiteral("-"));
    period->insertWidget(period->count() - 1, new QLabel(QStringLiteral("/")));
    period->insertWidget(period->count() - 1, value("nap"));
    g1->addLayout(period, 2, 1);
    g1->addWidget(look::captionLabel(QStringLiteral("létszám feln./gy.")), 3, 0);
    g1->addLayout(line({"letszam_felnott", "letszam_gyerek"}, QStringLiteral("/")), 3, 1);

    auto [payment, g2] = box(QStringLiteral("Fizetés"));
    g2->addWidget(look::captionLabel(QStringLiteral("jut/teljes/telj.jut")), 0, 0);
    g2->addLayout(line({"jutalek", "ossz_dij", "ossz_jut"}, QStringLiteral("/")), 0, 1);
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
    note->setFocusPolicy(Qt::ClickFocus);
    m_detail->bind(note, QStringLiteral("megjegyzes"));

    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 0, 2, 2);
    row->addWidget(general, 3);
    row->addWidget(payment, 3);
    row->addWidget(note, 3);
    panel->setFixedHeight(110);
    return panel;
}

int Tfrm_Foglal::placeKey() const
{
    return NullInt(m_places.value(QStringLiteral("ugyfel")));
}

void Tfrm_Foglal::newBooking()
{
    FoglalSzerkesztNyit(m_db, *m_bookings, m_places, true, placeKey(), this);
}

void Tfrm_Foglal::editBooking()
{
    if (m_bookings->isEmpty())
        return;
    FoglalSzerkesztNyit(m_db, *m_bookings, m_places, false, placeKey(), this);
}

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
    if (!m_placed) {
        m_placed = true;
        const QRect over = parentWidget() ? parentWidget()->window()->geometry()
                                          : (screen() ? screen()->availableGeometry() : QRect());
        if (over.isValid())
            move(over.center() - rect().center());
    }
    m_grid->setFocus(Qt::OtherFocusReason);
}

void FoglalNyit(Database &db, Table &places, QWidget *parent)
{
    // Bookings belong to a place: an empty register has none to list.
    if (!places.isOpen() || places.currentRowId() == 0)
        return;
    Tfrm_Foglal window(db, places, NullInt(places.value(QStringLiteral("ugyfel"))), parent);
    if (!window.bookings().isOpen()) {
        HibaUzenet(window.bookings().lastError(), parent);
        return;
    }
    window.exec();
}

} // namespace lodrin
