/*
 * Runs the maintenance program's single window; the application object is made first because
 * applicationDirPath() needs it.
 */
#include "platform/Application.h"
#include "datastore/Seged.h"
#include "maintenance/MaintenanceWindow.h"

int main(int argc, char *argv[])
{
    lodrin::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QX4 - adatbázis karbantartás"));
    lodrin::setProgramMappa(QCoreApplication::applicationDirPath());

    lodrin::Tfrm_Upd_Main window;
    window.show();
    return app.exec();
}
