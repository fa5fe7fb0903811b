/*
 * Asks for a user name and password, checks them against the user table and records each attempt
 * to log in. logIn() opens the log row first, has checkCredentials() compare the typed data, posts
 * the outcome and only then accepts the dialog. changePassword() goes through the same check, and
 * both hand a new hash to storePassword(), which writes to the row the check left current. The
 * user table therefore has to stay open and unmoved between check and store; it is opened after
 * showing, or by the check itself, and closed on hiding.
 */
#include "users/LoginWindow.h"

#include "platform/Application.h"
#include "datastore/Database.h"
#include "platform/Dialogs.h"
#include "platform/EditorBehaviour.h"
#include "datastore/Password.h"
#include "platform/PasswordEcho.h"
#include "datastore/Seged.h"
#include "platform/WindowPlacement.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace lodrin {
namespace {

const QString kInvalid = QStringLiteral("Érvénytelen felhasználó, vagy jelszó");

} // namespace

Tfrm_Login::Tfrm_Login(Database &db, QWidget *parent)
    : QDialog(parent), m_users(db, QStringLiteral("felhasznalo")), m_naplo(db, QStringLiteral("naplo"))
{
    setObjectName(QStringLiteral("frm_Login"));
    setWindowTitle(QStringLiteral("Belépés azonosítás"));
    placeOnFirstShow(this);
    m_users.setOrderFields({QStringLiteral("felhasznalo")});

    m_edtFelhasznalo = new QLineEdit(this);
    m_edtFelhasznalo->setObjectName(QStringLiteral("edtFelhasznalo"));
    m_edtFelhasznalo->setMaxLength(20);
    m_edtJelszo = new QLineEdit(this);
    m_edtJelszo->setObjectName(QStringLiteral("edtJelszo"));
    showStars(m_edtJelszo);

    auto *lblFelhasznalo = new QLabel(QStringLiteral("Felhasználó"), this);
    lblFelhasznalo->setBuddy(m_edtFelhasznalo);
    auto *lblJelszo = new QLabel(QStringLiteral("Jelszó"), this);
    lblJelszo->setBuddy(m_edtJelszo);

    auto *btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    auto *btnUjJelszo = new QPushButton(QStringLiteral("Új jelszó"), this);
    btnUjJelszo->setObjectName(QStringLiteral("btnUjJelszo"));
    auto *btnMegsem = new QPushButton(QStringLiteral("Mégsem"), this);
    btnMegsem->setObjectName(QStringLiteral("btnMegsem"));
    // Enter moves the focus as Tab does: no button is the dialog's default.
    for (QPushButton *b : {btnOK, btnUjJelszo, btnMegsem})
        b->setAutoDefault(false);

    auto *fields = new QGridLayout;
    fields->addWidget(lblFelhasznalo, 0, 0);
    fields->addWidget(m_edtFelhasznalo, 0, 1);
    fields->addWidget(lblJelszo, 1, 0);
    fields->addWidget(m_edtJelszo, 1, 1);
    fields->setColumnMinimumWidth(1, 180);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnUjJelszo);
    buttons->addWidget(btnMegsem);
    auto *main = new QVBoxLayout(this);
    main->addLayout(fields);
    main->addSpacing(8);
    main->addLayout(buttons);
    // The dialog takes the size its contents ask for and cannot be resized by the user.
    main->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(m_edtFelhasznalo, m_edtJelszo);
    setTabOrder(m_edtJelszo, btnOK);
    setTabOrder(btnOK, btnUjJelszo);
    setTabOrder(btnUjJelszo, btnMegsem);
    m_edtFelhasznalo->setFocus();

    connect(btnOK, &QPushButton::clicked, this, &Tfrm_Login::logIn);
    connect(btnUjJelszo, &QPushButton::clicked, this, &Tfrm_Login::changePassword);
    connect(btnMegsem, &QPushButton::clicked, this, &QDialog::reject);

    EditorBehaviour::install(this);
}

Tfrm_Login::~Tfrm_Login() = default;

void Tfrm_Login::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; only a showing by the program itself opens the table.
    if (!event->spontaneous()) {
        // Opened once the window is up: a box run from inside the showing
        // would let the platform's first, default size of the window win
        // over its fixed one.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The call is queued, so by the time it runs the dialog may be hidden again or a
                // check may already have opened the table; in either case nothing is left to do.
                if (isVisible() && !m_users.isOpen() && !m_users.open())
                    Application::reportError(m_users.lastError());
            },
            Qt::QueuedConnection);
    }
    QDialog::showEvent(event);
}

// Accepting and rejecting both hide the dialog, so this is where the user table is released, after
// any edit still pending has been dropped. user() keeps working afterwards because m_user holds
// its own copy of the name.
void Tfrm_Login::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous()) {
        m_users.cancel();
        m_users.close();
    }
    QDialog::hideEvent(event);
}

