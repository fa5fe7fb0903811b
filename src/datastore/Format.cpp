/*
 * Converts field values between their stored form, the typed value in memory, the text on screen
 * and the text being edited. fromStorage() and toStorage() face the store, displayText() and
 * editText() go out to the views, and parseText() brings typed text back; number() and the date
 * helpers do the Hungarian formatting for them. NULL shows as empty text, and empty text becomes
 * NULL again. EditMask breaks a mask into positions once, and its methods walk them in step with
 * the text.
 */
#include "datastore/Format.h"

#include <QDateTime>
#include <QHash>

#include <cmath>

namespace lodrin::format {
namespace {

// Rounds half away from zero; the small nudge keeps 2.675 (stored as
// 2.67499999…) rounding as the decimal number the user typed would.
double roundTo(double value, int decimals)
{
    // The nudge is relative to the size of the number and takes its sign, so negative halves also
    // move away from zero: -2.5 at 0 decimals gives -3.
    const double scale = std::pow(10.0, decimals);
    double scaled = value * scale;
    scaled += std::copysign(std::abs(scaled) * 1e-12, scaled);
    return std::round(scaled) / scale;
}

QString grouped(const QString &digits)
{
    QString out;
    const int n = digits.size();
    // A space goes in wherever the digits still to come are a multiple of three: in "1234567"
    // before the 2 and the 5, giving "1 234 567".
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(' ');
        out += digits.at(i);
    }
    return out;
}

} // namespace

QString number(double value, const QString &format)
{
    if (format.isEmpty()) {
        // Fifteen significant digits are what a double holds reliably, so 0.1 shows as "0,1"
        // without binary noise.
        QString s = QString::number(value, 'g', 15);
        s.replace(QLatin1Char('.'), QLatin1Char(','));
        return s;
    }
    QString fmt = format;
    // The percent sign is only put back at the end; the value is not multiplied by 100, so 12.5
    // under "##0.00%" reads "12,50%".
    const bool percent = fmt.endsWith(QLatin1Char('%'));
    if (percent)
        fmt.chop(1);
    const int point = fmt.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : fmt.size() - point - 1;
    const QString intPart = point < 0 ? fmt : fmt.left(point);
    const bool group = intPart.contains(QLatin1Char(' '));
    // Just the zeros set the least number of digits: 42 under "00000" becomes "00042", while a #
    // adds nothing.
    const int minDigits = int(intPart.count(QLatin1Char('0')));

    const double rounded = roundTo(value, decimals);
    QString text = QString::number(std::abs(rounded), 'f', decimals);
    QString whole = text.section(QLatin1Char('.'), 0, 0);
    const QString fraction = decimals > 0 ? text.section(QLatin1Char('.'), 1, 1) : QString();
    while (whole.size() < minDigits)
        whole.prepend(QLatin1Char('0'));
    if (group)
        whole = grouped(whole);
    QString out = whole;
    if (decimals > 0)
        out += QLatin1Char(',') + fraction;
    // The sign is taken from the rounded number, so -0.001 at two decimals shows "0,00" and not
    // "-0,00".
    if (rounded < 0)
        out.prepend(QLatin1Char('-'));
    if (percent)
        out += QLatin1Char('%');
    return out;
}

QString shortDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy. MM. dd.")) : QString();
}

QString shortDateTime(const QDateTime &dateTime)
{
    return dateTime.isValid() ? dateTime.toString(QStringLiteral("yyyy. MM. dd. HH:mm:ss")) : QString();
}

namespace {

// A grid formats every cell it paints: each mask is parsed once. The
// catalogue has a handful of masks.
const EditMask &parsedMask(const QString &notation)
{
    // One cache per thread needs no lock. The returned reference is for immediate use, since a
    // later insert can move the entries.
    thread_local QHash<QString, EditMask> masks;
    auto it = masks.constFind(notation);
    if (it == masks.constEnd())
        it = masks.insert(notation, EditMask(notation));
    return *it;
}

} // namespace

QString displayText(const Field &field, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (field.type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Float:
        if (field.type != FieldType::Float && field.displayFormat.isEmpty())
            return QString::number(value.toLongLong());
        return number(value.toDouble(), field.displayFormat);
    case FieldType::Date:
        return shortDate(value.toDate());
    case FieldType::DateTime:
        return shortDateTime(value.toDateTime());
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("Igaz") : QStringLiteral("Hamis");
    case FieldType::Text:
        if (!field.editMask.isEmpty())
            return parsedMask(field.editMask).toReadable(value.toString());
        break;
    case FieldType::Memo:
        break;
    }
    return value.toString();
}

QString editText(const Field &field, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (field.type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QString::number(value.toLongLong());
    case FieldType::Float:
        // With the display format, a rounded text would come back from the edit and overwrite the
        // stored decimals.
        return number(value.toDouble(), QString());
    default:
        return displayText(field, value);
    }
}

