#pragma once

#include "datastore/Dataset.h"

#include <QHash>
#include <QVariantMap>

#include <optional>

class QSqlQuery;

namespace lodrin {

class Database;

// A read-only SQL query with named parameters (":d1"), read whole when
// opened, browsed like a table. The static helpers run commands and read
// single values.
class Query : public Dataset
{
    Q_OBJECT
public:
    explicit Query(Database &db, QObject *parent = nullptr);

    void setSql(const QString &sql) { m_sql = sql; }
    QString sql() const { return m_sql; }
    void bindValue(const QString &name, const QVariant &value);
    void clearBindings() { m_params.clear(); }
    // Type, format and label for a result column, applied when the query opens.
    void setFieldType(const QString &field, FieldType type);
    void setDisplayFormat(const QString &field, const QString &format);
    void setLabel(const QString &field, const QString &label);

    bool open();
    void close();

    int recordCount() const override { return int(m_rows.size()); }
    QVariant valueAt(int row, int field) override;

    // Runs one statement; the engine's message in `error` on failure.
    static bool exec(Database &db, const QString &sql, const QVariantMap &params = {}, QString *error = nullptr,
                     int *rowsAffected = nullptr);
    // Runs every statement of `script` (separated by ";") in one
    // transaction: all of them, or none with the failing statement's message.
    // What they stored is on disk when this returns true.
    static bool execScript(Database &db, const QString &script, QString *error = nullptr);
    // Runs `sql` on `q` with its "?" parameters bound to `values` in order
    // and its ":name" ones to `named`; false with the reason in q.lastError().
    // On a server the values are written into the text: the driver would
    // PREPARE, EXECUTE and DEALLOCATE (three trips to the server), and a
    // statement it prepared in a transaction that then failed cannot be
    // freed there, so it would stay on the server for the whole session.
    static bool execBound(QSqlQuery &q, const QString &sql, const QVariantList &values,
                          const QVariantMap &named = {});
    // The first column of the first row (NULL for no row); nullopt on failure.
    static std::optional<QVariant> scalar(Database &db, const QString &sql, const QVariantMap &params = {},
                                          QString *error = nullptr);

protected:
    QVector<QVariant> readRow(int index) override;

private:
    Database &m_db;
    QString m_sql;
    QVariantMap m_params;
    QHash<QString, FieldType> m_types;
    QHash<QString, QString> m_formats;
    QHash<QString, QString> m_labels;
    QVector<QVector<QVariant>> m_rows;
};

} // namespace lodrin
