#include "search/Find.h"

#include "datastore/Dataset.h"
#include "datastore/Seged.h"
#include "search/ValueText.h"

namespace lodrin::search {
namespace {

// The record text of one row into `text`, whose room is kept from row to row.
void textOf(const QVector<Field> &fields, const QVector<QVariant> &values, QString &text)
{
    text.resize(0);
    for (int i = 0; i < fields.size() && i < values.size(); ++i)
        text += valueText(fields.at(i), values.at(i));
    // Hungarian has no casing rules of its own: the Unicode mapping is the
    // locale's. In place, character by character (the plane beyond holds no
    // letters the program's data could use).
    QChar *c = text.data();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t u = c[i].unicode();
        if (u < 0x80)
            c[i] = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
        else
            c[i] = c[i].toLower();
    }
}

} // namespace

QString recordText(Dataset &dataset, int row)
{
    QString text;
    dataset.readRows(row, row, [&](int, const QVector<QVariant> &values) {
        textOf(dataset.fields(), values, text);
        return false;
    });
    return text;
}

Located keres(Dataset &dataset, const QString &text, KeresIrany irany)
{
    const QString wanted = text.toLower();
    const int count = dataset.recordCount();
    const bool up = irany == KeresIrany::Felfele;
    const int from = irany == KeresIrany::ElejetolLefele ? 0 : dataset.currentIndex() + (up ? -1 : 1);
    // Rows are read without moving the current row, so the grid does not
    // follow every step; it shows the row where the walk stops.
    int found = -1;
    QString record;
    const bool read = dataset.readRows(from, up ? 0 : count - 1, [&](int row, const QVector<QVariant> &values) {
        textOf(dataset.fields(), values, record);
        if (!record.contains(wanted))
            return true;
        found = row;
        return false;
    });
    if (!read)
        return Located::failed(QStringLiteral("A keresés nem sikerült:\n") + dataset.lastError());
    if (found >= 0) {
        dataset.moveTo(found);
        return Located::found();
    }
    if (count > 0)
        dataset.moveTo(up ? 0 : count - 1);
    return Located::notFound();
}

} // namespace lodrin::search
