#pragma once

#include <QColor>
#include <QObject>

class QWidget;

namespace lodrin {

// The keyboard and colour habits of every editor window: the window sees keys
// first and Enter moves the focus to the next tab stop (except in a memo),
// and the focused edit is painted light sky blue until it loses the focus.
class EditorBehaviour : public QObject
{
    Q_OBJECT
public:
    static QColor highlightColor() { return QColor(166, 202, 240); }

    // A widget with this property set to true is never highlighted.
    static constexpr const char *kNoHighlight = "lodrinNoHighlight";

    // Installs the behaviour on `window` and its controls; owned by the window.
    static EditorBehaviour *install(QWidget *window, bool enterMovesFocus = true);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EditorBehaviour(QWidget *window, bool enterMovesFocus);
    bool handles(QObject *watched) const;

    QWidget *m_window;
    bool m_enterMovesFocus;
};

} // namespace lodrin
