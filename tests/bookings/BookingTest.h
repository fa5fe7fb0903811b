#pragma once

// What the booking window tests share: a small store, the names of the
// booking windows, and opening them from a place's booking list.

#include "bookings/BookingList.h"
#include "common/GuiTest.h"
#include "common/SeamGuard.h"
#include "datastore/Table.h"
#include "common/TestStore.h"

#include <QDialog>
#include <QSqlQuery>

#include <functional>
#include <memory>

namespace lodrin::test {

using Totals = QPair<double, double>;

inline const QString kList = QStringLiteral("frm_Foglal");
inline const QString kEditor = QStringLiteral("frm_Foglal_Szerkeszt");
inline const QString kChooser = QStringLiteral("frm_TorzsFoglalo");

// A fresh store per test with a few places, bookers, payment modes and
// bookings, and the register's cursor over the places as the main window
// opens it; every seam is off again after each test.
class BookingFixture : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }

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
        m_places.reset();
        m_store.reset();
        switchSeamsOff();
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

    // Every row of `table`, in the order stored.
    QStringList dump(const QString &table)
    {
        return m_store->rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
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
