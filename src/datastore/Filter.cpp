/*
 * Reads a filter text from left to right into column and value pairs, one equality test per turn,
 * with "and" required between two tests. The first piece that does not fit ends the parse with
 * nullopt and a message, so the caller gets the whole list or none of it.
 */
#include "datastore/Filter.h"

#include <QRegularExpression>

namespace lodrin {

std::optional<QList<FilterCondition>> parseFilter(const QString &text, QString *error)
{
    QList<FilterCondition> out;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return out;

    // column = 12 | column = -1.5 | column = 'text' ('' inside a text is a quote)
    static const QRegularExpression term(QStringLiteral(
        R"(^\s*(\()?\s*([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(?:(-?\d+(?:\.\d+)?)|'((?:[^']|'')*)')\s*(\))?\s*)"));
    static const QRegularExpression andWord(QStringLiteral(R"(^\s*and\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    int pos = 0;
    while (true) {
        const QRegularExpressionMatch m = term.match(trimmed.mid(pos));
        // One optional parenthesis is matched on each side, so a test with just one of them, such
        // as "(a=1", is refused here.
        if (!m.hasMatch() || m.captured(1).isEmpty() != m.captured(5).isEmpty()) {
            if (error)
                *error = QStringLiteral("Hibás szűrőfeltétel: %1").arg(text);
            return std::nullopt;
        }
        FilterCondition c;
        c.column = m.captured(2);
        // The start is -1 when the number group took no part, which means the value was quoted; ''
        // then gives an empty text.
        if (m.capturedStart(3) >= 0) {
            const QString n = m.captured(3);
            bool ok = false;
            if (n.contains(QLatin1Char('.')))
                c.value = n.toDouble(&ok);
            else
                c.value = n.toLongLong(&ok);
            // A number out of range would otherwise filter on 0.
            if (!ok) {
                if (error)
                    *error = QStringLiteral("Hibás szám a szűrőfeltételben: %1").arg(n);
                return std::nullopt;
            }
        } else {
            c.value = m.captured(4).replace(QStringLiteral("''"), QStringLiteral("'"));
        }
        out.append(c);
        pos += m.capturedLength(0);
        if (pos >= trimmed.size())
            return out;
        const QRegularExpressionMatch a = andWord.match(trimmed.mid(pos));
        if (!a.hasMatch()) {
            if (error)
                *error = QStringLiteral("Hibás szűrőfeltétel: %1").arg(text);
            return std::nullopt;
        }
        // After "and" another test must follow: with "a=1 and" the next turn matches nothing and
        // fails.
        pos += a.capturedLength(0);
    }
}

} // namespace lodrin
