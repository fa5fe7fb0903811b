#pragma once

#include <QDialog>

class QMenu;

namespace lodrin {

class DataGrid;
class Database;
class Table;

// The notes journal of one place ("Megjegyzések"): the dated notes newest
// first in a two-column grid, the current note's text under a splitter, and
// the actions that add, edit and delete notes. The place is the current row
// of the register's places cursor.
class Tfrm_Megjegyzes : public QDialog
{
    Q_OBJECT
public:
    // Lists the notes of the place `placeKey`; when they cannot be read,
    // notes() is not open and its lastError() tells why.
    Tfrm_Megjegyzes(Database &db, Table &places, int placeKey, QWidget *parent = nullptr);
    ~Tfrm_Megjegyzes() override;

    Table &notes() const { return *m_notes; }
    DataGrid *grid() const { return m_grid; }
    QAction *action(const QString &name) const;

    void newNote();
    void editCurrentNote();
    void deleteNote();

protected:
    void showEvent(QShowEvent *event) override;

private:

    Table &m_places;
    int m_placeKey;
    Table *m_notes;
    DataGrid *m_grid = nullptr;
};

// Shows the journal of the place on which `places` stands, modally, and
// returns when the user closes it. An empty register has no place and
// shows nothing.
void MegjegyzesNyit(Database &db, Table &places, QWidget *parent = nullptr);

// Adds a note, dated today, to the place on which `places` stands without
// opening the journal: the note editor alone. An empty register has no place
// and adds nothing.
void addQuickNote(Database &db, Table &places, QWidget *parent = nullptr);

} // namespace lodrin
