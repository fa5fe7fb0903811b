#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace lodrin {

class Database;

// One address of the newsletter list, as the sender reads it.
struct NewsletterRow
{
    QString emil;
    QString nev;
};

// The Paradox table the outside sender reads, in the data folder.
inline constexpr const char *kNewsletterParadoxFile = "emil.DB";

// Rebuilds the list `emil` from the places: one row per place, with its
// contact e-mail, or its owner's where the contact one is blank (NULL or
// spaces only); a place with neither is left out. Not sent, group, month and
// day 0, names empty. The list is also written as emil.DB into the store's
// folder, for the sender. All or nothing: on failure the old list and the
// old file stay as they were and `error` holds the engine's or the
// system's message. Returns the number of addresses.
std::optional<int> rebuildNewsletterList(Database &db, QString *error);

// Writes `rows` as the Paradox table `path` (the columns of emil, text in
// code page 1250), under a temporary name renamed when complete.
bool writeNewsletterParadox(const QList<NewsletterRow> &rows, const QString &path, QString *error);

} // namespace lodrin
