/*
 * Keeps four edit actions aimed at whichever line edit or memo of the window has the focus. Focus
 * changes reach follow(), which picks the target, swaps the signals it watches and ends in
 * update(). update() works out afresh which actions are enabled, and also runs when the target's
 * text or selection or the clipboard changes. The trigger handlers test the target's class again
 * when they run, so without a target they do nothing.
 */
#include "notes/EditActions.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>

namespace lodrin {
namespace {

// The clipboard may have no data object, hence the null test. Contents without a text form, such
// as a bare image, leave paste off.
bool clipboardHasText()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

} // namespace

// make() uses m_window, so that member has to stay declared ahead of the four actions: members are
// initialised in the order of their declaration.
EditActions::EditActions(QWidget *window)
    : QObject(window), m_window(window), m_undo(make("actUndo", QStringLiteral("Visszavon"), QKeySequence::Undo)),
      m_cut(make("actCut", QStringLiteral("Kivág"), QKeySequence::Cut)),
      m_copy(make("actCopy", QStringLiteral("Másol"), QKeySequence::Copy)),
      m_paste(make("actPaste", QStringLiteral("Beilleszt"), QKeySequence::Paste))
{
    connect(m_undo, &QAction::triggered, this, [this] {
        if (auto *e = qobject_cast<QLineEdit *>(m_target))
            e->undo();
        else if (auto *m = qobject_cast<QPlainTextEdit *>(m_target))
            m->undo();
    });
    connect(m_cut, &QAction::triggered, this, [this] {
        if (auto *e = qobject_cast<QLineEdit *>(m_target))
            e->cut();
        else if (auto *m = qobject_cast<QPlainTextEdit *>(m_target))
            m->cut();
    });
    connect(m_copy, &QAction::triggered, this, [this] {
        if (auto *e = qobject_cast<QLineEdit *>(m_target))
            e->copy();
        else if (auto *m = qobject_cast<QPlainTextEdit *>(m_target))
            m->copy();
    });
    connect(m_paste, &QAction::triggered, this, [this] {
        if (auto *e = qobject_cast<QLineEdit *>(m_target))
            e->paste();
        else if (auto *m = qobject_cast<QPlainTextEdit *>(m_target))
            m->paste();
    });
    // The signal covers the whole application, so follow() has to sort out the widgets of other
    // windows itself.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &EditActions::update);
    update(); // off until a line edit or memo of the window has the focus
}

QAction *EditActions::make(const char *name, const QString &caption, const QKeySequence &key)
{
    auto *a = new QAction(caption, m_window);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    a->setToolTip(caption);
    a->setStatusTip(caption);
    // Belonging to the window lets the shortcut work even where no menu or tool bar shows the
    // action.
    m_window->addAction(a);
    return a;
}

// A null widget, as when the application loses the focus, passes the window test: the target is
// dropped and all four actions go off.
void EditActions::follow(QWidget *focused)
{
    // The focus leaving the window (to a message box, say) keeps the target.
    if (focused && focused->window() != m_window)
        return;
    // The former target's signals are cut first; otherwise an edit focused twice would be
    // connected twice.
    for (const QMetaObject::Connection &c : std::as_const(m_watch))
        disconnect(c);
    m_watch.clear();
    m_target = nullptr;
    // A date picker's inner edit is no edit of the user's text.
    auto *e = qobject_cast<QLineEdit *>(focused);
    if (e && qobject_cast<QAbstractSpinBox *>(e->parentWidget()))
        e = nullptr;
    if (e) {
        m_target = e;
        // QLineEdit has no signal for undo becoming available, so textChanged stands in for it.
        m_watch << connect(e, &QLineEdit::selectionChanged, this, &EditActions::update)
                << connect(e, &QLineEdit::textChanged, this, &EditActions::update);
    } else if (auto *m = qobject_cast<QPlainTextEdit *>(focused)) {
        m_target = m;
        m_watch << connect(m, &QPlainTextEdit::selectionChanged, this, &EditActions::update)
                << connect(m, &QPlainTextEdit::undoAvailable, this, &EditActions::update)
                << connect(m, &QPlainTextEdit::textChanged, this, &EditActions::update);
    }
    update();
}

void EditActions::update()
{
    bool undo = false, selection = false, writable = false;
    if (auto *e = qobject_cast<QLineEdit *>(m_target)) {
        undo = e->isUndoAvailable() && !e->isReadOnly();
        // Text masked by the echo mode must not reach the clipboard, so a selection there counts
        // as none.
        selection = e->hasSelectedText() && e->echoMode() == QLineEdit::Normal;
        writable = !e->isReadOnly();
    } else if (auto *m = qobject_cast<QPlainTextEdit *>(m_target)) {
        undo = m->document()->isUndoAvailable() && !m->isReadOnly();
        selection = m->textCursor().hasSelection();
        writable = !m->isReadOnly();
    }
    // A read-only memo with selected text, for instance, gets copy alone: undo, cut and paste need
    // a writable target.
    m_undo->setEnabled(undo);
    m_cut->setEnabled(selection && writable);
    m_copy->setEnabled(selection);
    m_paste->setEnabled(writable && clipboardHasText());
}

} // namespace lodrin
