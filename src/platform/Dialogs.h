#pragma once

#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace lodrin {

// The program's message boxes and its small input dialog. Each box is modal
// to `owner`. Tests answer them through DialogSeam instead of a person.
bool Kerdez(const QString &text, const QString &caption, QWidget *owner);
void HibaUzenet(const QString &text, QWidget *owner);
void InfoUzenet(const QString &text, QWidget *owner);

// A modal input box with an optional input mask; `hidden` shows '*' for every
// character. True and `value` set to the box's text on OK; false and `value`
// untouched otherwise.
bool BekerSzoveg(const QString &caption, const QString &prompt, const QString &mask, bool hidden, QString &value,
                 QWidget *owner = nullptr);
// The password of the store's server, asked when libpq's files do not hold
// it (openAskingPassword); as BekerSzoveg.
bool askServerPassword(QString *password, QWidget *owner);

// The standard open and save dialogs. Empty `directory` starts in the last
// folder the platform remembers; `proposedName` fills the name box; a name
// typed without an extension gets `defaultSuffix`. The chosen path, or
// nullopt when the user cancelled.
struct FileDialogOptions
{
    QString caption;
    QString filter; // "Leírás (*.csv);;Minden file (*.*)"
    QString directory;
    QString proposedName;
    QString defaultSuffix;
    bool confirmOverwrite = true;
};
std::optional<QString> chooseSaveFile(const FileDialogOptions &options, QWidget *owner);
std::optional<QString> chooseOpenFile(const FileDialogOptions &options, QWidget *owner);

// Where a test stands in for the user. While active, no box is shown: each
// message is recorded, questions take the queued answers (Yes when none is
// queued), input dialogs take the queued texts (nullopt: cancelled; Cancel
// when none is queued), file dialogs take the queued paths (nullopt or none
// queued: cancelled). A file dialog is recorded with its caption, the path it
// proposed as `text` and its filter.
class DialogSeam
{
public:
    enum class Kind { Question, Error, Info, Input, SaveFile, OpenFile };
    struct Shown
    {
        Kind kind;
        QString caption;
        QString text;
        QString filter = {};
    };

    static void activate();
    static void deactivate();
    static bool isActive();

    static void queueAnswer(bool yes);
    static void queueInput(const std::optional<QString> &text);
    static void queueFile(const std::optional<QString> &path);

    // Every box shown since the last call, oldest first; clears the record.
    static QList<Shown> takeShown();

    // Used by the dialog routines.
    static void record(Kind kind, const QString &caption, const QString &text, const QString &filter = {});
    static bool nextAnswer();
    static std::optional<QString> nextInput();
    static std::optional<QString> nextFile();
};

} // namespace lodrin
