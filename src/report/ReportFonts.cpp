/*
 * Looks for each design face among the installed families, substitutes its free face where that is
 * needed, and returns the names that neither could serve.
 */
#include "report/ReportFonts.h"

#include <QFont>
#include <QFontDatabase>

namespace lodrin::report {

QStringList registerReportFonts()
{
    // The lookup runs on the first call; later calls return the same list, even if fonts were
    // added in between.
    static QStringList missing = [] {
        QStringList out;
        const struct { const char *design, *free; } substitutes[] = {
            {"Tahoma", "DejaVu Sans Condensed"},
            {"Courier New", "Liberation Mono"},
            {"Times New Roman", "Liberation Serif"},
        };
        for (const auto &s : substitutes) {
            const QString design = QString::fromLatin1(s.design);
            const QString free = QString::fromLatin1(s.free);
            if (QFontDatabase::families().contains(design))
                continue;
            if (QFontDatabase::families().contains(free))
                QFont::insertSubstitution(design, free);
            else
                out.append(design);
        }
        return out;
    }();
    return missing;
}

} // namespace lodrin::report
