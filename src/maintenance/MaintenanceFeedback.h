#pragma once

#include <QString>

namespace lodrin {

// What the maintenance procedures tell their window while they run. The
// procedures run to their end without processing input, so the window has to
// show a status or progress change at once.
class MaintenanceFeedback
{
public:
    virtual ~MaintenanceFeedback() = default;

    virtual void setStatus(const QString &text) = 0;
    // The scale runs from 1 to `maximum` and starts at 1.
    virtual void startProgress(int maximum) = 0;
    virtual void stepProgress() = 0;
    // Back to the start of the scale.
    virtual void resetProgress() = 0;
    virtual void error(const QString &text) = 0;
    virtual void info(const QString &text) = 0;
    // A yes/no question; true for yes.
    virtual bool ask(const QString &text) = 0;
    // The store's server wants a password that libpq's files do not hold:
    // true with it in `password`, false when the user gives up (or, as
    // here, where nobody can be asked).
    virtual bool askPassword(QString *) { return false; }
    // One line of the run's log, kept in view after the run.
    virtual void log(const QString &line) = 0;
    // The program's general error report, for what no procedure step handles.
    virtual void generalError(const QString &text) = 0;
};

} // namespace lodrin
