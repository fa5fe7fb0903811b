#include "platform/Mail.h"

#include "platform/Dialogs.h"

#include <QProcess>

namespace lodrin {
namespace {

std::function<bool(const QStringList &)> &seamHandler()
{
    static std::function<bool(const QStringList &)> handler;
    return handler;
}

} // namespace

void MailSeam::setHandler(std::function<bool(const QStringList &)> handler)
{
    seamHandler() = std::move(handler);
}

void MailSeam::clear()
{
    seamHandler() = nullptr;
}

bool LevelIras(const QString &to, const QString &subject, const QString &attachment, QWidget *owner)
{
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--attach"),
                     attachment};
    if (!to.isEmpty())
        args << to;
    QString why;
    if (seamHandler()) {
        if (seamHandler()(args))
            return true;
    } else {
        // xdg-email returns once the mail program has the message; its exit
        // code says whether one was found.
        QProcess process;
        process.start(QStringLiteral("xdg-email"), args);
        if (process.waitForStarted() && process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0)
            return true;
        // Its last line says why; those before it list what it tried.
        why = QString::fromLocal8Bit(process.readAllStandardError()).trimmed().section(QLatin1Char('\n'), -1);
        if (why.isEmpty())
            why = process.errorString();
    }
    QString text = QStringLiteral("Nem sikerült megnyitni a levelezőprogramot.");
    if (!why.isEmpty())
        text += QLatin1Char('\n') + why;
    HibaUzenet(text, owner);
    return false;
}

} // namespace lodrin
