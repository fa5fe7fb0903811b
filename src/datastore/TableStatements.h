#pragma once

#include "datastore/Field.h"
#include "datastore/Filter.h"
#include "datastore/StoreEngine.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace lodrin {

struct OrderTerm
{
    QString column;
    bool caseInsensitive = false;
    bool descending = false;
};

// One statement of a run of keys: its text, and the order values bound
// after the filter's values and before the row limit.
struct KeyRunPart
{
    QString sql;
    std::vector<SortValue> values;
};

// The SQL text of one cursor's statements over a table: its order (by field
// names or by an index of the catalogue) and its record filter, which it
// holds, and every statement a cursor runs in them. A value: a cursor keeps
// a copy to put back when the rows cannot be read in a new arrangement.
class TableStatements
{
public:
    explicit TableStatements(const QString &table) : m_table(table) {}

    QString table() const { return m_table; }
    // The engine's SQL the statements are written in (SQLite until set).
    void setDialect(SqlDialect dialect) { m_dialect = dialect; }
    SqlDialect dialect() const { return m_dialect; }
    void setOrder(const QStringList &fields, const QString &indexName);
    void setFilter(const QString &text, const QList<FilterCondition> &conditions);
    void setFiltered(bool on) { m_filtered = on; }
    QString filterText() const { return m_filterText; }
    const QList<FilterCondition> &filterConditions() const { return m_filterConditions; }
    bool isFiltered() const { return m_filtered; }

    QList<OrderTerm> orderTerms() const;
    // From term `fromTerm` on (those before it held equal), the row id last.
    QString orderSql(bool reversed = false, int fromTerm = 0) const;
    QString whereSql() const;
    // The filter's values, bound first (none when the filter is off).
    QVariantList filterValues() const;
    // Whether a store of `columns` may move a row in the order or the filter.
    bool dependsOn(const QStringList &columns) const;

    // The key runs: the row id and the order values, from the first row, or
    // else from order values `from` (see KeyReader::readRun()).
    std::vector<KeyRunPart> keyRunSql(const std::vector<SortValue> *from, bool backwards, bool inclusive,
                                      bool offset) const;
    // A row's order values and row id, by its row id (`filtered`: only
    // within the filter, whose values follow the row id).
    QString probeSql(bool filtered) const;
    // The order values of `values` (by lower-case column), worked out by
    // the engine; empty when a value is missing.
    QString orderValuesSql(const QHash<QString, QVariant> &values, QVariantList *binds) const;

    // The row id and the fields read (`read`: which ones; empty: all).
    QString selectListSql(const QVector<Field> &fields, const std::vector<bool> &read = {}) const;
    // Rows by `count` row ids; one row by its row id.
    QString rowsByIdSql(const QString &selectList, int count) const;
    QString rowByIdSql(const QString &selectList) const;
    // Every row in the order (reversed upwards) from `offset` on.
    QString walkSql(const QString &selectList, bool reversed, int offset) const;
    // The conditions of a search for `value` in `field`, with their values:
    // `ci` by the order key (the candidates then compared without regard to
    // case), `partial` for a prefix.
    static QStringList searchConditions(const Field &field, const QVariant &value, bool ci, bool partial,
                                        QVariantList *binds);
    // The rows within the filter meeting `conditions`, in order: the first,
    // all of them, or a batch (two more parameters: how many, from which).
    enum class SearchRows { First, All, Batch };
    QString searchSql(const QString &column, const QStringList &conditions, SearchRows rows) const;
    QString insertSql(const QStringList &columns) const;
    // `unchanged`: columns that must still hold the values bound after the
    // new ones, or else no row is changed (another desk changed it).
    QString updateSql(const QStringList &columns, qint64 rowId, const QStringList &unchanged = {}) const;
    QString deleteSql(qint64 rowId) const;
    QString deleteAllSql() const;
    static QString lookupSql(const Field &lookup);
    static QString quoted(const QString &identifier);

private:
    // Parameter `parameter` as a value of `column`.
    QString valueSql(const QString &column, int parameter) const;

    static QString termSql(const OrderTerm &term, const QString &column);

    QString m_table;
    SqlDialect m_dialect = SqlDialect::SQLite;
    QStringList m_orderFields;
    QString m_indexName;
    QString m_filterText;
    QList<FilterCondition> m_filterConditions;
    bool m_filtered = false;
};

} // namespace lodrin
