/*
 * Turns one field value into plain text for searching and export: null gives an empty string,
 * otherwise the field's type picks the conversion, and text or memo fields go by the type the
 * value really holds.
 */
#include "search/ValueText.h"

#include "datastore/Format.h"

#include <QDate>
#include <QDateTime>

#include <charconv>

namespace lodrin::search {
namespace {

// General format with up to 15 significant digits and the decimal comma.
QString generalNumber(double value)
{
    // A sign, 15 digits, a point with leading zeros or an exponent stay well below 32 characters.
    // std::to_chars ignores the locale and writes a point, so 1234.50 becomes 1234.5 and then
    // 1234,5.
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 15).ptr;
    QString text = QString::fromLatin1(digits, end - digits);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

} // namespace

QString valueText(const Field &field, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (field.type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QString::number(value.toLongLong());
    case FieldType::Float:
        return generalNumber(value.toDouble());
    case FieldType::Date:
        return format::shortDate(value.toDate());
    case FieldType::DateTime:
        return format::shortDateTime(value.toDateTime());
    case FieldType::Boolean:
        return format::displayText(field, value);
    case FieldType::Text:
    case FieldType::Memo:
        break;
    }
    // Text and memo fields get here, and so would a field type the switch above does not name.
    switch (value.typeId()) {
    case QMetaType::QString:
        return *static_cast<const QString *>(value.constData());
    case QMetaType::Double:
        // A query column of no known type may still carry a number.
        return generalNumber(value.toDouble());
    default:
        return value.toString();
    }
}

bool isLargeObject(const Field &field, const QVariant &value)
{
    return field.type == FieldType::Memo || value.typeId() == QMetaType::QByteArray;
}

} // namespace lodrin::search
