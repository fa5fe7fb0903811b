/*
 * Moves a current row through a set of rows, keeps its values in a buffer and tells views what
 * changed. first(), last(), next() and prior() go through moveTo(), which fills the buffer with
 * loadCurrent(). The buffer may hold only part of a row, and value() or currentRecord() completes
 * it on demand. While controls are disabled the row signals are withheld, and enableControls()
 * makes up for them.
 */
#include "datastore/Dataset.h"

#include "datastore/Format.h"

namespace lodrin {

const Field *Dataset::field(const QString &name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : &m_fields.at(i);
}

void Dataset::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void Dataset::first()
{
    // Until the position is known, index 0 may be only the window's top, with unread rows above
    // it.
    ensurePositionKnown();
    moveTo(0);
    m_bof = true;
}

void Dataset::last()
{
    // On an empty set this is moveTo(-1), which sets both end flags. Otherwise m_eof must be set
    // afterwards, because moveTo() clears it.
    moveTo(recordCount() - 1);
    m_eof = true;
}

void Dataset::next()
{
    // On the last of ten rows, index 10 is not available: the index stays 9 and m_eof is set.
    if (ensureAvailable(m_index + 1))
        moveTo(m_index + 1);
    else
        m_eof = true;
}

void Dataset::prior()
{
    // Above the window's top are rows not read yet.
    if (m_index == 0 && !isPositionKnown())
        ensurePositionKnown();
    // m_index is tested afresh, since ensurePositionKnown() may have changed it.
    if (m_index > 0)
        moveTo(m_index - 1);
    else
        m_bof = true;
}

bool Dataset::moveTo(int index)
{
    // A refused index leaves the current row and its buffer as they were.
    if (index < 0 || !ensureAvailable(index)) {
        m_eof = m_bof = isEmpty();
        return false;
    }
    m_eof = m_bof = false;
    // A row already loaded is neither read nor announced again; the empty buffer left by
    // clearCurrent() forces a load.
    if (index == m_index && !m_buffer.isEmpty())
        return true;
    m_index = index;
    loadCurrent();
    return true;
}

void Dataset::loadCurrent()
{
    m_bufferFields.clear();
    if (m_index >= 0 && m_index < availableCount())
        m_buffer = readCurrentRow(m_index, &m_bufferFields);
    else
        m_buffer = QVector<QVariant>(m_fields.size());
    announceCurrent();
}

void Dataset::clearCurrent()
{
    m_buffer.clear();
    m_bufferFields.clear();
    m_index = -1;
}

void Dataset::setBuffer(QVector<QVariant> values)
{
    m_buffer = std::move(values);
    // No flags means a whole row, so completeBuffer() will not replace these values with stored
    // ones.
    m_bufferFields.clear();
}

void Dataset::completeBuffer() const
{
    // Only a row as stored is read in part; an edited one is whole.
    if (m_bufferFields.empty() || m_state != State::Browse)
        return;
    // Reading more of the current row changes none of its values: the
    // buffer is a cache of the row, and so may be filled from a const call.
    auto *self = const_cast<Dataset *>(this);
    self->m_bufferFields.clear();
    self->m_buffer = self->readRow(m_index);
}

Record Dataset::currentRecord() const
{
    completeBuffer();
    return Record(&m_fields, m_buffer);
}

void Dataset::applyCalculated(QVector<QVariant> &values) const
{
    // Runs in field order on the values so far, so a calculated field can use those calculated
    // before it but not after. `values` needs a place for every field.
    for (int i = 0; i < m_fields.size(); ++i) {
        const Field &f = m_fields.at(i);
        if (f.kind == Field::Kind::Calculated && f.calculate)
            values[i] = f.calculate(Record(&m_fields, values));
    }
}

QVariant Dataset::value(int field) const
{
    if (field >= 0 && size_t(field) < m_bufferFields.size() && !m_bufferFields[size_t(field)])
        completeBuffer();
    return field >= 0 && field < m_buffer.size() ? m_buffer.at(field) : QVariant();
}

QVariant Dataset::value(const QString &field) const
{
    return value(fieldIndex(field));
}

QString Dataset::displayText(const QString &name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? QString() : format::displayText(m_fields.at(i), value(i));
}

QString Dataset::displayTextAt(int row, int field)
{
    if (field < 0 || field >= m_fields.size())
        return QString();
    return format::displayText(m_fields.at(field), valueAt(row, field));
}

bool Dataset::readRows(int from, int to, const std::function<bool(int, const QVector<QVariant> &)> &visit)
{
    // Both ends are included, in either direction: from 5 to 3 visits 5, 4 and 3. The result is
    // true even when `visit` stops early.
    const int step = to < from ? -1 : 1;
    for (int row = from; row >= 0 && row < recordCount() && row != to + step; row += step)
        if (!visit(row, readRow(row)))
            break;
    return true;
}

void Dataset::disableControls()
{
    ++m_disabled;
}

void Dataset::enableControls()
{
    // Calls nest: after two disables the first enable only lowers the count to 1, and the second
    // sends the signals. A surplus enable is ignored.
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    if (m_pendingReset) {
        m_pendingReset = false;
        emit rowsReset();
    }
    emit currentChanged();
}

void Dataset::announceCurrent()
{
    if (m_disabled == 0)
        emit currentChanged();
}

void Dataset::announceRowsReset()
{
    if (m_disabled == 0)
        emit rowsReset();
    else
        m_pendingReset = true;
}

void Dataset::announceRowChanged(int index)
{
    if (m_disabled == 0)
        emit rowChanged(index);
    else
        m_pendingReset = true;
}

void Dataset::announceRowsInserted(int first, int last, const std::function<void()> &append)
{
    // `append` runs once on either path. Between the two signals it lets a view prepare before the
    // row count grows, as Qt's item models require.
    if (m_disabled > 0) {
        append();
        m_pendingReset = true;
        return;
    }
    emit rowsAboutToBeInserted(first, last);
    append();
    emit rowsInserted(first, last);
}

bool Dataset::fail(const QString &message)
{
    m_lastError = message;
    return false;
}

} // namespace lodrin
