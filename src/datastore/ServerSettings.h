#pragma once

#include <QString>

#include "datastore/StoreEngine.h"

#include <functional>

namespace lodrin {

class IniFile;
struct StoreAddress;

// The [Server] section of Lodrin.ini.
struct ServerSettings
{
    SqlDialect engine = SqlDialect::SQLite; // key Engine: SQLite or PostgreSQL
    // Key Connection: a libpq connection string ("host=… dbname=… user=…")
    // or the name of an entry of libpq's service file ("service=NAME").
    QString connection;
};

// Reads [Server]; a missing key gives the default. An engine of any other
// name gives SQLite, and `error` says what was found (a desk must not work
// on its own file while it is meant to work on the shared store unnoticed).
ServerSettings readServerSettings(const IniFile &ini, QString *error);
void writeServerSettings(IniFile &ini, const ServerSettings &settings);

// A connection string made ready for the PostgreSQL driver.
struct CheckedConnection
{
    // For QSqlDatabase::setConnectOptions of the QPSQL driver, with the host,
    // database and user in it (leave the driver's own fields empty).
    QString options;
    // The connection can be used but is less safe than it should be; the
    // caller shows this to the user (in Hungarian).
    QString warning;
    // Why it cannot be used (in Hungarian, with libpq's message where it has
    // one); `options` is empty then.
    QString error;
};

// Checks a connection string with libpq's own parser before use: a password
// in it is refused (it belongs in the password file, ~/.pgpass, or the service
// file, never in Lodrin.ini), and a server that is not this machine is
// reached with sslmode=verify-full unless the string says otherwise, which
// then gives a warning when it checks less.
CheckedConnection checkConnection(const QString &connection);

// Where the store of the data folder `folder` is by `settings`: the folder's
// own file, or the server through its checked connection string; the check's
// warning or error is in `checked` (an error leaves the address unusable).
StoreAddress storeAddress(const QString &folder, const ServerSettings &settings, CheckedConnection *checked);

// Opens a store through `open`, which is given the address with the password
// typed so far. A server that wants a password libpq's files do not hold,
// or that refused the one typed, gets one through `ask` (false: the user
// gave up), used for this run only and kept in `address`. False with the
// engine's message in `error`, or with `error` empty when the user gave up.
bool openAskingPassword(StoreAddress &address, const std::function<bool(const StoreAddress &, QString *)> &open,
                        const std::function<bool(QString *password)> &ask, QString *error);

} // namespace lodrin
