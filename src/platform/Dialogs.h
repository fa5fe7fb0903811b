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

// Where a test stands in for the user. While active, no box is shown: each
// message is recorded, questions take the queued answers (Yes when none is
// queued), input dialogs take the queued texts (nullopt: cancelled; Cancel
// when none is queued).
class DialogSeam
{
public:
    enum class Kind { Question, Error, Info, Input };
    struct Shown
    {
        Kind kind;
        QString caption;
        QString text;
    };

    static void activate();
    static void deactivate();
    static bool isActive();

    static void queueAnswer(bool yes);
    static void queueInput(const std::optional<QString> &text);

    // Every box shown since the last call, oldest first; clears the record.
    static QList<Shown> takeShown();

    // Used by the dialog routines.
    static void record(Kind kind, const QString &caption, const QString &text);
    static bool nextAnswer();
    static std::optional<QString> nextInput();
};

} // namespace lodrin
