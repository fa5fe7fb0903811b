/*
 * Paints one line of text, cut to the room there is. elide() works out the shown text and the
 * tooltip whenever the value, the size or the font changes, and paintEvent() only draws the
 * result. keepWidest() measures the least width again after a font change.
 */
#include "platform/ElidedLabel.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace lodrin {

ElidedLabel::ElidedLabel(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setValue(const QString &text)
{
    if (text == m_value)
        return;
    m_value = text;
    elide();
}

void ElidedLabel::setLink(bool link)
{
    if (link == m_link)
        return;
    m_link = link;
    QFont f = font();
    f.setUnderline(link);
    // A changed font comes back through changeEvent(), which measures the text again.
    setFont(f);
    if (link)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    // The colour changes even where the shown text stays the same, and elide() would then not
    // repaint.
    update();
}

void ElidedLabel::setWidest(const QString &widest)
{
    m_widest = widest;
    keepWidest();
}

void ElidedLabel::keepWidest()
{
    if (m_widest.isEmpty())
        return;
    const QMargins m = contentsMargins();
    // The margins are added so that contentsRect() keeps the full text width: 60 pixels with
    // margins of 2 need 64.
    setMinimumWidth(fontMetrics().horizontalAdvance(m_widest) + m.left() + m.right());
}

QSize ElidedLabel::sizeHint() const
{
    // One line of the font, and no width of its own: the value's length must not count.
    const QMargins m = contentsMargins();
    return {m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return sizeHint();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    if (m_shown.isEmpty())
        return;
    QPainter painter(this);
    const int align = Qt::AlignLeft | Qt::AlignVCenter;
    if (m_link) {
        painter.setPen(QColor(0, 0, 255));
        painter.drawText(contentsRect(), align, m_shown);
    } else {
        style()->drawItemText(&painter, contentsRect(), align, palette(), isEnabled(), m_shown, foregroundRole());
    }
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        keepWidest();
        elide();
    }
}

void ElidedLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the label before release does not count as a click.
    if (m_link && !m_shown.isEmpty() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit linkActivated();
    QWidget::mouseReleaseEvent(event);
}

void ElidedLabel::elide()
{
    // A text exactly as wide as the room fits, as the panels measure their
    // least widths (elidedText() would cut it).
    const int room = std::max(0, contentsRect().width());
    const QString shown = fontMetrics().horizontalAdvance(m_value) <= room
                              ? m_value
                              : fontMetrics().elidedText(m_value, Qt::ElideRight, room);
    // Set before the early return: two long values can be cut to the same visible text, yet each
    // needs its own tooltip.
    setToolTip(shown == m_value ? QString() : m_value);
    if (shown == m_shown)
        return;
    m_shown = shown;
    update();
}

} // namespace lodrin
