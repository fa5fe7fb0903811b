#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace lodrin {

class Database;

namespace statements {

// Which date of a booking puts it in a period.
enum class Basis { Arrival, Departure };

// One booking on a commission statement, as it stood when composed.
struct Line
{
    int number = 0; // foglalaz
    QString booker;
    QDate arrival;
    QDate departure;
    int nights = 0;
    int guests = 0;
    QString payment;
    double charge = 0;     // ossz_dij
    double rate = 0;       // jutalek, in per cent
    double commission = 0; // ossz_jut
    double deposit = 0;    // ar_fogl
    double onSite = 0;     // ar_helyszin

    bool operator==(const Line &) const = default;
};

struct Sums
{
    double charge = 0;
    double commission = 0;
    double deposit = 0;
    double onSite = 0;

    void add(const Line &line);
    void add(const Sums &sums);
    bool operator==(const Sums &) const = default;
};

// The commission statement of one place over a period: composed from its
// bookings, or read back as it was issued.
struct CommissionStatement
{
    int number = 0; // 0 until issued
    QDate issued;
    QString user;
    int place = 0;
    QString placeName;
    QDate from; // both days are in the period
    QDate to;
    Basis basis = Basis::Arrival;
    QList<Line> lines;
    Sums totals;

    bool operator==(const CommissionStatement &) const = default;
};

// The statements' reads and stores, on either engine.
class Register
{
public:
    explicit Register(Database &db) : m_db(db) {}

    // The statements of `places` (in that order) over [from, to] by `basis`,
    // lines by the basis's date and number. A place without a booking in
    // the period has none, unless it is the only one asked for.
    bool compose(const QList<int> &places, const QDate &from, const QDate &to, Basis basis,
                 QList<CommissionStatement> *statements, QString *error);
    // Records each statement under the next free number, dated `today`, as
    // issued by `user`: every one of them, or none with the engine's message.
    bool issue(QList<CommissionStatement> *statements, const QDate &today, const QString &user, QString *error);
    // The statement of that number exactly as it was issued; false with the
    // reason when it cannot be read or there is none.
    bool issued(int number, CommissionStatement *statement, QString *error);

private:
    Database &m_db;
};

// A place's running totals beside the sums of its bookings.
struct TotalsRow
{
    int place = 0;
    QString name;
    double storedCharge = 0;
    double storedCommission = 0;
    double bookedCharge = 0;
    double bookedCommission = 0;
};

// The places whose totals differ from their bookings' sums, by name: of
// `place`, or of every place when it is 0.
bool totalsDifferences(Database &db, int place, QList<TotalsRow> *rows, QString *error);
// Sets each of `places`' totals to its bookings' sums as they are now, and
// records every change (old and new totals, `user`, `at`): all of them in
// one transaction, or none with the engine's message.
bool correctTotals(Database &db, const QList<int> &places, const QString &user, const QDateTime &at, QString *error);

} // namespace statements
} // namespace lodrin
