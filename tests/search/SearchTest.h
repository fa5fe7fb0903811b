#pragma once

// A few places to find, filter and export, in a places table set up as the
// register opens it (PlacesTable.h).

#include "places/PlacesTable.h"
#include "datastore/Table.h"
#include "common/TestStore.h"

#include <QFile>
#include <QStringDecoder>

namespace lodrin::test {

// Four places in sorszam order; the second is inactive.
//   1 Fenyő Lak         Apartman / Balaton  H 8600 Siófok   7,5 %  services "Wifi, Parkoló"
//   2 Tölgyes Ház       Panzió / Mátra      Gyöngyös, inactive, remark "KÖZEL A TÓHOZ"
//   3 Ároktő Vendégház  Apartman / Balaton  Eger
//   4 Fenyő Panzió      Panzió / —          Eger
inline bool addFourPlaces(TestStore &store)
{
    bool ok = store.exec({
        QStringLiteral("INSERT INTO tipus (tipus, tipus_nev) VALUES (1, 'Apartman'), (2, 'Panzió')"),
        QStringLiteral("INSERT INTO terulet (terulet, terulet_nev) VALUES (1, 'Balaton'), (2, 'Mátra')"),
    });
    ok = ok && store.insert(QStringLiteral("ugyfel"),
                            {{"sorszam", 1}, {"ugyfel_nev", QStringLiteral("Fenyő Lak")}, {"tipus", 1}, {"terulet", 1},
                             {"aktiv", "I"}, {"cim_orszag", "H"}, {"cim_irsz", "8600"},
                             {"cim_varos", QStringLiteral("Siófok")}, {"jutalek", 7.5},
                             {"szolgaltatas", QStringLiteral("Wifi, Parkoló")}}) > 0;
    ok = ok && store.insert(QStringLiteral("ugyfel"),
                            {{"sorszam", 2}, {"ugyfel_nev", QStringLiteral("Tölgyes Ház")}, {"tipus", 2}, {"terulet", 2},
                             {"aktiv", "N"}, {"cim_varos", QStringLiteral("Gyöngyös")},
                             {"megjegyzes", QStringLiteral("KÖZEL A TÓHOZ")}}) > 0;
    ok = ok && store.insert(QStringLiteral("ugyfel"),
                            {{"sorszam", 3}, {"ugyfel_nev", QStringLiteral("Ároktő Vendégház")}, {"tipus", 1},
                             {"terulet", 1}, {"aktiv", "I"}, {"cim_varos", "Eger"}}) > 0;
    ok = ok && store.insert(QStringLiteral("ugyfel"),
                            {{"sorszam", 4}, {"ugyfel_nev", QStringLiteral("Fenyő Panzió")}, {"tipus", 2},
                             {"aktiv", "I"}, {"cim_varos", "Eger"}}) > 0;
    return ok;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The lines of an exported file, read back from code page 1250.
inline QStringList exportedLines(const QString &path)
{
    QStringDecoder decode("windows-1250");
    QString text = decode(fileBytes(path));
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

} // namespace lodrin::test
