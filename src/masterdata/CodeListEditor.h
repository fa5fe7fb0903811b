#pragma once

#include "platform/RecordEditor.h"

class QLineEdit;

namespace lodrin {

// The editor of a code-list row: one labelled edit on the name field.
class CodeListEditor : public RecordEditor
{
    Q_OBJECT
public:
    CodeListEditor(Table &table, const QString &caption, const QString &label, const QString &nameField,
                   QWidget *parent);

    QLineEdit *nameEdit() const { return m_name; }

private:
    QLineEdit *m_name;
};

} // namespace lodrin
