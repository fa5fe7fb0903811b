#pragma once

#include <QString>
#include <QVariant>

namespace lodrin::report {

// Where a report's rows come from, row by row in the order they print. An
// implementation reads its rows as the layout asks for them (a page of rows
// at a time), never all at once.
class RowSource
{
public:
    virtual ~RowSource() = default;

    virtual int rowCount() = 0;
    // The position of a field by name; −1 when the rows have no such field.
    virtual int fieldIndex(const QString &name) const = 0;
    virtual QVariant value(int row, int field) = 0;
    // How a value of the field prints (its display format); NULL prints empty.
    virtual QString displayText(int field, const QVariant &value) = 0;
    // Why rows could not be read (the engine's message), empty while every
    // row asked for could be: a report stops at the first failure, and
    // nothing is printed or written of it.
    virtual QString failure() const { return QString(); }
};

} // namespace lodrin::report
