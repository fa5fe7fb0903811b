/*
 * Counts guests per night from the stored bookings, grades them against a place's capacity and
 * words the result as a warning for the booking editor. Reader runs the SQL, guestsPerNight() and
 * Reader::guests() spread stays over nights, and check() combines them into the Findings that
 * warningText() turns into Hungarian. Nights are half-open: the arrival's night counts, the
 * departure's does not. Reader's methods prepare, bind, step until no row comes, then ask
 * failed(), because the end of the rows and an error both end the stepping. Arrivals is separate,
 * a paged query with its dates written into the SQL text.
 */
#include "occupancy/Occupancy.h"

#include "datastore/Database.h"
#include "datastore/Format.h"
#include "datastore/StoreEngine.h"

#include <algorithm>

namespace lodrin::occupancy {
namespace {

const QString kReadFailed = QStringLiteral("A foglaltság nem olvasható:\n");

// Stays that cover a night of [?2, ?3) at place ?1: arrival before the
// end, departure after the start (the departure's night is not stayed).
const QString kNightsSql = QStringLiteral(
    "SELECT dat_tol, dat_ig, coalesce(letszam_felnott, 0) + coalesce(letszam_gyerek, 0) FROM foglalas "
    "WHERE ugyfel = ? AND dat_tol < ? AND dat_ig > ?");

// The outer join keeps a booking whose booker has no row in foglalo; its name is then blank, which
// warningText() allows for. The booking key in the ordering settles stays that arrive on the same
// day.
const QString kStaysSql = QStringLiteral(
    "SELECT foglalas.foglalas, foglalas.foglalaz, foglalas.dat_tol, foglalas.dat_ig, "
    "coalesce(foglalas.letszam_felnott, 0) + coalesce(foglalas.letszam_gyerek, 0), foglalas.foglalo, "
    "foglalo.foglalo_nev FROM foglalas LEFT OUTER JOIN foglalo ON (foglalo.foglalo = foglalas.foglalo) "
    "WHERE foglalas.ugyfel = ? AND foglalas.dat_tol < ? AND foglalas.dat_ig > ? "
    "ORDER BY foglalas.dat_tol, foglalas.foglalas");

const QString kPlaceSql = QStringLiteral("SELECT ugyfel, ugyfel_nev, letszam FROM ugyfel WHERE ugyfel = ?");

// ISO text sorts alphabetically in date order, so the SQL can compare the date columns with < and
// > as plain strings.
QString isoText(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

// The day number of a stored 'YYYY-MM-DD' without building a string; 0 for
// anything else (a blank date stays no night).
qint64 dayOf(const SortValue &value)
{
    const QByteArray &b = value.bytes;
    if (value.kind != SortValue::Kind::Text || b.size() != 10 || b.at(4) != '-' || b.at(7) != '-')
        return 0;
    auto digits = [&](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            const char c = b.at(i);
            if (c < '0' || c > '9')
                return -1;
            n = n * 10 + (c - '0');
        }
        return n;
    };
    // The result is a Julian day number, so subtracting two of them counts nights: '2000-01-01'
    // gives 2451545 and '2000-01-03' gives 2451547. An impossible date such as '2000-02-30' is
    // invalid and gives 0.
    const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
    return date.isValid() ? date.toJulianDay() : 0;
}

// Tells an error from the plain end of the rows once step() has returned false. `error` may be
// null, in which case the message is dropped but the result still counts.
bool failed(const Statement &statement, QString *error)
{
    if (!statement.failed())
        return false;
    if (error)
        *error = kReadFailed + statement.error();
    return true;
}

// Reuse::Keep asks for a statement the engine keeps prepared, which suits these fixed texts with
// bound values. On failure the engine's message goes to `error` if there is one.
bool prepare(Statement &statement, Database &db, const QString &sql, QString *error)
{
    if (statement.prepare(db.engine(), sql, Statement::Reuse::Keep))
        return true;
    if (error)
        *error = kReadFailed + statement.error();
    return false;
}

} // namespace

// The order of the tests matters: an empty night is Free even where the capacity is unknown, and
// the capacity is compared only once it is known to be positive. With a capacity of 10, 9 guests
// give Partly, 10 Full and 11 Over.
Fullness fullness(int guests, int capacity)
{
    if (guests <= 0)
        return Fullness::Free;
    if (capacity <= 0)
        return Fullness::Unknown;
    if (guests < capacity)
        return Fullness::Partly;
    return guests == capacity ? Fullness::Full : Fullness::Over;
}

QVector<int> guestsPerNight(const QList<Stay> &stays, const QDate &first, int nights)
{
    QVector<int> out(std::max(nights, 0), 0);
    for (const Stay &s : stays) {
        // Clamps the stay to the window, so nights before or after it are not counted and no index
        // leaves `out`. With `first` 1 June and 30 nights, a stay from 29 May to 3 June runs from
        // max(-3, 0) = 0 to min(2, 30) = 2: the nights of 1 and 2 June. A stay wholly outside
        // gives an empty loop.
        const qint64 from = std::max<qint64>(first.daysTo(s.arrival), 0);
        const qint64 to = std::min<qint64>(first.daysTo(s.departure), out.size());
        for (qint64 n = from; n < to; ++n)
            out[n] += s.guests;
    }
    return out;
}

// Resets `place` first, so an unknown key leaves the default Place and still returns true; callers
// that need the place to exist must look at its key.
bool Reader::place(int key, Place *place, QString *error)
{
    *place = Place{};
    Statement read;
    if (!prepare(read, m_db, kPlaceSql, error))
        return false;
    read.bind(QVariantList{key});
    if (read.step()) {
        place->key = int(read.int64(0));
        place->name = read.variant(1).toString();
        // A negative capacity becomes 0, which fullness() and check() take as unknown.
        place->capacity = std::max(0, int(read.int64(2)));
    }
    return !failed(read, error);
}

// Fills `stays` from empty, one entry per booking. On an error part way the rows read so far stay
// in the list, so it is meaningful only when the result is true.
bool Reader::stays(int place, const QDate &first, const QDate &pastLast, QList<Stay> *stays, QString *error)
{
    stays->clear();
    ReadScope scope(m_db.engine());
    Statement read;
    if (!prepare(read, m_db, kStaysSql, error))
        return false;
    // The end of the window is bound before its start, following the SQL: arrival before
    // `pastLast`, departure after `first`. For June these are 1 July and 1 June, so a guest
    // leaving on 1 June is left out.
    read.bind(QVariantList{place, isoText(pastLast), isoText(first)});
    while (read.step()) {
        Stay s;
        s.booking = read.int64(0);
        s.number = int(read.int64(1));
        s.arrival = QDate::fromJulianDay(dayOf(read.value(2)));
        s.departure = QDate::fromJulianDay(dayOf(read.value(3)));
        s.guests = int(read.int64(4));
        s.booker = int(read.int64(5));
        s.bookerName = read.variant(6).toString();
        stays->append(s);
    }
    return !failed(read, error);
}

bool Reader::guests(const QList<int> &places, const QDate &first, int nights, QVector<int> *cells, QString *error)
{
    // Sizes the table and zeroes it in one go, so places without bookings keep a row of zeros.
    cells->fill(0, places.size() * nights);
    ReadScope scope(m_db.engine());
    Statement read;
    if (!prepare(read, m_db, kNightsSql, error))
        return false;
    // Dates are handled as day numbers here instead of building QDate and Stay objects for each
    // row, as stays() does.
    const qint64 day0 = first.toJulianDay();
    const QString from = isoText(first);
    const QString to = isoText(first.addDays(nights));
    for (int p = 0; p < places.size(); ++p) {
        // The one prepared statement serves each place in turn and has to be reset before it takes
        // new values.
        read.reset();
        read.bind(QVariantList{places.at(p), to, from});
        // Rows lie one after another: with 14 nights, the place at index 2 starts at cell 28.
        // Whoever reads `cells` must use the same `nights`.
        int *row = cells->data() + qsizetype(p) * nights;
        while (read.step()) {
            // The same clamping as in guestsPerNight(), relative to `day0`; it keeps the writes
            // inside this place's row.
            const qint64 a = std::max<qint64>(dayOf(read.value(0)) - day0, 0);
            const qint64 d = std::min<qint64>(dayOf(read.value(1)) - day0, nights);
            const int guests = int(read.int64(2));
            for (qint64 n = a; n < d; ++n)
                row[n] += guests;
        }
        if (failed(read, error))
            return false;
    }
    return true;
}

bool check(Database &db, const Draft &draft, Findings *findings, QString *error)
{
    *findings = Findings{};
    const int nights = int(draft.arrival.daysTo(draft.departure));
    // A draft with an invalid date, or one that leaves on or before its arrival, covers no night:
    // it passes with empty findings and without touching the database.
    if (!draft.arrival.isValid() || nights <= 0)
        return true;
    Reader reader(db);
    QList<Stay> stays;
    if (!reader.place(draft.place, &findings->place, error)
        || !reader.stays(draft.place, draft.arrival, draft.departure, &stays, error))
        return false;
    // An edited booking is still stored with its old values; left in, its guests would be counted
    // twice and it would be reported as its own booker's other booking. A new draft has key 0 and
    // removes nothing.
    stays.removeIf([&](const Stay &s) { return draft.booking != 0 && s.booking == draft.booking; });
    // Without a known capacity no night can be over it. Otherwise a night is listed only above the
    // limit: with room for 10 and 7 others staying, a draft of 3 makes 10 and passes, a draft of 4
    // makes 11 and is listed.
    if (findings->place.capacity > 0) {
        const QVector<int> guests = guestsPerNight(stays, draft.arrival, nights);
        for (int n = 0; n < nights; ++n)
            if (guests.at(n) + draft.guests > findings->place.capacity)
                findings->overNights.append({draft.arrival.addDays(n), guests.at(n) + draft.guests});
    }
    // The query already limited `stays` to the draft's nights, so comparing the booker is enough.
    // A draft with no booker yet (0) matches nobody.
    for (const Stay &s : std::as_const(stays))
        if (draft.booker != 0 && s.booker == draft.booker)
            findings->sameBooker.append(s);
    return true;
}

// Builds up to two paragraphs, the nights over capacity and the booker's other stays, and closes
// with the question. The question is added even to empty findings, so ask isEmpty() before showing
// the text.
QString warningText(const Findings &f)
{
    // A long stay over a full place would list every night: the first few
    // tell enough.
    constexpr int kNightsListed = 7;
    QStringList parts;
    if (!f.overNights.isEmpty()) {
        QStringList lines;
        lines << QStringLiteral("A(z) „%1” férőhelye %2 fő, ezzel a foglalással túllépné:")
                     .arg(f.place.name)
                     .arg(f.place.capacity);
        for (int i = 0; i < f.overNights.size() && i < kNightsListed; ++i)
            lines << QStringLiteral("   %1 éjszakája: %2 fő").arg(format::shortDate(f.overNights.at(i).first)).arg(f.overNights.at(i).second);
        // With 10 nights over, 7 are listed and this line says that 3 more follow.
        if (f.overNights.size() > kNightsListed)
            lines << QStringLiteral("   … és még %1 éjszaka").arg(f.overNights.size() - kNightsListed);
        parts << lines.join(QLatin1Char('\n'));
    }
    if (!f.sameBooker.isEmpty()) {
        QStringList lines;
        lines << QStringLiteral("%1 ezekre az éjszakákra már foglalt ezen a szálláshelyen:")
                     .arg(f.sameBooker.first().bookerName.isEmpty() ? QStringLiteral("A foglaló")
                                                                     : QStringLiteral("„%1”").arg(f.sameBooker.first().bookerName));
        // The booking number is padded to five digits, 42 as 00042, matching the "00000" format
        // Arrivals gives the same column.
        for (const Stay &s : f.sameBooker)
            lines << QStringLiteral("   %1. sz. foglalás: %2 – %3, %4 fő")
                         .arg(s.number, 5, 10, QLatin1Char('0'))
                         .arg(format::shortDate(s.arrival), format::shortDate(s.departure))
                         .arg(s.guests);
        parts << lines.join(QLatin1Char('\n'));
    }
    parts << QStringLiteral("Menti mégis a foglalást?");
    return parts.join(QStringLiteral("\n\n"));
}

// The window is half-open, from `from` up to but not including `from` + `days`; fewer than one day
// is taken as one. The aliases telefon and letszam are names that the labels below and the
// TqrErkezok() columns look up, so rename them together.
bool Arrivals::open(const QDate &from, int days)
{
    // The dates are the program's own ISO text, never typed: they go into
    // the text, which a paged read runs as one statement without bindings.
    // In the order of the arrivals' index, so no row waits for a sort.
    setSql(QStringLiteral(
               "SELECT ugyfel.ugyfel_nev, coalesce(ugyfel.kapcs_telefon, ugyfel.kapcs_mobil) AS telefon, "
               "foglalo.foglalo_nev, foglalas.dat_tol, foglalas.dat_ig, foglalas.nap, "
               "coalesce(foglalas.letszam_felnott, 0) + coalesce(foglalas.letszam_gyerek, 0) AS letszam, "
               "foglalas.ar_helyszin, foglalas.foglalaz, foglalas.foglalas, foglalas.ugyfel\n"
               "FROM foglalas\n"
               " LEFT OUTER JOIN ugyfel ON (foglalas.ugyfel = ugyfel.ugyfel)\n"
               " LEFT OUTER JOIN foglalo ON (foglalas.foglalo = foglalo.foglalo)\n"
               "WHERE foglalas.dat_tol >= '%1' AND foglalas.dat_tol < '%2'\n"
               "ORDER BY foglalas.dat_tol, foglalas.foglalas")
               .arg(isoText(from), isoText(from.addDays(std::max(days, 1)))));
    if (!PagedQuery::open())
        return false;
    // Matched by column name, so the SELECT can be reordered freely. The two keys at its end,
    // foglalas and ugyfel, get no label here.
    const std::pair<const char *, const char *> labels[] = {
        {"ugyfel_nev", "szálláshely"}, {"telefon", "telefon"},   {"foglalo_nev", "foglaló"},
        {"dat_tol", "érkezés"},        {"dat_ig", "távozás"},    {"nap", "éj"},
        {"letszam", "fő"},             {"ar_helyszin", "helyszínen fizetendő"}, {"foglalaz", "sorszám"},
    };
    for (const auto &[field, label] : labels)
        setFieldLabel(fieldIndex(QString::fromLatin1(field)), QString::fromUtf8(label));
    setFieldDisplayFormat(fieldIndex(QStringLiteral("ar_helyszin")), QStringLiteral("### ### ##0"));
    setFieldDisplayFormat(fieldIndex(QStringLiteral("foglalaz")), QStringLiteral("00000"));
    return true;
}

} // namespace lodrin::occupancy
