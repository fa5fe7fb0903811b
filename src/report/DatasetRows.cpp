#include "DatasetRows.h"

#include "Dataset.h"
#include "Format.h"

namespace lodrin::report {

int DatasetRows::rowCount()
{
    return m_dataset.isOpen() ? m_dataset.recordCount() : 0;
}

int DatasetRows::fieldIndex(const QString &name) const
{
    return m_dataset.fieldIndex(name);
}

QVariant DatasetRows::value(int row, int field)
{
    return m_dataset.valueAt(row, field);
}

QString DatasetRows::displayText(int field, const QVariant &value)
{
    if (field < 0 || field >= m_dataset.fields().size())
        return QString();
    return format::displayText(m_dataset.fields().at(field), value);
}

} // namespace lodrin::report
