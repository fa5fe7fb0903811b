#include "DelimitedWriter.h"

#include "Dataset.h"
#include "ValueText.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>

namespace lodrin::search {
namespace {

// The code page writes a character it has no place for as the substitute
// byte 0x1A. (Qt 6.4 keeps an ICU encoder's error flag set across
// resetState(), so the flag cannot tell one line from the next.)
constexpr char kSubstitute = '\x1A';

// How many characters of `text` the code page could not hold in `bytes`.
int lostCharacters(const QString &text, const QByteArray &bytes)
{
    if (!bytes.contains(kSubstitute))
        return 0;
    return int(bytes.count(kSubstitute) - text.count(QChar(0x1A)));
}

class LineWriter
{
public:
    LineWriter(QSaveFile &file, const DelimitedFormat &format)
        : m_file(file), m_format(format), m_encoder("windows-1250")
    {
        if (!format.qualifier.isEmpty())
            m_doubled = format.qualifier + format.qualifier;
    }

    bool isValid() const { return m_encoder.isValid(); }

    void add(const QString &value)
    {
        if (m_doubled.isEmpty()) {
            m_line += value;
        } else {
            m_line += m_format.qualifier;
            if (value.contains(m_format.qualifier))
                m_line += QString(value).replace(m_format.qualifier, m_doubled);
            else
                m_line += value;
            m_line += m_format.qualifier;
        }
        m_line += m_format.separator;
    }

    // Ends the line and writes it; the number of characters written as '?'.
    int finish()
    {
        m_line += QLatin1String("\r\n");
        QByteArray bytes = m_encoder.encode(m_line);
        const int lost = lostCharacters(m_line, bytes);
        if (lost > 0 && !m_line.contains(QChar(0x1A)))
            bytes.replace(kSubstitute, '?');
        m_file.write(bytes);
        m_line.resize(0);
        return lost;
    }

    bool fits(const QString &text) { return lostCharacters(text, m_encoder.encode(text)) == 0; }

private:
    QSaveFile &m_file;
    const DelimitedFormat &m_format;
    QStringEncoder m_encoder;
    QString m_doubled;
    QString m_line;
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
