#include "datastore/Temporary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lodrin {
namespace {

const QLatin1StringView kPlaceholder("XXXXXX");

QString randomPart()
{
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString part;
    for (int i = 0; i < kPlaceholder.size(); ++i)
        part.append(QLatin1Char(chars[QRandomGenerator::global()->bounded(int(sizeof chars) - 1)]));
    return part;
}

// Opens `path` (never through a symbolic link) and takes its lock without
// waiting: the descriptor, or -1 when it cannot be opened, with `heldElsewhere`
// telling whether another holds it.
int lockWithoutWaiting(const QByteArray &path, bool *heldElsewhere)
{
    *heldElsewhere = false;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether `fd` is still what `path` names: a cleaner may have removed the
// entry between its making and its locking.
bool stillNamed(int fd, const QByteArray &path)
{
    struct stat byHandle, byName;
    return ::fstat(fd, &byHandle) == 0 && ::lstat(path.constData(), &byName) == 0
           && byHandle.st_dev == byName.st_dev && byHandle.st_ino == byName.st_ino;
}

void removeEntry(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        ::unlink(QFile::encodeName(path).constData());
}

} // namespace

HeldTemporary::HeldTemporary(Kind kind, const QString &templatePath, const QString &linkTarget) : m_kind(kind)
{
    const qsizetype at = templatePath.lastIndexOf(kPlaceholder);
    if (at < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(EINVAL));
        return;
    }
    const QByteArray target = QFile::encodeName(linkTarget);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString candidate = templatePath;
        candidate.replace(at, kPlaceholder.size(), randomPart());
        const QByteArray path = QFile::encodeName(candidate);
        int fd = -1;
        bool made = true;
        switch (kind) {
        case Kind::File:
            fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            made = fd >= 0;
            break;
        case Kind::Folder:
            made = ::mkdir(path.constData(), 0777) == 0;
            if (made)
                fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            break;
        case Kind::Link:
            made = ::link(target.constData(), path.constData()) == 0;
            if (made)
                fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            break;
        }
        if (fd < 0) {
            const int code = errno;
            // Taken by another, or removed by a cleaner before it could be opened.
            if (code == EEXIST || (made && code == ENOENT))
                continue;
            m_error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(candidate),
                                                   QString::fromLocal8Bit(std::strerror(code)));
            return;
        }
        // Another run's cleaner that got to it first removes it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd, path)) {
            m_fd = fd;
            m_path = candidate;
            return;
        }
        ::close(fd);
    }
    m_error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(templatePath),
                                           QString::fromLocal8Bit(std::strerror(EEXIST)));
}

HeldTemporary::~HeldTemporary()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so that no cleaner meets it half gone.
    if (m_autoRemove) {
        if (m_kind == Kind::Folder)
            QDir(m_path).removeRecursively();
        else
            ::unlink(QFile::encodeName(m_path).constData());
    }
    ::close(m_fd);
}

void removeStaleTemporaries(const QString &folder, const QString &pattern)
{
    const QRegularExpression match(QRegularExpression::anchoredPattern(pattern));
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!match.match(name).hasMatch())
            continue;
        // The entry and every entry it extends after a dot, locked while it goes.
        std::vector<int> locks;
        bool held = false;
        for (qsizetype end = name.size(); end > 0 && !held; end = name.lastIndexOf(QLatin1Char('.'), end - 1)) {
            const QString owner = name.left(end);
            if (owner != name && !names.contains(owner))
                continue;
            const QByteArray path = QFile::encodeName(dir.filePath(owner));
            // A symbolic link is never ours: it cannot be opened here, and goes.
            const int fd = lockWithoutWaiting(path, &held);
            if (fd >= 0)
                locks.push_back(fd);
        }
        if (!held)
            removeEntry(dir.filePath(name));
        for (int fd : locks)
            ::close(fd);
    }
}

} // namespace lodrin
