#include "datastore/IndexWarmer.h"

#include "datastore/Schema.h"
#include "datastore/SortKey.h"
#include "datastore/StoreEngine.h"

namespace lodrin {
namespace {

// A cursor reads this many keys before its first screen.
constexpr int kRowsAhead = 1024;

} // namespace

IndexWarmer::IndexWarmer(const StoreEngine &engine) : m_thread(&IndexWarmer::run, this, std::cref(engine)) {}

IndexWarmer::~IndexWarmer()
{
    m_stop = true;
    wait();
}

void IndexWarmer::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

void IndexWarmer::run(const StoreEngine &engine)
{
    QString error; // a warm-up that cannot run leaves the reads cold, nothing worse
    const std::unique_ptr<StoreEngine> reader = engine.openReader(&m_stop, &error);
    if (!reader)
        return;
    // What the register's first screen needs in each of its orders: the
    // first keys and their rows, through the order's index. The rest of the
    // file is read only when a cursor asks for it, so a large store does not
    // keep the disk busy while the user logs in.
    const TableDef *places = schema::table(QStringLiteral("ugyfel"));
    QStringList orders{QStringLiteral("rowid")};
    for (const IndexDef &index : places->indexes) {
        QStringList terms;
        for (const QString &field : index.fields)
            terms << (index.caseInsensitive ? sortKeySql(field) : field) + (index.descending ? QStringLiteral(" DESC") : QString());
        orders << terms.join(QStringLiteral(", "));
    }
    QStringList statements;
    for (const QString &order : std::as_const(orders))
        statements << QStringLiteral("SELECT * FROM ugyfel ORDER BY %1 LIMIT %2").arg(order).arg(kRowsAhead);
    for (const QString &sql : std::as_const(statements)) {
        if (m_stop)
            break;
        Statement statement;
        if (statement.prepare(reader.get(), sql))
            while (statement.step()) {
            }
    }
}

} // namespace lodrin
