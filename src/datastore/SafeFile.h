#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace lodrin {

// Files that are replaced whole or not at all, even when the disk fills up or
// the power fails part-way: the new contents go to a temporary file in the
// same folder, which is written, flushed to the disk and only then renamed
// over the old file. On any failure the old file is left as it was, and
// `error` holds the system's message.
namespace safefile {

bool write(const QString &path, const QByteArray &bytes, QString *error);

// Writes `bytes` to the open file `fd` at its position, unbuffered, so that
// every failed write is seen.
bool writeAll(int fd, QByteArrayView bytes, QString *error);
// Flushes `fd` to the disk: a full disk may show only here, when the blocks
// are really allocated.
bool sync(int fd, QString *error);

// Renames `from` over `to` in one step (`to` need not exist) and flushes the
// folder, so that the new name survives a power failure.
bool replace(const QString &from, const QString &to, QString *error);
// The same where nothing stands at `to`: fails, leaving both as they were,
// when something does.
bool place(const QString &from, const QString &to, QString *error);

} // namespace safefile
} // namespace lodrin
