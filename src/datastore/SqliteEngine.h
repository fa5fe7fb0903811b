#pragma once

#include "datastore/StoreEngine.h"

#include <QHash>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lodrin {

// The engine of a data folder's SQLite store, straight through its C API,
// on a connection opened by Qt's driver (which stays its owner), or on a
// reader's connection of its own (openReader()).
class SqliteEngine : public StoreEngine
{
public:
    explicit SqliteEngine(sqlite3 *db);
    // Finalizes the statements kept: before the connection closes (or
    // closes it, when it is the engine's own).
    ~SqliteEngine() override;
    SqliteEngine(const SqliteEngine &) = delete;
    SqliteEngine &operator=(const SqliteEngine &) = delete;

    std::unique_ptr<Statement::Prepared> prepare(const QString &sql, Statement::Reuse reuse, QString *error) override;
    std::unique_ptr<Statement::Prepared> prepareFirst(const QString &text, bool *restBlank, QString *error) override;
    std::unique_ptr<StoreEngine> openReader(const std::atomic<bool> *stop, QString *error) const override;
    bool beginRead() override;
    void endRead() override;
    SqlDialect dialect() const override { return SqlDialect::SQLite; }
    bool storedColumns(const QString &table, QList<StoredColumn> *columns, QString *error) override;
    bool runScript(const QString &script, QString *error) override;
    bool guardUserStatements(std::function<void()> refusedOtherFile, QString *error) override;
    void watchProgress(std::function<bool()> progress) override;

    sqlite3 *handle() const { return m_db; }
    // A statement back from use, to serve the next of its text.
    void giveBack(const QString &sql, sqlite3_stmt *stmt);

private:
    sqlite3_stmt *takeKept(const QString &sql);
    bool run(const QString &sql);
    static int onProgress(void *self);
    static int onAuthorize(void *self, int action, const char *, const char *, const char *, const char *);

    sqlite3 *m_db;
    bool m_ownsConnection = false;
    QByteArray m_file; // the store's file, for readers opened on other threads
    // Statements kept prepared between uses, by text. A cursor runs the same
    // few statements again and again (its key reads, probes and page reads),
    // and parsing their sort-key expressions would cost as much as running
    // them.
    QHash<QString, std::vector<sqlite3_stmt *>> m_kept;
    int m_keptCount = 0;
    std::function<void()> m_refusedOtherFile;
    std::function<bool()> m_progress;
    // The stored columns by table, read once per version of the schema.
    qint64 m_schemaVersion = -1;
    QHash<QString, QList<StoredColumn>> m_columns;
};

} // namespace lodrin
