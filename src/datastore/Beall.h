#pragma once

#include <QString>

namespace lodrin {

// The settings of one run, read from Lodrin.ini at start and written back at
// a normal end.
struct TBeall
{
    bool TeljesKep = true;
    QString Tulajdonos;
    QString TulCim;
    QString TulTel;
    QString AdatMappa;
    QString AlapVaros;
    QString SorrendMezo = QStringLiteral("sorszam"); // not stored: the register's current order
    int Bal = 5;
    int Felul = 5;
    int Magas = 400;
    int Szeles = 640;
};

// The one settings record of the program.
TBeall &Beall();

} // namespace lodrin
