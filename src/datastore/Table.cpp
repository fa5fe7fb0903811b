/*
 * Keeps a cursor over one table in step with the store by joining its parts: statements, field
 * setup, key set, row pages and edit buffer. A position is turned into a row id by the key set,
 * and the id into values by the pages, which read from the engine what they do not hold. Edits
 * live in a separate buffer until post() stores them; the resulting change is then followed here
 * first and announced through the database to the other cursors. open() has to come before reading
 * or editing, while order, filter and extra fields may be set earlier. Failures of the parts are
 * copied into this cursor's lastError(), and those met while reading rows for display are also
 * sent out with readFailed().
 */
#include "datastore/Table.h"

#include "datastore/Database.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace lodrin {
namespace {

QString emptyDatasetMessage()
{
    return QStringLiteral("Üres adathalmazon a művelet nem hajtható végre.");
}

QString notOpenMessage()
{
    return QStringLiteral("A tábla nincs megnyitva.");
}

QString readFailureMessage()
{
    return QStringLiteral("Nem sikerült beolvasni a sorokat:");
}

} // namespace

// The parts hold references to one another, so they rely on the order in which the class declares
// them: the table name before the statements, and both statements and pages before the key set.
// Pages and edit buffer get the same calculation callback, so a calculated field follows one rule
// whether the row is stored or being typed.
Table::Table(Database &db, const QString &tableName, QObject *parent)
    : Dataset(parent),
      m_db(db),
      m_table(schema::normalizedTableName(tableName)),
      m_sql(m_table),
      m_pages(m_fields, [this](QVector<QVariant> &values) { applyCalculated(values); }),
      m_keys(*this, m_sql, m_pages),
      m_edit(m_fields, [this](QVector<QVariant> &values) { applyCalculated(values); })
{
    connect(&m_db, &Database::tableChanged, this, &Table::onTableChanged);
    connect(&m_db, &Database::closing, this, &Table::close);
}

Table::~Table() = default;

StoreEngine *Table::engine() const
{
    return m_db.engine();
}

bool Table::setOrderFields(const QStringList &fields)
{
    return setOrder(fields, QString());
}

bool Table::setIndexName(const QString &indexName)
{
    return setOrder({}, indexName);
}

bool Table::setOrder(const QStringList &fields, const QString &indexName)
{
    return rearrange([&] { m_sql.setOrder(fields, indexName); }, true);
}

QStringList Table::orderFields() const
{
    QStringList out;
    for (const OrderTerm &t : m_sql.orderTerms())
        out.append(t.column);
    return out;
}

// The key set keeps its own error text; it is copied here so that callers find the reason in this
// cursor's lastError().
bool Table::startKeys(qint64 keepRowId, int fallbackIndex)
{
    return m_keys.start(keepRowId, fallbackIndex) || fail(m_keys.lastError());
}

bool Table::reorder()
{
    // The rows are about to be read anew, so a pending edit is dropped, not posted.
    if (isEditing())
        cancel();
    return startKeys(currentRowId(), currentIndex());
}

bool Table::rearrange(const std::function<void()> &change, bool reread)
{
    // The whole set of statements is copied before the change, so order and filter can be put back
    // together whatever `change` touched. On a closed cursor, or with `reread` false, the change
    // is simply kept and takes effect with the next read.
    const TableStatements arrangement = m_sql;
    change();
    if (!reread || !isOpen() || reorder())
        return true;
    // The rows were not read again: the cursor keeps them, and the order
    // and filter they are in, and goes on reading them.
    m_sql = arrangement;
    m_keys.resume();
    return false;
}

bool Table::checkFilterFields(const QList<FilterCondition> &conditions)
{
    for (const FilterCondition &c : conditions) {
        const Field *f = field(c.column);
        // Lookup and calculated fields are refused: a condition has to name a column that the
        // table itself stores.
        if (!f || !f->isStored())
            return fail(QStringLiteral("Ismeretlen mező a szűrőfeltételben: %1").arg(c.column));
    }
    return true;
}

