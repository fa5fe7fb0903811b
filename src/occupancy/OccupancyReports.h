#pragma once

#include "report/ReportDescription.h"
#include "report/RowSource.h"
#include "reports/ReportParts.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVector>


class QWidget;

namespace lodrin {

class Database;


// The occupancy's printouts as report descriptions, each headed by the
// agency and ended by the common footer.

// The arrivals of a period, the rows of occupancy::prepareArrivals.
report::ReportDescription TqrErkezok(const Agency &agency, const QString &periodLabel);

// The nights of one place's month, the rows of MonthRows: datum, nap (the
// day of the week), vendeg, ferohely, allapot, foglalok.
report::ReportDescription TqrFoglaltsag(const Agency &agency, const QString &placeName, const QString &monthLabel);

// The agency's places over `nights` nights from `first`, landscape: a row
// per place (nev, letszam) and a column per night (n0, n1, …, "guests/capacity").
report::ReportDescription TqrIrodaFoglaltsag(const Agency &agency, const QDate &first, int nights);

// Rows worked out in memory (the nights of a calendar) as a report's rows.
class ComputedRows : public report::RowSource
{
public:
    explicit ComputedRows(QStringList fields) : m_fields(std::move(fields)) {}
    void append(QVector<QVariant> row) { m_rows.append(std::move(row)); }

    int rowCount() override { return int(m_rows.size()); }
    int fieldIndex(const QString &name) const override { return int(m_fields.indexOf(name)); }
    QVariant value(int row, int field) override { return m_rows.at(row).value(field); }
    // Dates as the windows show them, the rest as they are.
    QString displayText(int field, const QVariant &value) override;

private:
    QStringList m_fields;
    QList<QVector<QVariant>> m_rows;
};

} // namespace lodrin
