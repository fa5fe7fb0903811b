#include "Application.h"
#include "Database.h"
#include "LoginWindow.h"
#include "MainWindow.h"
#include "ReportFonts.h"
#include "Seged.h"
#include "Startup.h"

int main(int argc, char *argv[])
{
    lodrin::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Lodrin nyilvántartás"));
    lodrin::setProgramMappa(QCoreApplication::applicationDirPath());
    lodrin::report::registerReportFonts();

    lodrin::Database db;
    if (!lodrin::openForStart(db))
        return 0;
    {
        lodrin::Tfrm_Login login(db);
        if (login.exec() != QDialog::Accepted)
            return 0;
    }
    int rc = 0;
    {
        lodrin::Tfrm_Main window(db);
        window.show();
        // The login window had the keyboard; hand it to the register.
        window.raise();
        window.activateWindow();
        rc = app.exec();
    }
    db.close();
    return rc;
}
