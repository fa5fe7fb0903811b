#pragma once

#include "statements/Statements.h"

#include <QDialog>

class QLabel;
class QTableWidget;

namespace lodrin {

class Database;

// "Összesítők ellenőrzése": each place whose running totals (össz.díj,
// össz.jut) differ from the sums of its bookings, both side by side. The
// totals are set to the sums only when the user asks, for the places
// selected (all when none is), in one unit, each change recorded.
class Tfrm_Osszesitok : public QDialog
{
    Q_OBJECT
public:
    // Of `place`, or of every place when it is 0, corrected as `user` (the
    // user logged in); when the totals cannot be read, error() says why.
    Tfrm_Osszesitok(Database &db, int place, const QString &user, QWidget *parent = nullptr);

    QString error() const { return m_error; }
    QTableWidget *table() const { return m_table; }
    const QList<statements::TotalsRow> &rows() const { return m_rows; }

    void correct();
    void refresh();

private:
    Database &m_db;
    int m_place;
    QString m_user;
    QString m_error;
    QList<statements::TotalsRow> m_rows;
    QTableWidget *m_table;
    QLabel *m_state;
};

// Checks the totals of `place`, or of every place when it is 0; `user`
// corrects them.
void OsszesitokNyit(Database &db, int place, const QString &user, QWidget *parent = nullptr);

} // namespace lodrin
