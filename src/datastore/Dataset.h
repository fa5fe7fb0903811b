#pragma once

#include "datastore/Field.h"

#include <QObject>
#include <QVariant>
#include <QVector>

#include <functional>
#include <vector>

namespace lodrin {

// Rows in an order with one current row, as every window sees its data:
// the common part of tables (editable, read on demand) and queries (read-only,
// read at once). Several views may follow one dataset; disableControls()
// stops them following during a long walk.
class Dataset : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    using QObject::QObject;

    const QVector<Field> &fields() const { return m_fields; }
    int fieldIndex(const QString &name) const { return lodrin::fieldIndex(m_fields, name); }
    const Field *field(const QString &name) const;

    State state() const { return m_state; }
    bool isOpen() const { return m_state != State::Inactive; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }

    // Every row of the dataset; a table that is still reading its key set
    // reads the rest first.
    virtual int recordCount() const = 0;
    // The rows that can be shown now, without waiting: rows 0 to
    // availableCount() - 1. More follow (rowsInserted()) until isComplete().
    virtual int availableCount() const { return recordCount(); }
    virtual bool isComplete() const { return true; }
    // Makes row `index` available, reading the key set that far if needed;
    // false when there is no such row.
    virtual bool ensureAvailable(int index) { return index >= 0 && index < recordCount(); }
    // False while the available rows are a window whose place among all the
    // rows is still being found (row numbers count from its top until then).
    virtual bool isPositionKnown() const { return true; }
    // Finds that place now, reading the keys up to the window.
    virtual bool ensurePositionKnown() { return true; }
    // The fields a view shows through valueAt(): rows read for views need
    // only those, the current row's other fields are read when asked for.
    virtual void showFields(const QStringList &names) { Q_UNUSED(names); }
    // The most rows a view shows at once: rows are read for views that many
    // at a time.
    virtual void showRows(int count) { Q_UNUSED(count); }
    bool isEmpty() const { return availableCount() == 0; }
    // Position of the current row in the current order, counted from 1; 0 when empty.
    int recNo() const { return m_index < 0 ? 0 : m_index + 1; }
    int currentIndex() const { return m_index; }
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    void first();
    void last();
    void next();
    void prior();
    // Makes row `index` (from 0) current; false when there is no such row.
    bool moveTo(int index);

    // The current row; while editing, the edited values.
    QVariant value(const QString &field) const;
    QVariant value(int field) const;
    QString displayText(const QString &field) const;
    Record currentRecord() const;

    // A value of any row, for grids; cheap for rows near each other.
    virtual QVariant valueAt(int row, int field) = 0;
    // True when row `index` could not be read: its values are not known
    // (valueAt() gives NULLs), which is not the same as a row of blanks.
    virtual bool isRowUnreadable(int index) const
    {
        Q_UNUSED(index);
        return false;
    }
    // Calls `visit` with rows `from` to `to` (both included; `to` below
    // `from` walks upwards), each with its values in field order as stored,
    // until it returns false. For long walks: a table reads them all in one
    // statement instead of a page at a time. False, with lastError(), when
    // the rows cannot be read.
    virtual bool readRows(int from, int to, const std::function<bool(int row, const QVector<QVariant> &values)> &visit);
    QString displayTextAt(int row, int field);

    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    QString lastError() const { return m_lastError; }

signals:
    void stateChanged();
    // The current row moved, or its values were read again.
    void currentChanged();
    // One value of the current row's buffer changed while editing.
    void fieldChanged(int field);
    // The rows were read again, re-ordered or re-filtered.
    void rowsReset();
    // The stored values of one row changed.
    void rowChanged(int index);
    // Rows were added at the end of the available rows as the key set is
    // read; the current row stays where it is.
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    // The key set is read to its end: recordCount() is final.
    void keysComplete();
    // Rows could not be read (or read again): `message` says what failed,
    // then the engine's reason. The rows are read again when the cursor
    // moves onto them or the dataset is refreshed.
    void readFailed(const QString &message);
    void afterPost();
    void afterCancel();
    void afterDelete();

protected:
    // Values of row `index` in field order (calculated fields included).
    virtual QVector<QVariant> readRow(int index) = 0;
    // The same for the current row, where a table may leave out the fields
    // no view shows: `fieldsRead` then says which are there (empty: all).
    virtual QVector<QVariant> readCurrentRow(int index, std::vector<bool> *fieldsRead)
    {
        fieldsRead->clear();
        return readRow(index);
    }

    void setFields(QVector<Field> fields) { m_fields = std::move(fields); }
    void setState(State state);
    // Re-reads the buffer from row m_index and tells the views.
    void loadCurrent();
    void applyCalculated(QVector<QVariant> &values) const;
    void announceCurrent();
    void announceRowsReset();
    void announceRowChanged(int index);
    // Tells the views around `append`, which adds rows first to last.
    void announceRowsInserted(int first, int last, const std::function<void()> &append);
    bool fail(const QString &message);
    void clearError() { m_lastError.clear(); }

    // Where the current row is, for the datasets that move it themselves:
    // setCurrentIndex() only moves the index (its rows moved under it),
    // placeCurrent() makes row `index` current (-1: none) in rows read anew,
    // at both ends when there are none. Neither reads nor announces the row.
    void setCurrentIndex(int index) { m_index = index; }
    void placeCurrent(int index)
    {
        m_index = index;
        m_eof = m_bof = isEmpty();
    }
    // No current row, and no buffer.
    void clearCurrent();
    // The current row's buffer, whole: as read again, or as edited.
    void setBuffer(QVector<QVariant> values);
    void setFieldDisplayFormat(int field, const QString &format) { m_fields[field].displayFormat = format; }
    void setFieldLabel(int field, const QString &label) { m_fields[field].label = label; }

    QVector<Field> m_fields;

private:
    // Reads the fields of the current row that were left out.
    void completeBuffer() const;

    QVector<QVariant> m_buffer;
    // The fields of a current row read in part (empty: every field); whoever
    // puts a whole row in m_buffer clears it.
    std::vector<bool> m_bufferFields;
    int m_index = -1;
    bool m_eof = true;
    bool m_bof = true;
    QString m_lastError;

    State m_state = State::Inactive;
    int m_disabled = 0;
    bool m_pendingReset = false;
};

} // namespace lodrin
