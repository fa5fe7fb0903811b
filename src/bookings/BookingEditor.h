#pragma once

#include "bookings/BookingStore.h"

#include <QDialog>

class QDateEdit;
class QLineEdit;
class QTabWidget;

namespace lodrin {

class DataBinder;
class Database;
class Table;

// The edit window of one booking. It works on the pending row of the booking
// list's cursor (the opener has started the insert or the edit) and, on "OK",
// stores it together with the totals of the current place; a store that
// fails keeps the window open with what was typed. As the user leaves "ig",
// "össz.díj" and "előleg" it works out the nights, the commission and the
// balance payable on site. A booking that would fill its place beyond its
// capacity, or that its booker already has there, is stored only when the
// user answers the warning with Yes.
class Tfrm_Foglal_Szerkeszt : public QDialog
{
    Q_OBJECT
public:
    Tfrm_Foglal_Szerkeszt(Table &bookings, Table &places, QWidget *parent = nullptr);
    ~Tfrm_Foglal_Szerkeszt() override;

    // What the edited booking carried into the place totals before this edit.
    void setOldAmounts(const BookingAmounts &old) { m_old = old; }
    // Shows the pending row's dates in the pickers; a blank date shows today.
    void loadDates();

    // "OK": the pickers into the row, then the booking and the totals stored
    // as one; closes with the OK result only when that succeeded.
    void confirm();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildBookingPage();
    QLineEdit *boundEdit(const QString &field, QWidget *parent);
    void computeNights();
    void computeCommission();
    void computeBalance();
    // Whether to go on storing: true when no night of the booking goes above
    // its place's capacity and its booker has no other booking there over
    // them, else what the user answers to the warning.
    bool acceptOccupancy();

    Table &m_bookings;
    Table &m_places;
    Table *m_payModes;
    DataBinder *m_binder;
    QTabWidget *m_pages = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLineEdit *m_charge = nullptr;
    QLineEdit *m_deposit = nullptr;
    BookingAmounts m_old;
};

// Opens the editor over the booking cursor `bookings` of a place's list: a
// new booking (after the booker was chosen; nothing happens when none is)
// for the place `placeKey`, or the current booking. `places` stands on that
// place; its totals follow the stored booking. An empty list has nothing to
// edit.
void FoglalSzerkesztNyit(Database &db, Table &bookings, Table &places, bool isNew, int placeKey,
                         QWidget *parent = nullptr);

// Opens the editor on the booking `bookingKey` of the place on which `places`
// stands, as the place's booking list does; a booking that cannot be read
// or is gone is told to the user.
void FoglalasSzerkesztKulcs(Database &db, Table &places, qint64 bookingKey, QWidget *parent = nullptr);

} // namespace lodrin
