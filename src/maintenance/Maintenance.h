#pragma once

#include "datastore/ServerSettings.h"
#include "maintenance/MaintenanceFeedback.h"

#include <QString>
#include <QStringList>

namespace lodrin {

// The two procedures of the maintenance program, on the store of the folder
// the user typed: its own file, or the server's store when `server` (the
// settings file's [Server]) names one. Each opens its own connection and
// closes it before it returns; nothing is created when there is no store.
class Maintenance
{
public:
    static constexpr const char *kConnectionName = "QX4";

    explicit Maintenance(MaintenanceFeedback &feedback, const ServerSettings &server = {})
        : m_feedback(feedback), m_server(server)
    {
    }

    // The tables whose indexes the rebuild makes again, in its order.
    static const QStringList &rebuiltTables();

    // Checks the whole store first; a sound one gets the named indexes of
    // each rebuilt table dropped and recreated and its primary key rebuilt (a
    // table that fails is reported and the rest go on), each table in a unit
    // of its own that no desk may write to meanwhile. On a server the check
    // is of what the rebuild does not mend (the other tables and their
    // indexes), reported without stopping it. A damaged file is
    // not written to: it is reported as such (how many problems, in which
    // tables), never as rebuilt, and the user is
    // offered a rescue: whatever can still be read goes into a new store of
    // the current layout, which replaces the damaged one only once it is
    // complete; the damaged file stays beside it under a dated name, and the
    // log tells per table how many rows were saved and lost.
    void rebuildIndexes(const QString &path);
    // Adds the late columns of foglalas that the store lacks, in the
    // engine's own types.
    void upgradeStructure(const QString &path);
    // Builds a new data folder at `newFolder` from the Paradox tables of an
    // older one (ParadoxImport.h): the summary goes to the log, the outcome
    // to a box. True when the new folder is in place.
    bool importParadox(const QString &paradoxFolder, const QString &newFolder);

private:
    MaintenanceFeedback &m_feedback;
    ServerSettings m_server;
};

} // namespace lodrin
