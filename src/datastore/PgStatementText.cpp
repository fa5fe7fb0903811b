/*
 * Tells the code in an SQL text from its literals, quoted names and comments, and classifies,
 * rewrites or cuts statements on that basis. The scans share one helper, skipNonCode(): a loop
 * asks it at its current index for the end of a piece to pass over, and looks at the character
 * itself when the same index comes back. Beside this, Qt values are turned into text the server
 * reads, either bare or as quoted literals, which withValues() splices into a statement.
 */
#include "datastore/PgStatementText.h"

#include "datastore/PgEngine.h"

#include <libpq-fe.h>

#include <QRegularExpression>

namespace lodrin {
namespace pgtext {

// PostgreSQL's hex input form for bytea: the bytes 01 FF become \x01ff.
QByteArray hexBytes(const QByteArray &bytes)
{
    return QByteArrayLiteral("\\x") + bytes.toHex();
}

// Seventeen significant digits bring any finite double back unchanged; 0.1 is written
// 0.10000000000000001.
QByteArray realText(double value)
{
    return QByteArray::number(value, 'g', 17);
}

// A null is not told apart here, so literal() tests for it first.
QByteArray parameterText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double: return realText(v.toDouble());
    // The server reads "1" and "0" as a boolean or as an integer, whichever the place takes.
    case QMetaType::Bool: return v.toBool() ? "1" : "0";
    case QMetaType::QByteArray: return hexBytes(v.toByteArray());
    default: return v.toString().toUtf8();
    }
}

std::optional<QString> literal(PGconn *conn, const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    const QByteArray bytes = parameterText(v);
    // PostgreSQL text cannot hold a zero byte, and libpq's quoting would stop at it and cut the
    // value short. Byte arrays are hex digits by now, so they pass.
    if (bytes.contains('\0'))
        return std::nullopt;
    // The result brings its own quotes and is libpq's memory, hence PQfreemem() once it is copied.
    char *quoted = PQescapeLiteral(conn, bytes.constData(), size_t(bytes.size()));
    if (!quoted)
        return std::nullopt;
    const QString out = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return out;
}

// Returns the index just past the literal, quoted name or comment that starts at `i`, or `i`
// itself when none does. `i` must be inside the text and not in the middle of such a piece, as
// nothing is remembered between calls. A piece that is never closed runs to the end of the text.
int skipNonCode(const QString &s, int i)
{
    const int n = int(s.size());
    const QChar c = s.at(i);
    const auto next = [&](int k) { return k < n ? s.at(k) : QChar(); };
    if (c == u'-' && next(i + 1) == u'-') {
        const int end = int(s.indexOf(u'\n', i));
        return end < 0 ? n : end + 1;
    }
    if (c == u'/' && next(i + 1) == u'*') {
        int depth = 1;
        int k = i + 2;
        while (k < n && depth > 0) {
            if (s.at(k) == u'/' && next(k + 1) == u'*') {
                ++depth;
                k += 2;
            } else if (s.at(k) == u'*' && next(k + 1) == u'/') {
                --depth;
                k += 2;
            } else {
                ++k;
            }
        }
        return k;
    }
    if (c == u'\'' || c == u'"') {
        // E'…' strings take backslash escapes.
        const bool escapes = c == u'\'' && i > 0 && (s.at(i - 1) == u'E' || s.at(i - 1) == u'e');
        int k = i + 1;
        while (k < n) {
            if (escapes && s.at(k) == u'\\') {
                // The escaped character is passed over unseen, so the \' in E'a\'b' does not end
                // the string. A backslash at the very end takes `k` past `n`, which is why the end
                // is returned as `n`.
                k += 2;
            } else if (s.at(k) == c) {
                if (next(k + 1) != c)
                    return k + 1;
                k += 2; // a doubled quote stands for itself
            } else {
                ++k;
            }
        }
        return n;
    }
    if (c == u'$') {
        // A dollar-quoted string: $$…$$ or $tag$…$tag$ (never $1, a parameter).
        static const QRegularExpression tag(QStringLiteral("\\G\\$([A-Za-z_][A-Za-z0-9_]*)?\\$"));
        // \G ties the match to index `i`; without it a tag further on would be found. "$1" does
        // not match, since a tag cannot begin with a digit, and stays code.
        const QRegularExpressionMatch m = tag.match(s, i);
        if (!m.hasMatch())
            return i;
        const int end = int(s.indexOf(m.captured(0), i + m.capturedLength()));
        return end < 0 ? n : end + int(m.capturedLength());
    }
    return i;
}

