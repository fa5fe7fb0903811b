#pragma once

#include <QChar>
#include <QString>

#include <atomic>
#include <functional>

namespace lodrin {

class Dataset;

namespace search {

// The choices of the export window.
struct DelimitedFormat
{
    QChar separator = QLatin1Char(';');
    QString qualifier = QStringLiteral("\""); // or "'" or empty (none)
};

struct ExportOutcome
{
    bool ok = false;
    QString error;            // the engine's or the system's message when !ok
    QString path;             // the full path written (or attempted)
    int rows = 0;             // record lines written
    bool stopped = false;
    // Characters that code page 1250 cannot hold, written as '?'; where the first was.
    int unmappable = 0;
    int unmappableRow = 0;    // record line, from 1; 0: the header
    QString unmappableField;  // its label
};

// Writes every row of `dataset`, in its order and under its filter, to a
// delimited text file in code page 1250 without a byte-order mark: a header
// of the field labels, then one line per row; each value between qualifiers
// and followed by the separator; CRLF after every line. A qualifier inside a
// value is doubled. Memos (and raw bytes) are written as "BLOB".
//
// A bare `fileName` is taken from the working folder. The file is written
// under a temporary name and renamed when complete, so a failure leaves any
// older file of that name as it was.
//
// `progress` is called after each record line with the number written so
// far; the export stops before the next row once `*stop` is set, and the
// lines written until then are kept. The dataset's views do not follow the
// walk; afterwards the row after the last one written (the last row after a
// full export) is current.
ExportOutcome writeDelimited(Dataset &dataset, const QString &fileName, const DelimitedFormat &format,
                             const std::function<void(int)> &progress = {},
                             const std::atomic<bool> *stop = nullptr);

} // namespace search
} // namespace lodrin
