#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QString>

class QAbstractItemView;
class QAction;
class QMenu;
class QToolBar;
class QWidget;

namespace lodrin {

class Table;

// The pieces that the windows over one place's rows (its bookings, notes
// and documents) and their editors build alike.

// An action of `window` with its caption as hint; its shortcut works
// anywhere in the window.
QAction *windowAction(QWidget *window, const QString &name, const QString &caption, const QKeySequence &shortcut,
                      const QIcon &image);

// The window's icon bar ("toolBar"): the groups in order, a separator
// between two groups; the captions show as hints.
QToolBar *iconToolBar(QWidget *window, const QList<QList<QAction *>> &groups);

// The grid's pop-up menu ("popup"), the groups separated as on the bar.
QMenu *gridPopup(QAbstractItemView *grid, const QList<QList<QAction *>> &groups);

// "szálláshely:" and the place's name in bold ("lbl_ugyfel_nev"), following
// the register's current row, so a renamed place shows its new name.
QWidget *placeNameStrip(Table &places, QWidget *window);

} // namespace lodrin
