#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace lodrin {

class Database;

// The Paradox table the outside sender reads, in the data folder.
inline constexpr const char *kNewsletterParadoxFile = "emil.DB";
// The names emil.DB is written under before it replaces the old one (a
// regular expression of whole names); a killed run may leave one behind.
inline constexpr const char *kNewsletterTemporaryPattern = R"(\.emil\.DB\.[A-Za-z0-9]{6})";

// Rebuilds the list `emil` from the places: one row per place, with its
// contact e-mail, or its owner's where the contact one is blank (NULL or
// spaces only); a place with neither is left out. Not sent, group, month and
// day 0, names empty. The list is also written as emil.DB into the store's
// folder, for the sender: every write checked, the file read back and its
// records counted before it replaces the old one. Both change or neither
// does: on failure the old list and the old file stay as they were and
// `error` holds the engine's or the system's message. Temporaries that a
// killed run left in the folder are removed first. `progress` gets the share
// done, from 0 to 1. Returns the number of addresses.
std::optional<int> rebuildNewsletterList(Database &db, QString *error,
                                         const std::function<void(double)> &progress = {});

} // namespace lodrin
