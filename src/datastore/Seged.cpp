#include "datastore/Seged.h"

#include "datastore/Database.h"
#include "datastore/Format.h"
#include "datastore/Query.h"
#include "datastore/TableStatements.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>

#include <cmath>
#include <limits>

namespace lodrin {
namespace {

QString &programFolder()
{
    static QString folder;
    return folder;
}

// The column's name as its table stores it; empty when the table has no
// such column (or, with `error`, when the table cannot be read).
QString storedColumnName(Database &db, const QString &table, const QString &column, QString *error)
{
    QList<StoredColumn> columns;
    QString readError;
    if (!db.storedColumns(table, &columns, &readError)) {
        if (error)
            *error = readError;
        return QString();
    }
    for (const StoredColumn &c : std::as_const(columns))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c.name;
    if (error)
        *error = QStringLiteral("Nincs ilyen oszlop: %1.%2").arg(table, column);
    return QString();
}

std::optional<int> maxPlusOne(Database &db, const QString &sql, QString *error)
{
    const auto v = Query::scalar(db, sql, {}, error);
    if (!v)
        return std::nullopt;
    try {
        return NullInt(*v) + 1;
    } catch (const Error &e) {
        if (error)
            *error = e.message();
        return std::nullopt;
    }
}

} // namespace

QString NullStr(const QVariant &value)
{
    return value.isNull() || !value.isValid() ? QString() : value.toString();
}

int NullInt(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return 0;
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    bool ok = false;
    // Through 64 bits: QVariant::toInt() wraps a larger value and still reports success.
    const qlonglong v = value.toLongLong(&ok);
    if (ok && v >= lowest && v <= highest)
        return int(v);
    if (!ok) {
        // A whole number stored as a float still converts, as it did before.
        const double d = value.toDouble(&ok);
        if (ok && d >= lowest && d <= highest && d == std::trunc(d))
            return int(d);
    }
    throw Error(format::notAnInteger(value.toString()));
}

double NullFloat(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return 0.0;
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok)
        throw Error(format::notANumber(value.toString()));
    return v;
}

QString ProgramMappa()
{
    QString &folder = programFolder();
    if (folder.isEmpty() && QCoreApplication::instance())
        folder = QDir::cleanPath(QCoreApplication::applicationDirPath());
    return folder;
}

void setProgramMappa(const QString &folder)
{
    programFolder() = QDir::cleanPath(folder);
}

std::optional<int> KovetkezoAzon(Database &db, const QString &table, const QString &column, QString *error)
{
    const QString name = storedColumnName(db, table, column, error);
    if (name.isEmpty())
        return std::nullopt;
    // The table's stored name is in lower case; a server matches a quoted name exactly.
    return maxPlusOne(db,
                      QStringLiteral("SELECT MAX(%1) AS maxazon FROM %2")
                          .arg(TableStatements::quoted(name), TableStatements::quoted(table.toLower())),
                      error);
}

std::optional<int> KovetkezoFoglalaz(Database &db, QString *error)
{
    return maxPlusOne(db, QStringLiteral("SELECT MAX(foglalaz) AS maxfogl FROM foglalas"), error);
}

} // namespace lodrin
