#pragma once

#include <QObject>

class QWidget;

namespace lodrin {

// Makes the shortcuts of a window's actions win over the keys that its
// controls would otherwise keep for themselves (Ctrl+Del in an edit, Enter
// in a grid), as the windows of this program have always behaved.
class ShortcutPriority : public QObject
{
    Q_OBJECT
public:
    static void install(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ShortcutPriority(QWidget *window);
    QWidget *m_window;
};

} // namespace lodrin
