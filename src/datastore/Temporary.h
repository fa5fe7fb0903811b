#pragma once

#include <QString>

namespace lodrin {

// A file or folder written under a temporary name beside the one it becomes,
// then renamed into place, or removed when the work fails. Unlike
// QTemporaryFile (0600) and QTemporaryDir (0700) it is made as any file the
// user makes, so the process's umask decides who may read what it becomes.
// It is held with an flock for as long as the object lives: the same
// procedure running in another process tells a temporary in use from one
// that a killed run left behind (removeStaleTemporaries).
class HeldTemporary
{
public:
    ~HeldTemporary();
    HeldTemporary(const HeldTemporary &) = delete;
    HeldTemporary &operator=(const HeldTemporary &) = delete;

    bool isValid() const { return m_fd >= 0; }
    QString path() const { return m_path; }
    // Why it could not be made: the system's message.
    QString errorString() const { return m_error; }
    // Off once it has been renamed into place, so that it stays.
    void setAutoRemove(bool remove) { m_autoRemove = remove; }
    // The open descriptor that holds it.
    int handle() const { return m_fd; }

protected:
    enum class Kind { File, Folder, Link };
    // `templatePath` ends in XXXXXX, which becomes six letters and digits.
    HeldTemporary(Kind kind, const QString &templatePath, const QString &linkTarget = {});

private:
    Kind m_kind;
    QString m_path;
    QString m_error;
    int m_fd = -1;
    bool m_autoRemove = true;
};

// An empty file, open for reading and writing through handle().
class TemporaryFile : public HeldTemporary
{
public:
    explicit TemporaryFile(const QString &templatePath) : HeldTemporary(Kind::File, templatePath) {}
};

// An empty folder; removed with everything in it.
class TemporaryFolder : public HeldTemporary
{
public:
    explicit TemporaryFolder(const QString &templatePath) : HeldTemporary(Kind::Folder, templatePath) {}
};

// A second name for the existing file `path` (a hard link): the old contents
// of a file about to be replaced, kept for putting back without copying.
// Invalid where the file system has no hard links.
class TemporaryLink : public HeldTemporary
{
public:
    TemporaryLink(const QString &path, const QString &templatePath) : HeldTemporary(Kind::Link, templatePath, path) {}
};

// Removes from `folder` the files and folders whose whole name matches
// `pattern` (a regular expression) and that no running process holds: neither
// the entry itself nor one whose name it extends after a dot (a library's own
// temporary beside ours, such as `X.abc123` beside `X`). What cannot be
// removed now stays for a later run.
void removeStaleTemporaries(const QString &folder, const QString &pattern);

} // namespace lodrin
