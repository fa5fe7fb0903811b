#include "DataFolder.h"

#include "Database.h"
#include "Password.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace lodrin::datafolder {

namespace {

bool execAll(QSqlDatabase &db, const QStringList &statements, QString *error)
{
    QSqlQuery q(db);
    for (const QString &sql : statements) {
        if (!q.exec(sql)) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace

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

bool createSchema(QSqlDatabase &db, QString *error)
{
    return createTables(db, error) && createIndexes(db, error);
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
    if (!QDir().mkpath(folder))
        return failWith(QStringLiteral("A mappa nem hozható létre: %1").arg(QDir::toNativeSeparators(folder)));
    const QString target = Database::storePath(folder);
    if (QFileInfo::exists(target))
        return failWith(QStringLiteral("A mappában már van adatbázis: %1").arg(QDir::toNativeSeparators(target)));

    const QString temp = target + QStringLiteral(".uj");
    QFile::remove(temp);
    const QString connectionName = QStringLiteral("letrehozas-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    QString message;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(temp);
        if (!db.open()) {
            message = db.lastError().text();
        } else {
            const QString hashed = password::hash(password);
            QSqlQuery q(db);
            ok = Database::configure(db, &message) && db.transaction() && createSchema(db, &message);
            if (ok && hashed.isEmpty()) {
                message = QStringLiteral("A jelszó titkosítása nem sikerült.");
                ok = false;
            }
            if (ok) {
                q.prepare(QStringLiteral("INSERT INTO felhasznalo (felhasznalo, jelszo) VALUES (?, ?)"));
                q.addBindValue(user.trimmed());
                q.addBindValue(hashed);
                ok = q.exec();
                if (!ok)
                    message = q.lastError().text();
            }
            if (ok && fill)
                ok = fill(db, &message);
            if (ok && !db.commit()) {
                message = db.lastError().text();
                ok = false;
            }
            if (!ok)
                db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    if (ok && !QFile::rename(temp, target)) {
        message = QStringLiteral("Az adatbázis fájl nem nevezhető át: %1").arg(QDir::toNativeSeparators(target));
        ok = false;
    }
    if (!ok) {
        QFile::remove(temp);
        return failWith(message);
    }
    return true;
}

} // namespace lodrin::datafolder
