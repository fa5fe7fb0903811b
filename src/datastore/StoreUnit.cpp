#include "datastore/StoreUnit.h"

#include "datastore/Database.h"
#include "datastore/Table.h"

namespace lodrin {
namespace {

// A row pending in its cursor, to be started again after a rollback.
struct Pending
{
    bool inserting = false;
    qint64 rowId = 0; // the row being edited, or the row current while inserting
    QVector<QVariant> values;
};

Pending snapshot(const Table &table)
{
    return {table.state() == Dataset::State::Insert, table.currentRowId(), table.currentRecord().values()};
}

// A cursor whose post() went through is started again on the same row; one
// still pending only gets its values back (a number claimed for it, say).
void restorePending(Table &table, const Pending &pending)
{
    if (!table.isEditing()) {
        if (pending.rowId != 0)
            table.moveToRowId(pending.rowId);
        if (pending.inserting ? !table.insert() : !table.edit())
            return;
    }
    const QVector<Field> &fields = table.fields();
    for (int i = 0; i < fields.size() && i < pending.values.size(); ++i)
        if (fields.at(i).isStored() && fields.at(i).type != FieldType::AutoInc)
            table.setValue(i, pending.values.at(i));
}

} // namespace

QString transactionMessage(Database &db)
{
    const QString text = engineMessage(db.connection().lastError());
    return text.isEmpty() ? QStringLiteral("Az adatbázis-tranzakció nem indítható.") : text;
}

bool storePendingAsUnit(Table &table, const std::function<bool(QString *error)> &stores, QString *error)
{
    const Pending pending = snapshot(table);
    Database &db = table.database();
    Transaction unit(db);
    QString message;
    if (!unit.isActive())
        message = transactionMessage(db);
    else if (stores(&message) && unit.commit(&message))
        return true;
    else if (message.isEmpty())
        message = transactionMessage(db);
    unit.rollback();
    restorePending(table, pending);
    if (error)
        *error = message;
    return false;
}

} // namespace lodrin
