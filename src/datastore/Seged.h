#pragma once

#include <QString>
#include <QVariant>

#include <optional>
#include <stdexcept>

namespace lodrin {

class Database;
class Table;

// An error that no window handles: it reaches the program's general error
// report with its message, and the action that raised it is abandoned.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Column values as the program computes with them: NULL counts as empty text,
// 0 and 0.0. A value that is not a number raises Error.
QString NullStr(const QVariant &value);
int NullInt(const QVariant &value);
double NullFloat(const QVariant &value);

// The folder of the running program, without a trailing separator. File names
// are case-sensitive here, so unlike on the original platform it keeps its case.
QString ProgramMappa();
void setProgramMappa(const QString &folder);

// MAX+1 of an integer column over the whole table (1 for an empty table).
// Table and column must exist in the store: they are never taken as SQL text.
std::optional<int> KovetkezoAzon(Database &db, const QString &table, const QString &column,
                                 QString *error = nullptr);
// The next booking number: MAX+1 of foglalaz over all bookings.
std::optional<int> KovetkezoFoglalaz(Database &db, QString *error = nullptr);

// A column whose numbers are given out as MAX+1 (KovetkezoAzon): the number
// is shown as a new row starts and stored at OK, and meanwhile another desk
// sharing the store may have stored a row with it.
struct NumberedColumn
{
    QString table;
    QString column;
    QString numberName; // in the accusative, as the user is told: "sorszámot"
    QString rowName;    // "az új szálláshely"
};

// Inside a Transaction, before MAX+1 of `column` is read: holds the column's
// numbers until the unit ends, so that another desk doing the same waits for
// it and then reads the number this unit stored. False with the engine's
// message in `error`.
bool lockNumbers(Database &db, const QString &table, const QString &column, QString *error);
// Inside the Transaction that stores the new row pending in `table`: holds
// the column's numbers until the unit ends (another desk's claim waits for
// it) and, when the number the row holds was stored meanwhile, gives the row
// MAX+1 instead; `notice` then tells the user in Hungarian (it is left empty
// otherwise). A row being edited keeps its number. False with the engine's
// message in `error`.
bool claimNumber(Table &table, const NumberedColumn &numbered, QString *notice, QString *error);
// post() of the pending row, a new one with claimNumber() in a transaction
// of its own; on failure the row is still pending as typed (the number it
// showed too) and `error` says why.
bool postNumbered(Table &table, const NumberedColumn &numbered, QString *notice, QString *error);

} // namespace lodrin
