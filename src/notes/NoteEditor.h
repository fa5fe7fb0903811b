#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
class QMenu;
class QPlainTextEdit;

namespace lodrin {

class DataBinder;
class EditActions;
class Table;

// The edit window of one note ("Megjegyzés szerkesztés"). It works on the
// pending row of a notes cursor (the opener has started the insert or the
// edit): the short description and the text are bound to the row, the date
// picker is not. "Elfogad" writes the picker's date into the row and stores
// it; a store that fails keeps the window open with what was typed. "Bezár",
// Esc and the frame leave the row to the opener to discard.
class Tfrm_Megjegyzes_Szerkeszt : public QDialog
{
    Q_OBJECT
public:
    // `places` stands on the note's place, whose name the strip shows.
    Tfrm_Megjegyzes_Szerkeszt(Table &notes, Table &places, QWidget *parent = nullptr);

    QDate date() const;
    void setDate(const QDate &date);
    QAction *action(const QString &name) const;

    // "Elfogad".
    void confirm();

protected:
    void showEvent(QShowEvent *event) override;

private:

    Table &m_notes;
    DataBinder *m_binder;
    EditActions *m_edit;
    QDateEdit *m_date = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QMenu *m_memoMenu = nullptr;
};

// Adds a note, dated today, for the place `placeKey` to `notes`, or edits
// its current note (nothing happens when it has none), in the note editor.
// The note is stored by "Elfogad" with the picker's date; "Bezár" leaves
// `notes` as it was. `places` stands on the place.
void editNote(Table &notes, Table &places, int placeKey, bool isNew, QWidget *parent = nullptr);

} // namespace lodrin
