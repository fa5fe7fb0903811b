/*
 * Starts the register in a fixed order: application object, program folder, store, login, main
 * window. A store that does not open or a login not accepted ends the process with 0.
 */
#include "platform/Application.h"
#include "datastore/Database.h"
#include "users/LoginWindow.h"
#include "shell/MainWindow.h"
#include "report/ReportFonts.h"
#include "datastore/Seged.h"
#include "shell/Startup.h"
#include "datastore/Beall.h"

#include <QTimer>

int main(int argc, char *argv[])
{
    lodrin::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Lodrin nyilvántartás"));
    lodrin::setProgramMappa(QCoreApplication::applicationDirPath());
    lodrin::report::registerReportFonts();

    lodrin::Database db;
    if (!lodrin::openForStart(db))
        return 0;
    QString user;
    {
        lodrin::Tfrm_Login login(db);
        if (login.exec() != QDialog::Accepted)
            return 0;
        user = login.user();
    }
    int rc = 0;
    {
        // The inner block destroys the window before the store is closed.
        lodrin::Tfrm_Main window(db, user);
        window.show();
        // The login window had the keyboard; hand it to the register.
        window.raise();
        window.activateWindow();
        // The zero timer holds the action back until the event loop runs.
        if (lodrin::Beall().ErkezokBelepeskor)
            QTimer::singleShot(0, &window, [&window] { window.action(QStringLiteral("aErkezok"))->trigger(); });
        rc = app.exec();
    }
    db.close();
    return rc;
}
