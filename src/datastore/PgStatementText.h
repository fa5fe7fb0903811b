#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

typedef struct pg_conn PGconn;

// The text of what the server engine sends: values as the server reads them
// from text, and the statements a user typed, read past their literals,
// quoted names and comments. PgEngine's own text routines
// (numberedParameters, withValues, firstStatement) stand on these.
namespace lodrin::pgtext {

// bytea's hex form.
QByteArray hexBytes(const QByteArray &bytes);
// A double that reads back the same.
QByteArray realText(double value);
// A value as the server reads it from text: as a parameter's, or inside a literal.
QByteArray parameterText(const QVariant &v);
// The value as a quoted literal of no type, quoted by libpq for the
// connection's encoding and settings, or NULL; nullopt when libpq cannot
// quote it (it would cut a text at a zero byte, which the server refuses in
// a parameter too).
std::optional<QString> literal(PGconn *conn, const QVariant &v);

// Where the literal, quoted name or comment that starts at `i` ends; `i`
// itself when none starts there.
int skipNonCode(const QString &s, int i);
// The words of a statement outside its literals and comments, upper case.
QStringList codeWords(const QString &text);
// Whether a statement a user typed only reads: SELECT, VALUES, TABLE, SHOW
// and WITH, unless they store (SELECT … INTO makes a table, a WITH may hold
// a store), and EXPLAIN without ANALYZE (which runs its statement).
bool readsOnly(const QString &text);
// Whether a statement a user typed can be read through a cursor: a query
// that only reads (DECLARE takes SELECT, VALUES, TABLE and WITH; never
// SHOW or EXPLAIN).
bool cursorQuery(const QString &text);

} // namespace lodrin::pgtext
