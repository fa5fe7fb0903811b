#pragma once

#include <QString>

namespace lodrin {

class MaintenanceFeedback;

// Builds a new data folder of ours at `newFolder` from the Paradox tables of
// an older data folder. Every table of the catalogue found there (names
// matched without regard to case) is copied column by column by name, keys
// kept, autoincrement counters set past them; columns the old table lacks
// stay blank. Rows with a blank or repeated key are left out, bookings,
// notes and document links of a missing place are kept, and both are listed
// in the summary, with the places whose totals differ from their bookings.
// The summary is logged and written into the new folder as atvetel.txt.
//
// Whole or nothing (NewStore.h): the folder appears once complete. False,
// with the reason in `error` and nothing left behind, when the target exists
// and is not empty, the old folder has no user, or a table cannot be read.
bool importParadoxFolder(MaintenanceFeedback &feedback, const QString &paradoxFolder, const QString &newFolder,
                         QString *error);

} // namespace lodrin
