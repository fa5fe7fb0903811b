#include "search/DelimitedWriter.h"

#include "datastore/Dataset.h"
#include "search/ValueText.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>
#include <vector>

namespace lodrin::search {
namespace {

// Code page 1250 as a table over the Basic Multilingual Plane, read once
// from the platform's converter: the byte of each character, or -1 for a
// character the code page has no place for. A table lookup per character
// keeps the export as fast as the rows can be read.
class CodePage1250
{
public:
    static const CodePage1250 &instance()
    {
        static const CodePage1250 table;
        return table;
    }

    bool isValid() const { return m_valid; }
    int byteOf(char16_t c) const { return m_bytes[c]; }

private:
    CodePage1250() : m_bytes(0x10000, -1)
    {
        QStringEncoder encoder("windows-1250");
        m_valid = encoder.isValid();
        if (!m_valid)
            return;
        // Every character but the surrogates, each followed by a line feed:
        // most come out as one byte, those without a place as the substitute
        // byte 0x1A, and a few invisible ones as nothing at all.
        QString all;
        all.reserve(0x20000);
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (c != u'\n' && (c < 0xD800 || c > 0xDFFF)) {
                all += QChar(char16_t(c));
                all += QLatin1Char('\n');
            }
        }
        const QByteArray bytes = encoder.encode(all);
        m_bytes[u'\n'] = '\n';
        qsizetype at = 0;
        for (qsizetype i = 0; i < all.size() && at < bytes.size(); i += 2) {
            const char16_t c = all.at(i).unicode();
            if (bytes.at(at) == '\n') {
                ++at;
                continue;
            }
            const auto b = static_cast<unsigned char>(bytes.at(at));
            if (at + 1 >= bytes.size() || bytes.at(at + 1) != '\n') {
                m_valid = false;
                return;
            }
            m_bytes[c] = b == 0x1A && c != 0x1A ? -1 : b;
            at += 2;
        }
    }

    std::vector<qint16> m_bytes;
    bool m_valid = false;
};

// Builds the lines straight in code page 1250 and hands them to the file in
// large blocks.
class LineWriter
{
public:
    LineWriter(QSaveFile &file, const DelimitedFormat &format)
        : m_file(file), m_table(CodePage1250::instance()), m_separator(format.separator.unicode()),
          m_qualifier(format.qualifier.isEmpty() ? 0 : format.qualifier.at(0).unicode())
    {
        m_buffer.reserve(kBlock + 4096);
    }

    bool isValid() const { return m_table.isValid(); }

    // Adds one value between the qualifiers (a qualifier inside doubled) and the separator.
    void add(const QString &value)
    {
        const qsizetype n = value.size();
        // Room for the worst case: every character doubled, two qualifiers, the separator.
        const qsizetype start = m_buffer.size();
        m_buffer.resize(start + 2 * n + 3);
        char *out = m_buffer.data() + start;
        if (m_qualifier)
            *out++ = char(m_table.byteOf(m_qualifier));
        const QChar *chars = value.constData();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = chars[i].unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(chars[i + 1].unicode())) {
                // Beyond the plane: never in the code page.
                *out++ = '?';
                ++m_lost;
                ++i;
                continue;
            }
            const int b = m_table.byteOf(c);
            if (b < 0) {
                *out++ = '?';
                ++m_lost;
                continue;
            }
            if (c == m_qualifier && m_qualifier)
                *out++ = char(b);
            *out++ = char(b);
        }
        if (m_qualifier)
            *out++ = char(m_table.byteOf(m_qualifier));
        *out++ = char(m_table.byteOf(m_separator));
        m_buffer.resize(out - m_buffer.constData());
    }

    // Ends the line; the number of its characters written as '?'.
    int finish()
    {
        m_buffer += "\r\n";
        if (m_buffer.size() >= kBlock)
            flush();
        const int lost = m_lost;
        m_lost = 0;
        return lost;
    }

    void flush()
    {
        m_file.write(m_buffer);
        m_buffer.resize(0);
    }

    bool fits(const QString &text) const
    {
        for (const QChar c : text)
            if (c.isSurrogate() || m_table.byteOf(c.unicode()) < 0)
                return false;
        return true;
    }

private:
    static constexpr qsizetype kBlock = 1 << 18;

    QSaveFile &m_file;
    const CodePage1250 &m_table;
    char16_t m_separator;
    char16_t m_qualifier;
    QByteArray m_buffer;
    int m_lost = 0;
};

} // namespace

ExportOutcome writeDelimited(Dataset &dataset, const QString &fileName, const DelimitedFormat &format,
                             const std::function<void(int)> &progress, const std::atomic<bool> *stop)
{
    ExportOutcome out;
    out.path = QFileInfo(fileName).absoluteFilePath();
    QSaveFile file(out.path);
    LineWriter writer(file, format);
    if (!writer.isValid()) {
        out.error = QStringLiteral("A 1250-es kódlap nem érhető el.");
        return out;
    }
    if (!file.open(QIODevice::WriteOnly)) {
        out.error = file.errorString();
        return out;
    }

    const QVector<Field> &fields = dataset.fields();
    for (const Field &f : fields)
        writer.add(f.title());
    if (const int lost = writer.finish()) {
        out.unmappable = lost;
        for (const Field &f : fields)
            if (!writer.fits(f.title())) {
                out.unmappableField = f.title();
                break;
            }
    }

    const int count = dataset.recordCount();
    dataset.disableControls();
    const bool read = dataset.readRows(0, count - 1, [&](int row, const QVector<QVariant> &values) {
        if (stop && stop->load()) {
            out.stopped = true;
            return false;
        }
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant v = values.value(i);
            writer.add(isLargeObject(fields.at(i), v) ? QStringLiteral("BLOB") : valueText(fields.at(i), v));
        }
        if (const int lost = writer.finish()) {
            if (out.unmappable == 0) {
                out.unmappableRow = row + 1;
                for (int i = 0; i < fields.size(); ++i) {
                    const QVariant v = values.value(i);
                    if (!isLargeObject(fields.at(i), v) && !writer.fits(valueText(fields.at(i), v))) {
                        out.unmappableField = fields.at(i).title();
                        break;
                    }
                }
            }
            out.unmappable += lost;
        }
        out.rows = row + 1;
        if (progress)
            progress(out.rows);
        return true;
    });
    if (!read)
        out.error = dataset.lastError();
    if (count > 0)
        dataset.moveTo(std::min(out.rows, count - 1));
    dataset.enableControls();

    writer.flush();
    if (out.error.isEmpty() && file.error() != QFileDevice::NoError)
        out.error = file.errorString();
    if (!out.error.isEmpty()) {
        file.cancelWriting();
        return out;
    }
    if (!file.commit()) {
        out.error = file.errorString();
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace lodrin::search
