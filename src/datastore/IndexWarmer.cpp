#include "IndexWarmer.h"

#include "Database.h"
#include "Schema.h"
#include "SortKey.h"

#include <QFile>

#include <sqlite3.h>

namespace lodrin {
namespace {

// A cursor reads this many keys before its first screen.
constexpr int kRowsAhead = 1024;

} // namespace

IndexWarmer::IndexWarmer(const QString &storePath)
    : m_thread(&IndexWarmer::run, this, QFile::encodeName(storePath))
{
}

IndexWarmer::~IndexWarmer()
{
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
        if (m_connection)
            sqlite3_interrupt(m_connection);
    }
    wait();
}

void IndexWarmer::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

void IndexWarmer::run(const QByteArray &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    {
        std::lock_guard guard(m_lock);
        if (m_stopping) {
            sqlite3_close(db);
            return;
        }
        m_connection = db;
    }
    // It only reads, yet it is set up as every connection to the store is:
    // no connection of the programs runs with settings of its own.
    for (const char *pragma : Database::kDurabilityPragmas)
        sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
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
        sqlite3_stmt *stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
            }
        }
        sqlite3_finalize(stmt);
        std::lock_guard guard(m_lock);
        if (m_stopping)
            break;
    }
    std::lock_guard guard(m_lock);
    m_connection = nullptr;
    sqlite3_close(db);
}

} // namespace lodrin
