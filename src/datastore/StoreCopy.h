#pragma once

#include <QString>

namespace lodrin {

class StoreEngine;
struct StoreAddress;

// Copying a whole store between the engines: a data folder onto a server
// for several desks, and a server's store back into a data folder that the
// one-desk program opens (and the archive keeps).
namespace storecopy {

// Copies the rows of every table of the catalogue from `from` into the same
// tables of `to`, which are empty: each row keeps its row id (and its key).
// Only the columns both stores have are copied. Reads run in one snapshot of
// `from`; the caller holds `to`'s transaction. False with the engine's
// message, naming the table.
bool copyRows(StoreEngine &from, StoreEngine &to, QString *error);

// A data folder's store onto an empty server database, whole or not at all.
bool upload(const QString &folder, const QString &connection, QString *error);
// The store at the server address `server` (its connection and the
// password typed, if any) into a new data folder (none there yet, or an
// empty one), whole or not at all.
bool download(const StoreAddress &server, const QString &folder, QString *error);

} // namespace storecopy
} // namespace lodrin
