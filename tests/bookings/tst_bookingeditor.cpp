// The booking editor, opened from a place's booking list as a user opens
// it: the defaults of a new booking, the nights, commission and balance
// worked out as fields are left, the booking number, the keys and colours,
// and a store that fails as one unit and leaves the window open.

#include "BookingTest.h"

#include "platform/EditorBehaviour.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>

using namespace lodrin;
using namespace lodrin::test;

// The fixture's inherited init and cleanup slots give each test, and each data row, its own store.
// The windows are modal, so the steps run as lambdas inside them while runList() waits. Most
// results are therefore gathered in local variables and compared after the windows have closed: a
// failed check inside a lambda would leave only that lambda, not the test.
class TestBookingEditor : public BookingFixture
{
    Q_OBJECT

private slots:

    void chargesWorkedOutOnLeaving_data();
    void chargesWorkedOutOnLeaving();
    void nightsFromThePickers_data();
    void nightsFromThePickers();
    void blankDatesOpenAsToday();
    void bookingNumberIsGlobalAndReused();
    void bookingNumberTakenMeanwhile();
    void failedStoreKeepsEditorOpen_data();
    void failedStoreKeepsEditorOpen();
    void editorKeysAndColours();
    void occupancyWarningAsked_data();
    void occupancyWarningAsked();
};

// Each row gives what is typed, the exact amounts expected in the store and the rounded texts
// expected in the boxes.
void TestBookingEditor::chargesWorkedOutOnLeaving_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("charge");
    QTest::addColumn<QString>("deposit");
    QTest::addColumn<double>("commission");
    QTest::addColumn<double>("balance");
    QTest::addColumn<QString>("commissionShown");
    QTest::addColumn<QString>("balanceShown");

    // 12 345 × 7.5 / 100 = 925.875, which the box shows as 926 while the exact value is what gets
    // stored.
    QTest::newRow("12 345 at 7.5 %") << "7,5" << "12345" << "0" << 925.875 << 12345.0 << "926" << "12 345";
    QTest::newRow("deposit 3 000 of 10 000") << "10" << "10000" << "3000" << 1000.0 << 7000.0 << "1 000" << "7 000";
    // The balance is the charge less the deposit and may fall below zero: 10 000 − 12 500 = −2
    // 500.
    QTest::newRow("deposit above the charge") << "10" << "10000" << "12500" << 1000.0 << -2500.0 << "1 000" << "-2 500";
    // With the charge blank the commission is 10 % of 0, and the balance is 0 − 500 = −500.
    QTest::newRow("blank charge counts 0") << "10" << "" << "500" << 0.0 << -500.0 << "0" << "-500";
    QTest::newRow("blank rate counts 0") << "" << "8000" << "1000" << 0.0 << 7000.0 << "0" << "7 000";
}