QString notAnInteger(const QString &text)
{
    return QStringLiteral("A(z) '%1' nem érvényes egész szám.").arg(text);
}

QString notANumber(const QString &text)
{
    return QStringLiteral("A(z) '%1' nem érvényes szám.").arg(text);
}

bool parseText(const Field &field, const QString &text, QVariant *value, QString *error)
{
    const QString t = text.trimmed();
    // Text and memo fields go past this test, as for them a text of spaces is a value; only the
    // empty string becomes NULL at the end.
    if (t.isEmpty() && field.type != FieldType::Text && field.type != FieldType::Memo) {
        *value = QVariant();
        return true;
    }
    switch (field.type) {
    case FieldType::Integer:
    case FieldType::AutoInc: {
        QString digits = t;
        digits.remove(QLatin1Char(' '));
        bool ok = false;
        // toInt() also refuses what does not fit in 32 bits, such as 3000000000.
        const int v = digits.toInt(&ok);
        if (!ok) {
            if (error)
                *error = notAnInteger(t);
            return false;
        }
        *value = v;
        return true;
    }
    case FieldType::Float: {
        QString s = t;
        s.remove(QLatin1Char(' '));
        s.remove(QChar(0x00A0));
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        // A trailing % is dropped without dividing, mirroring number(): "12,5%" gives 12.5.
        if (s.endsWith(QLatin1Char('%')))
            s.chop(1);
        bool ok = false;
        const double v = s.toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            if (error)
                *error = notANumber(t);
            return false;
        }
        *value = v;
        return true;
    }
    case FieldType::Date: {
        QDate d;
        // The formats are tried in turn until one gives a real date; the first is the one
        // shortDate() writes, so an unchanged edit text parses back.
        for (const char *f : {"yyyy. MM. dd.", "yyyy. M. d.", "yyyy.MM.dd.", "yyyy.MM.dd", "yyyy-MM-dd", "yyyy. MM. dd"}) {
            d = QDate::fromString(t, QString::fromLatin1(f));
            if (d.isValid())
                break;
        }
        if (!d.isValid()) {
            if (error)
                *error = QStringLiteral("A(z) '%1' nem érvényes dátum.").arg(t);
            return false;
        }
        *value = d;
        return true;
    }
    case FieldType::DateTime: {
        const QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy. MM. dd. HH:mm:ss"));
        if (!dt.isValid()) {
            if (error)
                *error = QStringLiteral("A(z) '%1' nem érvényes időpont.").arg(t);
            return false;
        }
        *value = dt;
        return true;
    }
    // Nothing is refused here: a text other than these three is false.
    case FieldType::Boolean:
        *value = (t == QLatin1String("Igaz") || t == QLatin1String("1") || t.compare(QLatin1String("I"), Qt::CaseInsensitive) == 0);
        return true;
    case FieldType::Text:
    case FieldType::Memo:
        break;
    }
    *value = text.isEmpty() ? QVariant() : QVariant(text);
    return true;
}

QVariant fromStorage(FieldType type, const QVariant &raw)
{
    if (raw.isNull() || !raw.isValid())
        return QVariant();
    switch (type) {
    case FieldType::Integer:
    case FieldType::AutoInc: {
        bool ok = false;
        const qlonglong v = raw.toLongLong(&ok);
        // A value that does not convert is passed on as it was read, so it stays visible instead
        // of turning into 0.
        return ok ? QVariant(int(v)) : raw;
    }
    case FieldType::Float: {
        bool ok = false;
        const double v = raw.toDouble(&ok);
        return ok ? QVariant(v) : raw;
    }
    case FieldType::Date: {
        // The first ten characters are the date, so a stored time after it does not get in the
        // way.
        const QDate d = QDate::fromString(raw.toString().left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : raw;
    }
    case FieldType::DateTime: {
        const QDateTime dt = QDateTime::fromString(raw.toString(), Qt::ISODate);
        return dt.isValid() ? QVariant(dt) : raw;
    }
    case FieldType::Boolean:
        return raw.toBool();
    case FieldType::Text:
    case FieldType::Memo:
        break;
    }
    return raw.toString();
}

QVariant toStorage(FieldType type, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QVariant();
    switch (type) {
    case FieldType::Date:
        return value.toDate().toString(Qt::ISODate);
    case FieldType::DateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case FieldType::Boolean:
        return value.toBool() ? 1 : 0;
    case FieldType::Text:
    case FieldType::Memo:
        return value.toString().isEmpty() ? QVariant() : QVariant(value.toString());
    default:
        return value;
    }
}

} // namespace lodrin::format

