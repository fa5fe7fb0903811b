#pragma once

// The register's places table as the main window opens it (PlacesTable.h),
// over a fresh store with a type and two areas.

#include "places/PlacesTable.h"
#include "report/ReportRun.h"
#include "datastore/Table.h"
#include "common/TestStore.h"

#include <memory>

namespace lodrin::test {

inline std::unique_ptr<Table> openRegister(Database &db)
{
    auto places = std::make_unique<Table>(db, QStringLiteral("ugyfel"));
    setUpPlacesTable(*places);
    if (!places->open())
        qWarning("register: %s", qPrintable(places->lastError()));
    return places;
}

inline bool addCodes(TestStore &store)
{
    return store.exec({QStringLiteral("INSERT INTO tipus (tipus, tipus_nev) VALUES (1, 'Panzió')"),
                       QStringLiteral("INSERT INTO terulet (terulet, terulet_nev) VALUES (1, 'Balaton')"),
                       QStringLiteral("INSERT INTO terulet (terulet, terulet_nev) VALUES (2, 'Mátra')")});
}

// Place `n` (sorszam n): "Hely n" in area 1 + n % 2, city "Város n".
inline qint64 addPlace(TestStore &store, int n, const QVariantMap &extra = {})
{
    QVariantMap values{{QStringLiteral("sorszam"), n},
                       {QStringLiteral("ugyfel_nev"), QStringLiteral("Hely %1").arg(n, 2, 10, QLatin1Char('0'))},
                       {QStringLiteral("tipus"), 1},
                       {QStringLiteral("terulet"), 1 + n % 2},
                       {QStringLiteral("cim_irsz"), QString::number(8600 + n)},
                       {QStringLiteral("cim_varos"), QStringLiteral("Város %1").arg(n)},
                       {QStringLiteral("cim_cim"), QStringLiteral("Fő utca %1.").arg(n)}};
    values.insert(extra);
    return store.insert(QStringLiteral("ugyfel"), values);
}

// The texts of every page of a report run, page after page.
inline QStringList allTexts(const report::ReportSeam::Run &run)
{
    QStringList out;
    for (const auto &page : run.contents)
        out += page.texts();
    return out;
}

} // namespace lodrin::test
