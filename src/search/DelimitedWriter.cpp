#include "DelimitedWriter.h"

#include "Dataset.h"
#include "ValueText.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>

namespace lodrin::search {
namespace {

bool fitsCodePage(QStringEncoder &encoder, const QString &text)
{
    encoder.resetState();
    (void)encoder.encode(text);
    return !encoder.hasError();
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
        m_encoder.resetState();
        QByteArray bytes = m_encoder.encode(m_line);
        int lost = 0;
        if (m_encoder.hasError())
            bytes = encodeEachChar(&lost);
        m_file.write(bytes);
        m_line.resize(0);
        return lost;
    }

private:
    // The rare line with a character the code page cannot hold: each code
    // point on its own, '?' for those that do not fit.
    QByteArray encodeEachChar(int *lost)
    {
        QByteArray out;
        for (qsizetype i = 0; i < m_line.size(); ++i) {
            qsizetype n = m_line.at(i).isHighSurrogate() && i + 1 < m_line.size() ? 2 : 1;
            const QStringView point = QStringView(m_line).mid(i, n);
            m_encoder.resetState();
            const QByteArray b = m_encoder.encode(point);
            if (m_encoder.hasError()) {
                out += '?';
                ++*lost;
            } else {
                out += b;
            }
            i += n - 1;
        }
        return out;
    }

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
    QStringEncoder probe("windows-1250");
    for (const Field &f : fields)
        writer.add(f.title());
    if (const int lost = writer.finish()) {
        out.unmappable = lost;
        for (const Field &f : fields)
            if (!fitsCodePage(probe, f.title())) {
                out.unmappableField = f.title();
                break;
            }
    }

    const QString errorBefore = dataset.lastError();
    const int count = dataset.recordCount();
    dataset.disableControls();
    int row = 0;
    for (; row < count; ++row) {
        if (stop && stop->load()) {
            out.stopped = true;
            break;
        }
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant v = dataset.valueAt(row, i);
            writer.add(isLargeObject(fields.at(i), v) ? QStringLiteral("BLOB") : valueText(fields.at(i), v));
        }
        if (dataset.lastError() != errorBefore) {
            out.error = dataset.lastError();
            break;
        }
        if (const int lost = writer.finish()) {
            if (out.unmappable == 0) {
                out.unmappableRow = row + 1;
                for (int i = 0; i < fields.size(); ++i) {
                    const QVariant v = dataset.valueAt(row, i);
                    if (!isLargeObject(fields.at(i), v) && !fitsCodePage(probe, valueText(fields.at(i), v))) {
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
    }
    if (count > 0)
        dataset.moveTo(std::min(row, count - 1));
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
