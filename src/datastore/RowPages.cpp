#include "datastore/RowPages.h"

#include "datastore/Format.h"

namespace lodrin {
namespace {

constexpr int kCacheLimit = 4096;

} // namespace

RowPages::RowPages(const QVector<Field> &fields, std::function<void(QVector<QVariant> &)> calculate)
    : m_fields(fields), m_calculate(std::move(calculate))
{
}

void RowPages::showFields(const QStringList &names)
{
    const qsizetype before = m_shownFields.size();
    for (const QString &name : names)
        m_shownFields.insert(name.toLower());
    updatePageFields();
    // Rows read in part hold the fields shown when they were read.
    if (m_shownFields.size() != before)
        m_rows.removeIf([](const auto &row) { return !row.value().whole; });
}

void RowPages::readWhole()
{
    m_pageAll = true;
    updatePageFields();
    m_rows.removeIf([](const auto &row) { return !row.value().whole; });
}

void RowPages::updatePageFields()
{
    // Calculated fields may stand on any other field: with one, rows are
    // read whole.
    m_pageFields.clear();
    if (m_shownFields.isEmpty() || m_pageAll)
        return;
    std::vector<bool> page(size_t(m_fields.size()), false);
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).kind == Field::Kind::Calculated)
            return;
        page[size_t(i)] = m_shownFields.contains(m_fields.at(i).name.toLower());
    }
    m_pageFields = std::move(page);
}

int RowPages::rowsPerRead() const
{
    return m_rowsShown > 0 ? std::min(m_rowsShown, kPageSize) : kPageSize;
}

const RowPages::Row *RowPages::find(qint64 rowId) const
{
    const auto it = m_rows.constFind(rowId);
    return it == m_rows.constEnd() ? nullptr : &*it;
}

bool RowPages::walk(StoreEngine *engine, const TableStatements &sql, const KeySet &keys, int from, int to,
                    const std::function<bool(int, const QVector<QVariant> &)> &visit, int *row,
                    QString *error) const
{
    const int count = int(keys.size());
    const int step = to < from ? -1 : 1;
    // Reversed for an upward walk, from the first row wanted on.
    Statement statement;
    if (!statement.prepare(engine, sql.walkSql(sql.selectListSql(m_fields), step < 0, step < 0 ? count - 1 - from : from))) {
        *error = statement.error();
        return false;
    }
    statement.bind(sql.filterValues());
    *row = from;
    const auto inRange = [&] { return step > 0 ? *row <= to : *row >= to; };
    while (inRange() && statement.step()) {
        if (statement.int64(0) != keys[size_t(*row)])
            return true;
        if (!visit(*row, rowValues(statement, true))) {
            *row = -1;
            return true;
        }
        *row += step;
    }
    if (statement.failed()) {
        *error = statement.error();
        return false;
    }
    return true;
}

QVector<QVariant> RowPages::rowValues(const Statement &read, bool whole) const
{
    // Column 0 is the row id; the fields read follow in order.
    QVector<QVariant> values(m_fields.size());
    int col = 1;
    for (int i = 0; i < m_fields.size(); ++i) {
        const Field &f = m_fields.at(i);
        if (f.kind == Field::Kind::Calculated || !(whole || isPageField(i)))
            continue;
        QVariant v = read.variant(col++);
        // Text as stored is already what a text field holds.
        values[i] = (f.type == FieldType::Text || f.type == FieldType::Memo) && v.typeId() == QMetaType::QString
                        ? std::move(v)
                        : format::fromStorage(f.type, v);
    }
    m_calculate(values);
    return values;
}

bool RowPages::fetch(StoreEngine *engine, const TableStatements &sql, const KeySet &keys, int index, QString *error)
{
    // The rows not read yet from `index` on, as many as a view shows: down
    // the order, or up it when the row below is read and the one above is
    // not (scrolling up). The run stops at the first row read already.
    const int count = int(keys.size());
    if (index < 0 || index >= count)
        return true;
    const auto isRead = [&](int i) { return m_rows.contains(keys[size_t(i)]); };
    const int step = index + 1 < count && isRead(index + 1) && index > 0 && !isRead(index - 1) ? -1 : 1;
    std::vector<qint64> ids;
    for (int i = index; i >= 0 && i < count && int(ids.size()) < rowsPerRead() && !isRead(i); i += step)
        ids.push_back(keys[size_t(i)]);
    if (ids.empty())
        return true;
    if (m_rows.size() > kCacheLimit)
        m_rows.clear();

    // One text for every read (the places not needed stay NULL), so the
    // statement is parsed once.
    const bool whole = m_pageFields.empty();
    Statement read;
    if (!read.prepare(engine, sql.rowsByIdSql(sql.selectListSql(m_fields, whole ? std::vector<bool>() : m_pageFields), kPageSize),
                      Statement::Reuse::Keep)) {
        *error = read.error();
        return false;
    }
    for (size_t i = 0; i < ids.size(); ++i)
        read.bind(int(i) + 1, ids[i]);
    while (read.step())
        m_rows.insert(read.int64(0), {rowValues(read, whole), whole});
    // A damaged page stops the walk part way: the rest of the rows are unread, not blank.
    if (read.failed()) {
        *error = read.error();
        return false;
    }
    return true;
}

bool RowPages::fetchById(StoreEngine *engine, const TableStatements &sql, qint64 rowId, QVector<QVariant> *values,
                         bool *found, QString *error)
{
    m_rows.remove(rowId);
    *found = false;
    *values = QVector<QVariant>(m_fields.size());
    Statement read;
    if (!read.prepare(engine, sql.rowByIdSql(sql.selectListSql(m_fields)), Statement::Reuse::Keep)) {
        *error = read.error();
        return false;
    }
    read.bind(1, rowId);
    if (!read.step()) {
        if (!read.failed())
            return true;
        *error = read.error();
        return false;
    }
    *values = rowValues(read, true);
    m_rows.insert(rowId, {*values, true});
    *found = true;
    return true;
}

} // namespace lodrin
