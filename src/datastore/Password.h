#pragma once

#include <QString>

namespace lodrin::password {

// The stored form of a password: a salted Argon2id hash in libsodium's own
// text form ("$argon2id$v=19$m=…"), under 128 characters.
QString hash(const QString &password);

enum class Check { NoMatch, Match, MatchNeedsRehash };

// Compares a typed password with the stored form. A readable password left by
// an older data folder matches only the same text (case counts) and asks to be
// stored again in hashed form; an empty stored value matches nothing.
Check verify(const QString &stored, const QString &typed);

} // namespace lodrin::password
