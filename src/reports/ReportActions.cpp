/*
 * Builds the three output actions of a report window and runs a report the chosen way. A triggered
 * action passes its own report::Output to the window's callback; outputReport takes such a value,
 * reads the agency, has the description built from it and hands both with the rows to
 * report::runReport.
 */
#include "reports/ReportActions.h"

#include "platform/Dialogs.h"
#include "platform/Icons.h"
#include "platform/PlaceWindowParts.h"
#include "report/ReportRun.h"
#include "reports/ReportParts.h"

#include <QAction>
#include <QWidget>

namespace lodrin {

ReportActions reportActions(QWidget *window, std::function<void(report::Output)> output)
{
    const ReportActions actions{
        windowAction(window, QStringLiteral("aNyomtat"), QStringLiteral("Nyomtat"), QKeySequence(Qt::CTRL | Qt::Key_P),
                     icon(IconId::Print)),
        windowAction(window, QStringLiteral("aNyomtatKep"), QStringLiteral("Nyomtatási kép"),
                     QKeySequence(Qt::CTRL | Qt::Key_K), icon(IconId::Search)),
        windowAction(window, QStringLiteral("aPdf"), QStringLiteral("Mentés PDF-be"),
                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), icon(IconId::Pdf)),
    };
    // The lambda copies `output` and `how`, because both locals are gone by the time an action
    // fires. With `window` as the context, the connection ends when the window is destroyed.
    for (auto [action, how] : {std::pair{actions.print, report::Output::Print},
                               std::pair{actions.preview, report::Output::Preview},
                               std::pair{actions.pdf, report::Output::Pdf}})
        QObject::connect(action, &QAction::triggered, window, [output, how] { output(how); });
    return actions;
}

bool outputReport(Database &db, const std::function<report::ReportDescription(const Agency &)> &describe,
                  report::RowSource &rows, report::Output output, QWidget *owner)
{
    Agency agency;
    QString error;
    // `describe` is called only with an agency that was read; on failure nothing is printed or
    // saved.
    if (!readAgency(db, &agency, &error)) {
        HibaUzenet(error, owner);
        return false;
    }
    return report::runReport(describe(agency), rows, output, owner);
}

} // namespace lodrin
