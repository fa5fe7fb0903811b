#pragma once

#include <QDate>
#include <QString>

namespace lodrin {

class Query;
class Table;

// The key of the place on which the register's cursor `places` stands; 0
// when it stands on none (an empty register, or a filter that lets no row
// through), so that nothing is listed or stored without a place.
int currentPlaceKey(const Table &places);

// The journal of one place over `ugyf_megj`: newest date first and, of the
// notes of one day, the one entered last first; filtered to the place by
// "ugyfel=<key>". Call before open().
void prepareJournal(Table &notes, int placeKey);

// The notes of one place with their place's columns, in the journal's order,
// for the printed journal. The place key is bound as :ugyfel, so only that
// place's notes are read; notes whose key has no place row are left out.
// Call before open().
void preparePlaceNotes(Query &query, int placeKey);

// The links of one place to its documents over `megj`, by full path letter
// by letter; filtered to the place by "ugyfel=<key>". Call before open().
void prepareDocuments(Table &links, int placeKey);

// The file name of a document path without its folder. A path of this system
// ("/…") ends at its last "/"; a path stored on the earlier platform
// ("C:\Docs\a.pdf", "C:a.pdf") at its last "\", "/" or ":".
QString shortDocumentName(const QString &path);

// Stores through `links` (open on that place) a link of the place to the
// file `path`, attached on `day`. A file the place already has is refused by
// the table's key: false with the engine's message in `error`, and no row is
// left pending.
bool attachDocument(Table &links, int placeKey, const QString &path, const QDate &day, QString *error);

} // namespace lodrin
