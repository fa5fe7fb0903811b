#include "MainWindow.h"

#include "Beall.h"
#include "BookingList.h"
#include "BookersRegister.h"
#include "CodeLists.h"
#include "DataBinder.h"
#include "DataGrid.h"
#include "Database.h"
#include "Dialogs.h"
#include "Icons.h"
#include "Launcher.h"
#include "Look.h"
#include "PlaceEditor.h"
#include "Seged.h"
#include "SettingsDialog.h"
#include "ShortcutPriority.h"
#include "Table.h"
#include "UserAdmin.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace lodrin {
namespace {

const QString kVersionText = QStringLiteral("Lodrin V1.2.0.67");
const QColor kInactiveRow(128, 128, 128);

struct OrderDef
{
    const char *action;
    const char *caption;
    const char *field;
    const char *status;
};

const OrderDef kOrders[] = {
    {"aSorrendSorszam", "Sorrend sorszám szerint", "sorszam", "Sorrend: Sorszám"},
    {"aSorrendNev", "Sorrend név szerint", "ugyfel_nev", "Sorrend: Szálláshely"},
    {"aSorrendOrszag", "Sorrend ország szerint", "cim_orszag", "Sorrend: Ország"},
    {"aSorrendIrsz", "Sorrend irányítószám szerint", "cim_irsz", "Sorrend: Irányítószám"},
};

} // namespace

Tfrm_Main::Tfrm_Main(Database &db, QWidget *parent)
    : QMainWindow(parent), m_db(db), m_tbl(new Table(db, QStringLiteral("ugyfel"), this))
{
    setObjectName(QStringLiteral("frm_Main"));
    setWindowTitle(QStringLiteral("Lodrin"));
    setWindowIcon(QIcon(logoPixmap(64)));

    m_tbl->addLookupField(QStringLiteral("tipus_nev"), QStringLiteral("típus"), QStringLiteral("tipus"),
                          QStringLiteral("tipus"), QStringLiteral("tipus"), QStringLiteral("tipus_nev"), 25);
    m_tbl->addLookupField(QStringLiteral("terulet_nev"), QStringLiteral("terület"), QStringLiteral("terulet"),
                          QStringLiteral("terulet"), QStringLiteral("terulet"), QStringLiteral("terulet_nev"), 25);
    m_tbl->setOrderFields({QStringLiteral("sorszam")});
    Beall().SorrendMezo = QStringLiteral("sorszam");
    if (!m_tbl->open())
        HibaUzenet(m_tbl->lastError(), this);

    createActions();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopBand());

    m_titleStrip = new QLabel(kVersionText, central);
    m_titleStrip->setObjectName(QStringLiteral("titleStrip"));
    m_titleStrip->setFixedHeight(17);
    m_titleStrip->setContentsMargins(6, 0, 0, 0);
    QFont stripFont = m_titleStrip->font();
    stripFont.setBold(true);
    stripFont.setPixelSize(13);
    m_titleStrip->setFont(stripFont);
    m_titleStrip->setStyleSheet(QStringLiteral("color: navy;"));
    layout->addWidget(m_titleStrip);
    layout->addWidget(buildSearchBar());

    const QList<DatasetModel::Column> columns{
        {QStringLiteral("sorszam"), QStringLiteral("sorszám")},     {QStringLiteral("ugyfel_nev"), QStringLiteral("szálláshely")},
        {QStringLiteral("tipus_nev"), QStringLiteral("típus")},     {QStringLiteral("terulet_nev"), QStringLiteral("terület")},
        {QStringLiteral("cim_orszag"), QStringLiteral("ország")},   {QStringLiteral("cim_irsz"), QStringLiteral("irsz")},
        {QStringLiteral("cim_varos"), QStringLiteral("város")},     {QStringLiteral("letszam"), QStringLiteral("létszám")},
        {QStringLiteral("tol"), QStringLiteral("tól")},             {QStringLiteral("ig"), QStringLiteral("ig")},
        {QStringLiteral("udulesicsekk"), QStringLiteral("ü.cs.")},
    };
    m_grid = new DataGrid(m_tbl, columns, central);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setColumnShares({0.07, 0.26, 0.07, 0.12, 0.07, 0.06, 0.12, 0.06, 0.06, 0.05, 0.04}, 33);
    const int aktiv = m_tbl->fieldIndex(QStringLiteral("aktiv"));
    m_grid->datasetModel()->setRowColor([this, aktiv](int row) {
        return m_tbl->valueAt(row, aktiv).toString() == QLatin1String("N") ? kInactiveRow : QColor();
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &Tfrm_Main::editPlace);
    layout->addWidget(m_grid, 1);
    layout->addWidget(buildDetailPanel());
    setCentralWidget(central);

    buildMenus();
    buildStatusBar();

    connect(m_tbl, &Dataset::currentChanged, this, &Tfrm_Main::updateCounter);
    connect(m_tbl, &Dataset::rowsReset, this, &Tfrm_Main::updateCounter);
    connect(m_tbl, &Dataset::currentChanged, this, &Tfrm_Main::showLinks);
    connect(m_tbl, &Dataset::fieldChanged, this, &Tfrm_Main::showLinks);
    updateCounter();
    showLinks();

    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, QColor(255, 218, 181));
    tips.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(tips);
    ShortcutPriority::install(this);
}

