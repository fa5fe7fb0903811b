#pragma once

#include <QString>

class QWidget;

namespace lodrin {

class Database;

// The entry routines of the code lists. Each shows its list window modally,
// starting on the row whose key is `initialKey` (−1: none, the first row in
// name order). With `choose` the user may accept a row: its key is returned
// (and its name set by the name variants); −1 when the window was closed
// without accepting, and `name` is then left as it was.
int TorzsTipusNyit(Database &db, int initialKey, bool choose, QWidget *parent = nullptr);
int TorzsTipusNyitNev(Database &db, int initialKey, bool choose, QString &name, QWidget *parent = nullptr);
int TorzsTeruletNyit(Database &db, int initialKey, bool choose, QWidget *parent = nullptr);
int TorzsTeruletNyitNev(Database &db, int initialKey, bool choose, QString &name, QWidget *parent = nullptr);
int TorzsFiztipNyit(Database &db, int initialKey, bool choose, QWidget *parent = nullptr);

} // namespace lodrin
