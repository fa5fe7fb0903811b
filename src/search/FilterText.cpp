/*
 * Joins the ticked conditions into one filter expression, each added with a leading " and " that
 * is cut from the front at the end.
 */
#include "search/FilterText.h"

namespace lodrin::search {

QString szuroSzoveg(bool terulet, int teruletKulcs, bool tipus, int tipusKulcs, bool csakAktiv)
{
    QString text;
    if (terulet)
        text += QStringLiteral(" and (terulet=%1)").arg(teruletKulcs);
    if (tipus)
        text += QStringLiteral(" and (tipus=%1)").arg(tipusKulcs);
    if (csakAktiv)
        text += QStringLiteral(" and (aktiv='I')");
    // With only tipus 3 ticked, " and (tipus=3)" loses five characters and becomes "(tipus=3)".
    if (text.startsWith(QLatin1String(" and ")))
        text.remove(0, 5);
    return text;
}

} // namespace lodrin::search
