#pragma once

#include "report/ReportPrinting.h"
#include "occupancy/Occupancy.h"
#include "occupancy/OccupancyReports.h"

#include <QDate>
#include <QDialog>

class QAction;
class QLabel;

namespace lodrin {

class Database;
class DataGrid;

// "Érkezők": the bookings arriving from today for the days the settings
// name, by arrival and place, with the place's phone, the booker, the nights,
// the guests and what is payable on site. Printed, previewed and saved as PDF
// through the report layer, exported as delimited text.
class Tfrm_Erkezok : public QDialog
{
    Q_OBJECT
public:
    // Reads the arrivals of `days` days from `from`; when they cannot be
    // read, arrivals() is not open and its lastError() tells why.
    Tfrm_Erkezok(Database &db, const QDate &from, int days, QWidget *parent = nullptr);

    occupancy::Arrivals &arrivals() const { return *m_query; }
    DataGrid *grid() const { return m_grid; }
    QAction *action(const QString &name) const;

    void output(report::Output how);
    void exportRows();
    // Reads the arrivals again (F5).
    void refresh();

private:
    void showPeriod();

    Database &m_db;
    QDate m_from;
    int m_days;
    occupancy::Arrivals *m_query;
    DataGrid *m_grid = nullptr;
    QLabel *m_period = nullptr;
};

// Shows the arrivals from today for the days of the settings, modally; a
// failed read is told to the user and nothing is shown.
void ErkezokNyit(Database &db, QWidget *parent = nullptr);

} // namespace lodrin
