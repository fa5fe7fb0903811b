// The booking list of a place, opened through FoglalNyit as the register
// opens it: what it shows, the place totals that follow every new, edited
// and deleted booking, and the actions that have nothing to work on.

#include "BookingTest.h"

#include "platform/DataGrid.h"
#include "platform/ElidedLabel.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>

using namespace lodrin;
using namespace lodrin::test;

// Each test opens the list for one place through runList, drives it with keys and clicks from
// inside the lambda, and copies what it sees into locals. The lambdas end with Escape, which
// closes the list and lets runList return, and the checks follow. That order matters because a
// failing QCOMPARE or QVERIFY returns from the function it stands in: inside the lambda it would
// skip the Escape. The expected figures rest on fresh data for each test: place 2 is expected to
// hold three bookings again after an earlier test has deleted two of them.
class TestBookingList : public BookingFixture
{
    Q_OBJECT

private slots:

    void listShowsThePlaceBookings();
    void totalsFollowNewEditAndDelete();
    void blankAmountsCountZero();
    void cancelledChooserStartsNothing();
    void emptyListEditsAndDeletesNothing();
    void failedDeleteChangesNothing();
    void cancelledNewBookingIsARowOfItsOwn();
    void columnsFitTheWindow();
    void rowMoveRepaintsTheValuesOnce();
};

// Turns a run of actions into one list that can be compared whole, so texts, order and grouping
// are checked together. A separator is written as "|", which makes a missing or misplaced one show
// up in the comparison.
static QStringList actionTexts(const QList<QAction *> &actions)
{
    QStringList out;
    for (QAction *a : actions)
        out.append(a->isSeparator() ? QStringLiteral("|") : a->text());
    return out;
}

// Reads the whole window in one pass while it is open: caption, grid, tool bar, popup menu and the
// detail strip. Place 2 is used because its first booking has every column filled.
void TestBookingList::listShowsThePlaceBookings()
{
    QString title, strip, renamed, deposit, onSite, note;
    QStringList columns, firstRow, tools, menu;
    int rows = 0;
    runList(2, [&](QDialog *list) {
        title = list->windowTitle();
        auto *grid = list->findChild<DataGrid *>(QStringLiteral("grid"));
        rows = grid->model()->rowCount();
        // Headers and cells are read through the model as display text, so the comparison covers
        // the formatting of dates, amounts and percentages as well as the values.
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            columns.append(grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            firstRow.append(grid->model()->index(0, c).data().toString());
        }
        auto *toolBar = list->findChild<QToolBar *>(QStringLiteral("toolBar"));
        for (QAction *a : toolBar->actions()) {
            // The print button carries a drop-down: its action and the menu's.
            auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(a));
            // For a button with a menu the text comes from its default action, followed by the
            // menu entries in brackets. Separators and plain buttons take the other branch, since
            // a separator's widget is no QToolButton and the cast gives null.
            if (button && button->menu())
                tools.append(button->defaultAction()->text() + QStringLiteral(" [")
                             + actionTexts(button->menu()->actions()).join(QStringLiteral(", ")) + QStringLiteral("]"));
            else
                tools.append(actionTexts({a}));
        }
        menu = actionTexts(list->findChild<QMenu *>(QStringLiteral("popup"))->actions());
        deposit = list->findChild<ElidedLabel *>(QStringLiteral("lbl_ar_fogl"))->text();
        onSite = list->findChild<ElidedLabel *>(QStringLiteral("lbl_ar_helyszin"))->text();
        note = list->findChild<QPlainTextEdit *>(QStringLiteral("memoMegjegyzes"))->toPlainText();
        auto *name = list->findChild<QLabel *>(QStringLiteral("lbl_ugyfel_nev"));
        strip = name->text();
        // The strip follows the register's row while the list is open.
        m_places->edit();
        m_places->setValue(QStringLiteral("ugyfel_nev"), QStringLiteral("Tóparti Villa"));
        m_places->post();
        renamed = name->text();
        press(Qt::Key_Escape);
    });

    QCOMPARE(title, QStringLiteral("Foglalások"));
    QCOMPARE(rows, 3);
    QCOMPARE(columns, QStringList({"sorszám", "tól", "ig", "éj", "ügyfél", "felnőtt", "gyermek", "fiz.mód", "jutalék%",
                                   "össz.díj", "össz.jut"}));
    // Two of the values are derived: 1 to 8 July is 7 nights, and 7.5 % of 12 345 is 925.875,
    // shown rounded as 926.
    QCOMPARE(firstRow, QStringList({"00041", "2025. 07. 01.", "2025. 07. 08.", "7", "Nagy Éva", "2", "1", "átutalás",
                                    "7,50%", "12 345", "926"}));
    QCOMPARE(tools, QStringList({"Új", "Szerkeszt", "Töröl", "|",
                                 "Nyomtat [Nyomtat, Nyomtatási kép, Excelbe..., Html export]", "Visszaigazolás", "Foglaltság", "|",
                                 "Bezár"}));
    QCOMPARE(menu, QStringList({"Új", "Szerkeszt", "Töröl", "|", "Nyomtat", "Nyomtatási kép", "Excelbe...",
                                "Html export", "|", "Visszaigazolás", "Foglaltság", "|", "Bezár"}));
    // The two amounts add up to the booking's charge: 3 000 + 9 345 = 12 345.
    QCOMPARE(deposit, QStringLiteral("3 000"));
    QCOMPARE(onSite, QStringLiteral("9 345"));
    QCOMPARE(note, QStringLiteral("Késői érkezés"));
    QCOMPARE(strip, QStringLiteral("Tóparti Ház"));
    QCOMPARE(renamed, QStringLiteral("Tóparti Villa"));
}

