/*
 * Builds the register's main window around one table and keeps the two in step. The constructor
 * opens the table, creates the named actions, then builds the bars, grid, detail panel, menus and
 * status bar, which look their actions up by name. After that the table's signals drive the
 * counter and the enabled actions, while the user's order choice and quick search act on the
 * table. The order in force is shared through Beall().SorrendMezo, and closeEvent writes the
 * window's geometry back to the settings.
 */
#include "shell/MainWindow.h"

#include "datastore/Beall.h"
#include "platform/DataGrid.h"
#include "datastore/Database.h"
#include "platform/Dialogs.h"
#include "datastore/Format.h"
#include "shell/HelpCommands.h"
#include "platform/Icons.h"
#include "platform/Look.h"
#include "places/PlaceCommands.h"
#include "places/PlaceDetailPanel.h"
#include "places/PlacesTable.h"
#include "shell/RegisterActions.h"
#include "datastore/Seged.h"
#include "platform/ShortcutPriority.h"
#include "datastore/Table.h"
#include "datastore/Version.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace lodrin {
namespace {

const QColor kInactiveRow(128, 128, 128);

// One sort order of the register. The field name travels as the action's data and the status text
// as its property, so chooseOrder() needs no lookup in this table.
struct OrderDef
{
    const char *action;
    const char *caption;
    const char *field;
    const char *status;
};

// The texts are UTF-8 and are decoded when the actions are made. A new order needs just a row
// here; the action group and the order menu follow.
const OrderDef kOrders[] = {
    {"aSorrendSorszam", "Sorrend sorszám szerint", "sorszam", "Sorrend: Sorszám"},
    {"aSorrendNev", "Sorrend név szerint", "ugyfel_nev", "Sorrend: Szálláshely"},
    {"aSorrendOrszag", "Sorrend ország szerint", "cim_orszag", "Sorrend: Ország"},
    {"aSorrendIrsz", "Sorrend irányítószám szerint", "cim_irsz", "Sorrend: Irányítószám"},
};

} // namespace

