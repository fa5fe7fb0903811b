/*
 * Runs the editing of one note on the pending row of a cursor. editNote() starts the insert or
 * edit, opens the dialog on that row and cancels the row unless the dialog was accepted. The short
 * description and the text pass through the binder, while the date lives only in the picker:
 * editNote() puts it in before the dialog runs and confirm() writes it back. Accepted therefore
 * has to mean that the row was posted.
 */
#include "notes/NoteEditor.h"

#include "platform/PlaceWindowParts.h"
#include "platform/WindowPlacement.h"

#include "platform/DataBinder.h"
#include "platform/Dialogs.h"
#include "notes/EditActions.h"
#include "platform/EditorBehaviour.h"
#include "platform/Icons.h"
#include "platform/Look.h"
#include "platform/ShortcutPriority.h"
#include "datastore/Table.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>


namespace lodrin {

// The edit actions are created before the tool bar and the memo's menu, as both show the same
// action objects and so change their enabled state together.
Tfrm_Megjegyzes_Szerkeszt::Tfrm_Megjegyzes_Szerkeszt(Table &notes, Table &places, QWidget *parent)
    : QDialog(parent), m_notes(notes), m_binder(new DataBinder(&notes, this)), m_edit(new EditActions(this))
{
    setObjectName(QStringLiteral("frm_Megjegyzes_Szerkeszt"));
    setWindowTitle(QStringLiteral("Megjegyzés szerkesztés"));
    placeOnFirstShow(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(560, 420);

    QAction *aElfogad = windowAction(this, QStringLiteral("aElfogad"), QStringLiteral("Elfogad"), {}, icon(IconId::Accept));
    // Qt tells the main Enter key from the keypad's, so both are listed. With Ctrl required, plain
    // Enter still starts a new line in the memo.
    aElfogad->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    QAction *aBezar = windowAction(this, QStringLiteral("aBezar"), QStringLiteral("Bezár"), Qt::Key_Escape, icon(IconId::Close));
    connect(aElfogad, &QAction::triggered, this, &Tfrm_Megjegyzes_Szerkeszt::confirm);
    // reject() gives a result other than Accepted, on which editNote() discards the row.
    connect(aBezar, &QAction::triggered, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QToolBar *toolBar =
        iconToolBar(this, {{m_edit->cut(), m_edit->copy(), m_edit->paste()}, {m_edit->undo()}, {aElfogad, aBezar}});
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon); // the editor's bar shows its captions
    layout->addWidget(toolBar);

    layout->addWidget(placeNameStrip(places, this));

    auto *body = new QWidget(this);
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    m_date = look::datePicker(QStringLiteral("datum"), body);
    auto *shortText = new QLineEdit(body);
    shortText->setObjectName(QStringLiteral("rovid"));
    m_binder->bind(shortText, QStringLiteral("rovid"));
    m_memo = new QPlainTextEdit(body);
    m_memo->setObjectName(QStringLiteral("megjegyzes"));
    m_memo->setFont(look::fixedPitchFont());
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_binder->bind(m_memo, QStringLiteral("megjegyzes"));
    grid->addWidget(new QLabel(QStringLiteral("dátum"), body), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("rövid leírás"), body), 0, 1);
    grid->addWidget(m_date, 1, 0);
    grid->addWidget(shortText, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("megjegyzés szövege"), body), 2, 0, 1, 2);
    grid->addWidget(m_memo, 3, 0, 1, 2);
    layout->addWidget(body, 1);
    setTabOrder(m_date, shortText);
    setTabOrder(shortText, m_memo);

    m_memoMenu = new QMenu(this);
    m_memoMenu->setObjectName(QStringLiteral("memoMenu"));
    m_memoMenu->addAction(m_edit->undo());
    m_memoMenu->addSeparator();
    m_memoMenu->addActions({m_edit->cut(), m_edit->copy(), m_edit->paste()});
    m_memoMenu->addSeparator();
    m_memoMenu->addActions({aElfogad, aBezar});
    // The custom policy replaces the memo's built-in menu, so that accepting and closing can be
    // offered beside the edit commands.
    m_memo->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in the coordinates of its viewport, not of its frame, so
    // the viewport does the mapping.
    connect(m_memo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_memoMenu->popup(m_memo->viewport()->mapToGlobal(pos)); });

    EditorBehaviour::install(this);
    ShortcutPriority::install(this);
}

QAction *Tfrm_Megjegyzes_Szerkeszt::action(const QString &name) const
{
    // Gives null when no action directly under the window has that name; actions deeper in child
    // widgets are not searched.
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

QDate Tfrm_Megjegyzes_Szerkeszt::date() const
{
    return m_date->date();
}

void Tfrm_Megjegyzes_Szerkeszt::setDate(const QDate &date)
{
    m_date->setDate(date);
}

// The order matters: the bound edits go into the row, then the date, then the row is posted. The
// first step that fails ends the method with the window still open.
void Tfrm_Megjegyzes_Szerkeszt::confirm()
{
    // The picker's date whether or not the user ever went into it.
    if (!m_binder->commit() || !m_notes.setValue(QStringLiteral("datum"), m_date->date()))
        return;
    if (!m_notes.post()) {
        HibaUzenet(m_notes.lastError(), this);
        return;
    }
    accept();
}

void Tfrm_Megjegyzes_Szerkeszt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Starting on the date leaves the edit actions off, because EditActions does not count a
    // picker as a target.
    m_date->setFocus(Qt::OtherFocusReason);
}

void editNote(Table &notes, Table &places, int placeKey, bool isNew, QWidget *parent)
{
    if (!isNew && notes.isEmpty())
        return;
    // The chain stops at the first step that fails. The insert may have succeeded by then, so the
    // failure branch also has to cancel the row.
    const bool started = isNew ? notes.insert() && notes.setValue(QStringLiteral("ugyfel"), placeKey)
                                     && notes.setValue(QStringLiteral("datum"), QDate::currentDate())
                               : notes.edit();
    if (!started) {
        // The message is fetched before cancel(), which works on the same cursor.
        HibaUzenet(notes.lastError(), parent);
        notes.cancel();
        return;
    }
    Tfrm_Megjegyzes_Szerkeszt editor(notes, places, parent);
    // A note without a date (typed in by hand elsewhere) shows today.
    const QDate stored = notes.value(QStringLiteral("datum")).toDate();
    // A new note already has today's date from above, so the fallback serves existing notes only.
    // Accepting one of these stores today's date even if just its text was changed.
    editor.setDate(stored.isValid() ? stored : QDate::currentDate());
    // Drops the started row together with whatever the binder has written into it.
    if (editor.exec() != QDialog::Accepted)
        notes.cancel();
}

} // namespace lodrin