Tfrm_Main::~Tfrm_Main() = default;

QAction *Tfrm_Main::makeAction(const QString &name, const QString &caption, const QString &category,
                               const QKeySequence &shortcut, const QIcon &icon, void (Tfrm_Main::*slot)())
{
    auto *a = new QAction(icon, caption, this);
    a->setObjectName(name);
    a->setProperty("category", category);
    a->setShortcut(shortcut);
    a->setToolTip(caption);
    a->setStatusTip(caption);
    if (slot)
        connect(a, &QAction::triggered, this, slot);
    addAction(a);
    m_actions.insert(name, a);
    return a;
}

void Tfrm_Main::createActions()
{
    const QString places = QStringLiteral("Ügyfelek");
    makeAction(QStringLiteral("aUj"), QStringLiteral("Új sor"), places, Qt::Key_Insert, icon(IconId::New), &Tfrm_Main::newPlace);
    makeAction(QStringLiteral("aSzerkeszt"), QStringLiteral("Szerkeszt"), places, Qt::Key_F2, icon(IconId::Edit),
               &Tfrm_Main::editPlace);
    makeAction(QStringLiteral("aTorol"), QStringLiteral("Töröl"), places, QKeySequence(Qt::CTRL | Qt::Key_Delete),
               icon(IconId::Delete), &Tfrm_Main::deletePlace);
    connect(makeAction(QStringLiteral("aFrissit"), QStringLiteral("Frissít"), places, Qt::Key_F5, icon(IconId::Refresh), nullptr),
            &QAction::triggered, this, [this] {
                if (!m_tbl->refresh())
                    HibaUzenet(m_tbl->lastError(), this);
            });
    connect(makeAction(QStringLiteral("aKeres"), QStringLiteral("Keresés"), places, QKeySequence(Qt::CTRL | Qt::Key_F),
                       icon(IconId::Search), nullptr),
            &QAction::triggered, this, [this] {
                m_search->selectAll();
                m_search->setFocus();
            });
    makeAction(QStringLiteral("aLevelNeki"), QStringLiteral("Levelet neki..."), places, QKeySequence(Qt::CTRL | Qt::Key_L),
               icon(IconId::Mail), &Tfrm_Main::writeToContact);
    connect(makeAction(QStringLiteral("aBezar"), QStringLiteral("Bezár"), places, {}, icon(IconId::Close), nullptr),
            &QAction::triggered, this, &QWidget::close);

    m_orders = new QActionGroup(this);
    m_orders->setExclusive(true);
    for (const OrderDef &o : kOrders) {
        QAction *a = makeAction(QString::fromLatin1(o.action), QString::fromUtf8(o.caption), places, {}, QIcon(), nullptr);
        a->setCheckable(true);
        a->setData(QString::fromLatin1(o.field));
        a->setProperty("status", QString::fromUtf8(o.status));
        m_orders->addAction(a);
    }
    m_actions.value(QStringLiteral("aSorrendSorszam"))->setChecked(true);
    connect(m_orders, &QActionGroup::triggered, this, &Tfrm_Main::chooseOrder);

    connect(makeAction(QStringLiteral("aFoglalas"), QStringLiteral("Foglalások"), QStringLiteral("Eszközök"), Qt::Key_F4,
                       icon(IconId::Bookings), nullptr),
            &QAction::triggered, this, [this] {
                // An empty register has no place whose bookings could be listed.
                if (m_tbl->isOpen() && !m_tbl->isEmpty() && !m_tbl->isEditing())
                    FoglalNyit(m_db, *m_tbl, this);
            });

    const QString masterData = QStringLiteral("Törzsadatok");
    connect(makeAction(QStringLiteral("aTorzsTerulet"), QStringLiteral("Területek"), masterData, {}, QIcon(), nullptr),
            &QAction::triggered, this, [this] { TorzsTeruletNyit(m_db, -1, false, this); });
    // The menu item reads differently from the action's own caption, kept as its hint.
    QAction *types = makeAction(QStringLiteral("aTorzsTipus"), QStringLiteral("Szálláshely típusok"), masterData, {},
                                QIcon(), nullptr);
    types->setToolTip(QStringLiteral("Ügyfél típusok"));
    types->setStatusTip(QStringLiteral("Ügyfél típusok"));
    connect(types, &QAction::triggered, this, [this] { TorzsTipusNyit(m_db, -1, false, this); });
    connect(makeAction(QStringLiteral("aTorzsFizmod"), QStringLiteral("Fizetési módok"), masterData, {}, QIcon(), nullptr),
            &QAction::triggered, this, [this] { TorzsFiztipNyit(m_db, -1, false, this); });
    connect(makeAction(QStringLiteral("aTorzsMegrendelo"), QStringLiteral("Megrendelők"), masterData, {}, QIcon(), nullptr),
            &QAction::triggered, this, [this] { TorzsFoglaloNyit(m_db, -1, false, this); });

    connect(makeAction(QStringLiteral("aFelhaszn"), QStringLiteral("Felhasználók"), QStringLiteral("Rendszer"), {},
                       icon(IconId::Users), nullptr),
            &QAction::triggered, this, [this] { FelhasznaloNyit(m_db, this); });
    connect(makeAction(QStringLiteral("aBeallit"), QStringLiteral("Beállítások"), QStringLiteral("Rendszer"), {},
                       icon(IconId::Settings), nullptr),
            &QAction::triggered, this, [this] {
                Tfrm_Beallit dialog(this);
                dialog.exec();
            });
}