bool Table::setFilter(const QString &filterText)
{
    QString error;
    const auto conditions = parseFilter(filterText, &error);
    if (!conditions)
        return fail(error);
    // Before the structure has been loaded there are no fields to check against, so the check is
    // left to open(), which repeats it.
    if (!fields().isEmpty() && !checkFilterFields(*conditions))
        return false;
    // While filtering is off the new text is only remembered, because the rows shown do not depend
    // on it. Text that does not parse never gets this far, so the previous filter stays in force.
    return rearrange([&] { m_sql.setFilter(filterText, *conditions); }, m_sql.isFiltered());
}

bool Table::setFiltered(bool on)
{
    if (m_sql.isFiltered() == on)
        return true;
    return rearrange([&] { m_sql.setFiltered(on); }, true);
}

void Table::addLookupField(const QString &name, const QString &label, const QString &keyField,
                           const QString &lookupTable, const QString &lookupKey, const QString &lookupResult,
                           int size)
{
    m_setup.addLookup(name, label, keyField, lookupTable, lookupKey, lookupResult, size);
}

void Table::addCalculatedField(const QString &name, const QString &label, FieldType type, int size,
                               std::function<QVariant(const Record &)> calculate)
{
    m_setup.addCalculated(name, label, type, size, std::move(calculate));
}

void Table::setDisplayFormat(const QString &field, const QString &format)
{
    // Recorded in the setup so that the next reading of the structure applies it again, and set on
    // the field at once if it is already loaded.
    m_setup.setDisplayFormat(field, format);
    const int i = fieldIndex(field);
    if (i >= 0)
        setFieldDisplayFormat(i, format);
}

void Table::setLabel(const QString &field, const QString &label)
{
    m_setup.setLabel(field, label);
    const int i = fieldIndex(field);
    if (i >= 0)
        setFieldLabel(i, label);
}

bool Table::loadStructure()
{
    QVector<Field> fields;
    QString error;
    if (!m_setup.read(m_db, m_table, &fields, &error))
        return fail(error);
    // The fields are replaced only after a successful read, and before the pages work out which of
    // them to read.
    setFields(std::move(fields));
    m_pages.updatePageFields();
    return true;
}

bool Table::open()
{
    if (isOpen())
        return true;
    clearError();
    if (!m_db.isOpen())
        return fail(QStringLiteral("Az adatbázis nincs megnyitva."));
    // Set before anything is read, since the statements used below are built by this object.
    m_sql.setDialect(engine()->dialect());
    {
        // The structure, the first keys and the first screen in one read.
        ReadScope reading(engine());
        if (!loadStructure() || !checkFilterFields(m_sql.filterConditions()))
            return false;
        if (!m_keys.readStart(0, 0))
            return fail(m_keys.lastError());
    }
    // The state changes before the key set shows its rows, because wantsKeys() answers with
    // isOpen(). A failure above leaves the cursor inactive.
    setState(State::Browse);
    m_keys.showStart();
    return true;
}

void Table::close()
{
    if (!isOpen())
        return;
    // Keys, pages and current row are emptied before the reset is announced, so a view that reacts
    // to it finds no old rows. The same path runs when the database announces that it is closing.
    m_keys.clear();
    m_pages.clear();
    m_pages.clearFailures();
    clearCurrent();
    setState(State::Inactive);
    announceRowsReset();
}

bool Table::refresh()
{
    if (!isOpen())
        return fail(notOpenMessage());
    if (isEditing())
        cancel();
    // The row id is what should stay current; the index serves when that row no longer exists.
    if (startKeys(currentRowId(), currentIndex()))
        return true;
    return fail(QStringLiteral("Nem sikerült frissíteni az adatokat:\n") + lastError());
}

int Table::recordCount() const
{
    // Counting every row needs every key; the views ask availableCount().
    if (!isComplete())
        const_cast<Table *>(this)->ensureAvailable(std::numeric_limits<int>::max());
    return m_keys.size();
}

bool Table::ensureAvailable(int index)
{
    if (m_keys.ensureAvailable(index))
        return true;
    // An index past the last row also gives false, but without an error, so callers can tell the
    // end of the rows from a failed read.
    if (!m_keys.lastError().isEmpty())
        fail(m_keys.lastError());
    return false;
}

bool Table::ensurePositionKnown()
{
    return m_keys.ensurePositionKnown() || fail(m_keys.lastError());
}

