/*
 * Builds a modal list window from a ListDescription and runs it over one table. The constructor
 * makes the actions first, then shares them between the tool bar, the grid's pop-up menu and the
 * shortcuts, so a command behaves the same from each place. New and edit first put the table into
 * an editing state and then meet in runEditor(), which cancels that state unless the editor was
 * accepted. The static run() keeps the order the window relies on: set the mode, open the table,
 * position it, show the window, read the accepted row, close the table.
 */
#include "platform/ListWindow.h"

#include "platform/Application.h"
#include "datastore/Database.h"
#include "platform/DataGrid.h"
#include "platform/Dialogs.h"
#include "platform/Icons.h"
#include "platform/Look.h"
#include "platform/RecordEditor.h"
#include "datastore/Seged.h"
#include "platform/ShortcutPriority.h"
#include "platform/WindowPlacement.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace lodrin {
namespace {

// The find box selects its whole text whenever it gets the focus, so what the
// user types next starts a new search.
class FindBox : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QLineEdit::focusInEvent(event);
        selectAll();
    }
};

// Return and keypad Enter are different keys in Qt, and the keypad one carries KeypadModifier,
// which is masked out here. Enter with Shift, Ctrl or Alt does not count.
bool isEnter(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
           && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

// Members are initialised in declaration order, m_desc before m_table, so the table name must come
// from m_desc: the parameter has been moved from by then.
ListWindow::ListWindow(Database &db, ListDescription description, QWidget *parent)
    : QDialog(parent), m_db(db), m_desc(std::move(description)), m_table(new Table(db, m_desc.table, this))
{
    setObjectName(m_desc.objectName);
    setWindowTitle(m_desc.caption);
    placeOnFirstShow(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(m_desc.size);
    // An index name wins over order fields when a description gives both.
    if (!m_desc.indexName.isEmpty())
        m_table->setIndexName(m_desc.indexName);
    else if (!m_desc.orderFields.isEmpty())
        m_table->setOrderFields(m_desc.orderFields);

    m_aUj = makeAction(QStringLiteral("aUj"), m_desc.captionNew, IconId::New, {QKeySequence(Qt::Key_Insert)});
    m_aSzerkeszt = makeAction(QStringLiteral("aSzerkeszt"), m_desc.captionEdit, IconId::Edit, {QKeySequence(Qt::Key_F2)});
    m_aTorol = makeAction(QStringLiteral("aTorol"), m_desc.captionDelete, IconId::Delete, {QKeySequence(Qt::CTRL | Qt::Key_Delete)});
    // Without a find field both m_aKeres and m_find stay null, so later code must test them before
    // use.
    const bool hasFind = !m_desc.findField.isEmpty();
    if (hasFind)
        m_aKeres = makeAction(QStringLiteral("aKeres"), m_desc.captionFind, IconId::Search, {QKeySequence(Qt::CTRL | Qt::Key_F)});
    m_aElfogad = makeAction(QStringLiteral("aElfogad"), m_desc.captionAccept, IconId::Accept,
                            {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    m_aBezar = makeAction(QStringLiteral("aBezar"), m_desc.captionClose, IconId::Close, {QKeySequence(Qt::Key_Escape)});

    connect(m_aUj, &QAction::triggered, this, &ListWindow::newRow);
    connect(m_aSzerkeszt, &QAction::triggered, this, &ListWindow::editRow);
    connect(m_aTorol, &QAction::triggered, this, &ListWindow::deleteRow);
    if (m_aKeres)
        connect(m_aKeres, &QAction::triggered, this, &ListWindow::focusFind);
    // Accepting is tied to choose-one mode here as well, whatever state the action itself is in.
    connect(m_aElfogad, &QAction::triggered, this, [this] {
        if (m_valaszt)
            accept();
    });
    connect(m_aBezar, &QAction::triggered, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly); // the captions show as hints
    m_toolBar->setIconSize(QSize(20, 20));
    if (hasFind) {
        m_find = new FindBox(this);
        m_find->setObjectName(QStringLiteral("edtKeres"));
        look::makeFindBox(m_find);
        m_find->setFixedWidth(140);
        m_toolBar->addWidget(m_find);
        m_toolBar->addAction(m_aKeres);
        m_toolBar->addSeparator();
        connect(m_find, &QLineEdit::textChanged, this, &ListWindow::find);
        // Reached only in plain mode: in choose-one mode "Elfogad" takes Enter.
        connect(m_find, &QLineEdit::returnPressed, this, [this] { m_grid->setFocus(Qt::OtherFocusReason); });
    }
    m_toolBar->addAction(m_aUj);
    m_toolBar->addAction(m_aSzerkeszt);
    m_toolBar->addAction(m_aTorol);
    // Called once and kept: each call makes new QActions, and the tool bar and the pop-up menu
    // must show the same ones.
    const QList<QAction *> own = ownActions();
    if (!own.isEmpty()) {
        m_toolBar->addSeparator();
        m_toolBar->addActions(own);
    }
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_aElfogad);
    m_toolBar->addAction(m_aBezar);
    layout->addWidget(m_toolBar);

    m_grid = new DataGrid(m_table, m_desc.columns, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // A column of 10 characters in a font averaging 7 pixels becomes 10 * 7 + 8 = 78 pixels wide.
    // The last column needs no entry because it stretches.
    const int charWidth = m_grid->fontMetrics().averageCharWidth();
    for (int i = 0; i < m_desc.columnChars.size(); ++i)
        m_grid->setColumnWidth(i, m_desc.columnChars.at(i) * charWidth + 8);
    layout->addWidget(m_grid);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("popup"));
    m_popup->addAction(m_aUj);
    m_popup->addAction(m_aSzerkeszt);
    m_popup->addAction(m_aTorol);
    if (!own.isEmpty()) {
        m_popup->addSeparator();
        m_popup->addActions(own);
    }
    m_popup->addSeparator();
    if (m_aKeres) {
        m_popup->addAction(m_aKeres);
        m_popup->addSeparator();
    }
    m_popup->addAction(m_aElfogad);
    m_popup->addAction(m_aBezar);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in its viewport's coordinates, so the viewport does the
    // mapping; mapping from the grid would shift the menu by the headers.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popup->popup(m_grid->viewport()->mapToGlobal(pos)); });

    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_valaszt)
            m_aElfogad->trigger();
        else
            m_aSzerkeszt->trigger();
    });

    m_grid->installEventFilter(this);

    // New actions start enabled and visible, so plain mode has to be applied explicitly; run()
    // sets the wanted mode afterwards.
    setValaszt(false);
    ShortcutPriority::install(this);
}

