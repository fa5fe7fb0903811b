#pragma once

#include <QDialog>

class QAction;
class QMenu;

namespace lodrin {

class DataBinder;
class DataGrid;
class Database;
enum class IconId;
class Table;

// The bookings of one place ("Foglalások"): a read-only grid in order of
// entry with a detail strip below, and the actions that add, edit and delete
// bookings. The place is the current row of the register's places cursor,
// whose totals follow every stored or deleted booking.
class Tfrm_Foglal : public QDialog
{
    Q_OBJECT
public:
    // Lists the bookings of the place `placeKey`; when they cannot be read,
    // bookings() is not open and its lastError() tells why.
    Tfrm_Foglal(Database &db, Table &places, int placeKey, QWidget *parent = nullptr);
    ~Tfrm_Foglal() override;

    Table &bookings() const { return *m_bookings; }
    DataGrid *grid() const { return m_grid; }
    QAction *action(const QString &name) const;

    void newBooking();
    void editBooking();
    void deleteBooking();
    // Asks for a period, then lists it in `mode` (FoglalasListaMod).
    void periodReport(int mode);
    void confirmation();
    // The month calendar of the place; a booking double-clicked there opens here.
    void occupancy();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildDetailStrip();
    int placeKey() const;

    Database &m_db;
    Table &m_places;
    Table *m_bookings;
    DataGrid *m_grid = nullptr;
    DataBinder *m_detail = nullptr;
};

// Shows the bookings of the place on which `places` stands, modally, and
// returns when the user closes the window.
void FoglalNyit(Database &db, Table &places, QWidget *parent = nullptr);

} // namespace lodrin
