/*
 * Puts a label and one edit, bound to the name field the caller gives, into the body of the shared
 * record editor.
 */
#include "masterdata/CodeListEditor.h"

#include "platform/DataBinder.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace lodrin {

CodeListEditor::CodeListEditor(Table &table, const QString &caption, const QString &label,
                               const QString &nameField, QWidget *parent)
    : RecordEditor(table, caption, parent)
{
    auto *text = new QLabel(label, this);
    m_name = new QLineEdit(this);
    // The edit bears the field's name, so it can be found by it.
    m_name->setObjectName(nameField);
    m_name->setMinimumWidth(fontMetrics().averageCharWidth() * 30);
    text->setBuddy(m_name);
    body()->addWidget(text);
    body()->addWidget(m_name);
    body()->addSpacing(8);
    binder()->bind(m_name, nameField);
    setInitialFocus(m_name);
}

} // namespace lodrin
