#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace lodrin {

// Opens a document, a web address or a "mailto:" link with the desktop's
// default handler, or starts a program without waiting for it, in the
// program folder. The desktop reports nothing when it fails, so this tells
// the user itself, in Hungarian, when the file does not exist or nothing
// could open it. True when something was started.
bool Elindit(const QString &target, QWidget *owner);

// Tests replace the desktop: the handler gets every target instead, and its
// answer stands for whether the launch worked.
class LauncherSeam
{
public:
    static void setHandler(std::function<bool(const QString &)> handler);
    static void clear();
    static const std::function<bool(const QString &)> &handler();
};

} // namespace lodrin
