#pragma once

#include "datastore/Field.h"
#include "datastore/KeySet.h"
#include "datastore/StoreEngine.h"
#include "datastore/TableStatements.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <functional>
#include <vector>

namespace lodrin {

// The rows of a cursor read for its views, by row id: as many as the views
// show at a time, holding only the fields they show (all of them until a
// view says which, or once any other is asked for), and the pages (blocks
// of kPageSize rows) that could not be read, so that a grid painting them
// does not read them again for every cell.
class RowPages
{
public:
    // Rows read in one statement for views, at most; their failures are kept
    // by pages of as many rows.
    static constexpr int kPageSize = 64;

    struct Row
    {
        QVector<QVariant> values;
        bool whole = true;
    };

    // `fields` are the cursor's; `calculate` fills in its calculated fields.
    RowPages(const QVector<Field> &fields, std::function<void(QVector<QVariant> &)> calculate);

    // The fields the views show (names in any case) and the most rows they show.
    void showFields(const QStringList &names);
    void showRows(int count) { m_rowsShown = std::max(m_rowsShown, count); }
    // A field no view said it shows was asked for: rows are read whole from
    // now on, and those read in part are read again.
    void readWhole();
    // The fields changed (the cursor opened).
    void updatePageFields();
    bool isPageField(int field) const { return m_pageFields.empty() || m_pageFields[size_t(field)]; }
    // Which fields a row read in part holds (empty: every one).
    const std::vector<bool> &pageFields() const { return m_pageFields; }

    const Row *find(qint64 rowId) const;
    bool contains(qint64 rowId) const { return m_rows.contains(rowId); }
    void forget(qint64 rowId) { m_rows.remove(rowId); }
    void clear() { m_rows.clear(); }

    bool pageFailed(int index) const { return m_failedPages.contains(index - index % kPageSize); }
    void setPageFailed(int index) { m_failedPages.insert(index - index % kPageSize); }
    // False when the page had not failed.
    bool clearPageFailed(int index) { return m_failedPages.remove(index - index % kPageSize); }
    // The pages moved: those that failed are tried again.
    void clearFailures() { m_failedPages.clear(); }

    // Reads the rows from `index` on that are not read yet: as many as the
    // views show, up the order when they scroll up. False with `error`.
    bool fetch(StoreEngine *engine, const TableStatements &sql, const KeySet &keys, int index, QString *error);
    // The stored row, whole; false with `error` when it could not be read
    // (`found` false and no error: the row is gone).
    bool fetchById(StoreEngine *engine, const TableStatements &sql, qint64 rowId, QVector<QVariant> *values,
                   bool *found, QString *error);
    // Calls `visit` with the rows from `from` towards `to` (both among
    // `keys`), whole and read in one statement in the cursor's order, until
    // it returns false (then `*row` is -1) or a row read is not the key held
    // there (changed behind the cursor's back: `*row` is where the walk
    // stopped). False with `error`.
    bool walk(StoreEngine *engine, const TableStatements &sql, const KeySet &keys, int from, int to,
              const std::function<bool(int row, const QVector<QVariant> &values)> &visit, int *row,
              QString *error) const;
    // The fields of the row a statement over selectListSql() stands on
    // (`whole`: every field, or else those of a page).
    QVector<QVariant> rowValues(const Statement &read, bool whole) const;

private:
    int rowsPerRead() const;

    const QVector<Field> &m_fields;
    std::function<void(QVector<QVariant> &)> m_calculate;
    QHash<qint64, Row> m_rows;
    QSet<QString> m_shownFields; // lower-case names
    int m_rowsShown = 0;         // the most rows a view shows (0: none said)
    bool m_pageAll = false;
    std::vector<bool> m_pageFields; // empty: every field
    QSet<int> m_failedPages;        // first indexes of pages that could not be read
};

} // namespace lodrin