Tfrm_Login::Check Tfrm_Login::checkCredentials()
{
    // The opening after the window was shown may have failed or not have run yet, so each check
    // tries once more. A failure here is reported as such and not as a wrong password.
    if (!m_users.isOpen() && !m_users.open()) {
        Application::reportError(m_users.lastError());
        return Check::Failed;
    }
    Check result = Check::Failed;
    const QString name = m_edtFelhasznalo->text();
    // The whole name, case counting, nothing trimmed; an empty box names no one.
    const Located found = name.isEmpty() ? Located::notFound() : m_users.locate(QStringLiteral("felhasznalo"), name);
    if (found.isFailed()) {
        // Not a wrong name or password: the users could not be read.
        HibaUzenet(found.error(), this);
        return Check::Failed;
    }
    if (found) {
        // A match that needs a rehash is kept apart from a plain one so that logIn() can renew the
        // stored form; for changePassword() the two count the same, as it stores a new hash
        // anyway.
        switch (password::verify(NullStr(m_users.value(QStringLiteral("jelszo"))), m_edtJelszo->text())) {
        case password::Check::NoMatch:
            break;
        case password::Check::Match:
            result = Check::Passed;
            break;
        case password::Check::MatchNeedsRehash:
            result = Check::PassedNeedsRehash;
            break;
        }
    }
    // One message for an unknown user and a wrong password alike.
    if (result == Check::Failed)
        HibaUzenet(kInvalid, this);
    return result;
}

void Tfrm_Login::logIn()
{
    // The attempt is logged before anything else: no login without its log row.
    if (!m_naplo.open() || !m_naplo.insert()) {
        const QString message = m_naplo.lastError();
        m_naplo.close();
        Application::reportError(message);
        return;
    }
    // The name goes into the log as typed, so attempts under unknown names are recorded too.
    m_naplo.setValue(QStringLiteral("felhasznalo"), m_edtFelhasznalo->text());
    m_naplo.setValue(QStringLiteral("datum"), QDateTime::currentDateTime());

    // The log row is still pending while the check runs and while its message box is open; it is
    // posted once the outcome is known.
    const Check check = checkCredentials();
    const bool passed = check != Check::Failed;
    // An attempt that failed because the users could not be read is also logged as "N", since the
    // check returns Failed for it.
    m_naplo.setValue(QStringLiteral("sikeres"), passed ? QStringLiteral("I") : QStringLiteral("N"));
    // If the row cannot be posted, the function returns before m_loggedIn is set, so even a
    // correct password does not get in.
    if (!m_naplo.post()) {
        // The message is copied first, so the calls that clean up cannot replace it.
        const QString message = m_naplo.lastError();
        m_naplo.cancel();
        m_naplo.close();
        Application::reportError(message);
        return;
    }
    m_naplo.close();

    m_loggedIn = passed;
    if (!passed)
        return;
    // Taken from the row, not from the box, and before accept(), because hiding the dialog closes
    // the table.
    m_user = NullStr(m_users.value(QStringLiteral("felhasznalo")));
    // A password still kept readable (or hashed with weaker settings) is
    // stored again in the current form. Failing that does not undo the login
    // already logged: the next login tries again.
    if (check == Check::PassedNeedsRehash)
        storePassword(m_edtJelszo->text());
    accept();
}

// Changing the password writes no log row and does not log in: the dialog stays open, and OK then
// has to be pressed with the new password.
void Tfrm_Login::changePassword()
{
    if (checkCredentials() == Check::Failed)
        return;
    QString first;
    if (!BekerSzoveg(QStringLiteral("Jelszó megadása"), QStringLiteral("Add meg az új jelszót"), QString(), true,
                     first, this))
        return;
    QString second;
    if (!BekerSzoveg(QStringLiteral("Megerősítés"), QStringLiteral("Add újra az új jelszót"), QString(), true,
                     second, this))
        return;
    // Two empty entries are equal and get past this comparison, so the next one catches them; a
    // single empty entry is already reported here as a mismatch.
    if (first != second) {
        HibaUzenet(QStringLiteral("A megadott jelszavak nem egyezőek"), this);
        return;
    }
    if (first.isEmpty()) {
        HibaUzenet(QStringLiteral("Hiányos adat megadás"), this);
        return;
    }
    if (storePassword(first))
        InfoUzenet(QStringLiteral("Jelszó változtatás kész."), this);
}

// Needs m_users to stand on the user's row, as it does after a successful checkCredentials().
// Returns false once the error has been reported.
bool Tfrm_Login::storePassword(const QString &plain)
{
    const QString hashed = password::hash(plain);
    if (hashed.isEmpty()) {
        Application::reportError(QStringLiteral("A jelszó titkosítása nem sikerült."));
        return false;
    }
    // m_users stands on the row the credential check found.
    if (!m_users.edit() || !m_users.setValue(QStringLiteral("jelszo"), hashed) || !m_users.post()) {
        const QString message = m_users.lastError();
        m_users.cancel();
        Application::reportError(message);
        return false;
    }
    return true;
}

} // namespace lodrin
