#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace lodrin {

// Where the register is kept: the data folder's own store (one desk) or a
// PostgreSQL server (several desks) with its connection string. Offered
// when the server cannot be reached at start. OK checks the connection
// string as the start does, then writes [Server] to Lodrin.ini; a string
// that cannot be used, or a file that cannot be written, keeps the dialog
// open with the reason.
class ServerConnectionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ServerConnectionDialog(QWidget *parent = nullptr);

private:
    void store();

    QRadioButton *m_folder;
    QRadioButton *m_server;
    QLineEdit *m_connection;
};

} // namespace lodrin
