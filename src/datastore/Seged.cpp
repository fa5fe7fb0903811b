#include "datastore/Seged.h"

#include "datastore/Database.h"
#include "datastore/Format.h"
#include "datastore/Query.h"
#include "datastore/StoreUnit.h"
#include "datastore/Table.h"
#include "datastore/TableStatements.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QSqlQuery>
#include <QtEndian>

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

// The server's lock of a numbered column: the same key at every desk (a
// digest of the names, not Qt's hash, which differs between processes).
qint64 numberLockKey(const QString &table, const QString &column)
{
    const QByteArray digest = QCryptographicHash::hash(
        QStringLiteral("lodrin-szam:%1.%2").arg(table.toLower(), column.toLower()).toUtf8(), QCryptographicHash::Sha256);
    return qFromBigEndian<qint64>(digest.constData());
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

bool lockNumbers(Database &db, const QString &table, const QString &column, QString *error)
{
    StoreEngine *engine = db.engine();
    if (!engine)
        return false;
    // SQLite has one writer at a time: a write that changes no row takes the
    // store's write lock, first thing in the unit (a lock taken after a read
    // may be refused at once rather than waited for).
    if (engine->dialect() == SqlDialect::PostgreSQL)
        return Query::scalar(db, QStringLiteral("SELECT pg_advisory_xact_lock(:key)"),
                             {{QStringLiteral("key"), numberLockKey(table, column)}}, error)
            .has_value();
    return Query::exec(db,
                       QStringLiteral("UPDATE %1 SET %2 = %2 WHERE 0")
                           .arg(TableStatements::quoted(table.toLower()), TableStatements::quoted(column.toLower())),
                       {}, error);
}

bool claimNumber(Table &table, const NumberedColumn &numbered, QString *notice, QString *error)
{
    if (notice)
        notice->clear();
    if (table.state() != Dataset::State::Insert)
        return true;
    Database &db = table.database();
    const QString tableName = TableStatements::quoted(numbered.table.toLower());
    const bool locked = lockNumbers(db, numbered.table, numbered.column, error);
    const QString name = locked ? storedColumnName(db, numbered.table, numbered.column, error) : QString();
    if (name.isEmpty())
        return false;
    const QString column = TableStatements::quoted(name);
    const QVariant shown = table.value(numbered.column);
    const std::optional<QVariant> taken = Query::scalar(
        db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :szam LIMIT 1").arg(tableName, column),
        {{QStringLiteral("szam"), shown}}, error);
    if (!taken)
        return false;
    if (taken->isNull())
        return true;
    const std::optional<int> next = KovetkezoAzon(db, numbered.table, numbered.column, error);
    if (!next)
        return false;
    if (!table.setValue(numbered.column, *next)) {
        if (error)
            *error = table.lastError();
        return false;
    }
    if (notice)
        *notice = QStringLiteral("A(z) %1 %2 közben egy másik munkahely kiadta; %3 a(z) %4 %2 kapta.")
                      .arg(NullStr(shown), numbered.numberName, numbered.rowName)
                      .arg(*next);
    return true;
}

bool postNumbered(Table &table, const NumberedColumn &numbered, QString *notice, QString *error)
{
    if (notice)
        notice->clear();
    // A row being edited keeps its number: a plain post().
    if (table.state() != Dataset::State::Insert) {
        if (table.post())
            return true;
        if (error)
            *error = table.lastError();
        return false;
    }
    const bool stored = storePendingAsUnit(
        table,
        [&](QString *message) {
            if (!claimNumber(table, numbered, notice, message))
                return false;
            if (table.post())
                return true;
            *message = table.lastError();
            return false;
        },
        error);
    if (!stored && notice)
        notice->clear();
    return stored;
}

} // namespace lodrin
