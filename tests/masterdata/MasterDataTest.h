#pragma once

// What the tests of the master-data windows share: driving the modal windows
// that the entry routines open, typing as a user does, and reading what the
// grid and the message boxes show.

#include "DataGrid.h"
#include "Dialogs.h"
#include "ListWindow.h"
#include "ModalDriver.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <functional>

namespace lodrin::test {

// Runs `drive` on the next modal window. Whatever `drive` leaves open (a
// failed check returns early) is closed, so a failure never leaves the test
// waiting in exec().
inline void driveModal(std::function<void(QDialog *)> drive)
{
    whenModal([drive = std::move(drive)](QWidget *w) {
        QPointer<QDialog> dialog = qobject_cast<QDialog *>(w);
        if (!dialog)
            return;
        // A window manager activates a new window; the offscreen platform may not have yet.
        if (QApplication::activeWindow() != dialog) {
            dialog->activateWindow();
            (void)QTest::qWaitForWindowActive(dialog);
        }
        drive(dialog);
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
}

// Where a user's keys go: the focused control of the topmost window.
inline QWidget *focusTarget()
{
    if (QWidget *modal = QApplication::activeModalWidget(); modal && QApplication::activeWindow() != modal) {
        modal->activateWindow();
        (void)QTest::qWaitForWindowActive(modal);
    }
    QWidget *target = QApplication::focusWidget();
    return target ? target : QApplication::activeModalWidget();
}

inline void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(focusTarget(), Qt::Key(key), modifiers);
}

// keyClicks cannot send what is not ASCII.
inline void type(const QString &text)
{
    for (const QChar ch : text) {
        QWidget *target = focusTarget();
        if (ch.unicode() < 128)
            QTest::keyClick(target, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

inline ListWindow *listOf(QDialog *dialog)
{
    return qobject_cast<ListWindow *>(dialog);
}

// The text the grid shows in `column` of its current row.
inline QString currentText(QDialog *list, int column = 0)
{
    auto *grid = list->findChild<DataGrid *>(QStringLiteral("grid"));
    const QModelIndex at = grid ? grid->currentIndex() : QModelIndex();
    return at.isValid() ? at.siblingAtColumn(column).data().toString() : QString();
}

inline QStringList columnTitles(QDialog *list)
{
    auto *grid = list->findChild<DataGrid *>(QStringLiteral("grid"));
    QStringList out;
    for (int c = 0; grid && c < grid->model()->columnCount(); ++c)
        out.append(grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    return out;
}

// The grid's rows as shown, column 0 only.
inline QStringList shownRows(QDialog *list)
{
    auto *grid = list->findChild<DataGrid *>(QStringLiteral("grid"));
    QStringList out;
    for (int r = 0; grid && r < grid->model()->rowCount(); ++r)
        out.append(grid->model()->index(r, 0).data().toString());
    return out;
}

inline QStringList shownBoxes()
{
    QStringList out;
    for (const DialogSeam::Shown &s : DialogSeam::takeShown())
        out.append((s.kind == DialogSeam::Kind::Error      ? QStringLiteral("Error|")
                    : s.kind == DialogSeam::Kind::Question ? QStringLiteral("Question|")
                                                           : QStringLiteral("Other|"))
                   + s.caption + QLatin1Char('|') + s.text);
    return out;
}

} // namespace lodrin::test
