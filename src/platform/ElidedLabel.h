#pragma once

#include <QLabel>

namespace lodrin {

// A value of a detail panel that may be longer than its place. Its text
// never sizes it: the layout gives it a share of the panel, so a long value
// neither widens the window nor moves its neighbours. A text that does not
// fit is cut with "…" and shown whole in the tooltip.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setValue(const QString &text);
    QString value() const { return m_value; }
    // Shown as a link (blue, underlined); a click emits linkActivated().
    void setLink(bool link);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    QString m_value;
    bool m_link = false;
};

} // namespace lodrin
