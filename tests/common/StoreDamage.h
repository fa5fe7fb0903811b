#pragma once

// A store damaged on purpose: one leaf page of each named table or index is
// overwritten with junk, as a failing disk leaves it. The store's connection
// is closed first, so that nothing writes the page back.

#include "common/TestStore.h"

#include <QFile>
#include <QSqlQuery>

namespace lodrin::test {

struct Damage
{
    QString object;
    int page = 0;
    int rows = 0; // the cells on that page: rows of a table, entries of an index
};

// Overwrites the middle leaf page of each object; empty on failure (with a warning).
inline QList<Damage> damageStore(TestStore &store, const QStringList &objects)
{
    QList<Damage> done;
    QSqlQuery q(store.db.connection());
    const int pageSize = store.scalar(QStringLiteral("PRAGMA page_size")).toInt();
    for (const QString &object : objects) {
        q.prepare(QStringLiteral("SELECT pageno, ncell FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY pageno"));
        q.addBindValue(object);
        QList<Damage> leaves;
        if (q.exec())
            while (q.next())
                leaves.append({object, q.value(0).toInt(), q.value(1).toInt()});
        if (leaves.size() < 3) {
            qWarning("damageStore: %s has %d leaf pages, 3 needed", qPrintable(object), int(leaves.size()));
            return {};
        }
        done.append(leaves.at(leaves.size() / 2));
    }
    q.finish();
    const QString path = Database::storePath(store.folder());
    store.db.close();
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        qWarning("damageStore: %s", qPrintable(file.errorString()));
        return {};
    }
    for (const Damage &d : done) {
        file.seek(qint64(d.page - 1) * pageSize);
        file.write(QByteArray(pageSize, char(0xA5)));
    }
    return done;
}

} // namespace lodrin::test
