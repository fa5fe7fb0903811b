#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace lodrin {

// Opens a new message in the desktop's mail program (through xdg-email) to
// `to` (none when empty), with `subject` and the file `attachment`. Tells the
// user in Hungarian when no mail program answers; true when one did.
bool LevelIras(const QString &to, const QString &subject, const QString &attachment, QWidget *owner);

// Tests stand in for the desktop: the handler gets xdg-email's arguments and
// its answer stands for whether a mail program opened.
class MailSeam
{
public:
    static void setHandler(std::function<bool(const QStringList &)> handler);
    static void clear();
};

} // namespace lodrin
