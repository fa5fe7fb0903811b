#include "ValueText.h"

#include "Format.h"

#include <QDate>
#include <QDateTime>

namespace lodrin::search {

QString valueText(const Field &field, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (field.type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QString::number(value.toLongLong());
    case FieldType::Float:
        return format::number(value.toDouble(), QString());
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
    // A query column of no known type may still carry a number.
    if (value.typeId() == QMetaType::Double)
        return format::number(value.toDouble(), QString());
    return value.toString();
}

bool isLargeObject(const Field &field, const QVariant &value)
{
    return field.type == FieldType::Memo || value.typeId() == QMetaType::QByteArray;
}

} // namespace lodrin::search