namespace lodrin {

EditMask::EditMask(const QString &notation)
{
    if (notation.isEmpty())
        return;
    const QStringList parts = notation.split(QLatin1Char(';'));
    // With the second part missing the literals are saved, and with the third missing the blank is
    // '_'.
    if (parts.size() > 1)
        m_saveLiterals = parts.at(1).trimmed() != QLatin1String("0");
    if (parts.size() > 2 && !parts.at(2).isEmpty())
        m_blank = parts.at(2).at(0);
    for (const QChar c : parts.at(0)) {
        // '!' gets no position, so "!90.00;1;_" has five: 9, 0, the point, 0 and 0.
        if (c == QLatin1Char('!'))
            continue;
        const bool data = QStringLiteral("09A").contains(c);
        m_positions.append({c, !data});
    }
}

QString EditMask::qtInputMask() const
{
    if (m_positions.isEmpty())
        return QString();
    QString out;
    for (const Position &p : m_positions) {
        if (p.literal) {
            // A literal that is also a mask character in Qt needs a backslash, or it would be
            // taken as an input position.
            if (QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{}").contains(p.code))
                out += QLatin1Char('\\');
            out += p.code;
        } else if (p.code == QLatin1Char('0')) {
            // Qt gives 9 and 0 the opposite meaning (9 required, 0 optional), so they swap:
            // "!90.00;1;_" becomes "09.99;_".
            out += QLatin1Char('9');
        } else if (p.code == QLatin1Char('9')) {
            out += QLatin1Char('0');
        } else {
            out += QLatin1Char('N');
        }
    }
    return out + QLatin1Char(';') + m_blank;
}

// The text is read by position, so it must have the layout of the mask; missing characters count
// as blanks. Under "!90.00;1;_" the text "_7.50" is stored as " 7.50".
QString EditMask::toStored(const QString &displayText) const
{
    if (m_positions.isEmpty())
        return displayText;
    QString out;
    bool anyData = false;
    for (int i = 0; i < m_positions.size(); ++i) {
        const Position &p = m_positions.at(i);
        const QChar c = i < displayText.size() ? displayText.at(i) : m_blank;
        if (p.literal) {
            if (m_saveLiterals)
                out += p.code;
            continue;
        }
        if (c == m_blank || c.isSpace()) {
            out += QLatin1Char(' ');
        } else {
            out += c;
            anyData = true;
        }
    }
    // Without this, saved literals would make an untouched edit look filled: "__.__" would be
    // stored as two blanks and a point.
    if (!anyData)
        return QString();
    // Trailing unfilled positions are not kept; a leading one is, as a blank.
    while (out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out;
}

// Literals are skipped, as the user does not fill them. With "!90.00;1;_", "_7.50" passes, "17.5_"
// fails, and "__.__" passes as no value.
bool EditMask::isComplete(const QString &displayText, QString *error) const
{
    bool anyData = false;
    bool requiredBlank = false;
    for (int i = 0; i < m_positions.size(); ++i) {
        const Position &p = m_positions.at(i);
        if (p.literal)
            continue;
        const QChar c = i < displayText.size() ? displayText.at(i) : m_blank;
        const bool blank = c == m_blank || c.isSpace();
        anyData = anyData || !blank;
        // '9' may stay blank (the leading blank of a season); '0' and 'A' may not.
        requiredBlank = requiredBlank || (blank && p.code != QLatin1Char('9'));
    }
    if (!anyData || !requiredBlank)
        return true;
    if (error)
        *error = QStringLiteral("A(z) '%1' hiányos: a mező minden kötelező helyét ki kell tölteni.").arg(displayText);
    return false;
}

QString EditMask::toReadable(const QString &stored) const
{
    if (m_positions.isEmpty() || m_saveLiterals)
        return stored;
    QString out = toEditText(stored);
    out.replace(m_blank, QLatin1Char(' '));
    return out.trimmed();
}

// The result has one character per mask position, the layout that toStored() and isComplete()
// index into.
QString EditMask::toEditText(const QString &stored) const
{
    if (m_positions.isEmpty())
        return stored;
    // Every position of the mask in turn; an unfilled one (a leading blank)
    // becomes the blank character, which a masked edit shows as empty.
    QString out;
    // k moves through the stored text apart from the mask, and passes a literal only if it is
    // really there: "1234" under "!90.00;1;_" still gives "12.34".
    int k = 0;
    for (const Position &p : m_positions) {
        if (p.literal) {
            out += p.code;
            if (m_saveLiterals && k < stored.size() && stored.at(k) == p.code)
                ++k;
            continue;
        }
        const QChar c = k < stored.size() ? stored.at(k) : m_blank;
        out += c.isSpace() ? m_blank : c;
        ++k;
    }
    return out;
}

} // namespace lodrin
