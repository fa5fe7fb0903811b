/*
 * Carries out the help menu's commands: paths and addresses are handed to Elindit together with
 * the owner window, while the readme and about windows are created on the stack and run modally,
 * so they are gone when the call returns.
 */
#include "shell/HelpCommands.h"

#include "shell/AboutBox.h"
#include "platform/Launcher.h"
#include "datastore/MakerInfo.h"
#include "shell/core/OutsidePrograms.h"
#include "shell/ReadmeWindow.h"
#include "datastore/Seged.h"

#include <QDir>

namespace lodrin {

void openHelp(QWidget *owner)
{
    Elindit(QDir(ProgramMappa()).filePath(QStringLiteral("Help/index.htm")), owner);
}

void openDocumentation(QWidget *owner)
{
    Elindit(QDir(ProgramMappa()).filePath(QStringLiteral("Doc/Lodrin.pdf")), owner);
}

void writeToMaker(QWidget *owner)
{
    Elindit(QStringLiteral("mailto:") + QString::fromUtf8(maker::kSupportAddress)
                + QStringLiteral("?subject=Lodrin program"),
            owner);
}

void openMakerPage(QWidget *owner)
{
    Elindit(QString::fromUtf8(maker::kWebPage), owner);
}

bool hasMakerPage()
{
    // An empty string means that there is no page; the main window disables its menu action then.
    return *maker::kWebPage != '\0';
}

void startNewsProgram(QWidget *owner)
{
    Elindit(outsideProgramPath(QStringLiteral("Deziveva")), owner);
}

void showReadme(QWidget *owner)
{
    Tfrm_Readme window(owner);
    window.exec();
}

void showAbout(QWidget *owner)
{
    Tfrm_Nevjegy box(owner);
    box.exec();
}

} // namespace lodrin