void Table::keysInserted(int first, int last, const std::function<void()> &append)
{
    announceRowsInserted(first, last, append);
}

void Table::keysReset()
{
    // Views hear of the new rows first; then the current row's values are loaded for the position
    // the key set has chosen.
    announceRowsReset();
    loadCurrent();
}

bool Table::fetchRows(int index)
{
    QString error;
    return m_pages.fetch(engine(), m_sql, m_keys.keys(), index, &error) || fail(error);
}

bool Table::fetchRowById(qint64 rowId, QVector<QVariant> *values, bool *found)
{
    QString error;
    return m_pages.fetchById(engine(), m_sql, rowId, values, found, &error) || fail(error);
}

void Table::reportReadFailure(const QString &what, const QString &error)
{
    emit readFailed(what + QLatin1Char('\n') + error);
}

// Gets the id for the position, then the values from the pages, reading the page if the id is not
// there. Without a key the result is a blank row with one empty value for each field, so callers
// can index it as usual. A cached row may hold only the fields the views show; with `whole` such a
// row is read again by its id.
QVector<QVariant> Table::rowAt(int index, bool retry, bool whole)
{
    const qint64 id = m_keys.rowIdAt(index);
    if (id == 0)
        return QVector<QVariant>(fields().size());
    if (!m_pages.contains(id)) {
        // A page that failed is not read again for every cell a grid paints,
        // only when asked (a move onto it, a refresh).
        if (m_pages.pageFailed(index) && !retry)
            return QVector<QVariant>(fields().size());
        if (!fetchRows(index)) {
            // Marked before the failure is announced: a view repainting in response then finds the
            // page failed and does not start the same read again.
            m_pages.setPageFailed(index);
            reportReadFailure(readFailureMessage(), lastError());
        } else if (m_pages.clearPageFailed(index)) {
            // Rows of this page may have been painted blank while it was failed, so the views are
            // told to show them again.
            announceRowChanged(-1);
        }
    }
    const RowPages::Row *cached = m_pages.find(id);
    // A row deleted behind our back reads as blank until the next refresh.
    if (!cached)
        return QVector<QVariant>(fields().size());
    if (!whole || cached->whole)
        return cached->values;
    QVector<QVariant> values;
    bool found = false;
    if (!fetchRowById(id, &values, &found)) {
        // Unread as if its page had failed: the views show it so without
        // trying again, until the cursor moves onto it.
        m_pages.setPageFailed(index);
        reportReadFailure(readFailureMessage(), lastError());
    }
    return values;
}

QVector<QVariant> Table::readRow(int index)
{
    return rowAt(index, true, true);
}

QVector<QVariant> Table::readCurrentRow(int index, std::vector<bool> *fieldsRead)
{
    // As the views read it; the other fields when one of them is asked for.
    QVector<QVariant> values = rowAt(index, true, false);
    const RowPages::Row *cached = m_pages.find(m_keys.rowIdAt(index));
    // A partly read row is returned with the list of fields that really hold values, so that an
    // unread field is not taken for an empty one. The list is cleared when the row is whole or not
    // in the pages.
    if (cached && !cached->whole)
        *fieldsRead = m_pages.pageFields();
    else
        fieldsRead->clear();
    return values;
}

void Table::showFields(const QStringList &names)
{
    m_pages.showFields(names);
}

void Table::showRows(int count)
{
    m_pages.showRows(count);
}

QVariant Table::valueAt(int row, int field)
{
    // The edited row shows what is typed; a row being inserted is not one of
    // the stored rows and is shown apart by the views.
    if (row == currentIndex() && state() == State::Edit)
        return value(field);
    // Has to come before rowAt(), which is asked here for a row that need not be whole and could
    // lack this field.
    if (field >= 0 && field < fields().size() && !m_pages.isPageField(field))
        m_pages.readWhole();
    const QVector<QVariant> values = rowAt(row, false, false);
    return field >= 0 && field < values.size() ? values.at(field) : QVariant();
}

bool Table::isRowUnreadable(int index) const
{
    const qint64 id = m_keys.rowIdAt(index);
    // A row deleted elsewhere is not unreadable: its page was read without failure, the row was
    // just not in it.
    return id != 0 && !m_pages.contains(id) && m_pages.pageFailed(index);
}

