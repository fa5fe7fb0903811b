/*
 * Asks for the filter conditions of the places table and switches that filter on or off. The
 * window keeps the chosen type and area as keys, shows only their names, and turns the ticked
 * conditions into text through search::szuroSzoveg. SzuroFeltetel runs the window and hands out
 * that text when it is accepted. SzuresValtas works as a toggle: a filtered table is released
 * without asking, an unfiltered one gets the text from the window.
 */
#include "search/FilterWindow.h"

#include "masterdata/CodeLists.h"
#include "platform/Dialogs.h"
#include "search/FilterText.h"
#include "platform/Icons.h"
#include "datastore/Table.h"
#include "platform/WindowPlacement.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

namespace lodrin {
namespace {

// A check box with its caption at the left of the box.
QCheckBox *captionLeftBox(const QString &caption, const QString &name, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setLayoutDirection(Qt::RightToLeft);
    return box;
}

// Read-only and out of the focus order: the name can change only through the choosing methods,
// which set it together with its key.
QLineEdit *nameBox(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setMinimumWidth(180);
    return edit;
}

QToolButton *chooseButton(const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(icon(IconId::Choose));
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

Tfrm_Szur::Tfrm_Szur(Database &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frm_Szur"));
    setWindowTitle(QStringLiteral("Szűrés"));
    placeOnFirstShow(this);

    m_useType = captionLeftBox(QStringLiteral("Típus"), QStringLiteral("CheckBox2"), this);
    m_typeName = nameBox(QStringLiteral("Edit2"), this);
    QToolButton *chooseTypeButton = chooseButton(QStringLiteral("BitBtn2"), this);
    m_useArea = captionLeftBox(QStringLiteral("Terület"), QStringLiteral("CheckBox1"), this);
    m_areaName = nameBox(QStringLiteral("Edit1"), this);
    QToolButton *chooseAreaButton = chooseButton(QStringLiteral("BitBtn1"), this);
    m_activeOnly = new QCheckBox(QStringLiteral("Csak aktív szálláshelyek"), this);
    m_activeOnly->setObjectName(QStringLiteral("CheckBox3"));
    // Ticked from the start, so accepting the untouched window gives "(aktiv='I')".
    m_activeOnly->setChecked(true);

    auto *ok = new QPushButton(QStringLiteral("Szűrés"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    auto *cancel = new QPushButton(QStringLiteral("Mégsem"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(chooseTypeButton, &QToolButton::clicked, this, &Tfrm_Szur::chooseType);
    connect(chooseAreaButton, &QToolButton::clicked, this, &Tfrm_Szur::chooseArea);

    auto *grid = new QGridLayout;
    grid->addWidget(m_useType, 0, 0);
    grid->addWidget(m_typeName, 0, 1);
    grid->addWidget(chooseTypeButton, 0, 2);
    grid->addWidget(m_useArea, 1, 0);
    grid->addWidget(m_areaName, 1, 1);
    grid->addWidget(chooseAreaButton, 1, 2);
    grid->addWidget(m_activeOnly, 2, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab goes from the type row to the active box and the buttons, and reaches the area row last,
    // unlike the layout on screen. Each neighbouring pair is linked, so seven widgets need six
    // calls.
    QWidget *order[] = {m_useType, chooseTypeButton, m_activeOnly, ok, cancel, m_useArea, chooseAreaButton};
    for (int i = 0; i + 1 < int(std::size(order)); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void Tfrm_Szur::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show event can come more than once, for example when a minimised window is restored. The
    // flag keeps later ones from moving the focus away from where the user left it.
    if (!m_focused) {
        m_focused = true;
        m_useType->setFocus(Qt::OtherFocusReason);
    }
}

void Tfrm_Szur::chooseType()
{
    QString name;
    const int key = TorzsTipusNyitNev(m_db, m_tipus, true, name, this);
    // -1 means that nothing was chosen; the earlier key and name both stay.
    if (key == -1)
        return;
    // Choosing does not tick the box. The key is kept, but it enters the filter only while
    // m_useType is checked.
    m_tipus = key;
    m_typeName->setText(name);
    m_activeOnly->setFocus(Qt::OtherFocusReason);
}

void Tfrm_Szur::chooseArea()
{
    QString name;
    const int key = TorzsTeruletNyitNev(m_db, m_terulet, true, name, this);
    if (key == -1)
        return;
    // As with the type, key and name change together, and m_useArea decides whether the key is
    // used.
    m_terulet = key;
    m_areaName->setText(name);
    m_activeOnly->setFocus(Qt::OtherFocusReason);
}

QString Tfrm_Szur::szuroSzoveg() const
{
    // The prefix is needed because the member of the same name hides the free function. Area comes
    // before type here, the reverse of the window; both are a bool and an int, so swapped pairs
    // would still compile.
    return search::szuroSzoveg(m_useArea->isChecked(), m_terulet, m_useType->isChecked(), m_tipus,
                               m_activeOnly->isChecked());
}

// `filterText` is written only on acceptance. True can still come with an empty text, when no box
// is ticked.
bool SzuroFeltetel(Database &db, QString &filterText, QWidget *owner)
{
    Tfrm_Szur window(db, owner);
    if (window.exec() != QDialog::Accepted)
        return false;
    filterText = window.szuroSzoveg();
    return true;
}

// The result tells whether the table is filtered afterwards, not whether the call succeeded.
bool SzuresValtas(Table &places, Database &db, QWidget *owner)
{
    if (places.isFiltered()) {
        if (!places.setFiltered(false))
            HibaUzenet(places.lastError(), owner);
        // Asks the table for its state instead of assuming it: if switching off failed and the
        // filter is still on, this returns true.
        return places.isFiltered();
    }
    QString text;
    if (!SzuroFeltetel(db, text, owner))
        return false;
    // The text has to be set before the filter is switched on. If the table refuses it, the second
    // call is not made.
    if (!places.setFilter(text) || !places.setFiltered(true)) {
        // The message is read before setFiltered(false), since that call could replace the last
        // error.
        HibaUzenet(places.lastError(), owner);
        places.setFiltered(false);
        return false;
    }
    return true;
}

} // namespace lodrin
