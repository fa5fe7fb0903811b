/*
 * Lets the user choose where the register is kept and carries that choice into Beall().Server and
 * the settings file. The constructor shows the current values, and OK leads to store(), which
 * checks the string, replaces the record, writes the file and only then accepts. openForStart()
 * relies on this: after an accepted dialog it builds the store's address anew from the same
 * record. Cancel touches neither the record nor the file.
 */
#include "shell/ServerConnectionDialog.h"

#include "datastore/Beall.h"
#include "datastore/ServerSettings.h"
#include "platform/Dialogs.h"
#include "platform/EditorBehaviour.h"
#include "platform/Look.h"
#include "platform/WindowPlacement.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace lodrin {

ServerConnectionDialog::ServerConnectionDialog(QWidget *parent)
    : QDialog(parent),
      m_folder(new QRadioButton(QStringLiteral("Az adatmappában (egy munkahely)"), this)),
      m_server(new QRadioButton(QStringLiteral("PostgreSQL adatbázis-kiszolgálón (több munkahely)"), this)),
      m_connection(new QLineEdit(this))
{
    setObjectName(QStringLiteral("frm_Kiszolgalo"));
    setWindowTitle(QStringLiteral("Adatbázis-kiszolgáló"));
    placeOnFirstShow(this, Placement::CentredOverOwner);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_folder->setObjectName(QStringLiteral("rbAdatmappa"));
    m_server->setObjectName(QStringLiteral("rbKiszolgalo"));
    m_connection->setObjectName(QStringLiteral("edKapcsolat"));
    m_connection->setMinimumWidth(420);

    const ServerSettings &current = Beall().Server;
    (current.engine == SqlDialect::PostgreSQL ? m_server : m_folder)->setChecked(true);
    m_connection->setText(current.connection);
    // The setChecked() above ran before the connect below, so its signal reaches nobody and the
    // first enabled state is set by hand. The two buttons share a parent and so exclude each
    // other: watching m_server alone covers both directions.
    m_connection->setEnabled(m_server->isChecked());
    connect(m_server, &QRadioButton::toggled, m_connection, &QLineEdit::setEnabled);

    auto *hint = new QLabel(QStringLiteral("Például: host=szerver.iroda.hu dbname=lodrin user=pult1, vagy service=lodrin.\n"
                                           "Jelszót ide ne írjon: a ~/.pgpass fájlban tartsa, "
                                           "vagy a program indításkor megkérdezi."),
                            this);
    hint->setWordWrap(true);

    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QHBoxLayout *buttons = look::okCancelRow(this, &ok, &cancel);
    ok->setObjectName(QStringLiteral("btnOK"));
    cancel->setObjectName(QStringLiteral("btnMegsem"));
    // store() calls accept() itself; accept() wired here would close the dialog even on a refused
    // string.
    connect(ok, &QPushButton::clicked, this, &ServerConnectionDialog::store);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("A nyilvántartás helye"), this), 0, 0);
    grid->addWidget(m_folder, 1, 0);
    grid->addWidget(m_server, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("kapcsolat a kiszolgálóhoz"), this), 3, 0);
    grid->addWidget(m_connection, 4, 0);
    grid->addWidget(hint, 5, 0);
    grid->addLayout(buttons, 6, 0);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    EditorBehaviour::install(this);
}

void ServerConnectionDialog::store()
{
    ServerSettings chosen;
    chosen.engine = m_server->isChecked() ? SqlDialect::PostgreSQL : SqlDialect::SQLite;
    chosen.connection = m_connection->text().trimmed();
    // With the folder chosen the text goes into the record unchecked, so a half-typed string
    // cannot block the way back to the folder's own store.
    if (chosen.engine == SqlDialect::PostgreSQL) {
        const CheckedConnection checked = checkConnection(chosen.connection);
        if (!checked.error.isEmpty()) {
            HibaUzenet(QStringLiteral("A kiszolgáló kapcsolata nem használható\n%1").arg(checked.error), this);
            m_connection->setFocus();
            return;
        }
    }
    // A copy, not a reference, since the next line overwrites the record. writeSettings() is given
    // only the path, so the new values must be in the record before the call. If the folder was in
    // use and PostgreSQL with "service=lodrin" cannot be saved, the engine goes back to SQLite,
    // and a Cancel afterwards leaves the running program as it was.
    const ServerSettings previous = Beall().Server;
    Beall().Server = chosen;
    QString error;
    if (!writeSettings(settingsFilePath(), &error)) {
        Beall().Server = previous;
        HibaUzenet(QStringLiteral("A beállítások nem menthetők ide: %1\n%2")
                       .arg(QDir::toNativeSeparators(settingsFilePath()), error),
                   this);
        return;
    }
    accept();
}

} // namespace lodrin