bool Table::readRows(int from, int to, const std::function<bool(int, const QVector<QVariant> &)> &visit)
{
    // The walk counts rows from the first one of the order.
    if (!ensurePositionKnown())
        return false;
    ensureAvailable(std::max(from, to));
    const int count = m_keys.size();
    if (from < 0 || from >= count)
        return true;
    // With six rows, 2 to 10 becomes 2 to 5 going forward, and 4 to -1 becomes 4 to 0 going
    // backward. A start outside the rows has already returned true without a visit.
    to = std::clamp(to, 0, count - 1);
    const int step = to < from ? -1 : 1;

    // One statement in the cursor's own order; from where a row changed
    // behind this cursor's back, the rest as a page read gives it.
    int row = from;
    QString error;
    if (!m_pages.walk(engine(), m_sql, m_keys.keys(), from, to, visit, &row, &error))
        return fail(error);
    // Goes on from the row where the walk left off. The test for `row >= 0` matters going forward,
    // where a negative row would otherwise pass as lying before `to`.
    for (; row >= 0 && (step > 0 ? row <= to : row >= to); row += step)
        if (!visit(row, readRow(row)))
            break;
    return true;
}

qint64 Table::currentRowId() const
{
    return m_keys.rowIdAt(currentIndex());
}

bool Table::moveToRowId(qint64 rowId)
{
    const int at = m_keys.positionOf(rowId);
    return at >= 0 && moveTo(at);
}

// Searches the store for the first match, then finds that row's position among the keys and moves
// there. The cursor moves only in the last step, so a miss or an error before it leaves the
// current row alone.
Located Table::locate(const QString &fieldName, const QVariant &value, LocateOptions options)
{
    // Empty after a miss, so a caller can tell "not found" from a failure.
    clearError();
    const auto failed = [&](const QString &message) {
        fail(message);
        return Located::failed(message);
    };
    const Field *f = field(fieldName);
    if (!f || !f->isStored())
        return failed(QStringLiteral("Ismeretlen mező: %1").arg(fieldName));
    if (isEditing())
        return failed(QStringLiteral("Szerkesztés közben nem lehet keresni."));
    // Both options apply to text only; for other types they are ignored and the value is compared
    // as it is.
    const bool text = f->type == FieldType::Text || f->type == FieldType::Memo;
    const bool ci = text && options.testFlag(CaseInsensitive);
    const bool partial = text && options.testFlag(PartialKey);
    const QString wanted = value.toString();
    // An empty prefix would match any text, so the search would just land on the first row that
    // has one.
    if (partial && wanted.isEmpty())
        return failed(QStringLiteral("Üres keresési érték."));
    const QString searchFailed = QStringLiteral("A keresés nem sikerült:\n");

    // The search and the row's place among the keys held in one read.
    std::optional<ReadScope> reading(std::in_place, engine());
    qint64 found = 0;
    if (!m_keys.firstMatch(*f, value, ci, partial, &found))
        return failed(searchFailed + m_keys.lastError());
    if (found == 0)
        return Located::notFound();
    OrderKey key;
    const int at = m_keys.heldLowerBound(found, &key);
    // The current row's screen too, before the transaction ends.
    const bool held = m_keys.rowIdAt(at) == found;
    if (held)
        fetchRows(at);
    // The read ends here, before moveTo() lets views and listeners react to the new current row.
    reading.reset();
    const int position = held ? at : m_keys.positionOf(found, key, at);
    if (position >= 0 && moveTo(position))
        return Located::found();
    if (!m_keys.lastError().isEmpty())
        return failed(searchFailed + m_keys.lastError());
    // Gone or out of the filter since the search.
    return Located::notFound();
}

bool Table::insert()
{
    if (!isOpen())
        return fail(notOpenMessage());
    // A row already being edited is stored first; if that fails it stays pending and no new row is
    // started.
    if (isEditing() && !post())
        return false;
    // The current index is not touched, so cancel() can load the row that was current before. The
    // buffer is filled before the state changes, so listeners find the new row's values.
    m_edit.startNew();
    setBuffer(m_edit.values());
    setState(State::Insert);
    announceCurrent();
    return true;
}