void TestBookingEditor::chargesWorkedOutOnLeaving()
{
    QFETCH(QString, rate);
    QFETCH(QString, charge);
    QFETCH(QString, deposit);
    QFETCH(double, commission);
    QFETCH(double, balance);
    QFETCH(QString, commissionShown);
    QFETCH(QString, balanceShown);

    QString afterRate, shownCommission, shownBalance;
    // Place 1 starts without bookings, so the query by place further down finds just the one
    // stored here.
    runList(1, [&](QDialog *) {
        newBooking([&](QDialog *editor) {
            retype(editor, QStringLiteral("jutalek"), rate);
            press(Qt::Key_Tab);
            afterRate = shownText(editor, QStringLiteral("ossz_jut")); // not yet worked out again
            retype(editor, QStringLiteral("ossz_dij"), charge);
            press(Qt::Key_Tab);
            retype(editor, QStringLiteral("ar_fogl"), deposit);
            press(Qt::Key_Tab);
            press(Qt::Key_Tab); // past "helyszínen", which shows its display format again
            shownCommission = shownText(editor, QStringLiteral("ossz_jut"));
            shownBalance = shownText(editor, QStringLiteral("ar_helyszin"));
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        // Closes the booking list; until then runList() does not return.
        press(Qt::Key_Escape);
    });

    QCOMPARE(afterRate, QStringLiteral("0"));
    QCOMPARE(shownCommission, commissionShown);
    QCOMPARE(shownBalance, balanceShown);
    QSqlQuery q(m_store->db.connection());
    QVERIFY(q.exec(QStringLiteral("SELECT ossz_jut, ar_helyszin FROM foglalas WHERE ugyfel = 1")) && q.next());
    // Stored as computed, never rounded.
    QCOMPARE(q.value(0).toDouble(), commission);
    QCOMPARE(q.value(1).toDouble(), balance);
    // The place's totals grow by the new booking's amounts: in the first data row from 50 000 to
    // 62 345 and from 5 000 to 5 925.875. A blank charge converts to 0 and leaves the first total
    // as it was.
    QCOMPARE(totals(1), qMakePair(50000 + charge.toDouble(), 5000 + commission));
}

void TestBookingEditor::nightsFromThePickers_data()
{
    QTest::addColumn<int>("fromShift"); // days from today typed into "tól"
    QTest::addColumn<bool>("enterTo");
    QTest::addColumn<int>("toShift");   // into "ig", when it is entered
    QTest::addColumn<int>("nights");

    // Entering and leaving "ig" is enough to have the nights worked out, even if its date stays
    // the same: today to today gives 0.
    QTest::newRow("ig left unchanged") << 0 << true << 0 << 0;
    // Leaving only "tól" does not work the nights out: the new booking keeps its initial 1,
    // although the stored dates end up five days apart.
    QTest::newRow("only tól changed") << -5 << false << 0 << 1;
    QTest::newRow("three nights") << 0 << true << 3 << 3;
    // A departure before the arrival is not refused; the nights simply come out negative.
    QTest::newRow("ig before tól") << 0 << true << -2 << -2;
}

void TestBookingEditor::nightsFromThePickers()
{
    QFETCH(int, fromShift);
    QFETCH(bool, enterTo);
    QFETCH(int, toShift);
    QFETCH(int, nights);

    const QDate today = QDate::currentDate();
    QString firstFocus, nightsShown;
    runList(1, [&](QDialog *) {
        newBooking([&](QDialog *editor) {
            firstFocus = focusName();
            auto *from = editor->findChild<QDateEdit *>(QStringLiteral("dat_tol"));
            auto *to = editor->findChild<QDateEdit *>(QStringLiteral("dat_ig"));
            // The date is set directly on the widget, so the focus stays in "tól". Only the Tab
            // presses below count as leaving a field.
            from->setDate(today.addDays(fromShift));
            if (enterTo) {
                press(Qt::Key_Tab);
                to->setDate(today.addDays(toShift));
                press(Qt::Key_Tab);
            }
            nightsShown = shownText(editor, QStringLiteral("nap"));
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        press(Qt::Key_Escape);
    });

    QCOMPARE(firstFocus, QStringLiteral("dat_tol"));
    QCOMPARE(nightsShown, QString::number(nights));
    QSqlQuery q(m_store->db.connection());
    QVERIFY(q.exec(QStringLiteral("SELECT nap, dat_tol, dat_ig FROM foglalas WHERE ugyfel = 1")) && q.next());
    QCOMPARE(q.value(0).toInt(), nights);
    QCOMPARE(q.value(1).toString(), today.addDays(fromShift).toString(Qt::ISODate));
    // If "ig" was never entered, it keeps the date the editor opened with, which is today.
    QCOMPARE(q.value(2).toString(), today.addDays(enterTo ? toShift : 0).toString(Qt::ISODate));
}

// Opening a booking without dates shows today in both boxes, and OK then stores what is shown,
// even though nothing was typed.
void TestBookingEditor::blankDatesOpenAsToday()
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy. MM. dd."));
    QString fromShown, toShown;
    runList(2, [&](QDialog *) {
        press(Qt::Key_Down); // booking 42: no dates, no amounts
        onWindow(kEditor, [&](QDialog *editor) {
            fromShown = editor->findChild<QDateEdit *>(QStringLiteral("dat_tol"))->text();
            toShown = editor->findChild<QDateEdit *>(QStringLiteral("dat_ig"))->text();
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        press(Qt::Key_F2);
        press(Qt::Key_Escape);
    });
    QCOMPARE(fromShown, today);
    QCOMPARE(toShown, today);
    const QString iso = QDate::currentDate().toString(Qt::ISODate);
    // In SQL, joining with a NULL gives NULL, so this comparison fails if either of the two dates
    // was left blank.
    QCOMPARE(scalar(QStringLiteral("SELECT dat_tol || ' ' || dat_ig FROM foglalas WHERE foglalaz = 42")).toString(),
             iso + QLatin1Char(' ') + iso);
    // 12 345 + 0 + 2 000 = 14 345 and 925.875 + 0 + 200 = 1 125.875: the blank amounts of booking
    // 42 count as 0, so saving it leaves the totals alone.
    QCOMPARE(totals(2), qMakePair(14345.0, 1125.875));
}

// Opens a new booking three times: cancelled, stored and then deleted, and closed by its frame.
// The same number must come up each time, since none of the three leaves a booking behind.
void TestBookingEditor::bookingNumberIsGlobalAndReused()
{
    QStringList numbers;
    QString booker;
    auto note = [&](QDialog *editor) { numbers.append(shownText(editor, QStringLiteral("foglalaz"))); };
    runList(1, [&](QDialog *) {
        newBooking([&](QDialog *editor) {
            note(editor);
            booker = shownText(editor, QStringLiteral("foglalo_nev"));
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnMegsem")), Qt::LeftButton);
        });
        newBooking([&](QDialog *editor) {
            note(editor);
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        // Deletes the booking just stored, so 43 is the largest number again and the third editor
        // is offered 44 once more.
        press(Qt::Key_Delete, Qt::ControlModifier);
        newBooking([&](QDialog *editor) {
            note(editor);
            editor->close(); // the window frame counts as "Mégsem"
        });
        press(Qt::Key_Escape);
    });

    // 43 is the largest number of any place, not of this one.
    QCOMPARE(numbers, QStringList({"00044", "00044", "00044"}));
    QCOMPARE(booker, QStringLiteral("Kiss Zoltán"));
    // Neither the cancelled editors nor the deleted booking may leave a row, and the deletion must
    // also have taken its amounts out of the place's totals.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM foglalas WHERE ugyfel = 1")).toInt(), 0);
    QCOMPARE(totals(1), qMakePair(50000.0, 5000.0));
}

// Another desk stores a booking under the number the editor shows: OK stores
// this one under the next number, with its amounts in the place's totals,
// and says so.
void TestBookingEditor::bookingNumberTakenMeanwhile()
{
    // A second connection to the same store plays the other desk. Qt keeps its connections by name
    // across the whole program, so this one needs a name of its own.
    Database otherDesk(test::uniqueConnectionName("masik"));
    QString error;
    QVERIFY2(otherDesk.open(m_store->db.address(), &error, Database::WarmUp::No), qPrintable(error));
    QString shown;
    QStringList boxes;
    runList(1, [&](QDialog *) {
        newBooking([&](QDialog *editor) {
            shown = shownText(editor, QStringLiteral("foglalaz"));
            // The insert has to fall between the moment the editor shows its number and the press
            // of OK, which is why it runs inside the editor's lambda.
            QVERIFY(Query::exec(otherDesk, QStringLiteral("INSERT INTO foglalas (foglalaz, ugyfel) VALUES (44, 2)")));
            retype(editor, QStringLiteral("ossz_dij"), QStringLiteral("10000"));
            press(Qt::Key_Tab);
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
            boxes = shownBoxes();
        });
        press(Qt::Key_Escape);
    });
    otherDesk.close();

    QCOMPARE(shown, QStringLiteral("00044"));
    // A recorded box reads as kind, title and text joined by "|". Comparing the whole list also
    // makes sure that no second box came up.
    QCOMPARE(boxes, QStringList{QStringLiteral("Info|Üzenet|A(z) 44 foglalási számot közben egy másik munkahely "
                                               "kiadta; az új foglalás a(z) 45 foglalási számot kapta.")});
    // The other desk's booking keeps 44 and its blank charge, while the one typed here goes to
    // place 1 as 45.
    QCOMPARE(m_store->rows(QStringLiteral("SELECT foglalaz, ugyfel, ossz_dij FROM foglalas WHERE foglalaz >= 44 "
                                          "ORDER BY foglalaz")),
             (QStringList{QStringLiteral("44|2|<null>"), QStringLiteral("45|1|10000")}));
    // 50 000 + 10 000: the amount is added once, although the first number could not be used.
    QCOMPARE(totals(1).first, 60000.0);
}

void TestBookingEditor::failedStoreKeepsEditorOpen_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<Totals>("finalTotals");

    // These texts complete the trigger that makes a statement fail. Their last word must be the
    // table's name, because the test cuts it out to lift the refusal again.
    const QString placeRefused = QStringLiteral("BEFORE UPDATE ON ugyfel");
    const QString bookingRefused = QStringLiteral("BEFORE INSERT ON foglalas");
    // The new booking: 20 000 at 7.5 % = 1 500; the edited one goes from 12 345 to 20 000.
    QTest::newRow("place refused, new booking") << placeRefused << true << qMakePair(34345.0, 2625.875);
    // The totals after the retry are 14 345 + 20 000 = 34 345 and 1 125.875 + 1 500 = 2 625.875,
    // the same whichever of the two writes was refused.
    QTest::newRow("booking refused, new booking") << bookingRefused << true << qMakePair(34345.0, 2625.875);
    // An edited booking replaces its old amounts: 14 345 − 12 345 + 20 000 = 22 000 and 1 125.875
    // − 925.875 + 1 500 = 1 700.
    QTest::newRow("place refused, edited booking") << placeRefused << false << qMakePair(22000.0, 1700.0);
}

// Presses OK twice on the same typing, first with one write refused and then with it allowed. The
// first press must change nothing in the store and keep the window open; the second must store the
// booking exactly once.
void TestBookingEditor::failedStoreKeepsEditorOpen()
{
    QFETCH(QString, trigger);
    QFETCH(bool, isNew);
    QFETCH(Totals, finalTotals);

    QVERIFY(m_store->refuse(trigger));
    // Both tables are copied whole before the editor opens, so any change left over from the
    // failed store shows up, not just one in the amounts.
    const QStringList bookingsBefore = dump(QStringLiteral("foglalas"));
    const QStringList placesBefore = dump(QStringLiteral("ugyfel"));

    QStringList boxes, bookingsAfter, placesAfter;
    bool stillOpen = false, closedAfterRetry = false;
    QString chargeShown, commissionShown, placeCursorCharge;
    // The same steps serve a new booking and an edited one; only the way the editor is opened
    // differs.
    auto drive = [&](QDialog *editor) {
        retype(editor, QStringLiteral("ossz_dij"), QStringLiteral("20000"));
        press(Qt::Key_Tab);
        auto *ok = editor->findChild<QPushButton *>(QStringLiteral("btnOK"));
        QTest::mouseClick(ok, Qt::LeftButton);
        stillOpen = editor->isVisible();
        boxes = shownBoxes();
        bookingsAfter = dump(QStringLiteral("foglalas"));
        placesAfter = dump(QStringLiteral("ugyfel"));
        chargeShown = shownText(editor, QStringLiteral("ossz_dij"));
        commissionShown = shownText(editor, QStringLiteral("ossz_jut"));
        // Read from the register's own cursor, not by a query: after the failure it must still
        // show the old total, not the one that was to be stored.
        placeCursorCharge = m_places->displayText(QStringLiteral("ossz_dij"));
        // Put right, the same typing stores once.
        QVERIFY(m_store->allow(trigger.section(QLatin1Char(' '), -1)));
        // Nothing is typed again before this press, so the editor must have kept all it needs for
        // the retry.
        QTest::mouseClick(ok, Qt::LeftButton);
        closedAfterRetry = !editor->isVisible();
    };
    runList(2, [&](QDialog *) {
        if (isNew) {
            newBooking(drive);
        } else {
            onWindow(kEditor, drive);
            press(Qt::Key_F2);
        }
        press(Qt::Key_Escape);
    });

    QVERIFY(stillOpen);
    QCOMPARE(boxes.size(), 1);
    // What failed, then the engine's own message and nothing of the driver's.
    QVERIFY2(boxes.first().startsWith(QStringLiteral("Error|")), qPrintable(boxes.first()));
    // The ending is compared exactly, so text added by the database driver after the engine's
    // message would fail the test.
    QVERIFY2(boxes.first().endsWith(QStringLiteral("|A foglalás mentése nem sikerült:\nzárolt sor")), qPrintable(boxes.first()));
    QCOMPARE(bookingsAfter, bookingsBefore);
    QCOMPARE(placesAfter, placesBefore);
    QCOMPARE(chargeShown, QStringLiteral("20 000"));
    // 20 000 × 7.5 % = 1 500. Both cases share the rate: place 2 has 7.5, and so does the edited
    // booking 41.
    QCOMPARE(commissionShown, QStringLiteral("1 500"));
    QCOMPARE(placeCursorCharge, QStringLiteral("14 345"));
    QVERIFY(closedAfterRetry);
    // Place 2 starts with three bookings; a new one makes four, and an edit keeps three.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM foglalas WHERE ugyfel = 2")).toInt(), isNew ? 4 : 3);
    // Exactly one row with the new charge: a remnant of the failed attempt would make it two.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM foglalas WHERE ossz_dij = 20000")).toInt(), 1);
    QCOMPARE(totals(2), finalTotals);
}

void TestBookingEditor::editorKeysAndColours()
{
    QString title, numberShown, fromShown;
    QStringList pages, enterPath, payModes;
    bool readOnlyBold = false, noCalendar = false, openAfterEsc = false;
    QColor focusedBase, leftBase, memoBase;
    QString memoText;
    runList(1, [&](QDialog *) {
        newBooking([&](QDialog *editor) {
            title = editor->windowTitle();
            auto *tabs = editor->findChild<QTabWidget *>();
            for (int i = 0; i < tabs->count(); ++i)
                pages.append(tabs->tabText(i));
            auto *number = editor->findChild<QLineEdit *>(QStringLiteral("foglalaz"));
            auto *booker = editor->findChild<QLineEdit *>(QStringLiteral("foglalo_nev"));
            numberShown = number->text();
            // The number and the booker are display only: read-only, bold and out of reach of the
            // keyboard, so they are absent from the Enter path checked below.
            readOnlyBold = number->isReadOnly() && booker->isReadOnly() && number->font().bold() && booker->font().bold()
                           && number->focusPolicy() == Qt::NoFocus && booker->focusPolicy() == Qt::NoFocus;
            auto *from = editor->findChild<QDateEdit *>(QStringLiteral("dat_tol"));
            noCalendar = !from->calendarPopup();
            fromShown = from->text();
            auto *combo = editor->findChild<QComboBox *>(QStringLiteral("fizmod"));
            for (int i = 0; i < combo->count(); ++i)
                payModes.append(combo->itemText(i));

            // Ten presses of Enter lead from the arrival date, where a new booking starts, to
            // "ar_helyszin"; the name is noted after each step.
            for (int i = 0; i < 10; ++i) {
                press(Qt::Key_Return);
                enterPath.append(focusName());
            }
            // At this point the focus is in "ar_helyszin" and has just left "ar_fogl", so the pair
            // shows that the highlight comes with the focus and goes with it.
            focusedBase = editor->findChild<QLineEdit *>(QStringLiteral("ar_helyszin"))->palette().color(QPalette::Base);
            leftBase = editor->findChild<QLineEdit *>(QStringLiteral("ar_fogl"))->palette().color(QPalette::Base);
            // Esc closes the booking list but must leave the editor open, so that typed data is
            // not lost by one key.
            press(Qt::Key_Escape);
            openAfterEsc = editor->isVisible();

            // The memo is on the second page, which has to be in front before the memo can be
            // clicked.
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
            auto *memo = editor->findChild<QPlainTextEdit *>(QStringLiteral("megjegyzes"));
            QTest::mouseClick(memo->viewport(), Qt::LeftButton);
            // Read while the memo has the focus: unlike the single-line fields it is not
            // highlighted.
            memoBase = memo->palette().color(QPalette::Base);
            type(QStringLiteral("első"));
            // In the memo Enter starts a new line instead of moving on to the next field, which
            // the stored text with its line break confirms.
            press(Qt::Key_Return);
            type(QStringLiteral("második"));
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        press(Qt::Key_Escape);
    });

    QCOMPARE(title, QStringLiteral("Foglalás"));
    QCOMPARE(pages, QStringList({"Foglalás", "Megjegyzés"}));
    QCOMPARE(numberShown, QStringLiteral("00044"));
    QVERIFY(readOnlyBold);
    QVERIFY(noCalendar);
    QCOMPARE(fromShown, QDate::currentDate().toString(QStringLiteral("yyyy. MM. dd.")));
    QCOMPARE(payModes, QStringList({"készpénz", "átutalás"}));
    QCOMPARE(enterPath, QStringList({"dat_ig", "nap", "letszam_felnott", "letszam_gyerek", "fizmod", "jutalek", "ossz_dij",
                                     "ossz_jut", "ar_fogl", "ar_helyszin"}));
    QCOMPARE(focusedBase, EditorBehaviour::highlightColor());
    QVERIFY(leftBase != EditorBehaviour::highlightColor());
    QVERIFY(openAfterEsc);
    QVERIFY(memoBase != EditorBehaviour::highlightColor());
    QCOMPARE(scalar(QStringLiteral("SELECT megjegyzes FROM foglalas WHERE ugyfel = 1")).toString(),
             QStringLiteral("első\nmásodik"));
}

// The two rows each trigger one cause of the question: too many guests for the place, and a second
// booking by the same booker for the same nights.
void TestBookingEditor::occupancyWarningAsked_data()
{
    QTest::addColumn<QString>("capacity"); // of place 1, as stored
    QTest::addColumn<int>("otherBooker");  // of the booking already there
    QTest::addColumn<QStringList>("named"); // what the question says

    // The chooser gives the first booker by name: Kiss Zoltán (1). The new
    // booking stays one night, 11 days from today, inside the other one.
    const auto shown = [](int days) { return QDate::currentDate().addDays(days).toString(QStringLiteral("yyyy. MM. dd.")); };
    // On the shared night the 2 guests already booked and the 2 typed in the test make 4, one
    // above the capacity of 3. The other booking has a different booker, so only the capacity is
    // at issue.
    QTest::newRow("above capacity") << QStringLiteral("3") << 2
                                    << QStringList{QStringLiteral("férőhelye 3 fő"),
                                                   shown(11) + QStringLiteral(" éjszakája: 4 fő")};
    // With the capacity blank there is no limit to exceed, so only the repeated booker can raise
    // the question; it names the earlier booking with its number, dates and guests.
    QTest::newRow("same booker, capacity unknown")
        << QStringLiteral("NULL") << 1
        << QStringList{QStringLiteral("„Kiss Zoltán” ezekre az éjszakákra már foglalt"),
                       QStringLiteral("00090. sz. foglalás: %1 – %2, 2 fő").arg(shown(10), shown(13))};
}

// No keeps the editor open with what was typed and stores nothing; Yes
// stores the booking as typed.
void TestBookingEditor::occupancyWarningAsked()
{
    QFETCH(QString, capacity);
    QFETCH(int, otherBooker);
    QFETCH(QStringList, named);

    const QDate arrival = QDate::currentDate().addDays(10);
    // The capacity is put into the statement as text, which is how the word NULL in the data
    // becomes a blank field.
    QVERIFY(m_store->exec(QStringLiteral("UPDATE ugyfel SET letszam = %1 WHERE ugyfel = 1").arg(capacity)));
    // The booking already there covers the nights that begin 10, 11 and 12 days from today.
    QVERIFY(m_store->exec(QStringLiteral("INSERT INTO foglalas (foglalaz, ugyfel, foglalo, dat_tol, dat_ig, nap, "
                                         "letszam_felnott, letszam_gyerek) VALUES (90, 1, %1, '%2', '%3', 3, 2, 0)")
                              .arg(otherBooker)
                              .arg(arrival.toString(Qt::ISODate), arrival.addDays(3).toString(Qt::ISODate))));
    QStringList afterNo, afterYes;
    bool openAfterNo = false, closedAfterYes = false;
    QString adultsAfterNo, toAfterNo;
    // Starts at −1, so that a run in which the steps never took place cannot pass for a count.
    int storedAfterNo = -1;
    runList(1, [&](QDialog *) {
        newBooking([&](QDialog *editor) {
            // Arrival on day 11 and departure on day 12 put the new booking's single night in the
            // middle of the other one.
            editor->findChild<QDateEdit *>(QStringLiteral("dat_tol"))->setDate(arrival.addDays(1));
            press(Qt::Key_Tab);
            editor->findChild<QDateEdit *>(QStringLiteral("dat_ig"))->setDate(arrival.addDays(2));
            press(Qt::Key_Tab);
            retype(editor, QStringLiteral("letszam_felnott"), QStringLiteral("2"));
            press(Qt::Key_Tab);
            auto *ok = editor->findChild<QPushButton *>(QStringLiteral("btnOK"));
            // The answer has to be queued before the click, because the question comes up and is
            // answered while OK is being handled.
            DialogSeam::queueAnswer(false);
            QTest::mouseClick(ok, Qt::LeftButton);
            afterNo = shownBoxes();
            openAfterNo = editor->isVisible();
            adultsAfterNo = shownText(editor, QStringLiteral("letszam_felnott"));
            toAfterNo = editor->findChild<QDateEdit *>(QStringLiteral("dat_ig"))->text();
            // Counted while the editor is still open, between No and Yes, since the second OK
            // changes the number.
            storedAfterNo = scalar(QStringLiteral("SELECT COUNT(*) FROM foglalas WHERE ugyfel = 1")).toInt();
            DialogSeam::queueAnswer(true);
            QTest::mouseClick(ok, Qt::LeftButton);
            afterYes = shownBoxes();
            closedAfterYes = !editor->isVisible();
        });
        press(Qt::Key_Escape);
    });

    QCOMPARE(afterNo.size(), 1);
    QVERIFY2(afterNo.first().startsWith(QStringLiteral("Question|Foglaltság|")), qPrintable(afterNo.first()));
    // Only the telling parts of the question are looked for, so its remaining wording can change
    // without breaking the test.
    for (const QString &part : std::as_const(named))
        QVERIFY2(afterNo.first().contains(part), qPrintable(afterNo.first()));
    QVERIFY(openAfterNo);
    QCOMPARE(adultsAfterNo, QStringLiteral("2"));
    QCOMPARE(toAfterNo, arrival.addDays(2).toString(QStringLiteral("yyyy. MM. dd.")));
    // The one booking is number 90, inserted by the test itself; No has added nothing.
    QCOMPARE(storedAfterNo, 1);

    // The second OK asks the very same question again: an earlier No is not remembered, and the
    // typed data has not changed in between.
    QCOMPARE(afterYes, afterNo);
    QVERIFY(closedAfterYes);
    // Booking 90 is left out, so what remains must be the new booking alone, with the booker,
    // dates and adults as entered.
    QCOMPARE(m_store->rows(QStringLiteral("SELECT foglalo, dat_tol, dat_ig, letszam_felnott FROM foglalas "
                                          "WHERE ugyfel = 1 AND foglalaz <> 90")),
             QStringList{QStringLiteral("1|%1|%2|2").arg(arrival.addDays(1).toString(Qt::ISODate),
                                                         arrival.addDays(2).toString(Qt::ISODate))});
}

QTEST_MAIN(TestBookingEditor)
#include "tst_bookingeditor.moc"
