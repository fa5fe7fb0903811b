#include "SeamGuard.h"

#include "Dialogs.h"
#include "GuiTest.h"
#include "Launcher.h"
#include "Mail.h"
#include "ReportPrinting.h"

namespace lodrin::test {

void switchSeamsOff()
{
    stopWaiting();
    DialogSeam::deactivate();
    report::ReportSeam::deactivate();
    LauncherSeam::clear();
    MailSeam::clear();
}

} // namespace lodrin::test
