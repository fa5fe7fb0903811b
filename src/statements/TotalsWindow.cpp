/*
 * Lists the places whose stored totals differ from the sums of their bookings in a modal window
 * and, on request, has those totals set to the sums. refresh() reads the differences into m_rows
 * and fills the grid in the same order, so a grid row's index is also its index in m_rows;
 * correct() relies on this to turn the selection into place numbers. After a confirmed correction
 * the list is read again, whether or not the store succeeded. A failed read is kept in m_error,
 * which the opening function checks before it runs the window.
 */
#include "statements/TotalsWindow.h"

#include "datastore/Format.h"
#include "platform/Dialogs.h"
#include "platform/WindowPlacement.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lodrin {

using namespace statements;

namespace {

const QString kTitle = QStringLiteral("Összesítők ellenőrzése");

QTableWidgetItem *amount(double value)
{
    auto *item = new QTableWidgetItem(format::number(value, QStringLiteral("### ### ##0.00")));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

Tfrm_Osszesitok::Tfrm_Osszesitok(Database &db, int place, const QString &user, QWidget *parent)
    : QDialog(parent), m_db(db), m_place(place), m_user(user), m_table(new QTableWidget(this)), m_state(new QLabel(this))
{
    setObjectName(QStringLiteral("frm_Osszesitok"));
    setWindowTitle(kTitle);
    placeOnFirstShow(this, Placement::CentredOverOwner);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(820, 420);

    m_state->setObjectName(QStringLiteral("lbl_allapot"));
    m_table->setObjectName(QStringLiteral("grid"));
    m_table->setColumnCount(5);
    const QStringList captions{QStringLiteral("szálláshely"), QStringLiteral("össz.díj"), QStringLiteral("foglalások díja"),
                               QStringLiteral("össz.jut"), QStringLiteral("foglalások jutaléka")};
    m_table->setHorizontalHeaderLabels(captions);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The amounts' columns as wide as their captions: no walk over the rows.
    for (int column = 1; column < 5; ++column)
        m_table->setColumnWidth(column, m_table->horizontalHeader()->fontMetrics().horizontalAdvance(captions.at(column)) + 24);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *fix = buttons->addButton(QStringLiteral("Javítás a foglalások szerint"), QDialogButtonBox::ActionRole);
    fix->setObjectName(QStringLiteral("btn_javit"));
    buttons->addButton(QStringLiteral("Bezár"), QDialogButtonBox::RejectRole);
    connect(fix, &QPushButton::clicked, this, &Tfrm_Osszesitok::correct);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_state);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);
    // The first read comes last because refresh() looks the correcting button up by its object
    // name and needs the table and label in place. It also means error() is settled as soon as the
    // constructor returns.
    refresh();
}

void Tfrm_Osszesitok::refresh()
{
    m_error.clear();
    // A failed read may have left some rows behind; they are dropped so that correct() has nothing
    // to act on.
    if (!totalsDifferences(m_db, m_place, &m_rows, &m_error))
        m_rows.clear();
    m_table->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const TotalsRow &row = m_rows.at(r);
        m_table->setItem(r, 0, new QTableWidgetItem(row.name));
        m_table->setItem(r, 1, amount(row.storedCharge));
        m_table->setItem(r, 2, amount(row.bookedCharge));
        m_table->setItem(r, 3, amount(row.storedCommission));
        m_table->setItem(r, 4, amount(row.bookedCommission));
    }
    m_state->setText(m_rows.isEmpty() ? QStringLiteral("Minden összesítő egyezik a foglalások összegével.")
                                      : QStringLiteral("%1 szálláshely összesítője eltér a foglalások összegétől.")
                                            .arg(m_rows.size()));
    findChild<QPushButton *>(QStringLiteral("btn_javit"))->setEnabled(!m_rows.isEmpty());
}

void Tfrm_Osszesitok::correct()
{
    QSet<int> selected;
    // The grid selects whole rows, so selectedRows() yields one index for each selected place.
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        selected.insert(index.row());
    QList<int> places;
    QStringList names;
    // Walking m_rows instead of the set keeps the names in the order shown, since a QSet has no
    // order of its own.
    for (int r = 0; r < m_rows.size(); ++r)
        if (selected.isEmpty() || selected.contains(r)) {
            places.append(m_rows.at(r).place);
            names.append(m_rows.at(r).name);
        }
    if (places.isEmpty())
        return;
    // With 13 places the question names the first ten and ends in " és még 3"; with exactly ten it
    // has no such ending.
    constexpr int kNamesShown = 10;
    QString list = names.mid(0, kNamesShown).join(QStringLiteral(", "));
    if (names.size() > kNamesShown)
        list += QStringLiteral(" és még %1").arg(names.size() - kNamesShown);
    if (!Kerdez(QStringLiteral("A következő szálláshelyek össz.díja és össz.jutaléka a foglalásaik összegére változik:\n%1\n\n"
                               "A régi és az új értékek feljegyzésre kerülnek. Folytatja?")
                    .arg(list),
                kTitle, this))
        return;
    QString error;
    // Only place numbers are handed over, not the amounts on screen: the sums are taken anew, so a
    // booking stored since the last refresh() counts too.
    if (!correctTotals(m_db, places, m_user, QDateTime::currentDateTime(), &error))
        HibaUzenet(error, this);
    refresh();
}

void OsszesitokNyit(Database &db, int place, const QString &user, QWidget *parent)
{
    // The window lives on the stack and is gone when this function returns. If the first read
    // failed, only the error is shown and the window never appears.
    Tfrm_Osszesitok window(db, place, user, parent);
    if (!window.error().isEmpty()) {
        HibaUzenet(window.error(), parent);
        return;
    }
    window.exec();
}

} // namespace lodrin
