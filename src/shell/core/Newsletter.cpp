#include "Newsletter.h"

#include "Database.h"
#include "Query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <paradox.h>
}

namespace lodrin {
namespace {

// The columns of emil in the sender's table: A = alpha, I = short, L = logical.
struct ParadoxColumn
{
    const char *name;
    char type;
    int length;
};
const ParadoxColumn kColumns[] = {
    {"emil", pxfAlpha, 100}, {"nev", pxfAlpha, 100}, {"kuldve", pxfLogical, 1}, {"csoport", pxfShort, 2},
    {"vnev", pxfAlpha, 50},  {"knev", pxfAlpha, 50}, {"honap", pxfShort, 2},    {"nap", pxfShort, 2},
};
constexpr int kColumnCount = int(std::size(kColumns));

// The address of a place: the contact's, else the owner's; blank is NULL or spaces.
const char *const kRebuildSql =
    "INSERT INTO emil (emil, nev, kuldve, csoport, vnev, knev, honap, nap) "
    "SELECT cim, ugyfel_nev, 0, 0, '', '', 0, 0 FROM ("
    "  SELECT CASE WHEN trim(coalesce(kapcs_emil, '')) <> '' THEN kapcs_emil ELSE tul_emil END AS cim,"
    "         ugyfel_nev, sorszam, ugyfel FROM ugyfel)"
    " WHERE trim(coalesce(cim, '')) <> '' ORDER BY sorszam, ugyfel";

// Text in the table's code page, cut to the field (one byte a character).
QByteArray encoded(const QString &text, int length)
{
    QStringEncoder encoder("windows-1250");
    QByteArray bytes = encoder.encode(text);
    return bytes.left(length);
}

// Writes `rows` as a Paradox table into the existing file `file`.
bool writeParadoxTable(const QList<NewsletterRow> &rows, const QString &file, const QString &shownPath, QString *error)
{
    auto failed = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    pxdoc_t *doc = PX_new();
    if (!doc)
        return failed(QStringLiteral("A Paradox tábla nem hozható létre."));
    // pxlib frees the field definitions with the document, so they come from its allocator.
    auto *fields = static_cast<pxfield_t *>(doc->malloc(doc, sizeof(pxfield_t) * kColumnCount, "emil fields"));
    int recordSize = 0;
    for (int i = 0; i < kColumnCount; ++i) {
        fields[i].px_fname = PX_strdup(doc, kColumns[i].name);
        fields[i].px_ftype = kColumns[i].type;
        fields[i].px_flen = kColumns[i].length;
        fields[i].px_fdc = 0;
        recordSize += kColumns[i].length;
    }
    if (PX_create_file(doc, fields, kColumnCount, QFile::encodeName(file).constData(), pxfFileTypNonIndexDB) < 0) {
        PX_delete(doc);
        return failed(QStringLiteral("%1: a Paradox tábla nem hozható létre.").arg(shownPath));
    }
    PX_set_parameter(doc, "tablename", "emil");
    PX_set_value(doc, "codepage", 1250);

    bool ok = true;
    std::vector<char> record(size_t(recordSize), 0);
    for (const NewsletterRow &row : rows) {
        std::fill(record.begin(), record.end(), 0);
        char *at = record.data();
        QByteArray emil = encoded(row.emil, 100);
        QByteArray nev = encoded(row.nev, 100);
        PX_put_data_alpha(doc, at, 100, emil.data());
        at += 100;
        PX_put_data_alpha(doc, at, 100, nev.data());
        at += 100;
        // Logical false is 0x80 on disk; 0 would read as blank.
        *at = char(0x80);
        at += 1;
        PX_put_data_short(doc, at, 2, 0); // csoport
        at += 2;
        at += 100; // vnev, knev: empty texts are blank fields
        PX_put_data_short(doc, at, 2, 0); // honap
        at += 2;
        PX_put_data_short(doc, at, 2, 0); // nap
        if (PX_put_record(doc, record.data()) < 0) {
            ok = false;
            break;
        }
    }
    PX_close(doc);
    PX_delete(doc);
    if (!ok)
        return failed(QStringLiteral("%1: a Paradox tábla írása nem sikerült.").arg(shownPath));
    return true;
}

// A file beside `path` that becomes `path` once complete; removed otherwise.
class PartialFile
{
public:
    explicit PartialFile(const QString &path)
        : m_path(path),
          m_file(QFileInfo(path).absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(QFileInfo(path).fileName())))
    {
    }
    bool create(QString *error)
    {
        if (m_file.open()) {
            m_file.close();
            return true;
        }
        if (error)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_path), m_file.errorString());
        return false;
    }
    QString fileName() const { return m_file.fileName(); }
    // Replaces `path` in one step.
    bool complete(QString *error)
    {
        if (std::rename(QFile::encodeName(m_file.fileName()).constData(), QFile::encodeName(m_path).constData()) == 0) {
            m_file.setAutoRemove(false);
            return true;
        }
        if (error)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_path),
                                                  QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }

private:
    QString m_path;
    QTemporaryFile m_file;
};

} // namespace

bool writeNewsletterParadox(const QList<NewsletterRow> &rows, const QString &path, QString *error)
{
    PartialFile partial(path);
    return partial.create(error)
           && writeParadoxTable(rows, partial.fileName(), QDir::toNativeSeparators(path), error)
           && partial.complete(error);
}

std::optional<int> rebuildNewsletterList(Database &db, QString *error)
{
    auto failed = [error](const QString &message) -> std::optional<int> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    Transaction transaction(db);
    if (!transaction.isActive())
        return failed(db.connection().lastError().text());
    QSqlQuery q(db.connection());
    if (!q.exec(QStringLiteral("DELETE FROM emil")) || !q.exec(QString::fromLatin1(kRebuildSql)))
        return failed(q.lastError().text());
    QList<NewsletterRow> rows;
    if (!q.exec(QStringLiteral("SELECT emil, nev FROM emil ORDER BY rowid")))
        return failed(q.lastError().text());
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString()});
    q.finish();
    // The sender's file is written while the list's change is still open, so
    // that a failure on either side leaves both as they were.
    const QString paradox = QDir(db.folder()).filePath(QString::fromLatin1(kNewsletterParadoxFile));
    PartialFile partial(paradox);
    QString message;
    if (!partial.create(&message)
        || !writeParadoxTable(rows, partial.fileName(), QDir::toNativeSeparators(paradox), &message)
        || !transaction.commit(&message) || !partial.complete(&message))
        return failed(message);
    db.notifyChanged(QStringLiteral("emil"), nullptr);
    return int(rows.size());
}

} // namespace lodrin
