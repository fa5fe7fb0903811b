#include "PeriodDialog.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace lodrin {

Tfrm_Idoszak::Tfrm_Idoszak(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Idoszak"));
    setWindowTitle(QStringLiteral("Időszak megadása"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // The month by name, whatever the process locale is.
    const QLocale hungarian(QLocale::Hungarian, QLocale::Hungary);
    auto makeEdit = [&](const QString &name) {
        auto *edit = new QDateEdit(this);
        edit->setObjectName(name);
        edit->setLocale(hungarian);
        edit->setDisplayFormat(QStringLiteral("yyyy. MMMM d."));
        edit->setCalendarPopup(true);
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
    if (!m_placed) {
        m_placed = true;
        if (QScreen *s = screen())
            move(s->availableGeometry().center() - rect().center());
    }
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
