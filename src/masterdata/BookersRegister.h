#pragma once

class QWidget;

namespace lodrin {

class Database;

// The bookers register ("Szállás keresők"), in order of entry. As the code
// lists: starts on the row whose key is `initialKey`; with `choose` returns
// the accepted booker's key, −1 when the window was closed without accepting.
int TorzsFoglaloNyit(Database &db, int initialKey, bool choose, QWidget *parent = nullptr);

} // namespace lodrin
