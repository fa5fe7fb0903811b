/*
 * Shows five values of the settings record for editing and puts them back on OK. The constructor
 * copies them from Beall() into the widgets, where edits stay until the OK handler copies them all
 * back and accepts; Cancel therefore has nothing to undo. The constructor also lays out the dialog
 * and fixes its tab order, and showEvent() puts the cursor into the first field.
 */
#include "shell/SettingsDialog.h"

#include "datastore/Beall.h"
#include "platform/EditorBehaviour.h"
#include "platform/Look.h"
#include "platform/WindowPlacement.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace lodrin {

Tfrm_Beallit::Tfrm_Beallit(QWidget *parent)
    : QDialog(parent), m_city(new QLineEdit(this)), m_fullScreen(new QCheckBox(QStringLiteral("Megnyitáskor teljes képernyő"), this)),
      m_folder(new QLineEdit(this)), m_arrivalDays(new QSpinBox(this)),
      m_arrivalsAtLogin(new QCheckBox(QStringLiteral("Bejelentkezés után megnyílik"), this))
{
    setObjectName(QStringLiteral("frm_Beallit"));
    setWindowTitle(QStringLiteral("Beállítások"));
    placeOnFirstShow(this, Placement::CentredOverOwner);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_city->setObjectName(QStringLiteral("Edit1"));
    m_fullScreen->setObjectName(QStringLiteral("CheckBox1"));
    m_folder->setObjectName(QStringLiteral("Edit2"));
    m_folder->setMinimumWidth(360);
    m_arrivalDays->setObjectName(QStringLiteral("ErkezokNapok"));
    // The range must come before setValue() below, which cuts a value to the range in force; a
    // spin box starts with 0 to 99. A stored 0 is thus shown as 1, and OK then stores that 1.
    m_arrivalDays->setRange(1, kMostArrivalDays);
    m_arrivalDays->setSuffix(QStringLiteral(" nap"));
    m_arrivalsAtLogin->setObjectName(QStringLiteral("ErkezokBelepeskor"));

    const TBeall &b = Beall();
    m_city->setText(b.AlapVaros);
    m_fullScreen->setChecked(b.TeljesKep);
    m_folder->setText(b.AdatMappa);
    m_arrivalDays->setValue(b.ErkezokNapok);
    m_arrivalsAtLogin->setChecked(b.ErkezokBelepeskor);

    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QHBoxLayout *buttons = look::okCancelRow(this, &ok, &cancel);
    ok->setObjectName(QStringLiteral("Button1"));
    cancel->setObjectName(QStringLiteral("Button2"));
    connect(ok, &QPushButton::clicked, this, [this] {
        TBeall &s = Beall();
        // Texts are taken as typed, without the trimming that ServerConnectionDialog::store()
        // does. A folder that does not exist is accepted too; openForStart() looks at the folder
        // at the next start.
        s.AlapVaros = m_city->text();
        s.TeljesKep = m_fullScreen->isChecked();
        s.AdatMappa = m_folder->text();
        s.ErkezokNapok = m_arrivalDays->value();
        s.ErkezokBelepeskor = m_arrivalsAtLogin->isChecked();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("alapértelmezett város"), this), 0, 0);
    grid->addWidget(m_city, 1, 0);
    grid->addWidget(m_fullScreen, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("adatbázis elérési útvonala"), this), 3, 0);
    grid->addWidget(m_folder, 4, 0);
    auto *arrivals = new QGroupBox(QStringLiteral("Érkezők"), this);
    auto *arrivalsRow = new QHBoxLayout(arrivals);
    arrivalsRow->addWidget(new QLabel(QStringLiteral("a mai naptól"), arrivals));
    // The spin box and the check box were created as children of the dialog; adding them to this
    // row makes them children of the group box.
    arrivalsRow->addWidget(m_arrivalDays);
    arrivalsRow->addSpacing(12);
    arrivalsRow->addWidget(m_arrivalsAtLogin);
    arrivalsRow->addStretch(1);
    grid->addWidget(arrivals, 5, 0);
    grid->addLayout(buttons, 6, 0);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    // Each call places its second widget right after its first, so the calls have to follow the
    // chain from front to back. A new field needs its place both here and in the grid.
    setTabOrder(m_city, m_fullScreen);
    setTabOrder(m_fullScreen, m_folder);
    setTabOrder(m_folder, m_arrivalDays);
    setTabOrder(m_arrivalDays, m_arrivalsAtLogin);
    setTabOrder(m_arrivalsAtLogin, ok);
    setTabOrder(ok, cancel);

    EditorBehaviour::install(this);
}

void Tfrm_Beallit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Done at each show and not in the constructor, so that a dialog shown again also starts at
    // the city.
    m_city->setFocus();
}

} // namespace lodrin
