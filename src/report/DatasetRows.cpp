/*
 * Answers the report's requests straight from the dataset and keeps the first read error, whether
 * it arrives by signal or is found after a value is read.
 */
#include "report/DatasetRows.h"

#include "datastore/Dataset.h"
#include "datastore/Format.h"

namespace lodrin::report {

DatasetRows::DatasetRows(Dataset &dataset) : m_dataset(dataset)
{
    m_readFailed = QObject::connect(&m_dataset, &Dataset::readFailed, [this](const QString &message) {
        if (m_failure.isEmpty())
            m_failure = message;
    });
}

DatasetRows::~DatasetRows()
{
    // The lambda captures `this` and has no receiver object to end the connection, so it must be
    // cut before this object goes while the dataset lives on.
    QObject::disconnect(m_readFailed);
}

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
    // A Table may fetch the page here, so the check for an unreadable row has to follow.
    const QVariant value = m_dataset.valueAt(row, field);
    // A page that failed before the report is not read again for every
    // cell, nor announced again.
    if (m_failure.isEmpty() && m_dataset.isRowUnreadable(row))
        m_failure = QStringLiteral("Nem sikerült beolvasni a sorokat:\n") + m_dataset.lastError();
    return value;
}

QString DatasetRows::displayText(int field, const QVariant &value)
{
    if (field < 0 || field >= m_dataset.fields().size())
        return QString();
    return format::displayText(m_dataset.fields().at(field), value);
}

} // namespace lodrin::report
