#pragma once

class QWidget;

namespace lodrin {

class Database;

// The user list "Felhasználók adatai" (frm_Felhasznalo) over `felhasznalo`
// in name order, with new, edit and delete; shown modally, and its table is
// closed and the window freed when it closes.
void FelhasznaloNyit(Database &db, QWidget *parent = nullptr);

} // namespace lodrin
