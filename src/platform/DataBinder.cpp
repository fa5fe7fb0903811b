/*
 * Ties widgets to fields of a table's current row, in both directions. The bind calls record a
 * widget and its field through add(); show() brings the row's value to the widget and write()
 * takes the widget's value to the row. Table signals drive show(), while leaving a control,
 * changing a check box or combo box, or a call of commit() drives write(). m_showing is raised
 * while the binder itself changes a widget, so that its own changes are not written back as input.
 */
#include "platform/DataBinder.h"

#include "platform/Dialogs.h"
#include "platform/ElidedLabel.h"
#include "datastore/Format.h"
#include "datastore/Table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

namespace lodrin {

// The binder is a child of the owner, which is also the parent of its messages; the table is not
// owned. A changed field redraws each widget bound to it, while a new current row or state redraws
// them all.
DataBinder::DataBinder(Table *table, QWidget *owner) : QObject(owner), m_table(table), m_owner(owner)
{
    connect(table, &Dataset::currentChanged, this, &DataBinder::refreshAll);
    connect(table, &Dataset::stateChanged, this, &DataBinder::refreshAll);
    connect(table, &Dataset::fieldChanged, this, [this](int field) {
        for (const Binding &b : std::as_const(m_bindings))
            if (b.field == field)
                show(b);
    });
}

// The common end of the bind functions: it resolves the field name to an index once, watches the
// widget's events and shows the value at once. The new binding is then the last in the list, which
// the callers rely on.
void DataBinder::add(QWidget *widget, const QString &field, Binding binding)
{
    binding.widget = widget;
    binding.field = m_table->fieldIndex(field);
    Q_ASSERT_X(binding.field >= 0, "DataBinder", qPrintable(field));
    widget->setProperty("lodrinField", field);
    widget->installEventFilter(this);
    m_bindings.append(binding);
    show(binding);
}

void DataBinder::bind(QLineEdit *edit, const QString &field)
{
    add(edit, field, {});
    const Field &f = m_table->fields().at(m_bindings.last().field);
    // A mask takes precedence; the length limit applies only to text fields without one.
    const EditMask mask(f.editMask);
    if (!mask.isEmpty())
        edit->setInputMask(mask.qtInputMask());
    else if (f.type == FieldType::Text && f.size > 0)
        edit->setMaxLength(f.size);
    // A field that is not stored, such as a looked-up name, can only be shown; write() skips it
    // too.
    if (!f.isStored())
        edit->setReadOnly(true);
    // add() showed the value before the mask was set, and setting a mask rearranges the text, so
    // it is shown again.
    show(m_bindings.last());
}

void DataBinder::bind(QPlainTextEdit *memo, const QString &field)
{
    add(memo, field, {});
}

void DataBinder::bind(QCheckBox *box, const QString &field, const QString &on, const QString &off)
{
    Binding b;
    b.on = on;
    b.off = off;
    add(box, field, b);
    // The handler keeps a copy, taken after add() has filled in widget and field, because a
    // reference into the list could dangle when later bindings make it grow.
    const Binding stored = m_bindings.last();
    // toggled also fires when show() sets the box, hence the check of m_showing.
    connect(box, &QCheckBox::toggled, this, [this, stored] {
        if (!m_showing)
            write(stored);
    });
}

void DataBinder::bind(QDateEdit *edit, const QString &field)
{
    add(edit, field, {});
}

void DataBinder::bind(QLabel *label, const QString &field)
{
    add(label, field, {});
}

// The label has no parent, so the caller must place it in a layout or otherwise own it. Its object
// name is the field's with a prefix, such as lbl_ugyfel_nev.
ElidedLabel *DataBinder::valueLabel(const QString &field, bool bold)
{
    auto *l = new ElidedLabel;
    l->setObjectName(QStringLiteral("lbl_") + field);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    add(l, field, {});
    return l;
}

// The items are filled in before add() shows the value, since show() finds the current item by its
// key.
void DataBinder::bindLookup(QComboBox *combo, const QString &field, Dataset *list, const QString &keyField,
                            const QString &nameField)
{
    Binding b;
    b.list = list;
    b.keyField = keyField;
    b.nameField = nameField;
    combo->setEditable(false);
    b.widget = combo;
    fillLookup(b);
    add(combo, field, b);
    const Binding stored = m_bindings.last();
    // activated fires only when the user chooses an item, so this needs no check of m_showing.
    connect(combo, &QComboBox::activated, this, [this, stored] { write(stored); });
    // Refilling loses the selection, so the row's value is shown again afterwards.
    connect(list, &Dataset::rowsReset, this, [this, stored] {
        fillLookup(stored);
        show(stored);
    });
}

// Each item shows the name and carries the key as its data, which is what show() searches and
// write() stores.
void DataBinder::fillLookup(const Binding &b)
{
    auto *combo = qobject_cast<QComboBox *>(b.widget.data());
    if (!combo || !b.list)
        return;
    m_showing = true;
    combo->clear();
    const int key = b.list->fieldIndex(b.keyField);
    const int name = b.list->fieldIndex(b.nameField);
    for (int row = 0; row < b.list->recordCount(); ++row)
        combo->addItem(b.list->valueAt(row, name).toString(), b.list->valueAt(row, key));
    m_showing = false;
}

// Text that was typed but not committed is replaced by the row's value here, so commit before
// moving to another row.
void DataBinder::refreshAll()
{
    // Every bound field before any is shown: a row read in part is read
    // whole once, and a row that cannot be read shows no value of it at all.
    for (const Binding &b : std::as_const(m_bindings))
        m_table->value(b.field);
    for (const Binding &b : std::as_const(m_bindings))
        show(b);
}

void DataBinder::show(const Binding &b)
{
    if (!b.widget || b.field < 0)
        return;
    const Field &f = m_table->fields().at(b.field);
    const QVariant v = m_table->value(b.field);
    m_showing = true;
    if (auto *edit = qobject_cast<QLineEdit *>(b.widget)) {
        const EditMask mask(f.editMask);
        // The display format is for an edit without the focus; while it has the focus it shows the
        // form that parseText reads back.
        const bool formatted = m_formatWhenIdle && !edit->hasFocus();
        const QString text = !mask.isEmpty() ? mask.toEditText(v.toString())
                             : formatted    ? format::displayText(f, v)
                                            : format::editText(f, v);
        // Equal text is not set again, which leaves the cursor where it is. A masked edit is
        // always set, because its text() leaves out blank positions and so proves nothing.
        if (edit->text() != text || !mask.isEmpty())
            edit->setText(text);
        // write() takes the modified flag to mean typed by the user, so a value that came from the
        // row must clear it.
        edit->setModified(false);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(b.widget)) {
        if (memo->toPlainText() != v.toString())
            memo->setPlainText(v.toString());
        memo->document()->setModified(false);
    } else if (auto *box = qobject_cast<QCheckBox *>(b.widget)) {
        box->setChecked(v.toString() == b.on);
    } else if (auto *date = qobject_cast<QDateEdit *>(b.widget)) {
        // A date edit cannot be empty, so a missing or invalid date shows as today.
        date->setDate(v.toDate().isValid() ? v.toDate() : QDate::currentDate());
    } else if (auto *elided = qobject_cast<ElidedLabel *>(b.widget)) {
        elided->setValue(format::displayText(f, v));
    } else if (auto *label = qobject_cast<QLabel *>(b.widget)) {
        label->setText(format::displayText(f, v));
    } else if (auto *combo = qobject_cast<QComboBox *>(b.widget)) {
        // A key that is not in the list selects nothing, just like null. The row keeps that key,
        // because commit() passes over combo boxes.
        combo->setCurrentIndex(v.isNull() ? -1 : combo->findData(v));
    }
    m_showing = false;
}

// Returns false only when a value was refused; having nothing to write counts as success.
bool DataBinder::write(const Binding &b)
{
    if (!b.widget || b.field < 0 || !m_table->isEditing())
        return true;
    const Field &f = m_table->fields().at(b.field);
    if (!f.isStored())
        return true;
    QVariant value;
    if (auto *edit = qobject_cast<QLineEdit *>(b.widget)) {
        if (!edit->isModified())
            return true; // only what the user typed is written back
        const EditMask mask(f.editMask);
        QString error;
        if (!mask.isEmpty()) {
            // displayText() is used because it keeps the mask's blank positions, which text()
            // would drop.
            if (!mask.isComplete(edit->displayText(), &error))
                return refuse(edit, error);
            const QString stored = mask.toStored(edit->displayText());
            value = stored.isEmpty() ? QVariant() : QVariant(stored);
        } else if (!format::parseText(f, edit->text(), &value, &error)) {
            return refuse(edit, error);
        }
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(b.widget)) {
        if (!memo->document()->isModified())
            return true;
        // Empty input is stored as null, not as an empty string.
        value = memo->toPlainText().isEmpty() ? QVariant() : QVariant(memo->toPlainText());
    } else if (auto *box = qobject_cast<QCheckBox *>(b.widget)) {
        value = box->isChecked() ? b.on : b.off;
    } else if (auto *date = qobject_cast<QDateEdit *>(b.widget)) {
        if (date->date() == m_table->value(b.field).toDate())
            return true;
        value = date->date();
    } else if (auto *combo = qobject_cast<QComboBox *>(b.widget)) {
        value = combo->currentIndex() < 0 ? QVariant() : combo->currentData();
    } else {
        return true;
    }
    if (!m_table->setValue(b.field, value)) {
        HibaUzenet(m_table->lastError(), m_owner);
        return false;
    }
    return true;
}

bool DataBinder::refuse(QLineEdit *edit, const QString &message)
{
    // One message per attempt: not again for the same text in the same turn
    // (the focus left for OK, then OK asked), nor while the message is up.
    if (!m_reporting && (m_refused != edit || m_refusedText != edit->text())) {
        m_reporting = true;
        HibaUzenet(message, m_owner);
        m_reporting = false;
    }
    m_refused = edit;
    m_refusedText = edit->text();
    QPointer<QLineEdit> target(edit);
    // The focus is still moving at this point, so it is brought back once the event loop runs
    // again. Clearing m_refused then lets the next attempt report anew, and the guarded pointer
    // covers an edit deleted in the meantime.
    QTimer::singleShot(0, this, [this, target] {
        m_refused = nullptr;
        if (target) {
            target->setFocus();
            target->selectAll();
        }
    });
    return false;
}

bool DataBinder::leavesControl(QEvent *event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    // Another window taking the focus (a message box, closing the editor, a
    // pop-up) does not leave the control.
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// Writes in binding order and stops at the first refusal, leaving the later edits unwritten.
bool DataBinder::commit()
{
    for (const Binding &b : std::as_const(m_bindings)) {
        // Check boxes and combo boxes wrote their value when it changed.
        if (qobject_cast<QCheckBox *>(b.widget) || qobject_cast<QComboBox *>(b.widget))
            continue;
        if (!write(b))
            return false;
    }
    return true;
}

// A widget that is not bound has nothing to refuse and counts as committed.
bool DataBinder::commit(QWidget *widget)
{
    for (const Binding &b : std::as_const(m_bindings))
        if (b.widget == widget)
            return write(b);
    return true;
}

bool DataBinder::eventFilter(QObject *watched, QEvent *event)
{
    // A typed space leaves a position of a mask blank (" 5.06"): the masked
    // edit itself takes only its blank character there, and would put the
    // next digit into the optional place instead.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->text() == QLatin1String(" ")) {
        if (auto *edit = qobject_cast<QLineEdit *>(watched); edit && !edit->inputMask().isEmpty() && !edit->isReadOnly()) {
            // inputMask() ends with a semicolon and the blank character, so for 99.99;_ the last
            // character is the underscore.
            edit->insert(edit->inputMask().right(1));
            return true;
        }
    }
    if (leavesControl(event) && !m_showing) {
        for (const Binding &b : std::as_const(m_bindings)) {
            if (b.widget == watched) {
                // The result is not needed here: after a refusal, refuse() itself brings the focus
                // back.
                if (!qobject_cast<QCheckBox *>(b.widget) && !qobject_cast<QComboBox *>(b.widget))
                    write(b);
                // Back to the display format, unless a refused text stays for correction.
                if (auto *edit = qobject_cast<QLineEdit *>(b.widget); m_formatWhenIdle && edit && !edit->isModified())
                    show(b);
                break;
            }
        }
    } else if (event->type() == QEvent::FocusIn && m_formatWhenIdle) {
        // On entry the edit changes from display to edit format. A text that was refused is still
        // marked modified, so it stays as typed for correction.
        for (const Binding &b : std::as_const(m_bindings)) {
            if (b.widget == watched) {
                if (auto *edit = qobject_cast<QLineEdit *>(b.widget); edit && !edit->isModified())
                    show(b);
                break;
            }
        }
    }
    return false;
}

} // namespace lodrin
