#include "platform/ElidedLabel.h"

#include <QEvent>

#include <algorithm>

namespace lodrin {

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setTextFormat(Qt::PlainText);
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
    m_link = link;
    setTextFormat(link ? Qt::RichText : Qt::PlainText);
    if (link)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    elide();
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

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        elide();
}

void ElidedLabel::elide()
{
    // A text exactly as wide as the room fits, as the panels measure their
    // least widths (elidedText() would cut it).
    const int room = std::max(0, contentsRect().width());
    const QString shown = fontMetrics().horizontalAdvance(m_value) <= room
                              ? m_value
                              : fontMetrics().elidedText(m_value, Qt::ElideRight, room);
    setToolTip(shown == m_value ? QString() : m_value);
    const QString text = !m_link || shown.isEmpty()
                             ? shown
                             : QStringLiteral("<a href=\"#\" style=\"color:#0000ff;\">%1</a>").arg(shown.toHtmlEscaped());
    if (text == QLabel::text())
        return;
    // The size hints never depend on the text, so the new text repaints this
    // label alone. QLabel::setText() would ask the layouts up to the window to
    // run again (a row move changes every value of a panel); updateGeometry()
    // is a no-op for an explicitly hidden widget, so the label says it is one
    // for that call. It stays visible and is repainted all the same.
    const bool hidden = isHidden();
    setAttribute(Qt::WA_WState_Hidden, true);
    QLabel::setText(text);
    setAttribute(Qt::WA_WState_Hidden, hidden);
    // A selectable or linked text lays itself out at its first paint, and
    // that asks for a second paint; laid out now, one paint shows it.
    QLabel::heightForWidth(contentsRect().width());
}

} // namespace lodrin
