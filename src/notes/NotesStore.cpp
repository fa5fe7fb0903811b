/*
 * Sets up the cursors and the query for a place's notes and document links, and stores new links.
 * The prepare functions only set order, filter or SQL; opening is left to the caller and comes
 * afterwards. attachDocument() needs a cursor that is already open.
 */
#include "notes/NotesStore.h"

#include "datastore/Query.h"
#include "datastore/Seged.h"
#include "datastore/Table.h"

#include <algorithm>

namespace lodrin {
namespace {

QString placeFilter(int placeKey)
{
    return QStringLiteral("ugyfel=%1").arg(placeKey);
}

} // namespace

// The value is read only once the cursor is known to be open and on a row.
int currentPlaceKey(const Table &places)
{
    return places.isOpen() && places.currentRowId() != 0 ? NullInt(places.value(QStringLiteral("ugyfel"))) : 0;
}

void prepareJournal(Table &notes, int placeKey)
{
    notes.setIndexName(QStringLiteral("idx_datum_desc"));
    notes.setFilter(placeFilter(placeKey));
    notes.setFiltered(true);
}

void preparePlaceNotes(Query &query, int placeKey)
{
    // The second sort key settles equal dates: of two notes of one day with keys 7 and 9, 9 comes
    // first.
    query.setSql(QStringLiteral("SELECT ugyf_megj.*, ugyfel.* "
                                "FROM ugyf_megj INNER JOIN ugyfel ON (ugyf_megj.ugyfel = ugyfel.ugyfel) "
                                "WHERE ugyf_megj.ugyfel = :ugyfel "
                                "ORDER BY ugyf_megj.datum DESC, ugyf_megj.ugyf_megj DESC"));
    query.bindValue(QStringLiteral(":ugyfel"), placeKey);
    // "datum" is a date here, though the login log's column of that name is not.
    query.setFieldType(QStringLiteral("datum"), FieldType::Date);
}

void prepareDocuments(Table &links, int placeKey)
{
    links.setOrderFields({QStringLiteral("ugyfel"), QStringLiteral("doknev")});
    links.setFilter(placeFilter(placeKey));
    links.setFiltered(true);
}

QString shortDocumentName(const QString &path)
{
    // lastIndexOf() gives -1 when nothing is found, and mid(0) then returns the whole name. In
    // "C:\Docs\a.pdf" the colon is at 1 and the last backslash at 7, so the name starts at 8.
    // "/x/a:b.txt" keeps "a:b.txt".
    qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    // Only a path from the earlier platform has these as separators; here
    // they may be part of a file name.
    if (!path.startsWith(QLatin1Char('/')))
        cut = std::max({cut, path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char(':'))});
    return path.mid(cut + 1);
}

bool attachDocument(Table &links, int placeKey, const QString &path, const QDate &day, QString *error)
{
    // A step that fails skips the rest, so a half-filled row is never posted.
    const bool stored = links.insert() && links.setValue(QStringLiteral("ugyfel"), placeKey)
                        && links.setValue(QStringLiteral("doknev"), path)
                        && links.setValue(QStringLiteral("doknev_rovid"), shortDocumentName(path))
                        && links.setValue(QStringLiteral("datum"), day) && links.post();
    if (!stored) {
        // Read before cancel(), which works on the same cursor; callers may pass null for `error`.
        if (error)
            *error = links.lastError();
        links.cancel();
    }
    return stored;
}

} // namespace lodrin
