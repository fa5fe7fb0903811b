#pragma once

#include <QString>
#include <QStringList>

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
    // The program's general error report, for what no procedure step handles.
    virtual void generalError(const QString &text) = 0;
};

// The two procedures of the maintenance program, on the store in the folder
// the user typed. Each opens its own connection and closes it before it
// returns; nothing is created when the folder holds no store.
class Maintenance
{
public:
    static constexpr const char *kConnectionName = "QX4";

    explicit Maintenance(MaintenanceFeedback &feedback) : m_feedback(feedback) {}

    // The tables whose indexes the rebuild makes again, in its order.
    static const QStringList &rebuiltTables();

    // Drops and recreates the named indexes of each rebuilt table and rebuilds
    // its primary key; a table that fails is reported and the rest go on.
    void rebuildIndexes(const QString &path);
    // Adds the late columns of foglalas that the store lacks.
    void upgradeStructure(const QString &path);

private:
    MaintenanceFeedback &m_feedback;
};

} // namespace lodrin
