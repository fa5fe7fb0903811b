/*
 * Filters the whole application's events, so that a key matching an enabled action of the window
 * is caught before the focused control can claim it.
 */
#include "platform/ShortcutPriority.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace lodrin {

ShortcutPriority::ShortcutPriority(QWidget *window) : QObject(window), m_window(window)
{
    qApp->installEventFilter(this);
}

void ShortcutPriority::install(QWidget *window)
{
    // The window owns the filter, which goes when the window does.
    new ShortcutPriority(window);
}

bool ShortcutPriority::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    // A dialog opened from the window is a window of its own, so its keys pass untouched.
    if (w->window() != m_window)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const QKeySequence pressed(key->keyCombination());
    for (QAction *a : m_window->actions()) {
        if (!a->isEnabled())
            continue;
        for (const QKeySequence &s : a->shortcuts()) {
            if (s.matches(pressed) == QKeySequence::ExactMatch) {
                // Not accepted: the control does not take the key, the action's shortcut does.
                event->ignore();
                return true;
            }
        }
    }
    return false;
}

} // namespace lodrin
