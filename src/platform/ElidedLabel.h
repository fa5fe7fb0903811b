#pragma once

#include <QWidget>

namespace lodrin {

// A value of a detail panel that may be longer than its place. It paints its
// own text, and its size hints never depend on it: the layout gives it a
// share of the panel, so a long value neither widens the window nor moves
// its neighbours, and a new value repaints this label alone, once (no
// layout runs again). A text that does not fit is cut with "…" and shown
// whole in the tooltip.
class ElidedLabel : public QWidget
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setValue(const QString &text);
    QString value() const { return m_value; }
    // What the label shows: the value, or its start cut with "…".
    QString text() const { return m_shown; }
    // Shown as a link (blue, underlined); a click emits linkActivated().
    void setLink(bool link);
    // For numbers and codes: never cut unless longer than `widest`, their
    // widest usual value, which the label's least width keeps room for.
    void setWidest(const QString &widest);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void linkActivated();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void elide();
    void keepWidest();

    QString m_value;
    QString m_shown;
    QString m_widest;
    bool m_link = false;
};

} // namespace lodrin