// Drops an edit still under way before closing. After run() the table is already closed, or never
// opened, when this is reached, so both calls must cope with a closed table.
ListWindow::~ListWindow()
{
    m_table->cancel();
    m_table->close();
}

// Adding the action to the window itself keeps its shortcut working apart from the tool bar and
// menu. The window is also its parent, which frees it and lets action() find it among the direct
// children.
QAction *ListWindow::makeAction(const QString &name, const QString &caption, IconId image,
                                const QList<QKeySequence> &keys)
{
    auto *action = new QAction(icon(image), caption, this);
    action->setObjectName(name);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setToolTip(caption);
    addAction(action);
    return action;
}

// Makes the actions in the description's order. Each connection holds its own copy of the callback
// and passes it this window.
QList<QAction *> ListWindow::ownActions()
{
    QList<QAction *> made;
    for (const ListDescription::Action &a : std::as_const(m_desc.actions)) {
        QAction *action = makeAction(a.name, a.caption, a.image, {a.key});
        connect(action, &QAction::triggered, this, [this, run = a.run] { run(*this); });
        made.append(action);
    }
    return made;
}

// The name is checked against the description first, so a shared action such as "aUj" gives null
// although it is a direct child too.
QAction *ListWindow::action(const QString &name) const
{
    for (const ListDescription::Action &a : m_desc.actions)
        if (a.name == name)
            return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
    return nullptr;
}

// A disabled action's shortcut does not fire, which leaves Enter to the find box and the grid's
// event filter in plain mode.
void ListWindow::setValaszt(bool on)
{
    m_valaszt = on;
    m_aElfogad->setEnabled(on);
    m_aElfogad->setVisible(on);
}