Tfrm_Main::Tfrm_Main(Database &db, const QString &user, QWidget *parent)
    : QMainWindow(parent), m_db(db), m_user(user), m_tbl(new Table(db, QStringLiteral("ugyfel"), this))
{
    setObjectName(QStringLiteral("frm_Main"));
    setWindowTitle(QStringLiteral("Lodrin"));
    setWindowIcon(QIcon(logoPixmap(64)));

    setUpPlacesTable(*m_tbl);
    // The setting, the ticked order action and the text of status panel 1 all start at sorszam.
    // They must agree, because quickSearch() searches the field named by the setting.
    Beall().SorrendMezo = QStringLiteral("sorszam");
    // A table that does not open is reported, and the window is still built; the methods below
    // therefore ask isOpen() before they rely on rows.
    if (!m_tbl->open())
        HibaUzenet(m_tbl->lastError(), this);

    // Must come before the bars and menus: fill() finds its actions by name, and buildSearchBar()
    // takes the order menu from m_orders.
    createActions();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopBand());

    auto *titleStrip = new QLabel(QStringLiteral("Lodrin V") + QString::fromLatin1(kVersion), central);
    titleStrip->setObjectName(QStringLiteral("titleStrip"));
    titleStrip->setFixedHeight(17);
    titleStrip->setContentsMargins(6, 0, 0, 0);
    QFont stripFont = titleStrip->font();
    stripFont.setBold(true);
    stripFont.setPixelSize(13);
    titleStrip->setFont(stripFont);
    titleStrip->setStyleSheet(QStringLiteral("color: navy;"));
    layout->addWidget(titleStrip);
    layout->addWidget(buildSearchBar());

    QList<DatasetModel::Column> columns;
    for (const RegisterColumn &c : registerColumns())
        columns.append({c.field, c.caption});
    m_grid = new DataGrid(m_tbl, columns, central);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setColumnShares({0.07, 0.26, 0.07, 0.12, 0.07, 0.06, 0.12, 0.06, 0.06, 0.05, 0.04}, 33);
    // The field index is looked up once, as the colour function is called with a row number for
    // the grid's rows. Rows whose aktiv is "N" are grey; others give an invalid QColor, which
    // means no colour of their own.
    const int aktiv = m_tbl->fieldIndex(QStringLiteral("aktiv"));
    m_grid->datasetModel()->setRowColor([this, aktiv](int row) {
        return m_tbl->valueAt(row, aktiv).toString() == QLatin1String("N") ? kInactiveRow : QColor();
    });
    // A double click goes through the action, so it obeys the same enabled state and closed
    // database check as the menu: a disabled action ignores trigger().
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { action(QStringLiteral("aSzerkeszt"))->trigger(); });
    layout->addWidget(m_grid, 1);
    auto *detail = new PlaceDetailPanel(*m_tbl, central);
    connect(detail, &PlaceDetailPanel::linkActivated, this,
            [this](const QString &field) { openPlaceLink(*m_tbl, field, this); });
    layout->addWidget(detail);
    setCentralWidget(central);

    // The menus need the tool bar of the top band and the grid; the status panels must exist
    // before the first updateCounter() below writes to them.
    buildMenus();
    buildStatusBar();

    // The table was opened before these connections were made, so its first state is fetched by
    // the two direct calls after them.
    for (auto signal : {&Dataset::currentChanged, &Dataset::rowsReset}) {
        connect(m_tbl, signal, this, &Tfrm_Main::updateCounter);
        connect(m_tbl, signal, this, &Tfrm_Main::updateActionStates);
    }
    connect(m_tbl, &Dataset::keysComplete, this, &Tfrm_Main::updateCounter);
    connect(m_tbl, &Dataset::stateChanged, this, &Tfrm_Main::updateActionStates);
    updateCounter();
    updateActionStates();

    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, QColor(255, 218, 181));
    tips.setColor(QPalette::ToolTipText, Qt::black);
    // This palette is shared by the tool tips of the whole application, not just this window.
    QToolTip::setPalette(tips);
    ShortcutPriority::install(this);
}

Tfrm_Main::~Tfrm_Main() = default;

void Tfrm_Main::createActions()
{
    const QString places = QStringLiteral("Ügyfelek");
    // Makes one action and files it under its name in m_actions. Adding it to the window as well
    // keeps its shortcut working when no bar or menu shows it.
    auto add = [this](const QString &name, const QString &caption, const QString &hint, const QString &category,
                      const QKeySequence &shortcut, const QIcon &image) {
        auto *a = new QAction(image, caption, this);
        a->setObjectName(name);
        a->setProperty("category", category);
        a->setShortcut(shortcut);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        addAction(a);
        m_actions.insert(name, a);
        return a;
    };
    for (const RegisterAction &row : registerActions()) {
        const QString caption = QString::fromUtf8(row.caption);
        QAction *a = add(QString::fromLatin1(row.name), caption, row.hint ? QString::fromUtf8(row.hint) : caption,
                         QString::fromUtf8(row.category), QKeySequence(QString::fromLatin1(row.shortcut)),
                         row.image ? icon(*row.image) : QIcon());
        // The function and the flag are copied into the lambda, so it does not depend on the
        // loop's row. The database is checked at each trigger, since it can be closed while the
        // window is open.
        connect(a, &QAction::triggered, this, [this, run = row.run, closedOk = row.withoutDatabase] {
            // After an archive the database stays closed until the next start.
            if (!closedOk && !m_db.isOpen()) {
                HibaUzenet(QStringLiteral("Az adatbázis le van zárva (archiválás után). "
                                          "A folytatáshoz indítsa újra a programot."),
                           this);
                return;
            }
            run(*this);
        });
        a->setCheckable(row.checkable);
        // These actions work on the current place; updateActionStates() switches them together.
        if (row.needsPlace)
            m_placeActions.append(a);
    }
    // A build without the maker's web page has no page to open.
    m_actions.value(QStringLiteral("aHonlap"))->setEnabled(hasMakerPage());

    m_orders = new QActionGroup(this);
    m_orders->setExclusive(true);
    for (const OrderDef &o : kOrders) {
        const QString caption = QString::fromUtf8(o.caption);
        QAction *a = add(QString::fromLatin1(o.action), caption, caption, places, {}, QIcon());
        a->setCheckable(true);
        a->setData(QString::fromLatin1(o.field));
        a->setProperty("status", QString::fromUtf8(o.status));
        m_orders->addAction(a);
    }
    // setChecked() does not emit triggered, so this tick does not start a sort.
    m_actions.value(QStringLiteral("aSorrendSorszam"))->setChecked(true);
    connect(m_orders, &QActionGroup::triggered, this, &Tfrm_Main::chooseOrder);
}

