/*
 * Flattens commission statements into one list of rows behind the Dataset interface, so that code
 * which reads a Dataset can show or print them. The constructor fixes the fields; setStatements
 * rebuilds the rows from the statements and then tells the views. Field order and row order must
 * agree, as values are found by position.
 */
#include "statements/StatementLines.h"

namespace lodrin::statements {
namespace {

QVariant orBlank(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Zero stands for no number here, and a null value keeps it from being shown as "00000".
QVariant orBlank(int number)
{
    return number == 0 ? QVariant() : QVariant(number);
}

} // namespace

// The fifteen fields are in the order in which setStatements appends values; a field added or
// moved here needs the same change in both kinds of row there.
StatementLines::StatementLines(QObject *parent) : Dataset(parent)
{
    const QString money = QStringLiteral("### ### ##0");
    const auto field = [](const char *name, FieldType type, const char *label, const QString &format = {}) {
        Field f;
        f.name = QString::fromLatin1(name);
        f.type = type;
        f.label = QString::fromUtf8(label);
        f.displayFormat = format;
        return f;
    };
    setFields({
        field("elszamolas", FieldType::Integer, "elszámolás", QStringLiteral("00000")),
        field("ugyfel_nev", FieldType::Text, "szálláshely"),
        field("foglalaz", FieldType::Integer, "sorszám", QStringLiteral("00000")),
        field("foglalo_nev", FieldType::Text, "foglaló"),
        field("dat_tol", FieldType::Date, "érkezés"),
        field("dat_ig", FieldType::Date, "távozás"),
        field("nap", FieldType::Integer, "éj"),
        field("letszam", FieldType::Integer, "fő"),
        field("fizmod_nev", FieldType::Text, "fizetés"),
        field("ossz_dij", FieldType::Float, "díj", money),
        field("jutalek", FieldType::Float, "jutalék%", QStringLiteral("##0.00")),
        field("ossz_jut", FieldType::Float, "jutalék", money),
        field("ar_fogl", FieldType::Float, "előleg", money),
        field("ar_helyszin", FieldType::Float, "helyszínen", money),
        field("ugyfel", FieldType::Integer, "szálláshely kód"),
    });
    setState(State::Browse);
}

// Two statements with 3 and 1 lines give 4 + 2 = 6 rows. A statement without lines still gets its
// totals row.
void StatementLines::setStatements(const QList<CommissionStatement> &statements)
{
    m_statements = statements;
    m_rows.clear();
    for (const CommissionStatement &s : statements) {
        for (const Line &l : s.lines)
            m_rows.append({orBlank(s.number), s.placeName, l.number, orBlank(l.booker), l.arrival, l.departure, l.nights,
                           l.guests, orBlank(l.payment), l.charge, l.rate, l.commission, l.deposit, l.onSite, s.place});
        // The rate is left blank because percentages of single bookings do not add up.
        m_rows.append({orBlank(s.number), s.placeName, QVariant(), QStringLiteral("összesen"), QVariant(), QVariant(),
                       QVariant(), QVariant(), QVariant(), s.totals.charge, QVariant(), s.totals.commission,
                       s.totals.deposit, s.totals.onSite, s.place});
    }
    // The position is set before the reset is announced, so that it already fits the new rows; -1
    // means that there is no current row.
    placeCurrent(m_rows.isEmpty() ? -1 : 0);
    announceRowsReset();
    loadCurrent();
}

} // namespace lodrin::statements
