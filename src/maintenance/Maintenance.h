#pragma once

#include "maintenance/MaintenanceFeedback.h"

#include <QString>
#include <QStringList>

namespace lodrin {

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

    // Checks the whole store first; a sound one gets the named indexes of
    // each rebuilt table dropped and recreated and its primary key rebuilt (a
    // table that fails is reported and the rest go on). A damaged store is
    // not written to: it is reported as such (how many problems, in which
    // tables), never as rebuilt, and the user is
    // offered a rescue: whatever can still be read goes into a new store of
    // the current layout, which replaces the damaged one only once it is
    // complete; the damaged file stays beside it under a dated name, and the
    // log tells per table how many rows were saved and lost.
    void rebuildIndexes(const QString &path);
    // Adds the late columns of foglalas that the store lacks.
    void upgradeStructure(const QString &path);
    // Builds a new data folder at `newFolder` from the Paradox tables of an
    // older one (ParadoxImport.h): the summary goes to the log, the outcome
    // to a box. True when the new folder is in place.
    bool importParadox(const QString &paradoxFolder, const QString &newFolder);

private:
    MaintenanceFeedback &m_feedback;
};

} // namespace lodrin
