#pragma once

// What the booking window tests share: a small store, and driving the modal
// windows as a user does (keys, typed text, the boxes the program showed).

#include "BookingList.h"
#include "Dialogs.h"
#include "Table.h"
#include "TestStore.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace lodrin::test {

// Waits still pending from an earlier test must not act in the next one.
inline int &waitRound()
{
    static int round = 0;
    return round;
}

inline void stopWaiting()
{
    ++waitRound();
}

inline void pollForWindow(const QString &name, const std::function<void(QDialog *)> &drive,
                          const std::shared_ptr<bool> &waiting, int round, int triesLeft)
{
    QTimer::singleShot(10, [=] {
        if (!*waiting || round != waitRound())
            return;
        QPointer<QDialog> w = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (w && w->objectName() == name && w->isVisible() && QApplication::activeWindow() == w) {
            *waiting = false;
            drive(w);
            if (w && w->isVisible())
                w->reject();
        } else if (triesLeft > 0) {
            pollForWindow(name, drive, waiting, round, triesLeft - 1);
        }
    });
}

// Runs `drive` once the modal window named `name` is open and active; closes
// it afterwards if `drive` left it open (a failed check returns early), so a
// failure never leaves a test waiting in exec(). Setting the returned flag to
// false stops the waiting.
inline std::shared_ptr<bool> onWindow(const QString &name, std::function<void(QDialog *)> drive)
{
    auto waiting = std::make_shared<bool>(true);
    pollForWindow(name, drive, waiting, waitRound(), 300);
    return waiting;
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

inline QWidget *focusTarget()
{
    QWidget *modal = activeModal();
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = modal;
    return target;
}

inline QString focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

inline void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(focusTarget(), Qt::Key(key), modifiers);
}

// keyClicks cannot send what is not ASCII.
inline void type(const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(focusTarget(), char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, focusTarget(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Clicks into the edit `name`, replaces its text with `text` and stays there.
inline void retype(QDialog *window, const QString &name, const QString &text)
{
    auto *edit = window->findChild<QLineEdit *>(name);
    QVERIFY2(edit, qPrintable(name));
    QTest::mouseClick(edit, Qt::LeftButton);
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Backspace);
    type(text);
}

inline QString shownText(QDialog *window, const QString &name)
{
    auto *edit = window->findChild<QLineEdit *>(name);
    return edit ? edit->text() : QStringLiteral("<no %1>").arg(name);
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

using Totals = QPair<double, double>;

inline const QString kList = QStringLiteral("frm_Foglal");
inline const QString kEditor = QStringLiteral("frm_Foglal_Szerkeszt");
inline const QString kChooser = QStringLiteral("frm_TorzsFoglalo");

// A fresh store per test with a few places, bookers, payment modes and
// bookings, and the register's cursor over the places as the main window
// opens it.
class BookingFixture
{
protected:
    // Places: 1 with totals and no bookings, 2 with three bookings (41 to 43;
    // 42 has blank amounts), 3 with blank totals and no bookings.
    inline static const QStringList kRows{
        QStringLiteral("INSERT INTO ugyfel (ugyfel, ugyfel_nev, sorszam, jutalek, ossz_dij, ossz_jut) "
                       "VALUES (1, 'Napfény Panzió', 1, 10, 50000, 5000)"),
        QStringLiteral("INSERT INTO ugyfel (ugyfel, ugyfel_nev, sorszam, jutalek, ossz_dij, ossz_jut) "
                       "VALUES (2, 'Tóparti Ház', 2, 7.5, 14345, 1125.875)"),
        QStringLiteral("INSERT INTO ugyfel (ugyfel, ugyfel_nev, sorszam, jutalek) VALUES (3, 'Erdei Lak', 3, 10)"),
        QStringLiteral("INSERT INTO foglalo (foglalo, foglalo_nev) VALUES (1, 'Kiss Zoltán')"),
        QStringLiteral("INSERT INTO foglalo (foglalo, foglalo_nev) VALUES (2, 'Nagy Éva')"),
        QStringLiteral("INSERT INTO fizmod (fizmod, fizmod_nev) VALUES (1, 'készpénz')"),
        QStringLiteral("INSERT INTO fizmod (fizmod, fizmod_nev) VALUES (2, 'átutalás')"),
        QStringLiteral("INSERT INTO foglalas (foglalas, foglalaz, ugyfel, dat_tol, dat_ig, nap, foglalo, letszam_felnott, "
                       "letszam_gyerek, fizmod, jutalek, ossz_dij, ossz_jut, megjegyzes, ar_fogl, ar_helyszin) VALUES "
                       "(1, 41, 2, '2025-07-01', '2025-07-08', 7, 2, 2, 1, 2, 7.5, 12345, 925.875, 'Késői érkezés', 3000, 9345)"),
        QStringLiteral("INSERT INTO foglalas (foglalas, foglalaz, ugyfel, foglalo) VALUES (2, 42, 2, 1)"),
        QStringLiteral("INSERT INTO foglalas (foglalas, foglalaz, ugyfel, foglalo, ossz_dij, ossz_jut) "
                       "VALUES (3, 43, 2, 1, 2000, 200)"),
    };

    bool setUp()
    {
        DialogSeam::activate();
        DialogSeam::takeShown();
        m_store = std::make_unique<TestStore>();
        if (!m_store->isValid() || !m_store->exec(kRows))
            return false;
        m_places = std::make_unique<Table>(m_store->db, QStringLiteral("ugyfel"));
        m_places->setOrderFields({QStringLiteral("sorszam")});
        return m_places->open();
    }

    void tearDown()
    {
        stopWaiting();
        m_places.reset();
        m_store.reset();
        DialogSeam::deactivate();
    }

    // Opens the list of `place` and runs `drive` in it.
    void runList(int place, std::function<void(QDialog *)> drive)
    {
        QVERIFY(m_places->locate(QStringLiteral("ugyfel"), place));
        onWindow(kList, std::move(drive));
        FoglalNyit(m_store->db, *m_places);
    }

    // "Új" in the list: the first booker is chosen, then `drive` runs in the editor.
    void newBooking(std::function<void(QDialog *)> drive)
    {
        onWindow(kChooser, [](QDialog *) { press(Qt::Key_Return); });
        onWindow(kEditor, std::move(drive));
        press(Qt::Key_Insert);
    }

    QVariant scalar(const QString &sql) { return m_store->scalar(sql); }

    QStringList dump(const QString &table)
    {
        QStringList rows;
        QSqlQuery q(m_store->db.connection());
        q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values.append(q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            rows.append(values.join(QLatin1Char('|')));
        }
        return rows;
    }

    Totals totals(int place)
    {
        QSqlQuery q(m_store->db.connection());
        q.exec(QStringLiteral("SELECT ossz_dij, ossz_jut FROM ugyfel WHERE ugyfel = %1").arg(place));
        return q.next() ? qMakePair(q.value(0).toDouble(), q.value(1).toDouble()) : qMakePair(-1.0, -1.0);
    }

    std::unique_ptr<TestStore> m_store;
    std::unique_ptr<Table> m_places;
};

} // namespace lodrin::test
