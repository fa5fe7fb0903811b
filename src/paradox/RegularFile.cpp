/*
 * Opens the path without waiting, asks the resulting descriptor what it is, and only then hands
 * that same descriptor to the QFile. Checking the descriptor instead of the path means a file
 * swapped in between cannot slip past the check.
 */
#include "paradox/RegularFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lodrin::paradox {
namespace {

QString systemReason(int error)
{
    switch (error) {
    case ELOOP: return QStringLiteral("körbe mutató szimbolikus hivatkozás");
    case ENOENT: return QStringLiteral("nem létezik, vagy a rá mutató hivatkozás célja hiányzik");
    case EACCES: return QStringLiteral("nincs hozzá olvasási jog");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString typeReason(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("mappa áll a fájl helyén");
    if (S_ISFIFO(mode))
        return QStringLiteral("nevesített cső áll a fájl helyén");
    return QStringLiteral("nem közönséges fájl");
}

} // namespace

bool openRegularFile(QFile &file, QString *why)
{
    // O_NONBLOCK: opening a named pipe would otherwise wait for a writer
    // for ever; on a regular file it changes nothing.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = systemReason(errno);
        return false;
    }
    struct stat info {};
    const bool statted = ::fstat(fd, &info) == 0;
    // The reason is fetched before ::close, which may overwrite errno.
    if (!statted || !S_ISREG(info.st_mode)) {
        *why = statted ? typeReason(info.st_mode) : systemReason(errno);
        ::close(fd);
        return false;
    }
    // Once this succeeds the QFile owns the descriptor and closes it; on failure it is still ours,
    // hence the explicit ::close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *why = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace lodrin::paradox
