#include "datastore/DataFolder.h"

#include "datastore/Database.h"
#include "datastore/NewStore.h"
#include "datastore/Password.h"
#include "datastore/Schema.h"

#include <QSqlQuery>

namespace lodrin::datafolder {

bool createTables(QSqlDatabase &db, QString *error)
{
    QStringList statements;
    for (const TableDef &t : schema::tables())
        statements.append(schema::createTableSql(t));
    return execAll(db, statements, error);
}

bool createIndexes(QSqlDatabase &db, QString *error)
{
    QStringList statements;
    for (const TableDef &t : schema::tables())
        statements += schema::createIndexSql(t);
    return execAll(db, statements, error);
}

bool create(const QString &folder, const QString &user, const QString &password, QString *error,
            const std::function<bool(QSqlDatabase &, QString *)> &fill)
{
    auto failWith = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (user.trimmed().isEmpty())
        return failWith(QStringLiteral("Az első felhasználó neve nem lehet üres."));
    if (password.isEmpty())
        return failWith(QStringLiteral("Az első felhasználó jelszava nem lehet üres."));
    const QString hashed = password::hash(password);
    if (hashed.isEmpty())
        return failWith(QStringLiteral("A jelszó titkosítása nem sikerült."));
    return newstore::build(newstore::Target::file(Database::storePath(folder)),
                           [&](QSqlDatabase &db, const QString &, QString *message) {
                               QSqlQuery q(db);
                               q.prepare(QStringLiteral("INSERT INTO felhasznalo (felhasznalo, jelszo) VALUES (?, ?)"));
                               q.addBindValue(user.trimmed());
                               q.addBindValue(hashed);
                               if (!q.exec()) {
                                   *message = engineMessage(q.lastError());
                                   return false;
                               }
                               return !fill || fill(db, message);
                           },
                           error);
}

} // namespace lodrin::datafolder
