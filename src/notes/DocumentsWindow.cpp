/*
 * Shows the documents linked to one place in a modal dialog, where links can be attached, removed
 * and opened. showAttachedDocuments() takes the current place, constructs the window, whose
 * constructor opens the link table, and runs it only if that table is open. The grid, the path
 * label and the actions all work on this one table, while the place's name is read through the
 * caller's.
 */
#include "notes/DocumentsWindow.h"

#include "platform/PlaceWindowParts.h"
#include "platform/WindowPlacement.h"

#include <QToolBar>

#include "platform/DataBinder.h"
#include "platform/DataGrid.h"
#include "platform/Dialogs.h"
#include "platform/Icons.h"
#include "platform/Launcher.h"
#include "notes/NotesStore.h"
#include "datastore/Seged.h"
#include "platform/ShortcutPriority.h"
#include "datastore/Table.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace lodrin {

Tfrm_Megj::Tfrm_Megj(Database &db, Table &places, int placeKey, QWidget *parent)
    : QDialog(parent), m_placeKey(placeKey), m_links(new Table(db, QStringLiteral("megj"), this))
{
    setObjectName(QStringLiteral("frm_Megj"));
    setWindowTitle(QStringLiteral("Csatolt dokumentumok"));
    placeOnFirstShow(this, Placement::CentredOverOwner);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(560, 400);

    prepareDocuments(*m_links, placeKey);
    // On this early return no widget has been made yet. Such a window must not be shown, since
    // showEvent() uses the grid.
    if (!m_links->open())
        return; // the opener reports it and shows nothing

    QAction *aUj = windowAction(this, QStringLiteral("aUj"), QStringLiteral("Új dokumentum"), Qt::Key_Insert,
                              icon(IconId::Attach));
    QAction *aTorol = windowAction(this, QStringLiteral("aTorol"), QStringLiteral("Töröl"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                                 icon(IconId::Delete));
    QAction *aMegnyit = windowAction(this, QStringLiteral("aMegnyit"), QStringLiteral("Megnyit"), Qt::Key_F5, icon(IconId::Choose));
    QAction *aBezar = windowAction(this, QStringLiteral("aBezar"), QStringLiteral("Bezár"), Qt::Key_Escape, icon(IconId::Close));
    connect(aUj, &QAction::triggered, this, &Tfrm_Megj::attach);
    connect(aTorol, &QAction::triggered, this, &Tfrm_Megj::removeLink);
    connect(aMegnyit, &QAction::triggered, this, &Tfrm_Megj::openDocument);
    connect(aBezar, &QAction::triggered, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(iconToolBar(this, {{aUj, aTorol}, {aMegnyit}, {aBezar}}));

    auto *placeName = new QLineEdit(this);
    placeName->setObjectName(QStringLiteral("ugyfel_nev"));
    placeName->setReadOnly(true);
    placeName->setFrame(false);
    // The name is for reading only, so it is kept out of the tab order and cannot take the focus
    // from the grid.
    placeName->setFocusPolicy(Qt::NoFocus);
    QFont bold = placeName->font();
    bold.setBold(true);
    placeName->setFont(bold);
    placeName->setContentsMargins(4, 2, 4, 2);
    (new DataBinder(&places, this))->bind(placeName, QStringLiteral("ugyfel_nev"));
    layout->addWidget(placeName);

    m_grid = new DataGrid(m_links, {{QStringLiteral("doknev_rovid"), QStringLiteral("rövid név")},
                                    {QStringLiteral("datum"), QStringLiteral("dátum")}},
                          this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The short name takes 400 of the window's 560 pixels; the date, as the stretched last
    // section, gets what remains.
    m_grid->setColumnWidth(0, 400);
    layout->addWidget(m_grid, 1);

    m_path = new QLabel(this);
    m_path->setObjectName(QStringLiteral("lbl_doknev"));
    QFont link = m_path->font();
    link.setBold(true);
    link.setUnderline(true);
    m_path->setFont(link);
    m_path->setCursor(Qt::PointingHandCursor);
    m_path->setContentsMargins(6, 4, 6, 4);
    // A QLabel has no clicked signal, so eventFilter() watches it for the mouse release.
    m_path->installEventFilter(this);
    (new DataBinder(m_links, this))->bind(m_path, QStringLiteral("doknev"));
    layout->addWidget(m_path);

    // The same groups as on the toolbar; an action added to one has to be added to the other as
    // well.
    gridPopup(m_grid, {{aUj, aTorol}, {aMegnyit}, {aBezar}});

    ShortcutPriority::install(this);
}

// Runs also for a window whose table failed to open, since showAttachedDocuments() destroys that
// one too. A pending edit is cancelled before the table is closed.
Tfrm_Megj::~Tfrm_Megj()
{
    m_links->cancel();
    m_links->close();
}

// Looks among the direct children only and returns null when none bears the name.
QAction *Tfrm_Megj::action(const QString &name) const
{
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

// A cancelled file dialog gives an empty optional and ends the method without a message; only a
// failed attachment is reported. The link is dated with the current day.
void Tfrm_Megj::attach()
{
    FileDialogOptions options;
    options.caption = QStringLiteral("Dokumentum csatolás");
    options.filter = QStringLiteral("Minden file (*.*)");
    const std::optional<QString> path = chooseOpenFile(options, this);
    if (!path)
        return;
    QString error;
    if (!attachDocument(*m_links, m_placeKey, *path, QDate::currentDate(), &error))
        HibaUzenet(error, this);
}

// The path is tested before the question is asked, so an empty one leads to neither a prompt nor a
// removal.
void Tfrm_Megj::removeLink()
{
    if (NullStr(m_links->value(QStringLiteral("doknev"))).isEmpty())
        return;
    if (!Kerdez(QStringLiteral("Valóban töröljem a bejegyzést?"), QStringLiteral("Megerősítés"), this))
        return;
    if (!m_links->remove())
        HibaUzenet(m_links->lastError(), this);
}

// Reached both from the action and from a click on the path label; with an empty path it does
// nothing.
void Tfrm_Megj::openDocument()
{
    const QString path = NullStr(m_links->value(QStringLiteral("doknev")));
    if (!path.isEmpty())
        Elindit(path, this);
}

// Only the left button released over the path label opens the document. The event then goes on to
// QDialog instead of being swallowed here.
bool Tfrm_Megj::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_path && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        openDocument();
    return QDialog::eventFilter(watched, event);
}

// The grid gets the focus at each showing, so the keys work on the list at once.
void Tfrm_Megj::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_grid->setFocus(Qt::OtherFocusReason);
}

// A place key of 0 counts as no place, and the call then ends silently.
void showAttachedDocuments(Database &db, Table &places, QWidget *parent)
{
    const int place = currentPlaceKey(places);
    if (place == 0)
        return;
    Tfrm_Megj window(db, places, place, parent);
    // A constructor cannot return failure, so the table's state is asked here. The window is a
    // local object, so its table is closed on leaving this function whether or not the dialog ran,
    // and the error text has to be read before that.
    if (!window.links().isOpen()) {
        HibaUzenet(window.links().lastError(), parent);
        return;
    }
    window.exec();
}

} // namespace lodrin
