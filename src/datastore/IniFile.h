#pragma once

#include <QString>
#include <QStringList>

namespace lodrin {

// A settings file of sections and key lines, kept in code page 1250 (a file
// written in UTF-8 is read correctly too). Section and key names match
// without regard to case, values are read without surrounding blanks; lines
// it does not touch stay as they were.
class IniFile
{
public:
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }

    QString readString(const QString &section, const QString &key, const QString &fallback = {}) const;
    // A value that does not parse as an integer gives the fallback.
    int readInteger(const QString &section, const QString &key, int fallback) const;
    // Stored as an integer: anything but 0 is true.
    bool readBool(const QString &section, const QString &key, bool fallback) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    // Writes the file whole or not at all: on any failure (a full disk
    // included) the old file stays as it was and `error` holds the reason.
    bool save(QString *error = nullptr) const;

private:
    int findSection(const QString &section) const;
    int findKey(int sectionLine, const QString &key) const;

    QString m_path;
    QStringList m_lines;
};

} // namespace lodrin
