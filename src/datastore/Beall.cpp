/*
 * Carries the program's settings between the ini file and the one TBeall object that Beall() hands
 * out. readSettings fills that object, putting defaults in place of missing values and replacing
 * an unusable data folder; writeSettings puts the object's current values back into the file.
 * Changes made to the object in between last only in memory until writeSettings runs.
 */
#include "datastore/Beall.h"

#include "datastore/IniFile.h"
#include "datastore/Seged.h"

#include <QDir>

#include <algorithm>
#include <QFileInfo>

namespace lodrin {
namespace {

const QString kDefaults = QStringLiteral("Alapertek");
const QString kOwner = QStringLiteral("Tulajdonos");
const QString kOccupancy = QStringLiteral("Foglaltsag");
const QString kArrivalDays = QStringLiteral("ErkezokNapok");
const QString kArrivalsAtLogin = QStringLiteral("ErkezokBelepeskor");

} // namespace

// The object is built on the first call and every later call returns the same one, so a change
// through the reference is seen by all callers.
TBeall &Beall()
{
    static TBeall settings;
    return settings;
}

QString settingsFilePath()
{
    return QDir(ProgramMappa()).filePath(QStringLiteral("Lodrin.ini"));
}

QString defaultDataFolder()
{
    return QDir(ProgramMappa()).filePath(QStringLiteral("Data"));
}

SettingsReadResult readSettings(const QString &path)
{
    const IniFile ini(path);
    TBeall &b = Beall();
    b.AlapVaros = ini.readString(kDefaults, QStringLiteral("AlapVaros"));
    b.TeljesKep = ini.readBool(kDefaults, QStringLiteral("TeljesKep"), true);
    b.Tulajdonos = ini.readString(kOwner, QStringLiteral("Tulajdonos"));
    b.TulCim = ini.readString(kOwner, QStringLiteral("TulCim"));
    b.TulTel = ini.readString(kOwner, QStringLiteral("TulTel"));
    b.Bal = ini.readInteger(kDefaults, QStringLiteral("Bal"), 5);
    b.Felul = ini.readInteger(kDefaults, QStringLiteral("Felul"), 5);
    b.Magas = ini.readInteger(kDefaults, QStringLiteral("Magas"), 400);
    b.Szeles = ini.readInteger(kDefaults, QStringLiteral("Szeles"), 640);
    b.AdatMappa = ini.readString(kDefaults, QStringLiteral("utvonal"), defaultDataFolder());
    // Set to this value on each read and not taken from the file; writeSettings does not save it
    // either.
    b.SorrendMezo = QStringLiteral("sorszam");
    // A missing entry gives 7, while a stored 0 or negative number becomes 1 and one above
    // kMostArrivalDays is cut to it. The next writeSettings stores the corrected number.
    b.ErkezokNapok = std::clamp(ini.readInteger(kOccupancy, kArrivalDays, 7), 1, kMostArrivalDays);
    b.ErkezokBelepeskor = ini.readBool(kOccupancy, kArrivalsAtLogin, false);

    SettingsReadResult result;
    // A problem with the server settings is noted in the result and does not stop the rest of the
    // reading.
    b.Server = readServerSettings(ini, &result.serverError);
    // A path that names a file, or a folder that cannot be found at the moment, is replaced as
    // well as an empty one.
    if (b.AdatMappa.isEmpty() || !QFileInfo(b.AdatMappa).isDir()) {
        result.dataFolderRestored = true;
        b.AdatMappa = defaultDataFolder();
        // The default is already in memory by now, so a failed save is only reported in writeError
        // and the program can go on with that folder.
        IniFile writable(path);
        writable.writeString(kDefaults, QStringLiteral("Utvonal"), b.AdatMappa);
        writable.save(&result.writeError);
    }
    return result;
}

bool writeSettings(const QString &path, QString *error)
{
    // The values are taken as they stand at the call, so readSettings must have run before, or the
    // stored settings are overwritten with values that never came from the file.
    const TBeall &b = Beall();
    IniFile ini(path);
    ini.writeBool(kDefaults, QStringLiteral("TeljesKep"), b.TeljesKep);
    ini.writeString(kOwner, QStringLiteral("Tulajdonos"), b.Tulajdonos);
    ini.writeString(kOwner, QStringLiteral("TulCim"), b.TulCim);
    ini.writeString(kOwner, QStringLiteral("TulTel"), b.TulTel);
    ini.writeString(kDefaults, QStringLiteral("Utvonal"), b.AdatMappa);
    ini.writeString(kDefaults, QStringLiteral("AlapVaros"), b.AlapVaros);
    ini.writeInteger(kDefaults, QStringLiteral("Bal"), b.Bal);
    ini.writeInteger(kDefaults, QStringLiteral("Felul"), b.Felul);
    ini.writeInteger(kDefaults, QStringLiteral("Magas"), b.Magas);
    ini.writeInteger(kDefaults, QStringLiteral("Szeles"), b.Szeles);
    writeServerSettings(ini, b.Server);
    ini.writeInteger(kOccupancy, kArrivalDays, b.ErkezokNapok);
    ini.writeBool(kOccupancy, kArrivalsAtLogin, b.ErkezokBelepeskor);
    return ini.save(error);
}

} // namespace lodrin
