#pragma once

#include "datastore/Seged.h"

#include <QDialog>
#include <QPointer>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace lodrin {

class DataBinder;
class Table;

// The base of the editor windows of the lists: works on the list's current
// row in place (the opener has already started the insert or edit), with
// "OK" storing it and "Mégsem" or Esc leaving it to the opener to discard.
// Enter moves to the next control and the focused edit is highlighted.
// Neither button is the default button.
class RecordEditor : public QDialog
{
    Q_OBJECT
public:
    RecordEditor(Table &table, const QString &caption, QWidget *parent);

    Table &table() const { return m_table; }
    DataBinder *binder() const { return m_binder; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Where a subclass puts its controls, above the buttons.
    QVBoxLayout *body() const { return m_body; }
    // The control that has the focus when the window shows.
    void setInitialFocus(QWidget *widget) { m_initialFocus = widget; }
    // The row's `numbered` column is claimed as a new row is stored
    // (claimNumber), and the user told of a number that had to change.
    void setNumbered(const NumberedColumn &numbered) { m_numbered = numbered; }

    // "OK": writes the edits into the row, checks it, stores it; closes with
    // the OK result only when the store succeeded.
    void store();

protected:
    // Runs after the edits are written and before the store; false keeps the
    // window open (the check shows its own message).
    virtual bool validate() { return true; }
    // The engine refused the store; the row stays pending.
    virtual void storeFailed(const QString &engineMessage);

    void showEvent(QShowEvent *event) override;

private:
    Table &m_table;
    DataBinder *m_binder;
    QVBoxLayout *m_body;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPointer<QWidget> m_initialFocus;
    std::optional<NumberedColumn> m_numbered;
};

} // namespace lodrin
