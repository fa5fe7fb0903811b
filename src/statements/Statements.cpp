/*
 * Makes commission statements from the bookings, stores them under running numbers, reads them
 * back, and keeps the totals held at each place in line with its bookings. Register::compose
 * builds drafts in memory; Register::issue numbers them and copies header and lines into two
 * tables, from which alone Register::issued later restores a statement. Separately,
 * totalsDifferences lists the places whose stored totals stray from the sum of their bookings, and
 * correctTotals rewrites the totals of given places and journals old and new values. Both writing
 * methods do all their work in one transaction, so a failure part way stores none of it.
 */
#include "statements/Statements.h"

#include "datastore/Database.h"
#include "datastore/Query.h"
#include "datastore/Seged.h"
#include "datastore/StoreEngine.h"

#include <QSqlQuery>

#include <cmath>

namespace lodrin::statements {
namespace {

const QString kReadFailed = QStringLiteral("Az elszámolás nem olvasható:\n");

// A booking's line; %1 is the date column the basis goes by.
const QString kLinesSql = QStringLiteral(
    "SELECT foglalas.foglalaz, foglalo.foglalo_nev, foglalas.dat_tol, foglalas.dat_ig, coalesce(foglalas.nap, 0), "
    "coalesce(foglalas.letszam_felnott, 0) + coalesce(foglalas.letszam_gyerek, 0), fizmod.fizmod_nev, "
    "coalesce(foglalas.ossz_dij, 0), coalesce(foglalas.jutalek, 0), coalesce(foglalas.ossz_jut, 0), "
    "coalesce(foglalas.ar_fogl, 0), coalesce(foglalas.ar_helyszin, 0) FROM foglalas "
    "LEFT OUTER JOIN foglalo ON (foglalo.foglalo = foglalas.foglalo) "
    "LEFT OUTER JOIN fizmod ON (fizmod.fizmod = foglalas.fizmod) "
    "WHERE foglalas.ugyfel = ? AND foglalas.%1 >= ? AND foglalas.%1 <= ? "
    "ORDER BY foglalas.%1, foglalas.foglalaz, foglalas.foglalas");

// The same twelve columns in the same order as kLinesSql, since readLines takes both by position.
// Ordering by sor brings the lines back as they stood when issued.
const QString kIssuedLinesSql = QStringLiteral(
    "SELECT foglalaz, foglalo_nev, dat_tol, dat_ig, nap, letszam, fizmod_nev, ossz_dij, jutalek, ossz_jut, ar_fogl, "
    "ar_helyszin FROM elszamolas_tetel WHERE elszamolas = ? ORDER BY sor");

// Amounts are whole forints or cents: a difference below half a cent is
// the floating point's, not the register's.
constexpr double kCent = 0.005;

// The queries compare dates as this text. Year, month and day in fixed width sort the same way as
// the dates themselves, so >= and <= work. An invalid date becomes an empty string.
QString iso(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

// The reverse of iso(). An empty, null or unreadable value gives an invalid QDate, not an error.
QDate dateOf(const QVariant &value)
{
    return QDate::fromString(value.toString(), Qt::ISODate);
}

// Returns false in each case, so a caller can report and leave in one return statement. error may
// be null when the reason is not wanted.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// Reads the lines of `read`, already bound, in the column order of kLinesSql.
bool readLines(lodrin::Statement &read, QList<Line> *lines, QString *error)
{
    // step() also returns false when reading breaks off, so the end of the loop does not prove
    // that all lines came. failed() decides below; lines appended before a failure stay in the
    // list, and the caller has to go by the result.
    while (read.step()) {
        Line l;
        l.number = int(read.int64(0));
        l.booker = read.variant(1).toString();
        l.arrival = dateOf(read.variant(2));
        l.departure = dateOf(read.variant(3));
        l.nights = int(read.int64(4));
        l.guests = int(read.int64(5));
        l.payment = read.variant(6).toString();
        l.charge = read.variant(7).toDouble();
        l.rate = read.variant(8).toDouble();
        l.commission = read.variant(9).toDouble();
        l.deposit = read.variant(10).toDouble();
        l.onSite = read.variant(11).toDouble();
        lines->append(l);
    }
    return !read.failed() || fail(error, kReadFailed + read.error());
}

// True when the statement is ready; otherwise the reason goes to error and the result is false, so
// calls can be chained with ||.
bool prepare(lodrin::Statement &statement, Database &db, const QString &sql, QString *error)
{
    return statement.prepare(db.engine(), sql, lodrin::Statement::Reuse::Keep)
           || fail(error, kReadFailed + statement.error());
}

} // namespace

void Sums::add(const Line &line)
{
    charge += line.charge;
    commission += line.commission;
    deposit += line.deposit;
    onSite += line.onSite;
}

// Adds the totals of a whole statement, which lets a printout sum statements without going through
// their lines.
void Sums::add(const Sums &sums)
{
    charge += sums.charge;
    commission += sums.commission;
    deposit += sums.deposit;
    onSite += sums.onSite;
}

// Makes one draft per place, in the order of places, with number left as it is by default. Both
// queries are prepared once and run again for each place. On false the list may hold the places
// read so far.
bool Register::compose(const QList<int> &places, const QDate &from, const QDate &to, Basis basis,
                       QList<CommissionStatement> *statements, QString *error)
{
    statements->clear();
    ReadScope scope(m_db.engine());
    lodrin::Statement name;
    lodrin::Statement lines;
    // A column name cannot be bound as a value, so it is put into the text, in the condition and
    // in the ordering alike. It is one of these two constants, never input.
    const QString column = basis == Basis::Arrival ? QStringLiteral("dat_tol") : QStringLiteral("dat_ig");
    if (!prepare(name, m_db, QStringLiteral("SELECT ugyfel_nev FROM ugyfel WHERE ugyfel = ?"), error)
        || !prepare(lines, m_db, kLinesSql.arg(column), error))
        return false;
    for (const int place : places) {
        CommissionStatement s;
        s.place = place;
        s.from = from;
        s.to = to;
        s.basis = basis;
        // The statement has been run for the place before, so it is reset before it takes new
        // values. The period is bound with both ends included.
        lines.reset();
        lines.bind(QVariantList{place, iso(from), iso(to)});
        if (!readLines(lines, &s.lines, error))
            return false;
        // Among several places those without bookings are left out; a place asked for alone keeps
        // its empty statement. For places 7 and 9 with bookings only in 7 the result is one
        // statement, for 9 alone it is one without lines and with totals of its default.
        if (s.lines.isEmpty() && places.size() > 1)
            continue;
        name.reset();
        name.bind(QVariantList{place});
        if (name.step())
            s.placeName = name.variant(0).toString();
        // No row and a failed read both make step() return false. A place that is not found just
        // keeps an empty name; only a failure ends the method.
        if (name.failed())
            return fail(error, kReadFailed + name.error());
        // The totals are the sums of the very lines listed, so a draft agrees with itself whatever
        // totals the place has stored.
        for (const Line &l : std::as_const(s.lines))
            s.totals.add(l);
        statements->append(s);
    }
    return true;
}

// Fills number, issued and user in the caller's list while storing it. Totals and lines are
// written as they stand in the list and are not read again from the bookings, so what the user saw
// is what is kept.
bool Register::issue(QList<CommissionStatement> *statements, const QDate &today, const QString &user, QString *error)
{
    // Numbers are handed out while the rows are being written, so a failure half way would leave
    // some set. Putting all back to 0 makes the list a draft again, as a nonzero number is what
    // marks a statement as issued.
    const auto failed = [&](const QString &message) {
        for (CommissionStatement &s : *statements)
            s.number = 0;
        return fail(error, QStringLiteral("Az elszámolás nem került mentésre:\n") + message);
    };
    QString message;
    // Everything below belongs to this one unit: either all statements are stored with their
    // lines, or none is and no number is used up.
    Transaction unit(m_db);
    if (!unit.isActive())
        return failed(engineMessage(m_db.connection().lastError()));
    // A desk issuing at the same time waits until this unit ends, then reads
    // the numbers it stored: never the same number twice, never a refusal.
    if (!lockNumbers(m_db, QStringLiteral("elszamolas"), QStringLiteral("elszamolas"), &message))
        return failed(message);
    // Has to come after the lock, or two desks could read the same maximum. In an empty table
    // max() is null and becomes 0, so the first statement gets 1. No value here means that the
    // query failed.
    const std::optional<QVariant> last =
        Query::scalar(m_db, QStringLiteral("SELECT coalesce(max(elszamolas), 0) FROM elszamolas"), {}, &message);
    if (!last)
        return failed(message);
    int number = last->toInt();
    for (CommissionStatement &s : *statements) {
        // Counts up before use: with 41 as the highest stored number, three statements get 42, 43
        // and 44 in list order.
        s.number = ++number;
        s.issued = today;
        s.user = user;
        // The place's name is copied and not just referred to, so a later renaming does not alter
        // an issued statement. Name and user are cut to 75 and 20 characters here, while the list
        // in memory keeps them whole; a reprint shows the cut name. The basis is stored as E for
        // arrival and T for departure, which issued() reads back.
        const QVariantMap header{
            {QStringLiteral("n"), s.number},          {QStringLiteral("kelt"), iso(today)},
            {QStringLiteral("hely"), s.place},        {QStringLiteral("nev"), s.placeName.left(75)},
            {QStringLiteral("tol"), iso(s.from)},     {QStringLiteral("ig"), iso(s.to)},
            {QStringLiteral("alap"), s.basis == Basis::Arrival ? QStringLiteral("E") : QStringLiteral("T")},
            {QStringLiteral("dij"), s.totals.charge}, {QStringLiteral("jut"), s.totals.commission},
            {QStringLiteral("fogl"), s.totals.deposit}, {QStringLiteral("helyszin"), s.totals.onSite},
            {QStringLiteral("ki"), user.left(20)},
        };
        if (!Query::exec(m_db,
                         QStringLiteral("INSERT INTO elszamolas (elszamolas, datum, ugyfel, ugyfel_nev, dat_tol, dat_ig, "
                                        "alap, ossz_dij, ossz_jut, ar_fogl, ar_helyszin, felhasznalo) VALUES (:n, :kelt, "
                                        ":hely, :nev, :tol, :ig, :alap, :dij, :jut, :fogl, :helyszin, :ki)"),
                         header, &message))
            return failed(message);
        for (int i = 0; i < s.lines.size(); ++i) {
            const Line &l = s.lines.at(i);
            // sor counts from 1 and is what keeps the order of the lines. An empty booker or
            // payment is stored as null; readLines turns that into an empty string again, so
            // nothing is lost on the way back.
            const QVariantMap line{
                {QStringLiteral("n"), s.number},       {QStringLiteral("sor"), i + 1},
                {QStringLiteral("sz"), l.number},      {QStringLiteral("nev"), l.booker.isEmpty() ? QVariant() : QVariant(l.booker)},
                {QStringLiteral("tol"), iso(l.arrival)}, {QStringLiteral("ig"), iso(l.departure)},
                {QStringLiteral("nap"), l.nights},     {QStringLiteral("fo"), l.guests},
                {QStringLiteral("fiz"), l.payment.isEmpty() ? QVariant() : QVariant(l.payment)},
                {QStringLiteral("dij"), l.charge},     {QStringLiteral("szaz"), l.rate},
                {QStringLiteral("jut"), l.commission}, {QStringLiteral("fogl"), l.deposit},
                {QStringLiteral("helyszin"), l.onSite},
            };
            if (!Query::exec(m_db,
                             QStringLiteral("INSERT INTO elszamolas_tetel (elszamolas, sor, foglalaz, foglalo_nev, dat_tol, "
                                            "dat_ig, nap, letszam, fizmod_nev, ossz_dij, jutalek, ossz_jut, ar_fogl, "
                                            "ar_helyszin) VALUES (:n, :sor, :sz, :nev, :tol, :ig, :nap, :fo, :fiz, :dij, "
                                            ":szaz, :jut, :fogl, :helyszin)"),
                             line, &message))
                return failed(message);
        }
    }
    // A refused commit goes through failed() as well, so the list does not keep numbers that were
    // never stored.
    if (!unit.commit(&message))
        return failed(message);
    return true;
}

// Reads only the two tables filled by issue(), so later changes to bookings or places do not show.
// The result is emptied first, and after a failure it may be filled in part.
bool Register::issued(int number, CommissionStatement *statement, QString *error)
{
    *statement = CommissionStatement{};
    ReadScope scope(m_db.engine());
    lodrin::Statement header;
    lodrin::Statement lines;
    if (!prepare(header, m_db,
                 QStringLiteral("SELECT elszamolas, datum, felhasznalo, ugyfel, ugyfel_nev, dat_tol, dat_ig, alap, "
                                "ossz_dij, ossz_jut, ar_fogl, ar_helyszin FROM elszamolas WHERE elszamolas = ?"),
                 error)
        || !prepare(lines, m_db, kIssuedLinesSql, error))
        return false;
    header.bind(QVariantList{number});
    // No row has two meanings: a failed read gives the engine's reason, a finished one tells that
    // there is no statement with this number.
    if (!header.step())
        return fail(error, header.failed() ? kReadFailed + header.error()
                                           : QStringLiteral("Nincs %1. sorszámú elszámolás.").arg(number));
    CommissionStatement &s = *statement;
    s.number = int(header.int64(0));
    s.issued = dateOf(header.variant(1));
    s.user = header.variant(2).toString();
    s.place = int(header.int64(3));
    s.placeName = header.variant(4).toString();
    s.from = dateOf(header.variant(5));
    s.to = dateOf(header.variant(6));
    // Only T means departure; any other value is taken as arrival.
    s.basis = header.variant(7).toString() == QLatin1String("T") ? Basis::Departure : Basis::Arrival;
    // Filled by position: charge, commission, deposit, on site. The stored totals are used and not
    // the sum of the lines, so a reprint shows the amounts that were issued.
    s.totals = {header.variant(8).toDouble(), header.variant(9).toDouble(), header.variant(10).toDouble(),
                header.variant(11).toDouble()};
    lines.bind(QVariantList{number});
    return readLines(lines, &s.lines, error);
}

// Lists the places whose stored charge or commission differs from their bookings; place 0 stands
// for all places. It only reads, and an empty list with a true result means that they agree.
bool totalsDifferences(Database &db, int place, QList<TotalsRow> *rows, QString *error)
{
    rows->clear();
    // One grouping of the bookings, joined to the places: of one place, its
    // own bookings only.
    const QString only = place != 0 ? QStringLiteral(" WHERE ugyfel = %1").arg(place) : QString();
    // The outer join keeps places without bookings, and coalesce counts their missing sum as 0: a
    // stored 500 with no booking is listed. A difference of 0.004 is below kCent and passes, one
    // of 0.01 is listed. For a single place the condition stands twice, inside to group just its
    // bookings and outside to drop the other places.
    const QString sql =
        QStringLiteral("SELECT ugyfel.ugyfel, ugyfel.ugyfel_nev, coalesce(ugyfel.ossz_dij, 0), coalesce(ugyfel.ossz_jut, 0), "
                       "coalesce(s.dij, 0), coalesce(s.jut, 0) FROM ugyfel LEFT OUTER JOIN "
                       "(SELECT ugyfel, sum(ossz_dij) AS dij, sum(ossz_jut) AS jut FROM foglalas%1 GROUP BY ugyfel) s "
                       "ON (s.ugyfel = ugyfel.ugyfel) WHERE (abs(coalesce(ugyfel.ossz_dij, 0) - coalesce(s.dij, 0)) >= %2 "
                       "OR abs(coalesce(ugyfel.ossz_jut, 0) - coalesce(s.jut, 0)) >= %2)%3 "
                       "ORDER BY ugyfel.ugyfel_nev, ugyfel.ugyfel")
            .arg(only, QString::number(kCent), place != 0 ? QStringLiteral(" AND ugyfel.ugyfel = %1").arg(place) : QString());
    ReadScope scope(db.engine());
    lodrin::Statement read;
    if (!read.prepare(db.engine(), sql, lodrin::Statement::Reuse::Once))
        return fail(error, QStringLiteral("Az összesítők nem olvashatók:\n") + read.error());
    while (read.step())
        rows->append({int(read.int64(0)), read.variant(1).toString(), read.variant(2).toDouble(),
                      read.variant(3).toDouble(), read.variant(4).toDouble(), read.variant(5).toDouble()});
    return !read.failed() || fail(error, QStringLiteral("Az összesítők nem olvashatók:\n") + read.error());
}

// Sets the totals of each given place to the sum of its bookings and journals the change. It does
// not test whether they differ, so a place that already agrees is written and journaled too. With
// an empty list it commits nothing and returns true.
bool correctTotals(Database &db, const QList<int> &places, const QString &user, const QDateTime &at, QString *error)
{
    const auto failed = [&](const QString &message) {
        return fail(error, QStringLiteral("Az összesítők javítása nem sikerült, semmi sem változott:\n") + message);
    };
    QString message;
    Transaction unit(db);
    if (!unit.isActive())
        return failed(engineMessage(db.connection().lastError()));
    // Reads through the same connection as the transaction, so it sees the state the unit is about
    // to change, including what it has written itself.
    QSqlQuery read(db.connection());
    read.setForwardOnly(true);
    // The sums as they are inside the unit: a booking stored since the
    // check is counted too.
    read.prepare(QStringLiteral("SELECT ugyfel.rowid, ugyfel.ossz_dij, ugyfel.ossz_jut, "
                                "(SELECT coalesce(sum(ossz_dij), 0) FROM foglalas WHERE foglalas.ugyfel = ugyfel.ugyfel), "
                                "(SELECT coalesce(sum(ossz_jut), 0) FROM foglalas WHERE foglalas.ugyfel = ugyfel.ugyfel) "
                                "FROM ugyfel WHERE ugyfel.ugyfel = ?"));
    // Told once the unit is stored: a refused commit changed nothing.
    QList<RowChange> changes;
    for (const int place : places) {
        // Binding starts over after each exec(), so the one placeholder takes the next place.
        read.addBindValue(place);
        if (!read.exec())
            return failed(engineMessage(read.lastError()));
        // A place gone since the check stops the whole correction, and the places done before it
        // are not kept either.
        if (!read.next())
            return failed(QStringLiteral("A(z) %1. szálláshelyet közben törölték.").arg(place));
        RowChange change;
        change.table = QStringLiteral("ugyfel");
        change.kind = RowChange::Kind::Updated;
        change.rowId = read.value(0).toLongLong();
        change.columns = {QStringLiteral("ossz_dij"), QStringLiteral("ossz_jut")};
        // The old values go out as they were read, null included, whereas the journal below takes
        // them as numbers, where null becomes 0.
        change.before = {{QStringLiteral("ossz_dij"), read.value(1)}, {QStringLiteral("ossz_jut"), read.value(2)}};
        // Gathers old and new amounts while the row is still open. The update takes the new ones
        // from here and the journal all of them, so both record the same figures.
        const QVariantMap values{{QStringLiteral("hely"), place},
                                 {QStringLiteral("regi_dij"), read.value(1).toDouble()},
                                 {QStringLiteral("regi_jut"), read.value(2).toDouble()},
                                 {QStringLiteral("uj_dij"), read.value(3).toDouble()},
                                 {QStringLiteral("uj_jut"), read.value(4).toDouble()},
                                 {QStringLiteral("ki"), user.left(20)},
                                 {QStringLiteral("ido"), at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}};
        // Closes the read before its table is updated. From here on read has no row, so everything
        // needed must have been copied out above.
        read.finish();
        if (!Query::exec(db, QStringLiteral("UPDATE ugyfel SET ossz_dij = :dij, ossz_jut = :jut WHERE ugyfel = :hely"),
                         {{QStringLiteral("dij"), values.value(QStringLiteral("uj_dij"))},
                          {QStringLiteral("jut"), values.value(QStringLiteral("uj_jut"))},
                          {QStringLiteral("hely"), place}},
                         &message)
            || !Query::exec(db,
                            QStringLiteral("INSERT INTO osszeg_javitas (ugyfel, regi_dij, regi_jut, uj_dij, uj_jut, "
                                           "felhasznalo, idopont) VALUES (:hely, :regi_dij, :regi_jut, :uj_dij, :uj_jut, "
                                           ":ki, :ido)"),
                            values, &message))
            return failed(message);
        changes.append(change);
    }
    if (!unit.commit(&message))
        return failed(message);
    // One message per place, in the order of the list. This point is reached only after the
    // commit, so a listener that reads the row again finds the new totals.
    for (const RowChange &change : std::as_const(changes))
        db.notifyChanged(change);
    return true;
}

} // namespace lodrin::statements
