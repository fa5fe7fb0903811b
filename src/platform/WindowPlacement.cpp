/*
 * Waits for a window's first show with a one-time event filter, then centres its frame on the
 * screen or on the owner's window.
 */
#include "platform/WindowPlacement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace lodrin {
namespace {

class FirstShowPlacer : public QObject
{
public:
    FirstShowPlacer(QWidget *window, Placement placement) : QObject(window), m_placement(placement)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Spontaneous show events come from the window system, as when a minimised window is
        // restored, and must not use up the placement.
        if (event->type() != QEvent::Show || event->spontaneous())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        QRect area;
        if (m_placement == Placement::CentredOverOwner && window->parentWidget())
            area = window->parentWidget()->window()->geometry();
        else if (QScreen *s = window->screen())
            area = s->availableGeometry();
        if (area.isValid())
            centreFrame(window, area);
        window->removeEventFilter(this);
        // Deferred, because this object's own filter is still running.
        deleteLater();
        return false;
    }

private:
    Placement m_placement;
};

} // namespace

void placeOnFirstShow(QWidget *window, Placement placement)
{
    new FirstShowPlacer(window, placement);
}

void centreFrame(QWidget *window, const QRect &area)
{
    // On a 1920 x 1040 area at 0,0 an 800 x 600 frame lands at 560,220.
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

} // namespace lodrin