QWidget *Tfrm_Main::buildTopBand()
{
    auto *band = new QWidget;
    band->setFixedHeight(56);
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(4, 2, 4, 2);
    auto *picture = new QLabel(band);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setPixmap(logoPixmap(48));
    row->addWidget(picture);

    auto *bars = new QVBoxLayout;
    bars->setSpacing(0);
    auto *menuBar = new QToolBar(band);
    menuBar->setObjectName(QStringLiteral("menuToolBar"));
    menuBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *iconBar = new QToolBar(band);
    iconBar->setObjectName(QStringLiteral("iconToolBar"));
    iconBar->setIconSize(QSize(20, 20));
    for (const char *name : {"aFrissit", "|", "aBeallit", "|", "aBezar"}) {
        if (name[0] == '|')
            iconBar->addSeparator();
        else if (QAction *a = action(QString::fromLatin1(name)))
            iconBar->addAction(a);
    }
    bars->addWidget(menuBar);
    bars->addWidget(iconBar);
    row->addLayout(bars, 1);
    return band;
}

QWidget *Tfrm_Main::buildSearchBar()
{
    auto *bar = new QToolBar;
    bar->setObjectName(QStringLiteral("searchToolBar"));
    bar->setIconSize(QSize(20, 20));
    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("Edit1"));
    m_search->setFixedWidth(109);
    look::makeFindBox(m_search);
    m_search->setToolTip(QStringLiteral("Sorrend szerinti keresés"));
    m_search->setStatusTip(QStringLiteral("Sorrend szerinti keresés"));
    connect(m_search, &QLineEdit::textChanged, this, &Tfrm_Main::quickSearch);
    bar->addWidget(m_search);
    bar->addSeparator();
    bar->addAction(action(QStringLiteral("aKeres")));
    bar->addSeparator();

    auto *orderButton = new QToolButton(bar);
    orderButton->setObjectName(QStringLiteral("orderButton"));
    orderButton->setIcon(icon(IconId::Order));
    orderButton->setToolTip(QStringLiteral("Sorrend"));
    orderButton->setPopupMode(QToolButton::InstantPopup);
    auto *orderMenu = new QMenu(orderButton);
    orderMenu->addActions(m_orders->actions());
    orderButton->setMenu(orderMenu);
    bar->addWidget(orderButton);
    bar->addSeparator();
    for (const char *name : {"aUj", "aSzerkeszt", "aTorol", "|", "aLevelNeki", "|", "aFoglalas"}) {
        if (name[0] == '|')
            bar->addSeparator();
        else if (QAction *a = action(QString::fromLatin1(name)))
            bar->addAction(a);
    }
    return bar;
}

