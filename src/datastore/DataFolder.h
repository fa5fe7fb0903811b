#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace lodrin {

// Creating a data folder: every table and index, and the first user.
namespace datafolder {

// Creates the tables and indexes of the catalogue on an open, empty database.
bool createSchema(QSqlDatabase &db, QString *error);
// The same in two steps, for filling the tables before their indexes exist
// (an import: building an index once is faster than keeping it up per row).
bool createTables(QSqlDatabase &db, QString *error);
bool createIndexes(QSqlDatabase &db, QString *error);

// Creates `folder` (if needed) with a new, empty store and the first user,
// whose password is kept in hashed form. Refuses a folder that already has a
// store. The store appears whole or not at all: it is built under another
// name and renamed when complete.
//
// `fill`, when given, runs on the new store before it is renamed into place
// (the demo data uses it); returning false abandons the creation.
bool create(const QString &folder, const QString &user, const QString &password, QString *error,
            const std::function<bool(QSqlDatabase &, QString *)> &fill = {});

} // namespace datafolder
} // namespace lodrin
