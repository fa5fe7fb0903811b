#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace lodrin {

// Creating a data folder: every table and index, and the first user.
namespace datafolder {

// Creates the tables, then the indexes, of the catalogue on an open, empty
// database: apart, so that rows can go in before the indexes exist (and, on
// a server, before the triggers that tell the other desks of each row).
bool createTables(QSqlDatabase &db, QString *error);
bool createIndexes(QSqlDatabase &db, QString *error);

// Creates `folder` (if needed) with a new, empty store and the first user,
// whose password is kept in hashed form. Refuses a folder that already has a
// store. The store appears whole or not at all (NewStore.h).
//
// `fill`, when given, runs on the new store before it is renamed into place
// (the demo data uses it); returning false abandons the creation.
bool create(const QString &folder, const QString &user, const QString &password, QString *error,
            const std::function<bool(QSqlDatabase &, QString *)> &fill = {});

// Creates a new store on a server (tables, indexes, the first user) in an
// empty database that `connection` (a libpq connection string) names, in one
// transaction; refuses a database that already holds one. `fill` as above,
// before the indexes are made.
bool createOnServer(const QString &connection, const QString &user, const QString &password, QString *error,
                    const std::function<bool(QSqlDatabase &, QString *)> &fill = {});

} // namespace datafolder
} // namespace lodrin
