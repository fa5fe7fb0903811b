#pragma once

class QWidget;

namespace lodrin {

class Database;

// The start before the login: reads the settings, checks the data folder and
// opens the database on it (on the server that [Server] names: a server
// that cannot be reached offers its settings). False, after telling the user
// why, when the program must end.
bool openForStart(Database &db, QWidget *owner = nullptr);

} // namespace lodrin
