#pragma once

#include "datastore/Table.h"

#include <QDialog>

class QLineEdit;

namespace lodrin {

class Database;

// The login window of the start-up. Only a successful login closes it with
// Accepted; every other way out rejects it. Each press of OK leaves one row in
// the login log `naplo`, and no one gets in while that row cannot be written.
// "Új jelszó" lets a user who knows the current password set a new one.
class Tfrm_Login : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_Login(Database &db, QWidget *parent = nullptr);
    ~Tfrm_Login() override;

    // The outcome of the last logged attempt; true exactly when the dialog accepted.
    bool isLoggedIn() const { return m_loggedIn; }
    // The login name as stored of the user who logged in; empty until then.
    QString user() const { return m_user; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    enum class Check { Failed, Passed, PassedNeedsRehash };

    // Looks up the typed user and compares the password; on success the user
    // table stands on that row. Shows the error itself when it fails.
    Check checkCredentials();
    void logIn();
    void changePassword();
    bool storePassword(const QString &plain);

    Table m_users;
    Table m_naplo;
    bool m_loggedIn = false;
    QString m_user;

    QLineEdit *m_edtFelhasznalo;
    QLineEdit *m_edtJelszo;
};

} // namespace lodrin
