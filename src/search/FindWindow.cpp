/*
 * Builds the find window and turns a press of "Keres" into one call of search::keres on the given
 * dataset. KeresNyit runs the window modally; the constructor wires the buttons, showEvent places
 * the frame, and keres reads text and direction, searches and reports. The dataset is held by
 * reference and must outlive the window; its current row is the state that carries the search from
 * one press to the next.
 */
#include "search/FindWindow.h"

#include "datastore/Dataset.h"
#include "platform/Dialogs.h"
#include "platform/EditorBehaviour.h"
#include "search/Find.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace lodrin {

Tfrm_Keres::Tfrm_Keres(Dataset &places, const QPoint &corner, QWidget *parent)
    : QDialog(parent), m_places(places), m_corner(corner)
{
    setObjectName(QStringLiteral("frm_Keres"));
    setWindowTitle(QStringLiteral("Általános keresés"));

    auto *label = new QLabel(QStringLiteral("Keresendő szöveg"), this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("Edit1"));
    label->setBuddy(m_text);

    auto *group = new QGroupBox(QStringLiteral(" Irány "), this);
    group->setObjectName(QStringLiteral("rg1"));
    auto *groupLayout = new QVBoxLayout(group);
    m_irany = new QButtonGroup(this);
    const QString items[] = {QStringLiteral("Elejétől lefelé"), QStringLiteral("Lefelé"), QStringLiteral("Felfelé")};
    // The button ids 0, 1 and 2 are the values of search::KeresIrany, and keres() casts the
    // checked id back, so these captions and the enum must keep the same order.
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(items[i], group);
        radio->setObjectName(QStringLiteral("rg1_%1").arg(i));
        m_irany->addButton(radio, i);
        groupLayout->addWidget(radio);
    }
    m_irany->button(0)->setChecked(true);

    auto *search = new QPushButton(QStringLiteral("Keres"), this);
    search->setObjectName(QStringLiteral("Button1"));
    search->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("Bezár"), this);
    close->setObjectName(QStringLiteral("Button2"));
    close->setAutoDefault(false);
    connect(search, &QPushButton::clicked, this, &Tfrm_Keres::keres);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(search);
    buttons->addWidget(close);
    buttons->addStretch();
    auto *left = new QVBoxLayout;
    left->addWidget(label);
    left->addWidget(m_text);
    left->addWidget(group);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_text->setMinimumWidth(220);

    // Enter presses "Keres": only the focus colour of the editor habits.
    EditorBehaviour::install(this, false);
}

void Tfrm_Keres::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The frame is measured on the first show; later shows leave the window where the user moved
    // it. The + 1 makes the corner pixel inclusive: with corner x 1000 and a frame 300 wide the
    // left edge is 701 and the last column 1000.
    if (!m_placed) {
        m_placed = true;
        const QSize frame = frameGeometry().size();
        move(m_corner.x() - frame.width() + 1, m_corner.y() - frame.height() + 1);
    }
}

void Tfrm_Keres::keres()
{
    if (m_text->text().isEmpty()) {
        HibaUzenet(QStringLiteral("Add meg a keresendő szöveget!"), this);
        return;
    }
    // Read before the radio group is changed below, so this press still searches from the top
    // while the next one goes on from the row where it stopped.
    auto irany = search::KeresIrany(m_irany->checkedId());
    // The first press from the top goes on downwards, found or not.
    if (irany == search::KeresIrany::ElejetolLefele)
        m_irany->button(int(search::KeresIrany::Lefele))->setChecked(true);
    const Located found = search::keres(m_places, m_text->text(), irany);
    // A failed read is told apart first, so that its own message is shown and not the one about
    // reaching the end.
    if (found.isFailed())
        HibaUzenet(found.error(), this);
    else if (!found)
        InfoUzenet(QStringLiteral("A keresés elérte a tartomány elejét/végét."), this);
}

void KeresNyit(Dataset &places, const QPoint &corner, QWidget *owner)
{
    Tfrm_Keres window(places, corner, owner);
    window.exec();
}

} // namespace lodrin
