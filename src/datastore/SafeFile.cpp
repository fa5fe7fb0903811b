/*
 * Puts a file's new contents in place by a rename, on a POSIX system. write() fills a temporary
 * file beside the target through writeAll() and sync(), then hands it to replace(), so the name
 * leads to the old contents or the new ones. A failing step ends in fail(), which stores the
 * message and gives back the false its caller returns.
 */
#include "datastore/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace lodrin::safefile {
namespace {

// `error` may be null when the caller does not want the message.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QString systemMessage(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// A rename is on the disk only when its folder is.
void flushFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    const QFileInfo target(path);
    // The temporary file stands in the target's own folder because a rename cannot cross file
    // systems.
    QTemporaryFile temp(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX")));
    if (!temp.open())
        return fail(error, temp.errorString());
    if (!writeAll(temp.handle(), bytes, error) || !sync(temp.handle(), error))
        return false;
    temp.setPermissions(QFile::exists(path) ? QFile::permissions(path)
                                            : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                                  | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    temp.close();
    if (!replace(temp.fileName(), path, error))
        return false;
    // Until here the temporary file's destructor removes it on every early return; after the
    // rename its name no longer stands for anything to remove.
    temp.setAutoRemove(false);
    return true;
}

bool writeAll(int fd, QByteArrayView bytes, QString *error)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes: when 4 of 10 are taken, the next call starts at
        // offset 4 with 6 left.
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing without failing sets no errno, so it is reported as a full
        // disk.
        if (n <= 0)
            return fail(error, systemMessage(n < 0 ? errno : ENOSPC));
        done += n;
    }
    return true;
}

bool sync(int fd, QString *error)
{
    return ::fsync(fd) == 0 || fail(error, systemMessage(errno));
}

bool replace(const QString &from, const QString &to, QString *error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return fail(error, systemMessage(errno));
    flushFolder(QFileInfo(to).absolutePath());
    return true;
}

bool place(const QString &from, const QString &to, QString *error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // The flag makes the check for an existing target part of the rename itself, so no file can
    // appear between the two.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0) {
        // A file system that cannot rename so gets a second name, which
        // refuses an existing one just as well, and loses the first.
        if (errno != EINVAL && errno != ENOSYS)
            return fail(error, systemMessage(errno));
        if (::link(source.constData(), target.constData()) != 0)
            return fail(error, systemMessage(errno));
        ::unlink(source.constData());
    }
    flushFolder(QFileInfo(to).absolutePath());
    return true;
}

} // namespace lodrin::safefile
