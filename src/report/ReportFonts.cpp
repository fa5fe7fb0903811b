#include "ReportFonts.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>

namespace lodrin::report {

QStringList registerReportFonts()
{
    static QStringList missing = [] {
        QStringList out;
        bool tahoma = false;
        for (const char *file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
            const QString path = QString::fromLatin1(file);
            if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0)
                tahoma = true;
        }
        if (!tahoma && !QFontDatabase::families().contains(QStringLiteral("Tahoma")))
            out.append(QStringLiteral("Tahoma"));
        const struct { const char *design, *free; } substitutes[] = {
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
