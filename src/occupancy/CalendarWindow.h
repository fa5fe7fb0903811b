#pragma once

#include "report/ReportPrinting.h"
#include "occupancy/Occupancy.h"
#include "occupancy/OccupancyReports.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;

namespace lodrin {

class Database;

// The colour of a night by how full it is, for every occupancy view.
QColor fullnessColour(occupancy::Fullness fullness);

// One month of a place: a column per night with its guests against the
// capacity, coloured by how full it is, and below the bookings as bars
// across their nights with the booker's name, each in the first free lane.
class MonthView : public QWidget
{
    Q_OBJECT
public:
    explicit MonthView(QWidget *parent = nullptr);

    void show(const QDate &first, int nights, const occupancy::Place &place, const QList<occupancy::Stay> &stays);

    // Where the cell of night `index` and the bar of stay `index` are drawn.
    QRect nightRect(int index) const;
    QRect stayRect(int index) const;
    int stayAt(const QPoint &point) const;
    const QVector<int> &guests() const { return m_guests; }

    QSize sizeHint() const override;

signals:
    void stayActivated(qint64 booking);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    double columnWidth() const;

    QDate m_first;
    int m_nights = 0;
    occupancy::Place m_place;
    QList<occupancy::Stay> m_stays;
    QVector<int> m_lanes; // of each stay
    QVector<int> m_guests;
};

// "Foglaltság": the month calendar of one place. PgUp and PgDn step the
// months, Home comes back to the current one; a double click on a booking
// hands its key to `openBooking` (the opener's editor), and the month is
// read again after it. Printed, previewed and saved as PDF through the
// report layer, a row per night.
class Tfrm_Foglaltsag : public QDialog
{
    Q_OBJECT
public:
    using OpenBooking = std::function<void(qint64 booking, QWidget *owner)>;

    Tfrm_Foglaltsag(Database &db, int placeKey, const QDate &month, OpenBooking openBooking, QWidget *parent = nullptr);

    // Reads the month of `day`; false, told to the user, when it cannot be read.
    bool showMonth(const QDate &day);
    QDate month() const { return m_first; }
    MonthView *view() const { return m_view; }
    QAction *action(const QString &name) const;
    void output(report::Output how);

private:
    Database &m_db;
    int m_placeKey;
    OpenBooking m_openBooking;
    QDate m_first;
    occupancy::Place m_place;
    QList<occupancy::Stay> m_stays;
    MonthView *m_view;
    QLabel *m_title;
};

// Shows the calendar of the place `placeKey` from the current month,
// modally; a place that cannot be read is told to the user.
void FoglaltsagNyit(Database &db, int placeKey, Tfrm_Foglaltsag::OpenBooking openBooking, QWidget *parent = nullptr);

} // namespace lodrin