bool Table::edit()
{
    if (!isOpen())
        return fail(notOpenMessage());
    // Also true while inserting: the new row simply stays in edit.
    if (isEditing())
        return true;
    if (isEmpty())
        return insert();
    // Edit the stored row as it is now, not as it was cached.
    bool found = false;
    QVector<QVariant> fresh;
    if (!fetchRowById(currentRowId(), &fresh, &found))
        return fail(QStringLiteral("Nem sikerült beolvasni a sort:\n") + lastError());
    if (!found)
        return fail(QStringLiteral("A sort időközben törölték."));
    m_edit.start(std::move(fresh));
    setBuffer(m_edit.values());
    setState(State::Edit);
    announceCurrent();
    return true;
}

bool Table::setValue(const QString &fieldName, const QVariant &value)
{
    const int i = fieldIndex(fieldName);
    if (i < 0)
        return fail(QStringLiteral("Ismeretlen mező: %1").arg(fieldName));
    return setValue(i, value);
}

bool Table::setValue(int i, const QVariant &value)
{
    if (!isEditing())
        return fail(QStringLiteral("A sor nincs szerkesztés alatt."));
    if (i < 0 || i >= fields().size() || !fields().at(i).isStored())
        return fail(QStringLiteral("A mező nem írható."));
    // One value can change several fields, such as those calculated from it, so a list comes back.
    // An empty list means nothing changed, and no signal is sent.
    const QVector<int> changed = m_edit.set(m_db.connection(), i, value);
    if (changed.isEmpty())
        return true;
    // The whole buffer is replaced before the first signal, so a listener to one field already
    // sees the others up to date.
    setBuffer(m_edit.values());
    for (const int k : changed)
        emit fieldChanged(k);
    return true;
}

bool Table::isModified() const
{
    return isEditing() && m_edit.isModified();
}

bool Table::post()
{
    if (!isEditing())
        return true;
    clearError();
    RowChange change;
    change.source = this;
    QString error;
    bool changedMeanwhile = false;
    // When the store fails, the state is left alone: the row stays pending with its typed values,
    // and the user can correct it and post again.
    if (!m_edit.store(m_db.connection(), m_sql, state() == State::Insert, currentRowId(), &change, &error,
                      &changedMeanwhile))
        return changedMeanwhile ? takeOverStoredRow() : fail(error);
    setState(State::Browse);
    if (change.kind != RowChange::Kind::Unknown) {
        // This cursor follows its own change first and makes the row current. The notification
        // then reaches the other cursors, while onTableChanged() skips it here because the change
        // names this cursor as its source.
        followChange(change, true);
        m_db.notifyChanged(change);
    }
    emit afterPost();
    return true;
}

bool Table::takeOverStoredRow()
{
    bool found = false;
    QVector<QVariant> stored;
    if (!fetchRowById(currentRowId(), &stored, &found))
        return fail(QStringLiteral("Nem sikerült beolvasni a sort:\n") + lastError());
    if (!found)
        return fail(QStringLiteral("Ezt a sort egy másik munkahely időközben törölte, ezért nem került tárolásra."));
    QVector<int> both;
    // The typed values are carried over onto the row as now stored; `both` collects the fields
    // changed on each side. The method returns false on every path, yet the row remains in edit,
    // so a second post() compares against the newer row.
    const QVector<int> changed = m_edit.rebase(stored, &both);
    setBuffer(m_edit.values());
    for (const int k : changed)
        emit fieldChanged(k);
    QStringList storedThere;
    for (const int k : std::as_const(both)) {
        const Field &f = fields().at(k);
        // An empty value is spelled out, as a bare field name with nothing after it would be easy
        // to misread.
        storedThere.append(QStringLiteral("%1: %2").arg(f.title(),
                                                         stored.at(k).isNull() ? QStringLiteral("(üres)") : stored.at(k).toString()));
    }
    QString message = QStringLiteral("Ezt a sort egy másik munkahely időközben módosította, ezért nem került tárolásra.\n"
                                     "A beírt értékek megmaradtak, a többi mező a tárolt értéket mutatja.");
    if (!storedThere.isEmpty())
        message += QStringLiteral("\nMindkét helyen módosított mezők, a másik munkahely értékével:\n")
                   + storedThere.join(QLatin1Char('\n'));
    message += QStringLiteral("\nAz ismételt OK a most látható értékeket tárolja.");
    return fail(message);
}

