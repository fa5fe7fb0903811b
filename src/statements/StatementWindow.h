#pragma once

#include "report/ReportPrinting.h"
#include "statements/StatementLines.h"
#include "statements/Statements.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;

namespace lodrin {

class Database;
class DataGrid;
class Table;

namespace report {
struct ReportDescription;
}
struct Agency;

// The printout of statements: per place a heading with its statement's
// number, its lines and totals; the totals of all at the end. A statement
// not yet issued says so instead of a number.
report::ReportDescription TqrElszamolas(const Agency &agency, const QList<statements::CommissionStatement> &statements);

// "Jutalék elszámolás": the commission statements of one place or of the
// places under the register's filter over a period, by arrival or by
// departure. Issued, they are numbered and kept as they are; then printed,
// previewed, saved as PDF, exported as delimited text or sent by e-mail to
// each place's contact as a PDF. A reprint opens the statement as issued.
class Tfrm_Elszamolas : public QDialog
{
    Q_OBJECT
public:
    // Composes the statements of `places` over [from, to], to be issued by
    // `user` (the user logged in); when they cannot be read, error() says why.
    Tfrm_Elszamolas(Database &db, QList<int> places, const QDate &from, const QDate &to, const QString &user,
                    QWidget *parent = nullptr);
    // An issued statement, as it was issued.
    Tfrm_Elszamolas(Database &db, int number, QWidget *parent = nullptr);

    QString error() const { return m_error; }
    statements::StatementLines &lines() const { return *m_lines; }
    QComboBox *basisBox() const { return m_basis; }
    QAction *action(const QString &name) const;

    // Numbers and records the shown statements.
    void issue();
    void output(report::Output how);
    void exportRows();
    // A PDF of each statement to its place's contact (kapcs_emil, else tul_emil).
    void sendByMail();

private:
    void build();
    void compose();
    void showState();
    bool issued() const;

    Database &m_db;
    QList<int> m_places;
    QString m_user;
    QDate m_from;
    QDate m_to;
    QString m_error;
    statements::StatementLines *m_lines;
    QComboBox *m_basis = nullptr;
    QLabel *m_state = nullptr;
    DataGrid *m_grid = nullptr;
};

// Asks for the period with the period dialog and shows the statements of
// the current place (`all` false) or of every place under the filter, for
// `user` to issue.
void ElszamolasNyit(Database &db, Table &places, bool all, const QString &user, QWidget *parent = nullptr);
// Asks for a statement's number and shows it as it was issued.
void ElszamolasUjra(Database &db, QWidget *parent = nullptr);

} // namespace lodrin
