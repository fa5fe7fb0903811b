/*
 * Edits one user's row: the name is bound to the table, while the two password boxes are not and
 * reach the row only through validate(). That function hashes the typed password and sets it in
 * the pending row. Showing the editor clears both boxes, so nothing typed for one user is carried
 * over to the next.
 */
#include "users/UserEditor.h"

#include "platform/Application.h"
#include "platform/DataBinder.h"
#include "platform/Dialogs.h"
#include "platform/PasswordEcho.h"
#include "datastore/Password.h"
#include "datastore/Table.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace lodrin {
namespace {

const QString kIncomplete = QStringLiteral("Hiányos adat megadás");

} // namespace

Tfrm_FelhasznaloSzerkeszt::Tfrm_FelhasznaloSzerkeszt(Table &table, QWidget *parent)
    : RecordEditor(table, QStringLiteral("Felhasználó adatainak szerkesztése"), parent)
{
    setObjectName(QStringLiteral("frm_FelhasznaloSzerkeszt"));
    cancelButton()->setObjectName(QStringLiteral("btnCancel"));

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("DBEdit1"));
    binder()->bind(m_name, QStringLiteral("felhasznalo")); // stops at the column's 20 characters
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("DBEdit2"));
    m_password->setMaxLength(10);
    showStars(m_password);
    // No limit here: a longer text than the first box takes must differ from it.
    m_again = new QLineEdit(this);
    m_again->setObjectName(QStringLiteral("Edit1"));
    showStars(m_again);

    auto *fields = new QGridLayout;
    const int width = fontMetrics().averageCharWidth() * 22;
    int row = 0;
    // The captions are plain char literals with accented letters, hence the conversion from UTF-8
    // in the loop.
    for (auto [edit, text] : {std::pair{m_name, "Felhasználó"}, std::pair{m_password, "Jelszó"},
                              std::pair{m_again, "Jelszó még egyszer"}}) {
        auto *label = new QLabel(QString::fromUtf8(text), this);
        label->setBuddy(edit);
        edit->setFixedWidth(width);
        fields->addWidget(label, row, 0);
        fields->addWidget(edit, row, 1);
        ++row;
    }
    body()->addLayout(fields);
    body()->addSpacing(8);

    // The buttons were made first, by the base: put them after the boxes.
    setTabOrder(m_name, m_password);
    setTabOrder(m_password, m_again);
    setTabOrder(m_again, okButton());
    setTabOrder(okButton(), cancelButton());
    setInitialFocus(m_name);
}

// The boxes are emptied at each showing by the program, but not when the window system restores
// the window, which would lose a half-typed password.
void Tfrm_FelhasznaloSzerkeszt::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        m_password->clear();
        m_again->clear();
    }
    RecordEditor::showEvent(event);
}

// Checks run from cheap to costly, and the row is touched only when all have passed. An empty
// password is refused even if just the name was changed.
bool Tfrm_FelhasznaloSzerkeszt::validate()
{
    const QString typed = m_password->text();
    if (typed.isEmpty()) {
        HibaUzenet(kIncomplete, this);
        return false;
    }
    // The second box has no length limit, so if twelve characters are typed into both, the first
    // keeps ten and the two differ instead of being silently cut alike.
    if (typed != m_again->text()) {
        HibaUzenet(QStringLiteral("Hibás jelszó megadás"), this);
        return false;
    }
    const QString stored = password::hash(typed);
    if (stored.isEmpty()) {
        Application::reportError(QStringLiteral("A jelszó titkosítása nem sikerült."));
        return false;
    }
    // This only sets the field in the pending row; nothing is posted here.
    if (!table().setValue(QStringLiteral("jelszo"), stored)) {
        Application::reportError(table().lastError());
        return false;
    }
    return true;
}

// The engine's message is left unused: the user gets the same text as for missing data.
void Tfrm_FelhasznaloSzerkeszt::storeFailed(const QString &)
{
    // A taken name or a locked table alike; the row stays pending for a correction.
    HibaUzenet(kIncomplete, this);
}

} // namespace lodrin
