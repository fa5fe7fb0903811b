/*
 * Builds two candidate paths in the program folder and returns the .exe one when that is a regular
 * file and the plain one is not.
 */
#include "shell/core/OutsidePrograms.h"

#include "datastore/Seged.h"

#include <QDir>
#include <QFileInfo>

namespace lodrin {

QString outsideProgramPath(const QString &baseName)
{
    const QDir folder(ProgramMappa());
    const QString native = folder.filePath(baseName);
    const QString windows = folder.filePath(baseName + QStringLiteral(".exe"));
    if (!QFileInfo(native).isFile() && QFileInfo(windows).isFile())
        return windows;
    return native;
}

} // namespace lodrin