// The words outside literals, quoted names and comments, in upper case. Whatever is not a letter
// or underscore ends a word, digits included: "t1 'into'" gives just "T".
QStringList codeWords(const QString &text)
{
    QStringList words;
    QString word;
    for (int i = 0; i < text.size();) {
        if (const int j = skipNonCode(text, i); j != i) {
            i = j;
        } else if (text.at(i).isLetter() || text.at(i) == u'_') {
            word += text.at(i++).toUpper();
            continue;
        } else {
            ++i;
        }
        if (!word.isEmpty())
            words.append(std::exchange(word, {}));
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

// Judges by words alone and leans towards false: a column called update, unquoted, is enough to
// refuse a SELECT. A text without words counts as reading.
bool readsOnly(const QString &text)
{
    const QStringList words = codeWords(text);
    if (words.isEmpty())
        return true;
    const QString &first = words.first();
    // EXPLAIN only plans its statement, but with ANALYZE it also runs it.
    if (first == QLatin1String("EXPLAIN"))
        return !words.contains(QLatin1String("ANALYZE")) && !words.contains(QLatin1String("ANALYSE"));
    if (first != QLatin1String("SELECT") && first != QLatin1String("VALUES") && first != QLatin1String("TABLE")
        && first != QLatin1String("SHOW") && first != QLatin1String("WITH"))
        return false;
    // The first word does not settle it: WITH can carry an INSERT, SELECT … INTO creates a table,
    // and SELECT … FOR UPDATE locks rows.
    for (const char *store : {"INTO", "INSERT", "UPDATE", "DELETE", "MERGE"})
        if (words.contains(QLatin1String(store)))
            return false;
    return true;
}

// Narrower than readsOnly(): EXPLAIN, SHOW and a text without words are refused, as a cursor
// cannot be declared for them.
bool cursorQuery(const QString &text)
{
    const QStringList words = codeWords(text);
    return !words.isEmpty()
           && (words.first() == QLatin1String("SELECT") || words.first() == QLatin1String("VALUES")
               || words.first() == QLatin1String("TABLE") || words.first() == QLatin1String("WITH"))
           && readsOnly(text);
}

} // namespace pgtext

using namespace pgtext;

QString PgEngine::numberedParameters(const QString &sql, int *count)
{
    QString out;
    out.reserve(sql.size() + 8);
    int highest = 0;
    for (int i = 0; i < sql.size();) {
        if (const int j = skipNonCode(sql, i); j != i) {
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (sql.at(i) != u'?') {
            out += sql.at(i++);
            continue;
        }
        int k = i + 1;
        while (k < sql.size() && sql.at(k).isDigit())
            ++k;
        // "?N" names its parameter; a bare "?" takes the one after the highest so far.
        const int number = k > i + 1 ? QStringView(sql).mid(i + 1, k - i - 1).toInt() : highest + 1;
        // `count` thus ends as the highest number, not the number of marks: "?3, ?, ?3" becomes
        // "$3, $4, $3" with a count of 4.
        highest = std::max(highest, number);
        out += u'$' + QString::number(number);
        i = k;
    }
    *count = highest;
    return out;
}

std::optional<QString> PgEngine::withValues(PGconn *conn, const QString &sql, const QVariantList &values,
                                            const QVariantMap &named)
{
    QString out;
    out.reserve(sql.size() + 16 * values.size());
    int highest = 0;
    const auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    // One pass over the original text: a literal goes straight to `out` and is not scanned again,
    // so a "?" inside a value stays text.
    for (int i = 0; i < sql.size();) {
        if (const int j = skipNonCode(sql, i); j != i) {
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        const QChar c = sql.at(i);
        int k = i + 1;
        if (c == u'?') {
            while (k < sql.size() && sql.at(k).isDigit())
                ++k;
            const int number = k > i + 1 ? QStringView(sql).mid(i + 1, k - i - 1).toInt() : highest + 1;
            highest = std::max(highest, number);
            // Numbers start at 1, the list at 0. Without a value the mark is copied below as
            // written, yet it still counts in `highest`, so later bare marks keep their numbers.
            if (number <= values.size()) {
                const std::optional<QString> value = literal(conn, values.at(number - 1));
                if (!value)
                    return std::nullopt;
                out += *value;
                i = k;
                continue;
            }
        } else if (c == u':' && (i == 0 || sql.at(i - 1) != u':') && k < sql.size()
                   && (sql.at(k).isLetter() || sql.at(k) == u'_')) {
            // Neither colon of "x::int" gets here: the first is not followed by a letter, the
            // second has a colon before it.
            while (k < sql.size() && isNameChar(sql.at(k)))
                ++k;
            const QString name = sql.mid(i + 1, k - i - 1);
            // The map's keys may be written with or without the colon; the one without wins.
            const auto value = named.constFind(name);
            const auto colonValue = named.constFind(QLatin1Char(':') + name);
            if (value != named.constEnd() || colonValue != named.constEnd()) {
                const std::optional<QString> quoted = literal(conn, value != named.constEnd() ? *value : *colonValue);
                if (!quoted)
                    return std::nullopt;
                out += *quoted;
                i = k;
                continue;
            }
        }
        // Copies a single character, or a whole parameter that found no value.
        out += QStringView(sql).mid(i, k - i);
        i = k;
    }
    return out;
}

QString PgEngine::firstStatement(const QString &text, bool *restBlank)
{
    int end = int(text.size());
    bool code = false; // anything but blanks and comments met
    for (int i = 0; i < text.size();) {
        if (const int j = skipNonCode(text, i); j != i) {
            // skipNonCode() passes over literals and quoted names as well as comments, but only
            // comments leave a statement empty, so the opening character decides.
            code = code || text.at(i) == u'\'' || text.at(i) == u'"' || text.at(i) == u'$';
            i = j;
        } else if (text.at(i) == u';') {
            // Semicolons before any code do not end a statement; they stay in the returned text,
            // as leading comments do.
            if (code) {
                end = i;
                break;
            }
            ++i;
        } else {
            code = code || !text.at(i).isSpace();
            ++i;
        }
    }
    // `restBlank` is left as it was in this case.
    if (!code)
        return QString();
    *restBlank = true;
    // Without a closing semicolon `end` is the text's size, the loop does not run and the rest
    // counts as blank. For "SELECT 1; -- x" it stays true; for "SELECT 1; SELECT 2" the second S
    // makes it false.
    for (int i = end + 1; i < text.size() && *restBlank;) {
        if (const int j = skipNonCode(text, i); j != i && text.at(i) != u'\'' && text.at(i) != u'"' && text.at(i) != u'$')
            i = j;
        else if (text.at(i).isSpace() || text.at(i) == u';')
            ++i;
        else
            *restBlank = false;
    }
    return text.left(end);
}

} // namespace lodrin