QWidget *Tfrm_Main::buildDetailPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("detailPanel"));
    panel->setFixedHeight(182);
    m_detail = new DataBinder(m_tbl, this);

    auto value = [this](const char *field, bool bold = false) {
        return m_detail->valueLabel(QString::fromLatin1(field), bold);
    };
    auto link = [this](const char *field) {
        auto *l = new QLabel;
        l->setObjectName(QStringLiteral("lnk_") + QString::fromLatin1(field));
        l->setCursor(Qt::PointingHandCursor);
        l->setTextFormat(Qt::RichText);
        const QString f = QString::fromLatin1(field);
        connect(l, &QLabel::linkActivated, this, [this, f] { openLink(f); });
        m_links.append({l, f});
        return l;
    };
    auto box = [](const QString &title) {
        auto *g = new QGroupBox(title);
        auto *grid = new QGridLayout(g);
        grid->setContentsMargins(6, 2, 6, 2);
        grid->setVerticalSpacing(0);
        grid->setHorizontalSpacing(6);
        return std::pair{g, grid};
    };

    auto [general, g1] = box(QStringLiteral("Általános"));
    g1->addWidget(value("ugyfel_nev", true), 0, 0, 1, 4);
    g1->addWidget(look::captionLabel(QStringLiteral("ssz.")), 1, 0);
    g1->addWidget(value("sorszam"), 1, 1);
    g1->addWidget(look::captionLabel(QStringLiteral("ter.")), 1, 2);
    g1->addWidget(value("terulet_nev"), 1, 3);
    g1->setColumnStretch(3, 1);

    auto addressBox = [&](const QString &title, const char *country, const char *postcode, const char *city,
                          const char *street) {
        auto [g, grid] = box(title);
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(value(country));
        line->addWidget(value(postcode));
        line->addWidget(value(city), 1);
        grid->addLayout(line, 0, 0, 1, 2);
        grid->addWidget(look::captionLabel(QStringLiteral("cím")), 1, 0);
        grid->addWidget(value(street), 1, 1);
        grid->setColumnStretch(1, 1);
        return g;
    };
    auto *address = addressBox(QStringLiteral("Cím adatok"), "cim_orszag", "cim_irsz", "cim_varos", "cim_cim");
    auto *mailing = addressBox(QStringLiteral("Levelezési cím"), "lev_orszag", "lev_irsz", "lev_varos", "lev_cim");

    auto personBox = [&](const QString &title, const QString &nameCaption, const char *name, const char *mobile,
                         const char *mobile2, const char *phone, const char *fax, const char *mail) {
        auto [g, grid] = box(title);
        grid->addWidget(look::captionLabel(nameCaption), 0, 0);
        grid->addWidget(value(name), 0, 1, 1, 3);
        grid->addWidget(look::captionLabel(QStringLiteral("mobil 1.")), 1, 0);
        grid->addWidget(value(mobile), 1, 1);
        grid->addWidget(look::captionLabel(QStringLiteral("mobil 2.")), 1, 2);
        grid->addWidget(value(mobile2), 1, 3);
        grid->addWidget(look::captionLabel(QStringLiteral("telefon")), 2, 0);
        grid->addWidget(value(phone), 2, 1);
        grid->addWidget(look::captionLabel(QStringLiteral("fax")), 2, 2);
        grid->addWidget(value(fax), 2, 3);
        grid->addWidget(look::captionLabel(QStringLiteral("email")), 3, 0);
        grid->addWidget(link(mail), 3, 1, 1, 3);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 1);
        return g;
    };
    auto *contact = personBox(QStringLiteral("Kapcsolattartó"), QStringLiteral("kapcsolattartó"), "kapcsolat", "kapcs_mobil",
                              "kapcs_mobil2", "kapcs_telefon", "kapcs_fax", "kapcs_emil");
    auto *owner = personBox(QStringLiteral("Tulajdonos"), QStringLiteral("tulajdonos"), "tulajdonos", "tul_mobil",
                            "tul_mobil2", "tul_telefon", "tul_fax", "tul_emil");

    auto [other, g6] = box(QStringLiteral("Egyebek"));
    other->setObjectName(QStringLiteral("grpEgyebek"));
    g6->addWidget(look::captionLabel(QStringLiteral("bankszámla")), 0, 0);
    g6->addWidget(value("bankszamla"), 0, 1, 1, 3);
    g6->addWidget(look::captionLabel(QStringLiteral("létszám")), 1, 0);
    g6->addWidget(value("letszam"), 1, 1);
    g6->addWidget(look::captionLabel(QStringLiteral("ü.csekk")), 1, 2);
    g6->addWidget(value("udulesicsekk"), 1, 3);
    g6->addWidget(look::captionLabel(QStringLiteral("tól - ig")), 2, 0);
    auto *season = new QHBoxLayout;
    season->setSpacing(4);
    // Room for "00.00" each, so that neither end of the season is cut.
    for (const char *end : {"tol", "ig"}) {
        QLabel *l = value(end);
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("00.00 ")));
        season->addWidget(l);
        if (end[0] == 't')
            season->addWidget(new QLabel(QStringLiteral("-")));
    }
    season->addStretch();
    g6->addLayout(season, 2, 1, 1, 3);
    g6->addWidget(look::captionLabel(QStringLiteral("jutalék%")), 3, 0);
    g6->addWidget(value("jutalek", true), 3, 1);
    g6->addWidget(look::captionLabel(QStringLiteral("össz.díj")), 4, 0);
    g6->addWidget(value("ossz_dij", true), 4, 1);
    g6->addWidget(look::captionLabel(QStringLiteral("össz.jut.")), 5, 0);
    g6->addWidget(value("ossz_jut", true), 5, 1);
    g6->addWidget(link("honlap"), 6, 0, 1, 4);

    auto *services = new QPlainTextEdit;
    services->setObjectName(QStringLiteral("memoSzolgaltatas"));
    services->setReadOnly(true);
    services->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    services->setFont(look::fixedPitchFont());
    services->setFocusPolicy(Qt::ClickFocus);
    m_detail->bind(services, QStringLiteral("szolgaltatas"));

    auto *left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(general);
    left->addWidget(address);
    left->addWidget(mailing);
    auto *middle = new QVBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(contact);
    middle->addWidget(owner);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 0, 2, 2);
    row->addLayout(left, 3);
    row->addLayout(middle, 3);
    row->addWidget(other, 2);
    // The memo takes what is left at the right edge.
    row->addWidget(services, 2);
    return panel;
}

