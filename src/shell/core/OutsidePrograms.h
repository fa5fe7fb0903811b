#pragma once

#include <QString>

namespace lodrin {

// An outside program that comes with this one ("Ziradadu", the newsletter
// sender; "Deziveva", the news program), in the program folder: the Linux
// build of it ("Ziradadu") when there is one, else the Windows one
// ("Ziradadu.exe"), which the desktop may know how to run. When neither is
// there, the Linux name, so that the launcher reports that path missing.
QString outsideProgramPath(const QString &baseName);

} // namespace lodrin
