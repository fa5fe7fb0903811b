#pragma once

#include "datastore/Located.h"

#include <QString>

namespace lodrin {

class Dataset;

namespace search {

// The directions of the find window, in the order of its radio group.
enum class KeresIrany { ElejetolLefele, Lefele, Felfele };

// The text a find searches in row `row`: the text form of every field in the
// dataset's field order (lookups, calculated fields and memos included),
// lower-cased, joined with nothing between.
QString recordText(Dataset &dataset, int row);

// One press of "Keres": walks the dataset in its order (its filter hides
// what it hides) and makes the first row whose record text contains `text`
// (compared in lower case) current. ElejetolLefele tests from the first row
// downwards; Lefele starts one row below the current row, Felfele one row
// above it. NotFound when the walk ran past the end (or the start) without
// a match: the last (or first) row is then current. The views see only the
// row the walk stops on. `text` must not be empty. Failed, with the
// engine's message, when rows cannot be read; the current row stays.
Located keres(Dataset &dataset, const QString &text, KeresIrany irany);

} // namespace search
} // namespace lodrin