// Adds the named actions to a tool bar or a menu. A "|" is just remembered and becomes a separator
// when another action follows, so the names "|", a, "|", "|", b, "|" give a, one separator and b
// in an empty target. If the target already has entries, a leading "|" does separate the new ones
// from them.
template<typename Container>
void Tfrm_Main::fill(Container *target, const ActionList &list) const
{
    bool pendingSeparator = false;
    bool empty = target->actions().isEmpty();
    for (const char *name : list.names) {
        if (name[0] == '|') {
            pendingSeparator = !empty;
            continue;
        }
        QAction *a = action(QString::fromLatin1(name));
        if (!a)
            continue; // a window not built yet has no entry
        if (pendingSeparator)
            target->addSeparator();
        pendingSeparator = false;
        empty = false;
        target->addAction(a);
    }
}

// The band is made without a parent and gets one when the constructor adds it to the layout. Its
// menu tool bar stays empty here; buildMenus() fills it later.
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
    fill(iconBar, registerIconBar());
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
    fill(bar, registerFindBar());
    bar->addSeparator();

    auto *orderButton = new QToolButton(bar);
    orderButton->setObjectName(QStringLiteral("orderButton"));
    orderButton->setIcon(icon(IconId::Order));
    orderButton->setToolTip(QStringLiteral("Sorrend"));
    orderButton->setPopupMode(QToolButton::InstantPopup);
    auto *orderMenu = new QMenu(orderButton);
    // These are the same QAction objects as in m_orders, so the menu's tick follows the order
    // without further code.
    orderMenu->addActions(m_orders->actions());
    orderButton->setMenu(orderMenu);
    bar->addWidget(orderButton);
    bar->addSeparator();
    fill(bar, registerPlaceBar());
    for (const DropDown &dropDown : registerDropDowns()) {
        // The tool bar creates a button for an action when it is added, so this must follow the
        // fill() calls. An action that is not on this bar has no button, and its drop-down is
        // skipped.
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action(QString::fromLatin1(dropDown.action))));
        if (!button)
            continue;
        auto *menu = new QMenu(button);
        for (const ActionList &part : dropDown.parts) {
            // An untitled part goes straight into the menu; a titled one becomes a submenu.
            if (part.title[0] == '\0') {
                fill(menu, part);
                continue;
            }
            auto *sub = menu->addMenu(QString::fromUtf8(part.title));
            fill(sub, part);
        }
        button->setMenu(menu);
        // The button itself still triggers its action; only the arrow beside it opens the menu.
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    return bar;
}

void Tfrm_Main::buildMenus()
{
    // Found by the object name set in buildTopBand(); the two names must stay equal.
    auto *menuToolBar = findChild<QToolBar *>(QStringLiteral("menuToolBar"));
    for (const ActionList &list : registerMenus()) {
        const QString title = QString::fromUtf8(list.title);
        auto *menu = new QMenu(title, this);
        fill(menu, list);
        // A menu left without entries gets no button in the bar.
        if (menu->isEmpty())
            continue;
        auto *button = new QToolButton(menuToolBar);
        button->setText(title);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMinimumWidth(70);
        button->setAutoRaise(true);
        button->setObjectName(QStringLiteral("menu_") + title);
        menuToolBar->addWidget(button);
    }

    auto *gridMenu = new QMenu(this);
    gridMenu->setObjectName(QStringLiteral("gridMenu"));
    fill(gridMenu, registerGridMenu());
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in the coordinates of its viewport, so the viewport does
    // the mapping; the grid's own mapping would be off by its headers and frame.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this, gridMenu](const QPoint &pos) { gridMenu->popup(m_grid->viewport()->mapToGlobal(pos)); });
}

