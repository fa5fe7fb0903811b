#pragma once

#include "datastore/ServerSettings.h"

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
    ServerSettings Server; // where the register is kept ([Server])
    // [Foglaltsag]: the arrivals ("Érkezők") cover this many days from
    // today, and may open by themselves after the login.
    int ErkezokNapok = 7;
    bool ErkezokBelepeskor = false;
};

// The longest period of the arrivals, in days.
inline constexpr int kMostArrivalDays = 366;

// The one settings record of the program.
TBeall &Beall();

// Lodrin.ini in the program folder.
QString settingsFilePath();
// The data folder used when none is set or the set one does not exist.
QString defaultDataFolder();

struct SettingsReadResult
{
    // The stored data folder did not exist: the default was put in its place
    // and written to the file at once.
    bool dataFolderRestored = false;
    QString writeError; // why that write failed, if it did
    // [Server] names an engine this program does not know (SQLite was taken).
    QString serverError;
};

// Reads the file into Beall() (missing keys give the defaults).
SettingsReadResult readSettings(const QString &path);
// Writes Beall() back; the reason in `error` when the file cannot be written.
bool writeSettings(const QString &path, QString *error);

} // namespace lodrin
