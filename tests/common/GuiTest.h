#pragma once

// Driving the windows as a user does, offscreen: waiting for the modal
// windows that the entry routines open, pressing keys and typing into the
// focused control, and reading what the edits, the grids and the message
// boxes (through DialogSeam) show.

#include "platform/DataGrid.h"
#include "platform/Dialogs.h"
#include "platform/ListWindow.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace lodrin::test {

// ---- Modal windows --------------------------------------------------------

// Waits still pending from an earlier test must not act in the next one.
inline int &waitRound()
{
    static int round = 0;
    return round;
}

// Ends every wait started so far (for a test's cleanup).
inline void stopWaiting()
{
    ++waitRound();
}

inline void pollForModal(const QString &name, const std::function<void(QWidget *)> &step,
                         const std::shared_ptr<bool> &waiting, int round, int triesLeft)
{
    QTimer::singleShot(10, [=] {
        if (!*waiting || round != waitRound())
            return;
        QWidget *modal = QApplication::activeModalWidget();
        // Active too, so that the focus it set on showing is in place.
        if (modal && (name.isEmpty() || modal->objectName() == name) && modal->isVisible()
            && QApplication::activeWindow() == modal) {
            *waiting = false;
            step(modal);
        } else if (triesLeft > 0) {
            pollForModal(name, step, waiting, round, triesLeft - 1);
        }
    });
}

// Runs `step` once on the next modal window that is open and active, and
// named `name` when a name is given; gives up after `triesLeft` more looks,
// 10 ms apart. The call that opens the window runs exec(), so the wait must
// start before that call. Setting the returned flag to false, or
// stopWaiting(), ends the wait.
inline std::shared_ptr<bool> waitForModal(const QString &name, std::function<void(QWidget *)> step, int triesLeft)
{
    auto waiting = std::make_shared<bool>(true);
    pollForModal(name, std::move(step), waiting, waitRound(), triesLeft);
    return waiting;
}

// Runs `drive` on the dialog and closes it afterwards if `drive` left it open
// (a failed check returns early), so a failure never leaves a test waiting in
// exec().
inline std::function<void(QWidget *)> closingAfter(std::function<void(QDialog *)> drive)
{
    return [drive = std::move(drive)](QWidget *w) {
        QPointer<QDialog> dialog = qobject_cast<QDialog *>(w);
        if (!dialog)
            return;
        drive(dialog);
        if (dialog && dialog->isVisible())
            dialog->reject();
    };
}

// Runs `step` on the next modal window, whatever it is, and leaves it as
// `step` leaves it.
inline void whenModal(std::function<void(QWidget *)> step, int triesLeft = 200)
{
    waitForModal(QString(), std::move(step), triesLeft);
}

// Runs `drive` on the next modal window, and closes it if `drive` left it open.
inline void driveModal(std::function<void(QDialog *)> drive)
{
    waitForModal(QString(), closingAfter(std::move(drive)), 200);
}

// Runs `drive` once the modal window named `name` is open, and closes it if
// `drive` left it open. Setting the returned flag to false stops the waiting.
inline std::shared_ptr<bool> onWindow(const QString &name, std::function<void(QDialog *)> drive)
{
    return waitForModal(name, closingAfter(std::move(drive)), 300);
}

// The topmost modal window, active again: when a window over it closes, the
// offscreen platform does not hand the activation back as a window manager does.
inline QWidget *activeModal()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && QApplication::activeWindow() != modal) {
        modal->activateWindow();
        (void)QTest::qWaitForWindowActive(modal);
    }
    return modal;
}

// ---- Actions ---------------------------------------------------------------

// Triggers `action` as the user would. A disabled action's trigger() does
// nothing, and a test would then check what never ran: so a missing or
// disabled action fails the test, named (`name`, else its object name).
inline void trigger(QAction *action, const QString &name = {})
{
    QVERIFY2(action, qPrintable(QStringLiteral("no action %1").arg(name)));
    const QString shown = name.isEmpty() ? action->objectName() : name;
    QVERIFY2(action->isEnabled(), qPrintable(QStringLiteral("action %1 is disabled").arg(shown)));
    action->trigger();
}

