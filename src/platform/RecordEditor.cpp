/*
 * Carries a row from its controls to the table in a fixed chain: the binder writes the edits,
 * validate() checks them, the table stores them, and then the dialog accepts. A step that fails
 * ends the chain with the dialog still open, so the user can correct the row and press OK again.
 */
#include "platform/RecordEditor.h"

#include "platform/DataBinder.h"
#include "platform/Dialogs.h"
#include "platform/EditorBehaviour.h"
#include "platform/Look.h"
#include "datastore/Table.h"
#include "platform/WindowPlacement.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace lodrin {

RecordEditor::RecordEditor(Table &table, const QString &caption, QWidget *parent)
    : QDialog(parent), m_table(table), m_binder(new DataBinder(&table, this))
{
    setWindowTitle(caption);
    placeOnFirstShow(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog border
    m_body = new QVBoxLayout;
    layout->addLayout(m_body);

    layout->addLayout(look::okCancelRow(this, &m_ok, &m_cancel));

    connect(m_ok, &QPushButton::clicked, this, &RecordEditor::store);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    EditorBehaviour::install(this);
}

void RecordEditor::store()
{
    // A failed commit skips validate(), which can therefore rely on the edits being in the row.
    if (!m_binder->commit() || !validate())
        return;
    QString notice;
    QString error;
    // The two ways to store report errors differently: postNumbered() fills `error`, while post()
    // leaves its message in the table's lastError().
    const bool stored = m_numbered ? postNumbered(m_table, *m_numbered, &notice, &error) : m_table.post();
    if (!stored) {
        storeFailed(m_numbered ? error : m_table.lastError());
        return;
    }
    if (!notice.isEmpty())
        InfoUzenet(notice, this);
    accept();
}

void RecordEditor::storeFailed(const QString &engineMessage)
{
    HibaUzenet(QStringLiteral("Hiányos, vagy hibás adatmegadás\n") + engineMessage, this);
}

void RecordEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A control deleted since setInitialFocus() reads as null here, because the pointer is a
    // QPointer.
    if (m_initialFocus)
        m_initialFocus->setFocus(Qt::OtherFocusReason);
}

} // namespace lodrin
