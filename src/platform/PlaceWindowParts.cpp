/*
 * Builds the actions, tool bar, grid pop-up menu and name strip that a window is put together
 * from. The caller makes actions with windowAction(), sorts them into groups and can pass the same
 * groups to iconToolBar() and gridPopup(), so both show the same commands. What is made here gets
 * a parent, which frees it.
 */
#include "platform/PlaceWindowParts.h"

#include "platform/DataBinder.h"

#include <QAbstractItemView>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

namespace lodrin {
namespace {

// Works for tool bars and menus alike, as both offer these two calls. Separators go between groups
// only: three groups get two.
template<typename Target> void addGroups(Target *target, const QList<QList<QAction *>> &groups)
{
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (i > 0)
            target->addSeparator();
        target->addActions(groups.at(i));
    }
}

} // namespace

// The action is added to the window as well, so its shortcut works even if no tool bar or menu
// holds it.
QAction *windowAction(QWidget *window, const QString &name, const QString &caption, const QKeySequence &shortcut,
                      const QIcon &image)
{
    auto *a = new QAction(image, caption, window);
    a->setObjectName(name);
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WindowShortcut);
    a->setToolTip(caption);
    a->setStatusTip(caption);
    window->addAction(a);
    return a;
}

QToolBar *iconToolBar(QWidget *window, const QList<QList<QAction *>> &groups)
{
    auto *bar = new QToolBar(window);
    bar->setObjectName(QStringLiteral("toolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly); // the captions show as hints
    bar->setIconSize(QSize(20, 20));
    addGroups(bar, groups);
    return bar;
}

QMenu *gridPopup(QAbstractItemView *grid, const QList<QList<QAction *>> &groups)
{
    auto *menu = new QMenu(grid);
    menu->setObjectName(QStringLiteral("popup"));
    addGroups(menu, groups);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // With the menu as context object the connection ends when the menu is destroyed, so the
    // lambda never uses a dead pointer.
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
                     [grid, menu](const QPoint &pos) { menu->popup(grid->viewport()->mapToGlobal(pos)); });
    return menu;
}

QWidget *placeNameStrip(Table &places, QWidget *window)
{
    auto *strip = new QWidget(window);
    strip->setObjectName(QStringLiteral("placeStrip"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(6, 3, 6, 3);
    row->addWidget(new QLabel(QStringLiteral("szálláshely:"), strip));
    auto *name = new QLabel(strip);
    name->setObjectName(QStringLiteral("lbl_ugyfel_nev"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    (new DataBinder(&places, strip))->bind(name, QStringLiteral("ugyfel_nev"));
    // The stretch factor gives the name the width left over by the caption.
    row->addWidget(name, 1);
    return strip;
}

} // namespace lodrin
