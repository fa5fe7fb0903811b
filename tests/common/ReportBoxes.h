#pragma once

// The fixed texts of a report (titles, captions) fit their boxes at the size
// they were designed in: the layout would print a wider one smaller.

#include "report/ReportDescription.h"
#include "report/ReportLayout.h"

#include <QStringList>

namespace lodrin::test {

inline QStringList labelsTooWide(const report::ReportDescription &d)
{
    QStringList out;
    for (const report::Band *band : {&d.pageHeader, &d.groupHeader, &d.detail, &d.summary, &d.pageFooter})
        for (const report::Element &e : band->elements)
            if (e.kind == report::Element::Kind::Label && !e.wordWrap
                && report::ReportLayout::textWidth(e.text, e.font) > e.rect.width())
                out.append(e.text);
    return out;
}

} // namespace lodrin::test
