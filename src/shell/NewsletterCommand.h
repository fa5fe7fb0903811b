#pragma once

class QWidget;

namespace lodrin {

class Database;

// "Hírlevél adatbázis generálás": after a confirmation, rebuilds the
// newsletter address list from the places, tells how many addresses it
// holds and offers to start the newsletter sender from the program folder
// (without waiting for it).
void buildNewsletterList(Database &db, QWidget *owner);

} // namespace lodrin
