#pragma once

#include <QString>

#include <functional>

namespace lodrin {

class Database;
class Table;

// Why a Transaction on `db` did not start: the engine's message, or a
// general one when the engine gave none.
QString transactionMessage(Database &db);

// Runs `stores`, which post the row pending in `table` together with
// whatever must be stored with it, as one Transaction, committed when they
// all succeed. On failure nothing of it is stored, every cursor over a
// stored table reads its rows again, and `table` holds the row pending
// again with the values it had before the call; `error` says why (the
// engine's message).
bool storePendingAsUnit(Table &table, const std::function<bool(QString *error)> &stores, QString *error);

} // namespace lodrin
