#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace lodrin {

// One test of a record filter: the column equals the value.
struct FilterCondition
{
    QString column;
    QVariant value; // an integer, a number or a text
};

// Parses a record filter such as "(terulet=3) and (tipus=2) and (aktiv='I')"
// or "ugyfel=17": equality tests of a column against a decimal number or a
// quoted text, each optionally in parentheses, joined by "and". An empty text
// is a filter that lets every row through. The values are never pasted into
// SQL: the caller binds them.
std::optional<QList<FilterCondition>> parseFilter(const QString &text, QString *error = nullptr);

} // namespace lodrin