void Tfrm_Main::buildMenus()
{
    auto fill = [this](QMenu *menu, std::initializer_list<const char *> names) {
        bool pendingSeparator = false;
        for (const char *name : names) {
            if (name[0] == '|') {
                pendingSeparator = !menu->isEmpty();
                continue;
            }
            QAction *a = action(QString::fromLatin1(name));
            if (!a)
                continue; // a window not built yet has no entry
            if (pendingSeparator)
                menu->addSeparator();
            pendingSeparator = false;
            menu->addAction(a);
        }
    };

    auto *menuToolBar = findChild<QToolBar *>(QStringLiteral("menuToolBar"));
    auto addMenu = [&](const QString &title, std::initializer_list<const char *> names) {
        auto *menu = new QMenu(title, this);
        fill(menu, names);
        if (menu->isEmpty())
            return;
        auto *button = new QToolButton(menuToolBar);
        button->setText(title);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMinimumWidth(70);
        button->setAutoRaise(true);
        button->setObjectName(QStringLiteral("menu_") + title);
        menuToolBar->addWidget(button);
    };
    addMenu(QStringLiteral("Szálláshelyek"), {"aUj", "aSzerkeszt", "aTorol", "|", "aCsatolt", "aMegjegyzes", "|", "aCimke",
                                              "|", "aKeres2", "aKeres", "aSzakSzur", "|", "aLevelNeki", "aExcelbe", "|",
                                              "aBezar"});
    addMenu(QStringLiteral("Törzsadatok"), {"aTorzsTerulet", "aTorzsTipus", "aTorzsFizmod", "|", "aTorzsMegrendelo", "|",
                                            "aTorzsCimke"});
    addMenu(QStringLiteral("Nyomtatások"), {"aNyomtat", "aTeljes", "|", "aNyomMegjegyzes"});
    addMenu(QStringLiteral("Eszközök"), {"aFoglalas", "|", "aZiradadu"});
    addMenu(QStringLiteral("Rendszer"), {"aBeallit", "|", "aFelhaszn", "aSQL", "|", "aArchival"});
    addMenu(QStringLiteral("Súgó"), {"aSugo", "aDoksi", "|", "aFontos", "|", "aLevel", "aHonlap", "aDeziveva", "|", "aNevjegy"});

    m_gridMenu = new QMenu(this);
    m_gridMenu->setObjectName(QStringLiteral("gridMenu"));
    fill(m_gridMenu, {"aUj", "aSzerkeszt", "aTorol", "|", "aFoglalas", "aLevelNeki", "|", "aKeres", "aKeres2", "aSzakSzur",
                      "|", "aCsatolt", "|", "aExcelbe", "aNyomtat"});
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_gridMenu->popup(m_grid->viewport()->mapToGlobal(pos)); });
}

