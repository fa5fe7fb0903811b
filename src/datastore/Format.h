#pragma once

#include "datastore/Field.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace lodrin::format {

// A number under a display format: "00000", "### ### ##0", "##0.00%", "##0%",
// "### ### ##0.00" (Hungarian decimal comma, groups of three split by a space,
// rounding half away from zero, on display only). An empty format shows the
// number as it is, with a decimal comma.
QString number(double value, const QString &format);

// Hungarian short date, "2026. 12. 15.".
QString shortDate(const QDate &date);
QString shortDateTime(const QDateTime &dateTime);

// What a grid or a label shows for a value of the field; NULL shows as empty.
// A text kept without its mask's literals (a bank account) shows with them.
QString displayText(const Field &field, const QVariant &value);

// The text an edit box starts with for a value of the field.
QString editText(const Field &field, const QVariant &value);

// Turns what the user typed into a value of the field. Empty text gives NULL.
// A text that is no number (or date) for a numeric (or date) field fails with
// a Hungarian message.
bool parseText(const Field &field, const QString &text, QVariant *value, QString *error);

// The one wording of a text refused as a whole number, or as a number,
// wherever it is refused (an edit, the quick search, a conversion).
QString notAnInteger(const QString &text);
QString notANumber(const QString &text);

// Values as the store keeps them, and back.
QVariant fromStorage(FieldType type, const QVariant &raw);
QVariant toStorage(FieldType type, const QVariant &value);

} // namespace lodrin::format

namespace lodrin {

// An input mask in the notation "mask;saveLiterals;blank" ("!90.00;1;_",
// "AAAAAAAA-AAAAAAAA-AAAAAAAA;0;_"): '0' a required digit, '9' an optional
// digit, 'A' a required letter or digit, '!' a leading optional position kept
// as a blank; other characters are literals, stored only when saveLiterals is 1.
class EditMask
{
public:
    explicit EditMask(const QString &notation);

    bool isEmpty() const { return m_positions.isEmpty(); }
    // The same mask in QLineEdit::inputMask notation.
    QString qtInputMask() const;
    // What is stored for the text an edit shows (blanks as the blank character).
    QString toStored(const QString &displayText) const;
    // True when the text an edit shows fills every required position, or
    // leaves every position blank (no value); otherwise `error` says so.
    bool isComplete(const QString &displayText, QString *error) const;
    // The text to put into a masked edit for a stored value.
    QString toEditText(const QString &stored) const;
    // How a stored value reads: with the literals that were not stored put
    // back ("11773000-12345678-00000000"), unfilled positions left out.
    QString toReadable(const QString &stored) const;

private:
    struct Position { QChar code; bool literal; };
    QList<Position> m_positions;
    bool m_saveLiterals = true;
    QChar m_blank = QLatin1Char('_');
};

} // namespace lodrin