// The same for the action named `name` among the children of `owner`.
inline void trigger(const QObject *owner, const QString &name)
{
    trigger(owner->findChild<QAction *>(name), name);
}

// ---- Keys and typing -------------------------------------------------------

// Where a user's keys go: the focused control of the topmost window.
inline QWidget *focusTarget()
{
    QWidget *modal = activeModal();
    QWidget *target = QApplication::focusWidget();
    return target ? target : modal;
}

inline QString focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

inline void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(focusTarget(), Qt::Key(key), modifiers);
}

// One typed character; keyClicks cannot send what is not ASCII.
inline void typeChar(QWidget *target, QChar ch)
{
    if (ch.unicode() < 128)
        QTest::keyClick(target, char(ch.unicode()));
    else
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Types into whatever has the focus, character by character.
inline void type(const QString &text)
{
    for (const QChar ch : text)
        typeChar(focusTarget(), ch);
}

// Clicks into `edit`, replaces its text by typing and stays there.
inline void retype(QLineEdit *edit, const QString &text)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Backspace);
    type(text);
}

// The same for the edit `name` of `window`.
inline void retype(QDialog *window, const QString &name, const QString &text)
{
    auto *edit = window->findChild<QLineEdit *>(name);
    QVERIFY2(edit, qPrintable(name));
    retype(edit, text);
}

// ---- What is shown ---------------------------------------------------------

inline QString shownText(QWidget *window, const QString &name)
{
    auto *edit = window->findChild<QLineEdit *>(name);
    return edit ? edit->text() : QStringLiteral("<no %1>").arg(name);
}

// What the seam recorded since the last call, one "kind|caption|text" per box.
inline QStringList shownBoxes()
{
    QStringList out;
    for (const DialogSeam::Shown &s : DialogSeam::takeShown()) {
        const char *kind = s.kind == DialogSeam::Kind::Error      ? "Error"
                           : s.kind == DialogSeam::Kind::Info     ? "Info"
                           : s.kind == DialogSeam::Kind::Question ? "Question"
                                                                  : "Input";
        out.append(QStringLiteral("%1|%2|%3").arg(QLatin1String(kind), s.caption, s.text));
    }
    return out;
}

// ---- List windows and their grid ------------------------------------------

inline ListWindow *listOf(QDialog *dialog)
{
    return qobject_cast<ListWindow *>(dialog);
}

inline DataGrid *gridOf(QWidget *list)
{
    return list->findChild<DataGrid *>(QStringLiteral("grid"));
}

// The text the grid shows in `column` of its current row.
inline QString currentText(QWidget *list, int column = 0)
{
    DataGrid *grid = gridOf(list);
    const QModelIndex at = grid ? grid->currentIndex() : QModelIndex();
    return at.isValid() ? at.siblingAtColumn(column).data().toString() : QString();
}

inline QStringList columnTitles(QWidget *list)
{
    DataGrid *grid = gridOf(list);
    QStringList out;
    for (int c = 0; grid && c < grid->model()->columnCount(); ++c)
        out.append(grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    return out;
}

// The grid's rows as shown, column 0 only.
inline QStringList shownRows(QWidget *list)
{
    DataGrid *grid = gridOf(list);
    QStringList out;
    for (int r = 0; grid && r < grid->model()->rowCount(); ++r)
        out.append(grid->model()->index(r, 0).data().toString());
    return out;
}

// A click on `row` of the grid.
inline void selectRow(QWidget *list, int row)
{
    DataGrid *grid = gridOf(list);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
}

// A double click on `row`: the first click, then the second that the platform
// reports as a double click.
inline void doubleClickRow(QWidget *list, int row)
{
    selectRow(list, row);
    DataGrid *grid = gridOf(list);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
}

} // namespace lodrin::test
