#include "Find.h"

#include "Dataset.h"
#include "ValueText.h"

namespace lodrin::search {

QString recordText(Dataset &dataset, int row)
{
    const QVector<Field> &fields = dataset.fields();
    QString text;
    for (int i = 0; i < fields.size(); ++i)
        text += valueText(fields.at(i), dataset.valueAt(row, i));
    // Hungarian has no casing rules of its own: the Unicode mapping is the locale's.
    return std::move(text).toLower();
}

bool keres(Dataset &dataset, const QString &text, KeresIrany irany)
{
    const QString wanted = text.toLower();
    const int count = dataset.recordCount();
    const int step = irany == KeresIrany::Felfele ? -1 : 1;
    int row = irany == KeresIrany::ElejetolLefele ? 0 : dataset.currentIndex() + step;
    // Rows are read without moving the current row, so the grid does not
    // follow every step; it shows the row where the walk stops.
    for (; row >= 0 && row < count; row += step) {
        if (recordText(dataset, row).contains(wanted)) {
            dataset.moveTo(row);
            return true;
        }
    }
    if (count > 0)
        dataset.moveTo(step > 0 ? count - 1 : 0);
    return false;
}

} // namespace lodrin::search
