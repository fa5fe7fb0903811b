#pragma once

#include "platform/ListWindow.h"

class QWidget;

namespace lodrin {

class Database;

// The bookers register ("Szállás keresők"), in order of entry. As the code
// lists: starts on the row whose key is `initialKey`; with `choose` returns
// the accepted booker's key, −1 when the window was closed without accepting.
// `actions` are offered besides the shared ones (the opener's, on the current booker).
int TorzsFoglaloNyit(Database &db, int initialKey, bool choose, QWidget *parent = nullptr,
                     QList<ListDescription::Action> actions = {});

} // namespace lodrin
