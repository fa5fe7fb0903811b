#pragma once

class QWidget;

namespace lodrin {

// The help menu of the register. Whatever is opened by path lives in the
// program folder; the launcher reports a missing file.

// The first help page, Help/index.htm.
void openHelp(QWidget *owner);
// The program documentation, Doc/Lodrin.pdf.
void openDocumentation(QWidget *owner);
// A letter to the maker's support address, subject "Lodrin program".
void writeToMaker(QWidget *owner);
// The maker's web page; a build may have none (hasMakerPage).
void openMakerPage(QWidget *owner);
bool hasMakerPage();
// The news program, "Deziveva", started without waiting.
void startNewsProgram(QWidget *owner);
// The readme window (Tfrm_Readme) and the about box (Tfrm_Nevjegy), modal.
void showReadme(QWidget *owner);
void showAbout(QWidget *owner);

} // namespace lodrin
