#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include "datastore/Dataset.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace lodrin {

class Dataset;
class ElidedLabel;
class Table;

// Binds editor widgets to fields of a table's current row. A widget shows the
// row's value and follows it; what the user types is written into the row's
// buffer when the widget loses the focus (or on commit()). A text that is no
// valid value for the field (not a number, a mask left incomplete) is refused
// there with a message, each time it is offered, and the focus stays in the
// widget.
class DataBinder : public QObject
{
    Q_OBJECT
public:
    DataBinder(Table *table, QWidget *owner);

    // Text edits stop at the column width; the field's edit mask applies.
    void bind(QLineEdit *edit, const QString &field);
    void bind(QPlainTextEdit *memo, const QString &field);
    // Checked stores `on`, unchecked `off` ("I" and "N" by default).
    void bind(QCheckBox *box, const QString &field, const QString &on = QStringLiteral("I"),
              const QString &off = QStringLiteral("N"));
    void bind(QDateEdit *edit, const QString &field);
    // Read-only display of the field under its display format.
    void bind(QLabel *label, const QString &field);
    // A new value of a detail panel, named "lbl_<field>", bound to the field;
    // bold for the values that stand out. A new value never moves the
    // panel's layout: a long one is cut, with the whole of it in the tooltip.
    ElidedLabel *valueLabel(const QString &field, bool bold = false);
    // A lookup combo box: shows the names of `list` (already open, in the
    // order to show) and stores the chosen row's `keyField` into `field`.
    void bindLookup(QComboBox *combo, const QString &field, Dataset *list, const QString &keyField,
                    const QString &nameField);

    // Writes every widget's pending text into the row. False when a value was
    // refused (the message was shown and the focus put into that widget).
    bool commit();
    // The same for one bound widget.
    bool commit(QWidget *widget);
    // Shows the current row's values in every widget again.
    void refreshAll();

    // True for a focus-out that leaves a control for another of its window;
    // not when another window (a message box, a pop-up) takes the focus or
    // the window closes.
    static bool leavesControl(QEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding
    {
        QPointer<QWidget> widget;
        int field = -1;
        QString on, off;
        QPointer<Dataset> list;
        QString keyField, nameField;
    };

    void add(QWidget *widget, const QString &field, Binding binding);
    void show(const Binding &b);
    bool write(const Binding &b);
    // Shows `message` for the text of `edit` and keeps the focus there.
    bool refuse(QLineEdit *edit, const QString &message);
    void fillLookup(const Binding &b);

    Table *m_table;
    QWidget *m_owner;
    QList<Binding> m_bindings;
    bool m_showing = false;
    // Line edits show their field's display format ("### ### ##0") while
    // they do not have the focus, and the plain value while they do.
    bool m_formatWhenIdle = true;
    // The text refused in this turn of the event loop, and whether its message is up.
    QPointer<QWidget> m_refused;
    QString m_refusedText;
    bool m_reporting = false;
};

} // namespace lodrin
