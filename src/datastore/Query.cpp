/*
 * Runs SQL in two ways: as a dataset that keeps its whole result in memory, and as static one-shot
 * calls that keep nothing. Both go through prepareAndExec, and with parameters on to execBound,
 * which chooses by driver how the values reach the engine; scripts go to the store engine instead.
 * When a query opens, the engine's columns are filtered, made unique by name and given a type, and
 * only then are the rows converted. Types, formats and labels must therefore be set before open(),
 * under the final column names.
 */
#include "datastore/Query.h"

#include "datastore/Database.h"
#include "datastore/Format.h"
#include "datastore/PgEngine.h"
#include "datastore/ResultColumns.h"
#include "datastore/StoreEngine.h"

#include <QDate>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace lodrin {
namespace {

// Dates are bound in the form the store keeps them, so a comparison in SQL meets like with like.
QVariant storageValue(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate: return format::toStorage(FieldType::Date, v);
    case QMetaType::QDateTime: return format::toStorage(FieldType::DateTime, v);
    default: return v;
    }
}

bool prepareAndExec(QSqlQuery &q, const QString &sql, const QVariantMap &params, QString *error)
{
    // Without parameters, run as it is: the server's driver prepares through
    // PREPARE, which takes no CREATE, ALTER or the like.
    if (params.isEmpty()) {
        if (q.exec(sql))
            return true;
        if (error)
            *error = engineMessage(q.lastError());
        return false;
    }
    // A name may come with or without its colon: "d1" and ":d1" both bind ":d1". If the map holds
    // both, the later in key order wins.
    QVariantMap named;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        named.insert(it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key(), storageValue(it.value()));
    if (!Query::execBound(q, sql, {}, named)) {
        if (error)
            *error = engineMessage(q.lastError());
        return false;
    }
    return true;
}

// The last resort for a column's type, after setFieldType() and the catalogue. Whatever is not
// listed, dates included, counts as text.
FieldType engineType(const QSqlField &f)
{
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong: return FieldType::Integer;
    case QMetaType::Double: return FieldType::Float;
    case QMetaType::Bool: return FieldType::Boolean;
    default: return FieldType::Text;
    }
}

} // namespace

Query::Query(Database &db, QObject *parent) : Dataset(parent), m_db(db)
{
    connect(&m_db, &Database::closing, this, &Query::close);
}

void Query::bindValue(const QString &name, const QVariant &value)
{
    m_params.insert(name, value);
}

void Query::setFieldType(const QString &field, FieldType type)
{
    // Lower case here must match the key open() builds from the column name, or the setting is not
    // found.
    m_types.insert(field.toLower(), type);
}

void Query::setDisplayFormat(const QString &field, const QString &format)
{
    m_formats.insert(field.toLower(), format);
}

void Query::setLabel(const QString &field, const QString &label)
{
    m_labels.insert(field.toLower(), label);
}

bool Query::open()
{
    // Dropping the old rows first makes a second open() a re-read with the current SQL and
    // bindings, and a failed one leaves no stale rows.
    close();
    clearError();
    QSqlQuery q(m_db.connection());
    // The rows are copied out in one pass, so the driver need not keep them for moving back.
    q.setForwardOnly(true);
    QString error;
    if (!prepareAndExec(q, m_sql, m_params, &error))
        return fail(error);
    const QSqlRecord rec = q.record();
    QStringList engineNames;
    for (int i = 0; i < rec.count(); ++i)
        engineNames.append(rec.fieldName(i));
    // Maps field positions to engine columns: for `id`, `rowid`, `nev` with `rowid` left out it
    // holds 0 and 2, so field 1 reads column 2.
    const QList<int> shown = shownColumns(engineNames, m_sql);
    QStringList names;
    for (int column : shown)
        names.append(engineNames.at(column));
    names = uniqueColumnNames(names);
    QVector<Field> fields;
    for (int i = 0; i < shown.size(); ++i) {
        Field f;
        f.name = names.at(i);
        const QString key = f.name.toLower();
        // The catalogue is asked with the engine's name, not the unique one: a second `datum`,
        // renamed `datum_1`, still gets the type of `datum`.
        f.type = m_types.contains(key) ? m_types.value(key)
                                       : resultColumnType(engineNames.at(shown.at(i)), engineType(rec.field(shown.at(i))));
        f.displayFormat = m_formats.value(key);
        f.label = m_labels.value(key);
        fields.append(f);
    }
    setFields(fields);
    while (q.next()) {
        QVector<QVariant> row(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            row[i] = format::fromStorage(fields.at(i).type, q.value(shown.at(i)));
        m_rows.append(row);
    }
    // The rows are complete before the state, the position and the reset are made known, so a
    // listener that reads back finds the new result.
    setState(State::Browse);
    placeCurrent(m_rows.isEmpty() ? -1 : 0);
    announceRowsReset();
    loadCurrent();
    return true;
}

void Query::close()
{
    if (!isOpen())
        return;
    m_rows.clear();
    clearCurrent();
    setState(State::Inactive);
    announceRowsReset();
}

QVariant Query::valueAt(int row, int field)
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fields.size())
        return QVariant();
    return m_rows.at(row).at(field);
}

QVector<QVariant> Query::readRow(int index)
{
    // Out of range gives one blank for each field, so the result can still be indexed by field.
    return index >= 0 && index < m_rows.size() ? m_rows.at(index) : QVector<QVariant>(m_fields.size());
}

bool Query::exec(Database &db, const QString &sql, const QVariantMap &params, QString *error, int *rowsAffected)
{
    QSqlQuery q(db.connection());
    if (!prepareAndExec(q, sql, params, error))
        return false;
    if (rowsAffected)
        *rowsAffected = q.numRowsAffected();
    return true;
}

bool Query::execScript(Database &db, const QString &script, QString *error)
{
    QString message;
    auto failed = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    StoreEngine *engine = db.engine();
    if (!engine)
        return failed(QStringLiteral("Az adatbázis nincs megnyitva."));
    // Each early return below leaves without reaching commit(), and that is what undoes the
    // statements already run.
    Transaction transaction(db);
    if (!transaction.isActive())
        return failed(db.connection().lastError().text());
    if (!engine->runScript(script, &message))
        return failed(message);
    return transaction.commit(error);
}

bool Query::execBound(QSqlQuery &q, const QString &sql, const QVariantList &values, const QVariantMap &named)
{
    // A value libpq cannot quote goes the driver's way below, and the server
    // says why it refuses it.
    if (PGconn *conn = q.driver()->dbmsType() == QSqlDriver::PostgreSQL ? PgEngine::driverConnection(q.driver()) : nullptr)
        if (const std::optional<QString> text = PgEngine::withValues(conn, sql, values, named))
            return q.exec(*text);
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : values)
        q.addBindValue(v);
    for (auto it = named.cbegin(); it != named.cend(); ++it)
        q.bindValue(it.key(), it.value());
    return q.exec();
}

std::optional<QVariant> Query::scalar(Database &db, const QString &sql, const QVariantMap &params, QString *error)
{
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    if (!prepareAndExec(q, sql, params, error))
        return std::nullopt;
    // No row and a NULL in the first column look alike to the caller.
    return q.next() ? q.value(0) : QVariant();
}

} // namespace lodrin
