/*
 * Keeps a settings file as its list of lines and changes just the lines that are written, so
 * comments, order and unknown keys survive a save. Reading and writing both find the section
 * header first and then the key below it, ignoring case. Writes stay in memory until save(), which
 * puts the whole file out again; a file that cannot be opened starts out empty, and reads give
 * their fallbacks.
 */
#include "datastore/IniFile.h"

#include "datastore/SafeFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace lodrin {
namespace {

const char *const kCodePage = "windows-1250";

QString decode(const QByteArray &bytes)
{
    // Valid UTF-8 with any non-ASCII byte was written in UTF-8; anything else is 1250.
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(body.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(body);
    // Plain ASCII also ends here, as it reads the same in both encodings.
    if (!utf8.hasError())
        return asUtf8;
    QStringDecoder cp1250(kCodePage);
    return cp1250.isValid() ? QString(cp1250.decode(body)) : QString::fromLatin1(body);
}

QString sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return QString();
}

// Needed beside sectionName(), which gives an empty name both for "[]" and for a line that is no
// header.
bool isSection(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString text = decode(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_lines = text.split(QLatin1Char('\n'));
    // The newline that ends the last line leaves an empty piece after the split; save() puts that
    // newline back.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

int IniFile::findSection(const QString &section) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (isSection(m_lines.at(i)) && sectionName(m_lines.at(i)).compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int IniFile::findKey(int sectionLine, const QString &key) const
{
    // The search ends at the next header, so a key of the same name in a later section is not
    // taken for this one.
    for (int i = sectionLine + 1; i < m_lines.size() && !isSection(m_lines.at(i)); ++i) {
        const QString &line = m_lines.at(i);
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &fallback) const
{
    const int s = findSection(section);
    const int k = s < 0 ? -1 : findKey(s, key);
    if (k < 0)
        return fallback;
    // A key with nothing after its '=' gives an empty text, not the fallback; later '=' signs
    // belong to the value.
    const QString &line = m_lines.at(k);
    // "AlapVaros = Pécs" is "Pécs", as a hand-edited file means it.
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

int IniFile::readInteger(const QString &section, const QString &key, int fallback) const
{
    bool ok = false;
    // A missing key reads as empty text, which is no number, so it gets the fallback just as "abc"
    // does.
    const int v = readString(section, key).toInt(&ok);
    return ok ? v : fallback;
}

bool IniFile::readBool(const QString &section, const QString &key, bool fallback) const
{
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    int s = findSection(section);
    if (s < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        s = int(m_lines.size()) - 1;
    }
    const int k = findKey(s, key);
    const QString line = key + QLatin1Char('=') + value;
    if (k >= 0) {
        m_lines[k] = line;
        return;
    }
    // After the section's last key line, before any blank lines that end it.
    int at = s + 1;
    // Goes to the next header or the end, then back over blanks: with the lines "[A]", "x=1", "",
    // "[B]" it stops at 3 and returns to 2.
    while (at < m_lines.size() && !isSection(m_lines.at(at)))
        ++at;
    while (at > s + 1 && m_lines.at(at - 1).trimmed().isEmpty())
        --at;
    m_lines.insert(at, line);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::save(QString *error) const
{
    QStringEncoder cp1250(kCodePage);
    const QString text = m_lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // The text has to be encoded before hasError() can tell whether a character did not fit. The
    // UTF-8 form starts with the mark that decode() looks for first.
    QByteArray bytes = cp1250.isValid() ? QByteArray(cp1250.encode(text)) : QByteArray();
    // A character that 1250 cannot hold (a folder name in another script)
    // would be lost: such a file is written in UTF-8, which reads back too.
    if (!cp1250.isValid() || cp1250.hasError())
        bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    return safefile::write(m_path, bytes, error);
}

} // namespace lodrin
