#pragma once

#include "datastore/Field.h"

#include <QString>
#include <QVariant>

namespace lodrin::search {

// A value's own text form, as the find and the export read it: text as
// stored (no mask literals), whole numbers in decimal, other numbers in
// general format with up to 15 significant digits and the decimal comma
// (no grouping), dates and times in the short Hungarian formats, NULL as
// nothing. A memo gives its whole text.
QString valueText(const Field &field, const QVariant &value);

// True for a value the export never writes out: a memo or any raw bytes.
bool isLargeObject(const Field &field, const QVariant &value);

} // namespace lodrin::search