void Tfrm_Main::buildStatusBar()
{
    const int widths[4] = {70, 150, 200, 50};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("panel%1").arg(i));
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Of a fixed size, so that a new text repaints the panel alone; the
        // counter grows with its text (updateCounter()).
        m_panels[i]->setFixedSize(widths[i], m_panels[i]->sizeHint().height());
        statusBar()->addWidget(m_panels[i]);
    }
    statusBar()->setSizeGripEnabled(true);
    m_panels[1]->setText(QStringLiteral("Sorrend: Sorszám"));
}

// Returning true keeps the event from QMainWindow, which would show the hint as a temporary
// message over the status panels. An empty hint clears the panel when the mouse leaves.
bool Tfrm_Main::event(QEvent *event)
{
    // The hint of whatever is under the mouse goes to status panel 2.
    if (event->type() == QEvent::StatusTip) {
        m_panels[2]->setText(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void Tfrm_Main::setVisible(bool visible)
{
    // Sized and placed before it is shown: resized afterwards, it would be
    // laid out and painted twice.
    if (visible && !m_placed) {
        // Set once, so that hiding and showing the window again keeps the place the user gave it.
        m_placed = true;
        create(); // the platform's window, whose frame the placing needs
        placeWindow();
    }
    QMainWindow::setVisible(visible);
}

void Tfrm_Main::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Show events also come when a minimised window is restored; the focus is set on the first one
    // alone, so it is not taken from where the user was working.
    if (m_shown)
        return;
    m_shown = true;
    m_search->setFocus();
}

void Tfrm_Main::placeWindow()
{
    // Positions are the frame's, as they are stored; sizes are the window's.
    const TBeall &b = Beall();
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // What the frame adds around the window. With a work area of 1920 x 1040 and a frame adding 16
    // x 39, the window itself may take up to 1904 x 1001.
    const QSize frame = frameGeometry().size() - size();
    const int roomWidth = std::max(1, area.width() - frame.width());
    const int roomHeight = std::max(1, area.height() - frame.height());
    // The full picture is an ordinary window of the size of the work area, not a maximised one.
    if (b.TeljesKep) {
        move(area.topLeft());
        resize(roomWidth, roomHeight);
        return;
    }
    // The stored geometry may come from a larger screen or a hand-edited
    // file: the window is fitted into the work area, never left outside it.
    const QSize minimum = minimumSizeHint().expandedTo(minimumSize());
    // The lower bound is cut to the room because std::clamp needs its bounds in order: on a screen
    // smaller than the minimum size, the room wins.
    const int w = std::clamp(b.Szeles, std::min(minimum.width(), roomWidth), roomWidth);
    const int h = std::clamp(b.Magas, std::min(minimum.height(), roomHeight), roomHeight);
    // QRect::right() is the last pixel inside, hence the + 1. For an area from 0 to 1919, a width
    // of 800 and a frame of 16 the limit is 1104: a stored 3000 becomes 1104, a stored -50 becomes
    // 0. The sums are made in 64 bits so that extreme coordinates cannot overflow.
    const qint64 maxLeft = qint64(area.right()) + 1 - w - frame.width();
    const qint64 maxTop = qint64(area.bottom()) + 1 - h - frame.height();
    // When the window and its frame do not fit, the limit would lie left of or above the area; the
    // std::max keeps the bounds in order and the top left corner visible.
    move(int(std::clamp<qint64>(b.Bal, area.left(), std::max<qint64>(area.left(), maxLeft))),
         int(std::clamp<qint64>(b.Felul, area.top(), std::max<qint64>(area.top(), maxTop))));
    resize(w, h);
}

// Closing is not refused here: an edit in progress is dropped, and settings that cannot be written
// are reported before the window closes anyway.
void Tfrm_Main::closeEvent(QCloseEvent *event)
{
    if (m_tbl->isEditing())
        m_tbl->cancel();
    TBeall &b = Beall();
    // x() and y() are the frame's corner, width() and height() leave the frame out, just as
    // placeWindow() hands them to move() and resize(). Mixing the two would shift or grow the
    // window at each start.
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
    // The count is known once the key set is read to its end, a moment after
    // the first screen; until then it is not guessed.
    const QString count = m_tbl->isComplete() ? QString::number(m_tbl->recordCount()) : QStringLiteral("…");
    // Count and position become known independently, so the text may read "… / 7" before it reads
    // "120 / 7".
    const QString position = m_tbl->isPositionKnown() ? QString::number(m_tbl->recNo()) : QStringLiteral("…");
    QLabel *counter = m_panels[0];
    counter->setText(QStringLiteral("%1 / %2").arg(count, position));
    // No count is ever cut: a longer one widens the counter for good.
    if (counter->sizeHint().width() > counter->minimumWidth())
        counter->setFixedWidth(counter->sizeHint().width());
}

void Tfrm_Main::updateActionStates()
{
    // Place actions need a current place and no edit in progress. The function runs on row
    // changes, resets and state changes, so the flags follow the table.
    const bool place = m_tbl->isOpen() && !m_tbl->isEmpty() && !m_tbl->isEditing();
    for (QAction *a : std::as_const(m_placeActions))
        a->setEnabled(place);
}

void Tfrm_Main::focusQuickSearch()
{
    // With the old text selected, the next key typed replaces it.
    m_search->selectAll();
    m_search->setFocus();
}

// The action group has already moved the tick when this runs. The setting is changed after the
// table accepts the order, so on failure it still names the old field and the tick can be put back
// from it; setChecked() does not emit triggered, so this does not call the function again.
void Tfrm_Main::chooseOrder(QAction *orderAction)
{
    const QString field = orderAction->data().toString();
    if (!m_tbl->setOrderFields({field})) {
        // The register stays in the order it was in, and says so.
        for (QAction *a : m_orders->actions())
            a->setChecked(a->data().toString() == Beall().SorrendMezo);
        HibaUzenet(QStringLiteral("Nem sikerült a sorrendet megváltoztatni:\n") + m_tbl->lastError(), this);
        return;
    }
    m_panels[1]->setText(orderAction->property("status").toString());
    Beall().SorrendMezo = field;
}

// Runs at each change of the search text, so the current row follows the typing. Clearing the box
// leaves the row where it is, and an edit in progress is not disturbed by a move.
void Tfrm_Main::quickSearch(const QString &text)
{
    if (text.isEmpty() || !m_tbl->isOpen() || m_tbl->isEditing())
        return;
    const QString field = Beall().SorrendMezo;
    Located found = Located::notFound();
    if (field == QLatin1String("sorszam")) {
        // The number is converted as every whole number is, with the same message.
        int number = 0;
        try {
            // Spaces around the number are dropped, so " 12 " searches for 12. Text that NullInt
            // refuses ends here with its message and no search is made.
            number = NullInt(text.trimmed());
        } catch (const Error &e) {
            HibaUzenet(e.message(), this);
            return;
        }
        // The number must match as a whole: while 12 is typed, first 1 and then 12 is looked for.
        // The other orders search with the typed text as a partial key, ignoring case.
        found = m_tbl->locate(field, number);
    } else {
        found = m_tbl->locate(field, text, Table::CaseInsensitive | Table::PartialKey);
    }
    // Nothing matching stays silent; a search that could not read says why.
    if (found.isFailed())
        HibaUzenet(found.error(), this);
}

} // namespace lodrin
