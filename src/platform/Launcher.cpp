/*
 * A handler set through LauncherSeam is asked first, and its answer is final. Otherwise web and
 * mail addresses go to the desktop's opener, and anything else is treated as a path, which must
 * exist before it is started or opened. Each failure outside the handler shows one message to the
 * owner and returns false.
 */
#include "platform/Launcher.h"

#include "platform/Dialogs.h"
#include "datastore/Seged.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace lodrin {
namespace {

std::function<bool(const QString &)> &seamHandler()
{
    static std::function<bool(const QString &)> h;
    return h;
}

bool isUrl(const QString &target)
{
    const QString lower = target.toLower();
    return lower.startsWith(QLatin1String("mailto:")) || lower.startsWith(QLatin1String("http://"))
           || lower.startsWith(QLatin1String("https://")) || lower.startsWith(QLatin1String("www."))
           || lower.startsWith(QLatin1String("ftp://"));
}

} // namespace

void LauncherSeam::setHandler(std::function<bool(const QString &)> handler)
{
    seamHandler() = std::move(handler);
}

void LauncherSeam::clear()
{
    seamHandler() = nullptr;
}

const std::function<bool(const QString &)> &LauncherSeam::handler()
{
    return seamHandler();
}

bool Elindit(const QString &target, QWidget *owner)
{
    if (LauncherSeam::handler())
        return LauncherSeam::handler()(target);

    if (isUrl(target)) {
        QString address = target;
        // QUrl would read a bare host name as a relative path, so a scheme is put in front first.
        if (address.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
            address.prepend(QStringLiteral("http://"));
        if (QDesktopServices::openUrl(QUrl(address)))
            return true;
        HibaUzenet(QStringLiteral("Nem sikerült megnyitni: %1\nNincs a gépen olyan program, amely ezt kezelni tudná.")
                       .arg(target),
                   owner);
        return false;
    }

    QFileInfo info(target);
    // Relative names are looked up in the program folder, not in the current working directory.
    if (info.isRelative())
        info.setFile(QDir(ProgramMappa()).filePath(target));
    if (!info.exists()) {
        HibaUzenet(QStringLiteral("A fájl nem található:\n%1").arg(QDir::toNativeSeparators(info.absoluteFilePath())),
                   owner);
        return false;
    }
    // Folders usually carry the execute permission too; isFile() sends them to the desktop's
    // opener instead. A program that fails to start falls through to the message below.
    if (info.isFile() && info.isExecutable()) {
        if (QProcess::startDetached(info.absoluteFilePath(), {}, ProgramMappa()))
            return true;
    } else if (QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()))) {
        return true;
    }
    HibaUzenet(QStringLiteral("Nem sikerült megnyitni:\n%1").arg(QDir::toNativeSeparators(info.absoluteFilePath())),
               owner);
    return false;
}

} // namespace lodrin
