/*
 * Gives the controls of one window their Enter key and focus colour through an event filter on the
 * whole application. eventFilter() drops what handles() says lies outside the window, turns a
 * plain Enter into Tab, and on focus changes swaps the palette of the widget that
 * highlightTarget() finds. The palette to return to is kept as a dynamic property on that widget,
 * so the filter itself holds no state per control.
 */
#include "platform/EditorBehaviour.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace lodrin {
namespace {

const char *const kSavedPalette = "lodrinSavedPalette";

bool isHighlightable(QWidget *w)
{
    // Read from the widget highlightTarget() returns, so for a spin box or combo box the property
    // must be on the outer widget.
    if (w->property(EditorBehaviour::kNoHighlight).toBool())
        return false;
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return !e->isReadOnly();
    if (auto *e = qobject_cast<QPlainTextEdit *>(w))
        return !e->isReadOnly();
    if (auto *e = qobject_cast<QTextEdit *>(w))
        return !e->isReadOnly();
    if (auto *e = qobject_cast<QAbstractSpinBox *>(w))
        return !e->isReadOnly();
    return qobject_cast<QComboBox *>(w) != nullptr;
}

bool isMemo(QWidget *w)
{
    return qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w);
}

// The editable widget that receives a focus event: a spin box or a combo box
// passes its focus to an inner line edit.
QWidget *highlightTarget(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QComboBox *>(p))
            return p;
        // The drop-down list of a combo box is a window of its own; stopping here keeps its
        // widgets from being taken for the combo box.
        if (p->isWindow())
            break;
    }
    return w;
}

} // namespace

EditorBehaviour::EditorBehaviour(QWidget *window, bool enterMovesFocus)
    : QObject(window), m_window(window), m_enterMovesFocus(enterMovesFocus)
{
    // Filtering at the application also covers controls added to the window later. The window is
    // the parent, so the filter ends with it.
    qApp->installEventFilter(this);
}

EditorBehaviour *EditorBehaviour::install(QWidget *window, bool enterMovesFocus)
{
    return new EditorBehaviour(window, enterMovesFocus);
}

bool EditorBehaviour::handles(QObject *watched) const
{
    auto *w = qobject_cast<QWidget *>(watched);
    return w && w != m_window && m_window->isAncestorOf(w);
}

bool EditorBehaviour::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (!m_enterMovesFocus || !handles(watched))
            break;
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the number pad carries KeypadModifier, which is ignored; with Shift, Ctrl or
        // Alt the key goes on to the widget.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            break;
        auto *w = static_cast<QWidget *>(watched);
        // The parent is tested too because a memo's viewport is its child.
        if (isMemo(w) || isMemo(w->parentWidget()))
            break;
        // While the list is open, Enter has to choose from it.
        if (auto *combo = qobject_cast<QComboBox *>(highlightTarget(w)); combo && combo->view()->isVisible())
            break;
        // As if Tab was pressed: the tab order and the tab stops apply.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // This event passes the same filter again, but as Tab, so it is not converted twice.
        QApplication::sendEvent(w, &tab);
        return true;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        if (!handles(watched))
            break;
        QWidget *w = highlightTarget(static_cast<QWidget *>(watched));
        if (!isHighlightable(w))
            break;
        if (event->type() == QEvent::FocusIn) {
            // Saved only if nothing is saved yet: a second focus-in would otherwise store the
            // highlighted palette as the original.
            if (!w->property(kSavedPalette).isValid())
                w->setProperty(kSavedPalette, QVariant::fromValue(w->palette()));
            QPalette p = w->palette();
            p.setColor(QPalette::Base, highlightColor());
            w->setPalette(p);
        } else if (w->property(kSavedPalette).isValid() && !w->hasFocus()) {
            w->setPalette(w->property(kSavedPalette).value<QPalette>());
            // Cleared so that the next focus-in saves the palette the widget has by then.
            w->setProperty(kSavedPalette, QVariant());
        }
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace lodrin
