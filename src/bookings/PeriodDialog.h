#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;

namespace lodrin {

// "Időszak megadása": the start and the end of a period, one above the other,
// with the months by their Hungarian names. The order of the two is not
// checked: a start after the end simply selects nothing.
class Tfrm_Idoszak : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_Idoszak(QWidget *parent = nullptr);

    QDateEdit *fromEdit() const { return m_from; }
    QDateEdit *toEdit() const { return m_to; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QDateEdit *m_from;
    QDateEdit *m_to;
};

// Asks for a period starting from `from` and `to`. True with both set to the
// user's choice on "OK"; false with both unchanged otherwise.
bool IdoszakBeker(QDate &from, QDate &to, QWidget *owner = nullptr);

// The period the booking list proposes on `today`: from the same day a month
// earlier (the last day of that month when it is shorter) to `today`.
std::pair<QDate, QDate> proposedPeriod(const QDate &today);

} // namespace lodrin
