#include "shell/SettingsDialog.h"

#include "datastore/Beall.h"
#include "platform/EditorBehaviour.h"
#include "platform/Look.h"
#include "platform/WindowPlacement.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lodrin {

Tfrm_Beallit::Tfrm_Beallit(QWidget *parent)
    : QDialog(parent), m_city(new QLineEdit(this)), m_fullScreen(new QCheckBox(QStringLiteral("Megnyitáskor teljes képernyő"), this)),
      m_folder(new QLineEdit(this))
{
    setObjectName(QStringLiteral("frm_Beallit"));
    setWindowTitle(QStringLiteral("Beállítások"));
    placeOnFirstShow(this, Placement::CentredOverOwner);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_city->setObjectName(QStringLiteral("Edit1"));
    m_fullScreen->setObjectName(QStringLiteral("CheckBox1"));
    m_folder->setObjectName(QStringLiteral("Edit2"));
    m_folder->setMinimumWidth(360);

    const TBeall &b = Beall();
    m_city->setText(b.AlapVaros);
    m_fullScreen->setChecked(b.TeljesKep);
    m_folder->setText(b.AdatMappa);

    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QHBoxLayout *buttons = look::okCancelRow(this, &ok, &cancel);
    ok->setObjectName(QStringLiteral("Button1"));
    cancel->setObjectName(QStringLiteral("Button2"));
    connect(ok, &QPushButton::clicked, this, [this] {
        TBeall &s = Beall();
        s.AlapVaros = m_city->text();
        s.TeljesKep = m_fullScreen->isChecked();
        s.AdatMappa = m_folder->text();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("alapértelmezett város"), this), 0, 0);
    grid->addWidget(m_city, 1, 0);
    grid->addWidget(m_fullScreen, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("adatbázis elérési útvonala"), this), 3, 0);
    grid->addWidget(m_folder, 4, 0);
    grid->addLayout(buttons, 5, 0);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(m_city, m_fullScreen);
    setTabOrder(m_fullScreen, m_folder);
    setTabOrder(m_folder, ok);
    setTabOrder(ok, cancel);

    EditorBehaviour::install(this);
}

void Tfrm_Beallit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_city->setFocus();
}

} // namespace lodrin