// Takes one booking of place 1 through its whole life in a single list session, reading the totals
// after each step. The place starts without bookings but with totals of 50 000 and 5 000, so each
// change stands out as a difference from those.
void TestBookingList::totalsFollowNewEditAndDelete()
{
    QPair<double, double> afterNew, afterEdit, afterNo;
    QString gridFocused, currentAfterNew;
    QStringList asked;
    double placeCursorCharge = 0;
    runList(1, [&](QDialog *list) {
        auto *grid = list->findChild<DataGrid *>(QStringLiteral("grid"));
        newBooking([&](QDialog *editor) {
            retype(editor, QStringLiteral("ossz_dij"), QStringLiteral("10000"));
            press(Qt::Key_Tab); // 10 % of it: 1 000
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        afterNew = totals(1);
        // The register's own row is read separately from totals(1), because the open cursor has to
        // show the new sum too.
        placeCursorCharge = m_places->value(QStringLiteral("ossz_dij")).toDouble();
        // Column 9 is the charge, so this tells whether the booking just added became the current
        // row.
        currentAfterNew = grid->currentIndex().siblingAtColumn(9).data().toString();

        // The handler has to be in place before the double click: the editor runs inside that
        // click, and the next line reads the totals as soon as the click returns.
        onWindow(kEditor, [&](QDialog *editor) {
            retype(editor, QStringLiteral("ossz_dij"), QStringLiteral("12000"));
            press(Qt::Key_Tab);
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        // A double click: the first click, then the second that the platform reports as a double click.
        activeModal();
        // visualRect gives viewport coordinates, which is why the clicks below go to the viewport
        // and not to the grid itself. Row 0 is the new booking, the only one this place has.
        const QPoint cell = grid->visualRect(grid->model()->index(0, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
        afterEdit = totals(1);

        activeModal();
        gridFocused = focusName(); // Ctrl+Del below goes to the grid first

        // One queued answer serves one question. The first Ctrl+Del therefore gets No and must
        // leave the totals alone, while the second finds the queue empty and goes through.
        DialogSeam::queueAnswer(false);
        press(Qt::Key_Delete, Qt::ControlModifier);
        afterNo = totals(1);
        press(Qt::Key_Delete, Qt::ControlModifier); // Yes this time
        asked = shownBoxes();
        press(Qt::Key_Escape);
    });

    // 50 000 + 10 000 and 5 000 + 1 000. The edit to 12 000 must add only the difference, giving
    // 62 000 and 6 200 below, not a second full charge.
    QCOMPARE(afterNew, qMakePair(60000.0, 6000.0));
    QCOMPARE(placeCursorCharge, 60000.0);
    QCOMPARE(currentAfterNew, QStringLiteral("10 000"));
    QCOMPARE(afterEdit, qMakePair(62000.0, 6200.0));
    QCOMPARE(gridFocused, QStringLiteral("grid"));
    QCOMPARE(afterNo, qMakePair(62000.0, 6200.0));
    QCOMPARE(asked, QStringList({"Question|Megerősítés|Valóban töröljem a foglalást?",
                                 "Question|Megerősítés|Valóban töröljem a foglalást?"}));
    // Deleting takes out the edited amounts, 12 000 and 1 200, and lands exactly on the starting
    // totals.
    QCOMPARE(totals(1), qMakePair(50000.0, 5000.0));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM foglalas WHERE ugyfel = 1")).toInt(), 0);
}

// Covers blanks on both sides of the sum: a place whose totals are blank when a booking is added,
// and a booking whose amounts are blank when it is deleted.
void TestBookingList::blankAmountsCountZero()
{
    // A place with blank totals: they count as 0.
    runList(3, [&](QDialog *) {
        newBooking([&](QDialog *editor) {
            retype(editor, QStringLiteral("ossz_dij"), QStringLiteral("10000"));
            press(Qt::Key_Tab);
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        press(Qt::Key_Escape);
    });
    QCOMPARE(totals(3), qMakePair(10000.0, 1000.0));

    // A booking with blank amounts takes nothing out; the next booking becomes current.
    QString currentAfterBlank, currentAfterLast;
    runList(2, [&](QDialog *list) {
        auto *grid = list->findChild<DataGrid *>(QStringLiteral("grid"));
        // One row down from 00041 is 00042, the booking without amounts.
        press(Qt::Key_Down);
        press(Qt::Key_Delete, Qt::ControlModifier);
        currentAfterBlank = grid->currentIndex().siblingAtColumn(0).data().toString();
        press(Qt::Key_Delete, Qt::ControlModifier);
        currentAfterLast = grid->currentIndex().siblingAtColumn(0).data().toString();
        press(Qt::Key_Escape);
    });
    QCOMPARE(currentAfterBlank, QStringLiteral("00043"));
    // With 00043 gone no row follows, so the current row falls back to the one before it.
    QCOMPARE(currentAfterLast, QStringLiteral("00041"));
    // Only 00043 changed the sum: 14 345 - 2 000 = 12 345, which is the charge of the one booking
    // left. The commission is compared unrounded.
    QCOMPARE(totals(2), qMakePair(12345.0, 925.875));
}

void TestBookingList::cancelledChooserStartsNothing()
{
    bool editorShown = false;
    // Starts as true so that the check below fails if the lambda never gets as far as reading the
    // real state.
    bool pending = true;
    runList(1, [&](QDialog *list) {
        onWindow(kChooser, [](QDialog *) { press(Qt::Key_Escape); });
        auto editorGuard = onWindow(kEditor, [&](QDialog *) { editorShown = true; });
        press(Qt::Key_Insert);
        *editorGuard = false;
        // Cancelling the chooser must also leave no insert open on the bookings, which neither the
        // row count nor the totals would reveal.
        pending = qobject_cast<Tfrm_Foglal *>(list)->bookings().isEditing();
        press(Qt::Key_Escape);
    });
    QVERIFY(!editorShown);
    QVERIFY(!pending);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM foglalas")).toInt(), 3);
    QCOMPARE(totals(1), qMakePair(50000.0, 5000.0));
}

// Place 1 has no bookings, so F2 and Ctrl+Del have no current row. Neither an editor nor a
// question may appear, hence the empty list of boxes.
void TestBookingList::emptyListEditsAndDeletesNothing()
{
    bool editorShown = false;
    runList(1, [&](QDialog *) {
        auto editorGuard = onWindow(kEditor, [&](QDialog *) { editorShown = true; });
        press(Qt::Key_F2);
        press(Qt::Key_Delete, Qt::ControlModifier);
        *editorGuard = false;
        press(Qt::Key_Escape);
    });
    QVERIFY(!editorShown);
    QCOMPARE(shownBoxes(), QStringList());
    QCOMPARE(totals(1), qMakePair(50000.0, 5000.0));
}

void TestBookingList::failedDeleteChangesNothing()
{
    // Makes the database turn down every delete from the bookings table; the text "zárolt sor"
    // expected at the end of the error box comes from this refusal.
    QVERIFY(m_store->refuse(QStringLiteral("BEFORE DELETE ON foglalas")));
    // Whole tables are dumped before and compared after, so a change in any column or row is
    // noticed, not just one in the totals.
    const QStringList bookingsBefore = dump(QStringLiteral("foglalas"));
    const QStringList placesBefore = dump(QStringLiteral("ugyfel"));
    QStringList boxes;
    QString current;
    runList(2, [&](QDialog *list) {
        // Ctrl+End goes to the last booking, 00043, which carries a charge of 2 000. On 00042,
        // whose amounts are blank, totals that were not put back would go unnoticed.
        press(Qt::Key_End, Qt::ControlModifier);
        press(Qt::Key_Delete, Qt::ControlModifier);
        boxes = shownBoxes();
        current = list->findChild<DataGrid *>(QStringLiteral("grid"))->currentIndex().siblingAtColumn(0).data().toString();
        press(Qt::Key_Escape);
    });
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(0), QStringLiteral("Question|Megerősítés|Valóban töröljem a foglalást?"));
    // What failed, then the engine's own message and nothing of the driver's.
    QVERIFY2(boxes.at(1).startsWith(QStringLiteral("Error|")), qPrintable(boxes.at(1)));
    QVERIFY2(boxes.at(1).endsWith(QStringLiteral("|A foglalás törlése nem sikerült:\nzárolt sor")), qPrintable(boxes.at(1)));
    // The totals were taken out first; they went back with the refused delete.
    QCOMPARE(dump(QStringLiteral("ugyfel")), placesBefore);
    QCOMPARE(dump(QStringLiteral("foglalas")), bookingsBefore);
    // The open register row must be back as well: 14 345, not the 12 345 it would show with the
    // charge still taken out.
    QCOMPARE(m_places->value(QStringLiteral("ossz_dij")).toDouble(), 14345.0);
    QCOMPARE(current, QStringLiteral("00043"));
}

// While the editor is open the grid already holds the new booking as a fourth row with its own
// number, 00044. Cancelling removes that row and leaves the other three as they were.
void TestBookingList::cancelledNewBookingIsARowOfItsOwn()
{
    QStringList whileEditing, afterCancel;
    int rowsWhileEditing = 0, rowsAfter = 0;
    runList(2, [&](QDialog *list) {
        auto *grid = list->findChild<DataGrid *>(QStringLiteral("grid"));
        // Called both from inside the editor's handler and after it, so the two snapshots are
        // taken in the same way.
        auto firstColumn = [grid] {
            QStringList out;
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                out.append(grid->model()->index(r, 0).data().toString());
            return out;
        };
        newBooking([&](QDialog *editor) {
            rowsWhileEditing = grid->model()->rowCount();
            whileEditing = firstColumn();
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnMegsem")), Qt::LeftButton);
        });
        rowsAfter = grid->model()->rowCount();
        afterCancel = firstColumn();
        press(Qt::Key_Escape);
    });
    QCOMPARE(rowsWhileEditing, 4);
    QCOMPARE(whileEditing, QStringList({"00041", "00042", "00043", "00044"}));
    QCOMPARE(rowsAfter, 3);
    QCOMPARE(afterCancel, QStringList({"00041", "00042", "00043"}));
}

// At the window's first size the columns fit beside the row indicator and the
// vertical scroll bar, as the register's do.
void TestBookingList::columnsFitTheWindow()
{
    QStringList many;
    // Sixty more bookings for place 2, numbered 100 to 159 to stay clear of its existing 41 to 43,
    // make the list long enough to need a vertical scroll bar.
    for (int i = 0; i < 60; ++i)
        many << QStringLiteral("(%1, 2, 1)").arg(100 + i);
    QVERIFY(m_store->exec(QStringLiteral("INSERT INTO foglalas (foglalaz, ugyfel, foglalo) VALUES ") + many.join(',')));
    int overflow = -1;
    bool vertical = false;
    runList(2, [&](QDialog *list) {
        auto *grid = list->findChild<DataGrid *>(QStringLiteral("grid"));
        // Lets pending layout work finish first, since the scroll bars are only meaningful once
        // the window has its real size.
        QCoreApplication::processEvents();
        vertical = grid->verticalScrollBar()->isVisible();
        overflow = grid->horizontalScrollBar()->maximum();
        press(Qt::Key_Escape);
    });
    // Checked before the overflow, because without a vertical scroll bar the columns would have
    // more room and the next check would prove too little. A horizontal maximum of 0 means there
    // is nothing to scroll to.
    QVERIFY(vertical);
    QCOMPARE(overflow, 0);
}

// A row move shows the booking's values in the strip below: each value that
// changed paints once, and nothing lays the window out again.
void TestBookingList::rowMoveRepaintsTheValuesOnce()
{
    // Counts events while it is installed on the application, where it sees those of every widget.
    // It keeps only the list window and its descendants, and returns false so that each event
    // still reaches its target.
    struct Watch : QObject
    {
        QWidget *window = nullptr;
        QStringList layouts;
        QHash<QString, int> paints;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *w = qobject_cast<QWidget *>(watched);
            if (!w || (w != window && !window->isAncestorOf(w)))
                return false;
            if (event->type() == QEvent::LayoutRequest)
                layouts << w->objectName() + QLatin1Char(':') + QString::fromLatin1(w->metaObject()->className());
            else if (event->type() == QEvent::Paint && qobject_cast<ElidedLabel *>(w))
                ++paints[w->objectName()];
            return false;
        }
    } watch;
    QString number, booker;
    runList(2, [&](QDialog *list) {
        // Clears the paints and layouts left over from opening the window, which would otherwise
        // be counted as part of the row move.
        QCoreApplication::processEvents();
        // Must be set before the filter is installed, as eventFilter calls through this pointer
        // for the first widget event it gets.
        watch.window = list;
        qApp->installEventFilter(&watch);
        press(Qt::Key_Down);
        // What a layout request posted while these run would do is done too.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Removed before Escape so that closing the list adds nothing to the counts.
        qApp->removeEventFilter(&watch);
        number = list->findChild<ElidedLabel *>(QStringLiteral("lbl_foglalaz"))->text();
        booker = list->findChild<ElidedLabel *>(QStringLiteral("lbl_foglalo_nev"))->text();
        press(Qt::Key_Escape);
    });
    QCOMPARE(number, QStringLiteral("00042"));
    QCOMPARE(booker, QStringLiteral("Kiss Zoltán"));
    QVERIFY2(watch.layouts.isEmpty(), qPrintable(watch.layouts.join(QStringLiteral(", "))));
    // value() gives 0 for a label that never painted, so this also catches a number that was not
    // redrawn. The loop below can only see labels that painted at least once.
    QCOMPARE(watch.paints.value(QStringLiteral("lbl_foglalaz")), 1);
    for (auto it = watch.paints.cbegin(); it != watch.paints.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(it.key()));
}

QTEST_MAIN(TestBookingList)
#include "tst_bookinglist.moc"
