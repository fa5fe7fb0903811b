/*
 * Ends any pending wait first, then switches off or empties each of the four seams, used or not.
 */
#include "common/SeamGuard.h"

#include "platform/Dialogs.h"
#include "common/GuiTest.h"
#include "platform/Launcher.h"
#include "platform/Mail.h"
#include "report/ReportPrinting.h"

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
