/*
 * Shows and edits the notes of one place through a cursor that belongs to the dialog. The grid and
 * the read-only memo both use that cursor, so the memo shows the text of the row chosen in the
 * grid. New and edited notes go through editNote() on the same cursor, deletion acts on it
 * directly, and printing reads the notes again with a query of its own. MegjegyzesNyit() runs the
 * dialog, while addQuickNote() does without it and uses a short-lived cursor.
 */
#include "notes/NotesWindow.h"

#include "notes/NotesReport.h"
#include "platform/PlaceWindowParts.h"
#include "platform/WindowPlacement.h"

#include <QToolBar>

#include "platform/DataBinder.h"
#include "platform/DataGrid.h"
#include "platform/Dialogs.h"
#include "platform/Icons.h"
#include "notes/NoteEditor.h"
#include "notes/NotesStore.h"
#include "platform/ShortcutPriority.h"
#include "datastore/Table.h"

#include <QAction>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

namespace lodrin {
// The place key is fixed here: listing, adding and printing keep to it for as long as the window
// lives.
Tfrm_Megjegyzes::Tfrm_Megjegyzes(Database &db, Table &places, int placeKey, QWidget *parent)
    : QDialog(parent), m_places(places), m_placeKey(placeKey), m_notes(new Table(db, QStringLiteral("ugyf_megj"), this))
{
    setObjectName(QStringLiteral("frm_Megjegyzes"));
    setWindowTitle(QStringLiteral("Megjegyzések"));
    placeOnFirstShow(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(620, 480);

    // The order and the filter have to be set before open().
    prepareJournal(*m_notes, placeKey);
    // After this return there is no grid and there are no actions. An opener has to test
    // notes().isOpen() before showing the window, since showEvent() uses the grid.
    if (!m_notes->open())
        return; // the opener reports it and shows nothing

    QAction *aUj = windowAction(this, QStringLiteral("aUj"), QStringLiteral("Új"), Qt::Key_Insert, icon(IconId::New));
    QAction *aSzerkeszt = windowAction(this, QStringLiteral("aSzerkeszt"), QStringLiteral("Szerkeszt"), Qt::Key_F2,
                                     icon(IconId::Edit));
    QAction *aTorol = windowAction(this, QStringLiteral("aTorol"), QStringLiteral("Töröl"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                                 icon(IconId::Delete));
    QAction *aNyomtatKep = windowAction(this, QStringLiteral("aNyomtatKep"), QStringLiteral("Nyomtatási kép"),
                                      QKeySequence(Qt::CTRL | Qt::Key_K), icon(IconId::Search));
    QAction *aNyomtat = windowAction(this, QStringLiteral("aNyomtat"), QStringLiteral("Nyomtat"), QKeySequence(Qt::CTRL | Qt::Key_P),
                                   icon(IconId::Print));
    QAction *aBezar = windowAction(this, QStringLiteral("aBezar"), QStringLiteral("Bezár"), Qt::Key_Escape, icon(IconId::Close));
    // The lambda keeps the database's address, so the database has to outlive the window. The flag
    // false previews, true prints.
    connect(aNyomtatKep, &QAction::triggered, this, [this, database = &db] { MegjegyzesNyomtat(*database, m_placeKey, false, this); });
    connect(aNyomtat, &QAction::triggered, this, [this, database = &db] { MegjegyzesNyomtat(*database, m_placeKey, true, this); });
    connect(aUj, &QAction::triggered, this, &Tfrm_Megjegyzes::newNote);
    connect(aSzerkeszt, &QAction::triggered, this, &Tfrm_Megjegyzes::editCurrentNote);
    connect(aTorol, &QAction::triggered, this, &Tfrm_Megjegyzes::deleteNote);
    connect(aBezar, &QAction::triggered, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(iconToolBar(this, {{aUj, aSzerkeszt, aTorol}, {aNyomtatKep, aNyomtat}, {aBezar}}));

    layout->addWidget(placeNameStrip(m_places, this));

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setChildrenCollapsible(false);
    m_grid = new DataGrid(m_notes, {{QStringLiteral("datum"), QStringLiteral("dátum")},
                                    {QStringLiteral("rovid"), QStringLiteral("rövid leírás")}},
                          splitter);
    m_grid->setObjectName(QStringLiteral("grid"));
    // Measured on a sample date in the grid's own font, so the column fits whatever font is in
    // use, with 16 pixels to spare.
    m_grid->setColumnWidth(0, m_grid->fontMetrics().horizontalAdvance(QStringLiteral("0000. 00. 00.")) + 16);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // A double click takes the same path as F2 and the tool bar, ending in editCurrentNote().
    connect(m_grid, &QAbstractItemView::doubleClicked, aSzerkeszt, &QAction::trigger);

    auto *memo = new QPlainTextEdit(splitter);
    memo->setObjectName(QStringLiteral("megjegyzes"));
    // The memo is for reading only; text is changed in the note editor, which has a row pending
    // while it is open.
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    (new DataBinder(m_notes, this))->bind(memo, QStringLiteral("megjegyzes"));
    // The order of adding makes the grid index 0 and the memo index 1, which the stretch factors
    // below rely on: spare height is shared 3 to 2.
    splitter->addWidget(m_grid);
    splitter->addWidget(memo);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    gridPopup(m_grid, {{aUj, aSzerkeszt, aTorol}, {aNyomtatKep, aNyomtat}, {aBezar}});

    ShortcutPriority::install(this);
}

// The cursor is a child of the dialog and is deleted later by the QObject base. Here a row still
// pending is dropped before the cursor closes.
Tfrm_Megjegyzes::~Tfrm_Megjegyzes()
{
    m_notes->cancel();
    m_notes->close();
}

QAction *Tfrm_Megjegyzes::action(const QString &name) const
{
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

void Tfrm_Megjegyzes::newNote()
{
    editNote(*m_notes, m_places, m_placeKey, true, this);
}

void Tfrm_Megjegyzes::editCurrentNote()
{
    editNote(*m_notes, m_places, m_placeKey, false, this);
}

void Tfrm_Megjegyzes::deleteNote()
{
    // Tested before the question, so that nobody is asked to confirm the deletion of nothing.
    if (m_notes->isEmpty())
        return;
    if (!Kerdez(QStringLiteral("Valóban töröljem a sort?"), QStringLiteral("Megerősítés"), this))
        return;
    if (!m_notes->remove())
        HibaUzenet(m_notes->lastError(), this);
}

void Tfrm_Megjegyzes::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // With the focus in the grid, the arrow keys move through the notes at once.
    m_grid->setFocus(Qt::OtherFocusReason);
}

void MegjegyzesNyit(Database &db, Table &places, QWidget *parent)
{
    // Key 0 means that no place is current; the function then returns without a message.
    const int place = currentPlaceKey(places);
    if (place == 0)
        return;
    Tfrm_Megjegyzes window(db, places, place, parent);
    // The constructor has already tried to open the cursor, so a failure is reported here and the
    // half-built window is never shown.
    if (!window.notes().isOpen()) {
        HibaUzenet(window.notes().lastError(), parent);
        return;
    }
    window.exec();
}

void addQuickNote(Database &db, Table &places, QWidget *parent)
{
    const int place = currentPlaceKey(places);
    if (place == 0)
        return;
    // A cursor of its own, open only while the note is added. Filtered to the
    // place, so that storing the note re-reads that place's notes rather
    // than the keys of every note in the register.
    Table notes(db, QStringLiteral("ugyf_megj"));
    prepareJournal(notes, place);
    if (!notes.open()) {
        HibaUzenet(notes.lastError(), parent);
        return;
    }
    // editNote() returns with the row either stored or cancelled, so close() finds nothing
    // pending.
    editNote(notes, places, place, true, parent);
    notes.close();
}

} // namespace lodrin
