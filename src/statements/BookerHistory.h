#pragma once

#include "report/ReportPrinting.h"
#include "platform/ListWindow.h"
#include "statements/Statements.h"

#include <QDialog>
#include <QPair>

class QAction;
class QLabel;

namespace lodrin {

class Database;
class DataGrid;
class Query;
struct Agency;

namespace report {
struct Band;
struct ReportDescription;
}

// The bookings of `booker` at every place, newest arrival first (those
// without an arrival last): the columns of a statement's line, the place's
// name and the booking's remark. False with the reason when they cannot be read.
bool openBookerBookings(Query &query, int booker, QString *error);
// The sums of the amounts of the rows of `query` opened as above.
statements::Sums bookingSums(Query &query);

// A person's stored fields as the printouts list them: caption and value.
using PersonFields = QList<QPair<QString, QString>>;

// The person's fields under a heading, from `y` mm of `band`, the remark
// (the last field) wrapped and growing; the band's new height.
double addPersonFields(report::Band &band, double y, double width, const PersonFields &person);

// The printout of a booker's bookings (landscape), with their sums; with
// `person` (the person's data on request) every field the store holds of
// them follows the sums.
report::ReportDescription TqrMegrendeloFoglalasai(const Agency &agency, const QString &title, const QString &booker,
                                                  const statements::Sums &sums, const PersonFields &person = {});

// "Megrendelő foglalásai": one booker's bookings at every place, newest
// first, with their sums; printed, previewed, saved as PDF and exported as
// delimited text.
class Tfrm_MegrendeloFoglalasai : public QDialog
{
    Q_OBJECT
public:
    // When the bookings cannot be read, error() says why.
    Tfrm_MegrendeloFoglalasai(Database &db, int booker, QWidget *parent = nullptr);

    QString error() const { return m_error; }
    Query &bookings() const { return *m_query; }
    statements::Sums sums() const { return m_sums; }
    QAction *action(const QString &name) const;

    void output(report::Output how);
    void exportRows();

private:
    Database &m_db;
    QString m_name;
    QString m_error;
    Query *m_query;
    statements::Sums m_sums;
    DataGrid *m_grid = nullptr;
    QLabel *m_state = nullptr;
};

// Shows the bookings of `booker` modally; a failed read is told instead.
void MegrendeloFoglalasaiNyit(Database &db, int booker, QWidget *parent = nullptr);

// What the bookers register offers on its current booker beyond the shared
// actions: "Foglalásai" (F4), "Személyes adatok..." (Ctrl+Shift+A) and
// "Személyes adatok törlése..." (Ctrl+Shift+Del).
QList<ListDescription::Action> bookerRegisterActions();

} // namespace lodrin