void Table::cancel()
{
    if (!isEditing())
        return;
    // The state goes back first, so that loading the current row replaces the typed values with
    // the stored ones.
    setState(State::Browse);
    loadCurrent();
    emit afterCancel();
}

bool Table::remove()
{
    if (!isOpen())
        return fail(notOpenMessage());
    // A row still being inserted was never stored, so removing it just means dropping it.
    if (state() == State::Insert) {
        cancel();
        return true;
    }
    if (isEmpty())
        return fail(emptyDatasetMessage());
    // Taken now, because the current position names another row once the key is removed.
    const qint64 rowId = currentRowId();
    RowChange change;
    change.source = this;
    QString error;
    if (!m_edit.remove(m_db.connection(), m_sql, rowId, rowAt(currentIndex(), true, true), &change, &error))
        return fail(error);
    setState(State::Browse);
    m_keys.removeAt(currentIndex());
    m_pages.forget(rowId);
    // The pages moved by one row: those that failed are tried again.
    m_pages.clearFailures();
    // The index stays, so the following row becomes current. Of five rows, removing index 2 leaves
    // 2, removing the last gives min(4, 3) = 3, and removing the only row gives -1, no current
    // row.
    placeCurrent(std::min(currentIndex(), m_keys.size() - 1));
    announceRowsReset();
    loadCurrent();
    m_db.notifyChanged(change);
    emit afterDelete();
    return true;
}

bool Table::emptyTable()
{
    if (!isOpen())
        return fail(notOpenMessage());
    if (isEditing())
        cancel();
    QString error;
    if (!m_edit.removeAll(m_db.connection(), m_sql, &error))
        return fail(error);
    const bool ok = startKeys(0, 0);
    // Sent even if the keys could not be read again here, since the rows are gone from the store
    // and other cursors must hear of it.
    m_db.notifyChanged(m_table, this);
    return ok;
}

void Table::followChange(const RowChange &change, bool follow)
{
    const qint64 id = change.rowId;
    m_pages.forget(id);
    // An insert, a delete, or an update to a column used by the order or the filter can move the
    // row or take it out, so the key set handles it. With the rows ordered by name, changing only
    // a phone number stays on the short path below.
    if (change.kind != RowChange::Kind::Updated || m_sql.dependsOn(change.columns)) {
        m_keys.follow(change, follow);
        return;
    }
    // Nothing moves: only the current row, if it is this one, is read again.
    m_keys.forgetKey(id);
    const int at = id == currentRowId() ? currentIndex() : -1;
    if (at >= 0) {
        bool found = false;
        QVector<QVariant> values;
        if (!fetchRowById(id, &values, &found)) {
            // Stored, but not read back: say so rather than show blanks.
            reportReadFailure(QStringLiteral("A mentett sor nem olvasható vissza:"), lastError());
            // The store itself succeeded, so no error is left behind that would make the post look
            // failed.
            clearError();
        }
        setBuffer(std::move(values));
        announceCurrent();
    }
    announceRowChanged(at);
}

void Table::onTableChanged(const RowChange &change)
{
    // A cursor with a pending row is left alone: following the change could overwrite the buffer
    // or cancel the edit.
    if (change.source == this || !isOpen() || isEditing())
        return;
    if (change.table == m_table) {
        if (change.kind != RowChange::Kind::Unknown) {
            followChange(change, false);
            return;
        }
        // Nobody asked for this refresh, so nobody would hear of its failure.
        if (!refresh())
            emit readFailed(lastError());
        return;
    }
    for (const Field &f : fields()) {
        // The keys stay valid, but the cached rows contain text taken from the other table. All
        // pages are dropped at the first such field, so there is no need to look at the rest.
        if (f.kind == Field::Kind::Lookup && f.lookupTable == change.table) {
            m_pages.clear();
            m_pages.clearFailures();
            announceRowChanged(-1);
            loadCurrent();
            return;
        }
    }
}

} // namespace lodrin
