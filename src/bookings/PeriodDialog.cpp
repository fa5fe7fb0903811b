#include "bookings/PeriodDialog.h"

#include "platform/WindowPlacement.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace lodrin {
namespace {

// The locale writes month names in lower case ("március"); as a name on its
// own the month begins with a capital.
QString capitalized(const QString &name)
{
    return name.isEmpty() ? name : name.at(0).toUpper() + name.mid(1);
}

// A date edit that names its month "Március", not "március". The edit's own
// parser puts the locale's lower-case name back into the text whenever it
// reads it (it reads any case), so every text it hands out is corrected.
class MonthDateEdit : public QDateEdit
{
public:
    explicit MonthDateEdit(QWidget *parent) : QDateEdit(parent)
    {
        setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
        setDisplayFormat(QStringLiteral("yyyy. MMMM d."));
        setCalendarPopup(true);
        // The pop-up calendar names the month on its button and in its menu.
        QCalendarWidget *calendar = calendarWidget();
        auto capitalizeCalendar = [calendar] {
            if (auto *button = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"))) {
                button->setText(capitalized(button->text()));
                if (button->menu())
                    for (QAction *month : button->menu()->actions())
                        month->setText(capitalized(month->text()));
            }
        };
        connect(calendar, &QCalendarWidget::currentPageChanged, calendar, capitalizeCalendar);
        capitalizeCalendar();
    }

protected:
    QString textFromDateTime(const QDateTime &dateTime) const override
    {
        QString text = QDateEdit::textFromDateTime(dateTime);
        capitalizeMonth(text);
        return text;
    }
    QValidator::State validate(QString &input, int &position) const override
    {
        const QValidator::State state = QDateEdit::validate(input, position);
        capitalizeMonth(input);
        return state;
    }
    void fixup(QString &input) const override
    {
        QDateEdit::fixup(input);
        capitalizeMonth(input);
    }

private:
    void capitalizeMonth(QString &text) const
    {
        for (int month = 1; month <= 12; ++month) {
            const int at = int(text.indexOf(locale().monthName(month), 0, Qt::CaseInsensitive));
            if (at >= 0) {
                text[at] = text.at(at).toUpper();
                return;
            }
        }
    }
};

} // namespace

Tfrm_Idoszak::Tfrm_Idoszak(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Idoszak"));
    setWindowTitle(QStringLiteral("Időszak megadása"));
    placeOnFirstShow(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // The month by its Hungarian name, whatever the process locale is.
    auto makeEdit = [&](const QString &name) {
        auto *edit = new MonthDateEdit(this);
        edit->setObjectName(name);
        edit->setFrame(true);
        edit->setMinimumWidth(200);
        return edit;
    };
    m_from = makeEdit(QStringLiteral("dtTol"));
    m_to = makeEdit(QStringLiteral("dtIg"));

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Mégsem"), this);
    cancel->setObjectName(QStringLiteral("btnMegsem"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects too

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_from);
    layout->addWidget(m_to);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void Tfrm_Idoszak::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_from->setFocus(Qt::OtherFocusReason);
}

bool IdoszakBeker(QDate &from, QDate &to, QWidget *owner)
{
    Tfrm_Idoszak dialog(owner);
    dialog.fromEdit()->setDate(from);
    dialog.toEdit()->setDate(to);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    from = dialog.fromEdit()->date();
    to = dialog.toEdit()->date();
    return true;
}

std::pair<QDate, QDate> proposedPeriod(const QDate &today)
{
    // addMonths keeps the day, or takes the month's last day when it has fewer.
    return {today.addMonths(-1), today};
}

} // namespace lodrin