void Tfrm_Main::buildStatusBar()
{
    const int widths[4] = {70, 150, 200, 50};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("panel%1").arg(i));
        m_panels[i]->setFixedWidth(widths[i]);
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusBar()->addWidget(m_panels[i]);
    }
    statusBar()->setSizeGripEnabled(true);
    m_panels[1]->setText(QStringLiteral("Sorrend: Sorszám"));
}

bool Tfrm_Main::event(QEvent *event)
{
    // The hint of whatever is under the mouse goes to status panel 2.
    if (event->type() == QEvent::StatusTip) {
        m_panels[2]->setText(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void Tfrm_Main::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // Positions are the frame's, as they are stored; sizes are the window's.
    const TBeall &b = Beall();
    if (b.TeljesKep) {
        const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
        const QSize frame = frameGeometry().size() - size();
        move(0, 0);
        resize(area.right() + 1 - frame.width(), area.bottom() + 1 - frame.height());
    } else {
        move(b.Bal, b.Felul);
        resize(b.Szeles, b.Magas);
    }
    m_search->setFocus();
}

void Tfrm_Main::closeEvent(QCloseEvent *event)
{
    if (m_tbl->isEditing())
        m_tbl->cancel();
    TBeall &b = Beall();
    b.Bal = x();
    b.Felul = y();
    b.Magas = height();
    b.Szeles = width();
    QString error;
    if (!writeSettings(settingsFilePath(), &error))
        HibaUzenet(QStringLiteral("A beállítások nem menthetők ide: %1\n%2").arg(settingsFilePath(), error), this);
    m_tbl->close();
    event->accept();
}

void Tfrm_Main::updateCounter()
{
    m_panels[0]->setText(QStringLiteral("%1 / %2").arg(m_tbl->recordCount()).arg(m_tbl->recNo()));
}

void Tfrm_Main::chooseOrder(QAction *orderAction)
{
    const QString field = orderAction->data().toString();
    m_panels[1]->setText(orderAction->property("status").toString());
    Beall().SorrendMezo = field;
    m_tbl->setOrderFields({field});
}

void Tfrm_Main::quickSearch(const QString &text)
{
    if (text.isEmpty() || !m_tbl->isOpen() || m_tbl->isEditing())
        return;
    const QString field = Beall().SorrendMezo;
    if (field == QLatin1String("sorszam")) {
        // The number is converted as every whole number is, with the same message.
        int number = 0;
        try {
            number = NullInt(text.trimmed());
        } catch (const Error &e) {
            HibaUzenet(e.message(), this);
            return;
        }
        m_tbl->locate(field, number);
        return;
    }
    m_tbl->locate(field, text, Table::CaseInsensitive | Table::PartialKey);
}

void Tfrm_Main::runEditor()
{
    Tfrm_Szerkeszt editor(*m_tbl, this);
    while (editor.exec() == QDialog::Accepted) {
        if (m_tbl->post())
            return;
        // Not stored: the typing stays, to be corrected or given up.
        HibaUzenet(QStringLiteral("A szálláshely mentése nem sikerült:\n%1").arg(m_tbl->lastError()), this);
    }
    m_tbl->cancel();
}

void Tfrm_Main::newPlace()
{
    QString error;
    const std::optional<int> number = KovetkezoAzon(m_db, QStringLiteral("ugyfel"), QStringLiteral("sorszam"), &error);
    if (!number) {
        HibaUzenet(error, this);
        return;
    }
    if (!m_tbl->insert()) {
        HibaUzenet(m_tbl->lastError(), this);
        return;
    }
    m_tbl->setValue(QStringLiteral("sorszam"), *number);
    m_tbl->setValue(QStringLiteral("cim_varos"), Beall().AlapVaros.isEmpty() ? QVariant() : QVariant(Beall().AlapVaros));
    m_tbl->setValue(QStringLiteral("aktiv"), QStringLiteral("I"));
    m_tbl->setValue(QStringLiteral("udulesicsekk"), QStringLiteral("N"));
    for (const char *zero : {"jutalek", "ossz_dij", "ossz_jut"})
        m_tbl->setValue(QString::fromLatin1(zero), 0.0);
    m_tbl->setValue(QStringLiteral("letszam"), 0);
    runEditor();
}

void Tfrm_Main::editPlace()
{
    if (!m_tbl->edit()) {
        HibaUzenet(m_tbl->lastError(), this);
        return;
    }
    runEditor();
}

void Tfrm_Main::deletePlace()
{
    if (!Kerdez(QStringLiteral("Valóban töröljem a sort?"), QStringLiteral("Megerősítés"), this))
        return;
    if (!m_tbl->remove())
        HibaUzenet(m_tbl->lastError(), this);
}

void Tfrm_Main::writeToContact()
{
    const QString mail = NullStr(m_tbl->value(QStringLiteral("kapcs_emil")));
    if (mail.isEmpty()) {
        HibaUzenet(QStringLiteral("Nincs E-Mail cím megadva."), this);
        return;
    }
    Elindit(QStringLiteral("mailto:") + mail, this);
}

void Tfrm_Main::openLink(const QString &field)
{
    const QString value = NullStr(m_tbl->value(field));
    if (field == QLatin1String("honlap"))
        Elindit(value, this);
    else
        Elindit(QStringLiteral("mailto:") + value, this);
}

void Tfrm_Main::showLinks()
{
    for (const auto &[label, field] : std::as_const(m_links)) {
        const QString v = NullStr(m_tbl->value(field)).toHtmlEscaped();
        label->setText(v.isEmpty() ? QString()
                                   : QStringLiteral("<a href=\"#\" style=\"color:#0000ff;\">%1</a>").arg(v));
    }
}

} // namespace lodrin