// The number is fetched before insert(), so a failure there leaves no half-started row to cancel.
// The value can be set only afterwards, once there is a new row to hold it.
void ListWindow::newRow()
{
    std::optional<int> key;
    if (m_desc.numberedKey) {
        QString error;
        key = KovetkezoAzon(m_db, m_desc.numberedKey->table, m_desc.numberedKey->column, &error);
        if (!key) {
            Application::reportError(error);
            return;
        }
    }
    if (!m_table->insert()) {
        Application::reportError(m_table->lastError());
        return;
    }
    if (key)
        m_table->setValue(m_desc.numberedKey->column, *key);
    runEditor();
}

void ListWindow::editRow()
{
    if (!m_table->edit()) {
        Application::reportError(m_table->lastError());
        return;
    }
    runEditor();
}

// Expects the table to be inserting or editing already. A missing editor counts as a refusal and
// cancels the row; after Accepted nothing is stored here, so that is the editor's part. The
// unique_ptr frees the editor on return instead of leaving it as a child until the list closes.
void ListWindow::runEditor()
{
    std::unique_ptr<RecordEditor> editor(m_desc.editor ? m_desc.editor(*this) : nullptr);
    if (editor && m_desc.numberedKey)
        editor->setNumbered(*m_desc.numberedKey);
    if (!editor || editor->exec() != QDialog::Accepted)
        m_table->cancel();
}

void ListWindow::deleteRow()
{
    if (!Kerdez(QStringLiteral("Valóban töröljem a sort?"), QStringLiteral("Megerősítés"), this))
        return;
    if (!m_table->remove())
        Application::reportError(QStringLiteral("A sor törlése nem sikerült:\n") + m_table->lastError());
}

void ListWindow::focusFind()
{
    if (m_find)
        m_find->setFocus(Qt::ShortcutFocusReason);
}

// Runs on every change of the find box's text. It stays away from a row being edited, because a
// search moves the current row. Only a failed lookup shows a message; finding nothing is silent.
void ListWindow::find(const QString &text)
{
    // No match (or no text) leaves the current row where it is.
    if (text.isEmpty() || m_table->isEditing())
        return;
    if (const Located found = m_table->locate(m_desc.findField, text, Table::CaseInsensitive | Table::PartialKey);
        found.isFailed())
        HibaUzenet(found.error(), this);
}

void ListWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_find)
        m_find->setFocus(Qt::OtherFocusReason);
    else
        m_grid->setFocus(Qt::OtherFocusReason);
}

// Enter in the grid starts editing only in plain mode and only if the description asks for it.
// Returning true keeps the key from the grid's own handling.
bool ListWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress && m_desc.enterInGridEdits && !m_valaszt
        && isEnter(static_cast<QKeyEvent *>(event))) {
        m_aSzerkeszt->trigger();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The `accepted` callback must run before close(), since it reads the table's current row. False
// means either that the table did not open, which has been reported, or that the user left without
// accepting.
bool ListWindow::run(Database &db, const ListDescription &description, bool choose,
                     const std::function<void(Table &)> &position, const std::function<void(Table &)> &accepted,
                     QWidget *parent)
{
    ListWindow window(db, description, parent);
    window.setValaszt(choose);
    if (!window.table().open()) {
        Application::reportError(window.table().lastError());
        return false;
    }
    if (position)
        position(window.table());
    const bool ok = window.exec() == QDialog::Accepted;
    if (ok && accepted)
        accepted(window.table());
    window.table().close();
    return ok;
}

// The callbacks capture locals by reference, which works because run() is modal and finishes with
// them before it returns. An `initialKey` that is not found does not stop the window from opening;
// only a failed lookup is reported, and even then the window is shown.
int ListWindow::runForKey(Database &db, const ListDescription &description, int initialKey, bool choose,
                          QString *name, QWidget *parent)
{
    int result = -1;
    run(
        db, description, choose,
        [&](Table &t) {
            if (const Located found = t.locate(description.keyField, initialKey); found.isFailed())
                HibaUzenet(found.error(), parent);
        },
        [&](Table &t) {
            result = NullInt(t.value(description.keyField));
            if (name)
                *name = NullStr(t.value(description.nameField));
        },
        parent);
    return result;
}

} // namespace lodrin
