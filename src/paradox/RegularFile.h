#pragma once

#include <QFile>
#include <QString>

namespace lodrin::paradox {

// Opens `file` (its file name set) for reading when it is a regular file or
// a symbolic link to one. The open never waits: a named pipe standing where
// a table should be is refused like a folder or a device, never read. False
// with the reason in Hungarian in `why` otherwise. The open file forgets its
// name (QFile opened on a descriptor): keep it elsewhere for messages.
bool openRegularFile(QFile &file, QString *why);

} // namespace lodrin::paradox
