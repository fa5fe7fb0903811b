/*
 * Defines the register's grid columns once and prepares a places table to deliver them, so that
 * the grid and the table's shown fields come from the same list.
 */
#include "places/PlacesTable.h"

#include "datastore/Table.h"

namespace lodrin {

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QList<RegisterColumn> &registerColumns()
{
    static const QList<RegisterColumn> columns{
        {QStringLiteral("sorszam"), QStringLiteral("sorszám")},     {QStringLiteral("ugyfel_nev"), QStringLiteral("szálláshely")},
        {QStringLiteral("tipus_nev"), QStringLiteral("típus")},     {QStringLiteral("terulet_nev"), QStringLiteral("terület")},
        {QStringLiteral("cim_orszag"), QStringLiteral("ország")},   {QStringLiteral("cim_irsz"), QStringLiteral("irsz")},
        {QStringLiteral("cim_varos"), QStringLiteral("város")},     {QStringLiteral("letszam"), QStringLiteral("létszám")},
        {QStringLiteral("tol"), QStringLiteral("tól")},             {QStringLiteral("ig"), QStringLiteral("ig")},
        {QStringLiteral("udulesicsekk"), QStringLiteral("ü.cs.")},
    };
    return columns;
}

// The two looked-up names have to be added first, because the column list passed to showFields
// names them.
void setUpPlacesTable(Table &places)
{
    places.addLookupField(QStringLiteral("tipus_nev"), QStringLiteral("típus"), QStringLiteral("tipus"),
                          QStringLiteral("tipus"), QStringLiteral("tipus"), QStringLiteral("tipus_nev"), 25);
    places.addLookupField(QStringLiteral("terulet_nev"), QStringLiteral("terület"), QStringLiteral("terulet"),
                          QStringLiteral("terulet"), QStringLiteral("terulet"), QStringLiteral("terulet_nev"), 25);
    places.setOrderFields({QStringLiteral("sorszam")});
    // The grid has no column for this field, so it is added by hand: with the 11 columns, 12
    // fields are shown.
    QStringList shown{QStringLiteral("aktiv")};
    for (const RegisterColumn &c : registerColumns())
        shown.append(c.field);
    places.showFields(shown);
}

} // namespace lodrin
