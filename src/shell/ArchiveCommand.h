#pragma once

class QWidget;

namespace lodrin {

class Database;

// "Adatbázis archiválása": asks where to save the ZIP archive of the data
// folder (today's name in the folder Archiv beside the program), closes the
// database and packs the data folder as the settings name it now. The
// database stays closed afterwards, whatever the outcome; cancelling the
// dialog leaves it open.
void archiveDatabase(Database &db, QWidget *owner);

} // namespace lodrin
