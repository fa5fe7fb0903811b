#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "datastore/StoreEngine.h"

namespace lodrin {

// Column types of the data folder, as the windows see them.
enum class FieldType {
    Text,     // alpha text of at most `size` characters; empty is stored as NULL
    Integer,  // 32-bit signed
    AutoInc,  // 32-bit key given by the store on insert, never written by the program
    Float,    // 64-bit IEEE
    Date,     // calendar date, stored as 'YYYY-MM-DD'
    DateTime, // date with time of day, stored as 'YYYY-MM-DD HH:MM:SS'
    Memo,     // text of any length
    Boolean,  // stored as 0/1
};

struct ColumnDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;             // maximum characters of a Text column, 0 otherwise
    QString label;            // caption in grids and lists; empty means the column name
    QString displayFormat;    // e.g. "### ### ##0", "00000", "##0.00%"
    QString editMask;         // e.g. "!90.00;1;_"
};

struct IndexDef {
    QString name;             // empty for the primary index
    QStringList fields;
    bool caseInsensitive = false; // ordered by the Hungarian sort key of the field
    bool descending = false;
    // Came after the first layout: a store made by an older version lacks it
    // until the structure upgrade or the index rebuild makes it.
    bool addedLater = false;
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey;
    QList<IndexDef> indexes;          // the named secondary indexes of the table
    QList<IndexDef> helperIndexes;    // our own, for the queries that need them; no behaviour depends on them
    // A table of our own that came after the first layout: an older store
    // lacks it until the structure upgrade makes it.
    bool addedLater = false;

    const ColumnDef *column(const QString &name) const;
    const IndexDef *index(const QString &name) const;
    // The secondary index whose fields are exactly `fields` (case-insensitive match).
    const IndexDef *indexOnFields(const QStringList &fields) const;
};

namespace schema {

// Every table of a data folder, in a fixed order.
const QList<TableDef> &tables();
// The table of that name (without regard to case, an optional ".DB" extension allowed), or nullptr.
const TableDef *table(const QString &name);
// Table name as stored: lower case, extension removed.
QString normalizedTableName(const QString &name);

// On a server every table has a row id of its own (SQLite's is built in):
// a column "rowid", given by the server, that never changes.
QString createTableSql(const TableDef &table, SqlDialect dialect = SqlDialect::SQLite);
// CREATE INDEX statements for the named and the helper indexes of the table.
// On a server each index ends with the row id, which SQLite's hold anyway:
// the cursors' orders end with it.
QStringList createIndexSql(const TableDef &table, SqlDialect dialect = SqlDialect::SQLite);
QString createIndexSql(const TableDef &table, const IndexDef &index, SqlDialect dialect = SqlDialect::SQLite);
// What a server store needs before its tables: the types that keep dates,
// times and booleans as the data folder keeps them, and the function of
// the key triggers.
QStringList createTypesSql(SqlDialect dialect);
// On a server, the trigger that keeps a table's key sequence past every key
// written; empty for SQLite and for a table without a key of its own.
QString keyTriggerSql(const TableDef &table, SqlDialect dialect);
// On a server, the trigger that tells the other desks of each stored row
// through the notification channel kChangeChannel; empty for SQLite.
QString changeTriggerSql(const TableDef &table, SqlDialect dialect);
// The payload of a notification: "<writer's backend pid> <table> <I|U|D> <row id>".
inline constexpr const char *kChangeChannel = "lodrin_valtozas";
// The SQL column type that a column of this kind is declared with.
QString sqlType(const ColumnDef &column, SqlDialect dialect = SqlDialect::SQLite);
// The field type for a column found in a database but not known to the catalogue.
FieldType fieldTypeFromDeclaredType(const QString &declared);

} // namespace schema
} // namespace lodrin
