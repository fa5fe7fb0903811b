#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

namespace lodrin {

// The standard edit actions of an editor window, "Visszavon", "Kivág",
// "Másol" and "Beilleszt" (Ctrl+Z, X, C, V): each acts on the window's
// focused line edit or memo and is enabled only while it can act on it;
// with any other control focused all four are off.
class EditActions : public QObject
{
    Q_OBJECT
public:
    // The actions are added to `window`, which owns them.
    explicit EditActions(QWidget *window);

    QAction *undo() const { return m_undo; }
    QAction *cut() const { return m_cut; }
    QAction *copy() const { return m_copy; }
    QAction *paste() const { return m_paste; }

private:
    QAction *make(const char *name, const QString &caption, const QKeySequence &key);
    void follow(QWidget *focused);
    void update();

    QWidget *m_window;
    QPointer<QWidget> m_target;
    QList<QMetaObject::Connection> m_watch;
    QAction *m_undo;
    QAction *m_cut;
    QAction *m_copy;
    QAction *m_paste;
};

} // namespace lodrin
