/*
 * Sets up fonts, colours and small widget groups that windows share. The functions keep no state:
 * they either restyle a widget passed in or return a new one for the caller to place.
 * layOutEditor() builds on okCancelRow() and hands both buttons back through its pointers, so the
 * caller can connect them.
 */
#include "platform/Look.h"

#include <QDateEdit>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lodrin::look {
namespace {

// QDateEdit's own version moves between the date's sections; calling QWidget's directly moves the
// focus to the next widget instead.
class DatePicker : public QDateEdit
{
public:
    using QDateEdit::QDateEdit;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

} // namespace

QFont fixedPitchFont()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Families are tried in order, so the system's font serves only when the two named ones are
    // absent.
    f.setFamilies({QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono"), f.family()});
    return f;
}

QLabel *captionLabel(const QString &text)
{
    // Has no parent yet; the layout or widget it is added to takes it over.
    auto *l = new QLabel(text);
    QFont f = l->font();
    // A 10 point font becomes 8.5 points.
    f.setPointSizeF(f.pointSizeF() * 0.85);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(110, 110, 110));
    l->setPalette(p);
    return l;
}

void makeFindBox(QLineEdit *edit)
{
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, QColor(192, 220, 192));
    edit->setPalette(p);
    QFont f = edit->font();
    f.setBold(true);
    edit->setFont(f);
}

QDateEdit *datePicker(const QString &objectName, QWidget *parent)
{
    auto *picker = new DatePicker(parent);
    picker->setObjectName(objectName);
    picker->setCalendarPopup(false);
    picker->setDisplayFormat(QStringLiteral("yyyy. MM. dd."));
    picker->setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
    return picker;
}

QHBoxLayout *okCancelRow(QWidget *parent, QPushButton **ok, QPushButton **cancel)
{
    *ok = new QPushButton(QStringLiteral("OK"), parent);
    (*ok)->setObjectName(QStringLiteral("btnOK"));
    *cancel = new QPushButton(QStringLiteral("Mégsem"), parent);
    (*cancel)->setObjectName(QStringLiteral("btnMegsem"));
    // A click discards at once: it does not first take the focus, which would
    // check (and might refuse) the text being typed.
    (*cancel)->setFocusPolicy(Qt::TabFocus);
    auto *row = new QHBoxLayout;
    row->addStretch();
    // Push buttons inside a QDialog are auto-default unless told otherwise, so this has to be
    // switched off explicitly for both.
    for (QPushButton *b : {*ok, *cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        row->addWidget(b);
    }
    return row;
}

void layOutEditor(QWidget *window, QWidget *body, QPushButton **ok, QPushButton **cancel)
{
    QHBoxLayout *buttons = okCancelRow(window, ok, cancel);
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(body);
    layout->addLayout(buttons);
    // Holds the window at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace lodrin::look
