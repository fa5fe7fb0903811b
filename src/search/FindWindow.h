#pragma once

#include <QDialog>
#include <QPoint>

class QButtonGroup;
class QLineEdit;
class QPushButton;

namespace lodrin {

class Dataset;

// The find window ("Általános keresés"): moves the register's current row to
// the next place whose record text contains the typed text. Modal; the
// chosen direction is all it keeps between presses of "Keres".
class Tfrm_Keres : public QDialog
{
    Q_OBJECT
public:
    // `corner`: the bottom right pixel of the main window's frame, where the
    // window's own frame puts its bottom right corner when shown.
    Tfrm_Keres(Dataset &places, const QPoint &corner, QWidget *parent = nullptr);

    // One press of "Keres".
    void keres();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Dataset &m_places;
    QPoint m_corner;
    QLineEdit *m_text;
    QButtonGroup *m_irany;
    bool m_placed = false;
};

// Shows the find window modally over the register's places; see Tfrm_Keres.
void KeresNyit(Dataset &places, const QPoint &corner, QWidget *owner);

} // namespace lodrin
