/*
 * Decides which columns of a query result are seen, what they are called and which type they get.
 * Query::open() applies the three in that order, the first two on the whole list and the last on
 * each column.
 */
#include "datastore/ResultColumns.h"

#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace lodrin {

QList<int> shownColumns(const QStringList &names, const QString &sql)
{
    // The whole text is searched, so `rowid` in a WHERE is enough to show the column, while
    // `rowid2` is not.
    static const QRegularExpression named(QStringLiteral("\\browid\\b"), QRegularExpression::CaseInsensitiveOption);
    const bool rowIdAsked = named.match(sql).hasMatch();
    QList<int> shown;
    shown.reserve(names.size());
    for (int i = 0; i < names.size(); ++i) {
        if (rowIdAsked || names.at(i).compare(QLatin1String("rowid"), Qt::CaseInsensitive) != 0)
            shown.append(i);
    }
    return shown;
}

QStringList uniqueColumnNames(const QStringList &names)
{
    // Holds later names from the start, so a new name cannot take one: `a`, `a`, `a_1` become `a`,
    // `a_2`, `a_1`.
    QSet<QString> taken;
    for (const QString &n : names)
        taken.insert(n.toLower());
    QSet<QString> seen;
    QStringList out;
    out.reserve(names.size());
    for (const QString &n : names) {
        QString name = n;
        if (seen.contains(n.toLower())) {
            for (int i = 1;; ++i) {
                name = QStringLiteral("%1_%2").arg(n).arg(i);
                if (!taken.contains(name.toLower()))
                    break;
            }
            taken.insert(name.toLower());
        }
        seen.insert(name.toLower());
        out.append(name);
    }
    return out;
}

FieldType resultColumnType(const QString &name, FieldType fromEngine)
{
    std::optional<FieldType> known;
    for (const TableDef &t : schema::tables()) {
        if (const ColumnDef *c = t.column(name)) {
            const FieldType type = c->type == FieldType::AutoInc ? FieldType::Integer : c->type;
            // Tables that disagree settle on text; the engine's type serves only names no table
            // has.
            if (known && *known != type)
                return FieldType::Text;
            known = type;
        }
    }
    return known ? *known : fromEngine;
}

} // namespace lodrin
