// The login window driven as a user would: typing into its boxes, pressing
// its buttons and keys. Message boxes and the password prompts are answered
// through the dialog seam. Each test has a fresh data folder with the user
// "teszt". Passwords are only ever compared as booleans.

#include "users/LoginWindow.h"

#include "platform/Dialogs.h"
#include "platform/EditorBehaviour.h"
#include "common/GuiTest.h"
#include "datastore/Password.h"
#include "common/SeamGuard.h"
#include "common/StoreLock.h"
#include "common/TestStore.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace lodrin;
using lodrin::test::shownBoxes;
using lodrin::test::TestStore;
using lodrin::test::typeChar;

namespace {

// Checks the login window from three sides after each action: the window's own state, the boxes
// recorded by the dialog seam, and the rows of naplo and felhasznalo in the store. init() builds a
// store and opens a window on it, cleanup() takes both down, and attempt() types a name and
// password and presses OK. shownBoxes() empties the record as it reads it, so each call covers
// what was shown since the last one. Answers to prompts must be queued before the click, because
// the prompts run inside it.
const QString kInvalid = QStringLiteral("Error|Hiba|Érvénytelen felhasználó, vagy jelszó");
// Recorded boxes read as kind, title and text joined by bars, so one string compares all three.
const QString kFirstPrompt = QStringLiteral("Input|Jelszó megadása|Add meg az új jelszót");
const QString kSecondPrompt = QStringLiteral("Input|Megerősítés|Add újra az új jelszót");

// One row of the log table naplo; sikeres is "I" for a login and "N" for a refused attempt.
struct LogRow
{
    QString user;
    QDateTime datum;
    QString sikeres;
};

// Gives null when no child has both this object name and this type, so renaming a widget in the
// window breaks the tests that look it up.
template<typename T>
T *child(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

// Replaces the text of a box by typing, as a user does.
void typeInto(QLineEdit *box, const QString &text)
{
    // The click gives the box the focus, and Ctrl+A with Backspace clears what an earlier attempt
    // left. With an empty text nothing is typed after that and the box stays empty.
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    for (const QChar ch : text)
        typeChar(box, ch);
}

// A time logged without milliseconds would otherwise lie before a start taken in the same second:
// 10:00:05.700 is cut to 10:00:05.000, so a row stamped 10:00:05 still counts as later or equal.
QDateTime nowToTheSecond()
{
    QDateTime t = QDateTime::currentDateTime();
    return t.addMSecs(-t.time().msec());
}

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowAsShown();
    void credentialCheck_data();
    void credentialCheck();
    void logsEveryAttempt();
    void closingWithoutLoginRejects_data();
    void closingWithoutLoginRejects();
    void passwordChange_data();
    void passwordChange();
    void changedPasswordReplacesOld();
    void changePromptHidesTyping();
    void noLoginWithoutLog_data();
    void noLoginWithoutLog();
    void enterMovesFocusInTabOrder();
    void focusedBoxIsHighlighted();
    void unreadableUsersAreNoWrongPassword();

private:
    std::unique_ptr<Tfrm_Login> openWindow();
    bool showWindow();
    // Types both boxes of `window` and presses OK.
    void attempt(Tfrm_Login *window, const QString &user, const QString &password);
    QList<LogRow> logRows();
    QMap<QString, QString> storedPasswords();

    // Declared before the window, so the window, which works on this store's database, is
    // destroyed first.
    std::unique_ptr<TestStore> m_store;
    std::unique_ptr<Tfrm_Login> m_window;
    // Both boxes belong to m_window and go with it; showWindow() looks them up again for each new
    // window.
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
};

// When a check in here fails, the test function is not run, so the tests may use the store and
// both boxes without checking them again.
void TestLogin::init()
{
    // Switched on before the window exists, so a box raised while it opens is recorded instead of
    // waiting for a user.
    DialogSeam::activate();
    m_store = std::make_unique<TestStore>();
    QVERIFY(m_store->isValid());
    QVERIFY(showWindow());
    QCOMPARE(shownBoxes(), QStringList());
}

// Replaces the current window, so a test can add rows to the store first and then start over. On
// false the box pointers have not been renewed and must not be used.
bool TestLogin::showWindow()
{
    // The old window goes before the new one is built, so the two do not compete for activation.
    m_window.reset();
    m_window = openWindow();
    if (!m_window)
        return false;
    m_user = child<QLineEdit>(m_window.get(), "edtFelhasznalo");
    m_password = child<QLineEdit>(m_window.get(), "edtJelszo");
    return m_user && m_password;
}

void TestLogin::cleanup()
{
    // The window goes before the store it uses, and the seams stay on until both are gone.
    m_window.reset();
    m_store.reset();
    test::switchSeamsOff();
}

// The window belongs to the caller, which lets a test open a second one beside m_window. Null
// means that it did not become active in time.
std::unique_ptr<Tfrm_Login> TestLogin::openWindow()
{
    auto window = std::make_unique<Tfrm_Login>(m_store->db);
    window->show();
    // QApplication::focusWidget() and the focus tests depend on an active window, so showing it is
    // not enough.
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    return window;
}

void TestLogin::attempt(Tfrm_Login *window, const QString &user, const QString &password)
{
    // The boxes are looked up in the window passed in, not taken from m_user and m_password,
    // because credentialCheck() also passes a second window. The outcome is left for the caller to
    // read.
    typeInto(child<QLineEdit>(window, "edtFelhasznalo"), user);
    typeInto(child<QLineEdit>(window, "edtJelszo"), password);
    QTest::mouseClick(child<QPushButton>(window, "btnOK"), Qt::LeftButton);
}

// Rows come in key order, which the tests take as the order of the attempts. A query that fails
// gives an empty list, just as an empty log does.
QList<LogRow> TestLogin::logRows()
{
    QList<LogRow> rows;
    QSqlQuery q(m_store->db.connection());
    if (!q.exec(QStringLiteral("SELECT felhasznalo, datum, sikeres FROM naplo ORDER BY naplo")))
        return rows;
    while (q.next())
        rows.append({q.value(0).toString(), QDateTime::fromString(q.value(1).toString(), Qt::ISODate),
                     q.value(2).toString()});
    return rows;
}

// A snapshot by user name, taken before and after an action to show which stored passwords it
// changed.
QMap<QString, QString> TestLogin::storedPasswords()
{
    QMap<QString, QString> out;
    QSqlQuery q(m_store->db.connection());
    q.exec(QStringLiteral("SELECT felhasznalo, jelszo FROM felhasznalo"));
    while (q.next())
        out.insert(q.value(0).toString(), q.value(1).toString());
    return out;
}

void TestLogin::windowAsShown()
{
    QCOMPARE(m_window->objectName(), QStringLiteral("frm_Login"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Belépés azonosítás"));
    QStringList labels;
    // The buddy ties a label to its box, so this also checks that each caption belongs to the
    // right one. Sorting makes the order of the children irrelevant.
    for (QLabel *label : m_window->findChildren<QLabel *>())
        if (label->buddy() == m_user || label->buddy() == m_password)
            labels.append(label->buddy()->objectName() + QLatin1Char('=') + label->text());
    labels.sort();
    QCOMPARE(labels, QStringList({"edtFelhasznalo=Felhasználó", "edtJelszo=Jelszó"}));
    QCOMPARE(child<QPushButton>(m_window.get(), "btnOK")->text(), QStringLiteral("OK"));
    QCOMPARE(child<QPushButton>(m_window.get(), "btnUjJelszo")->text(), QStringLiteral("Új jelszó"));
    QCOMPARE(child<QPushButton>(m_window.get(), "btnMegsem")->text(), QStringLiteral("Mégsem"));

    // Equal limits mean that the window cannot be resized.
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    const QPoint offCentre =
        m_window->frameGeometry().center() - m_window->screen()->availableGeometry().center();
    // One pixel of play, since halving an odd width or height has to round.
    QVERIFY2(offCentre.manhattanLength() <= 1, "the window is not centred on the desktop");

    typeInto(m_password, QStringLiteral("abc"));
    // displayText() is what the box paints, so three letters typed must give three stars. The
    // masking character comes from the style in use.
    QCOMPARE(m_password->displayText(), QStringLiteral("***"));
}

void TestLogin::credentialCheck_data()
{
    // Statements run before the window opens; empty when the store's own user is enough.
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("loggedIn");
    // True when the login is expected to replace the stored password with a hash.
    QTest::addColumn<bool>("upgraded");

    const QString pw = TestStore::kPassword;
    // This row holds its password as readable text, unlike the accented one below, which is stored
    // through password::hash().
    const QString legacy = QStringLiteral("INSERT INTO felhasznalo (felhasznalo, jelszo) VALUES ('regi', 'Régi42')");
    QTest::newRow("exact name and password") << QStringList() << "teszt" << pw << true << false;
    // Names match exactly: neither case nor a trailing space is forgiven.
    QTest::newRow("name in other case") << QStringList() << "Teszt" << pw << false << false;
    QTest::newRow("name with a trailing space") << QStringList() << "teszt " << pw << false << false;
    QTest::newRow("password in other case") << QStringList() << "teszt" << pw.toLower() << false << false;
    QTest::newRow("empty password box") << QStringList() << "teszt" << "" << false << false;
    QTest::newRow("empty user box") << QStringList() << "" << pw << false << false;
    QTest::newRow("accented name")
        << QStringList(QStringLiteral("INSERT INTO felhasznalo (felhasznalo, jelszo) VALUES ('Ödön', '%1')")
                           .arg(password::hash(QStringLiteral("ödön7"))))
        << "Ödön" << "ödön7" << true << false;
    // An account without a stored password lets no one in. Plain equality would accept an empty
    // box against '', so the empty and the NULL case are each tried with nothing typed, and ''
    // with text as well.
    QTest::newRow("empty stored password, empty typed")
        << QStringList("INSERT INTO felhasznalo (felhasznalo, jelszo) VALUES ('ures', '')") << "ures" << ""
        << false << false;
    QTest::newRow("blank stored password, empty typed")
        << QStringList("INSERT INTO felhasznalo (felhasznalo, jelszo) VALUES ('ures', NULL)") << "ures" << ""
        << false << false;
    QTest::newRow("empty stored password, text typed")
        << QStringList("INSERT INTO felhasznalo (felhasznalo, jelszo) VALUES ('ures', '')") << "ures" << "x"
        << false << false;
    QTest::newRow("readable old password") << QStringList(legacy) << "regi" << "Régi42" << true << true;
    // A failed match must leave the readable password as it was, hence no upgrade here.
    QTest::newRow("readable old password in other case")
        << QStringList(legacy) << "regi" << "régi42" << false << false;
}

void TestLogin::credentialCheck()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, loggedIn);
    QFETCH(bool, upgraded);
    if (!setup.isEmpty()) {
        // The rows are there before the window opens, as at a real start.
        QVERIFY(m_store->exec(setup));
        QVERIFY(showWindow());
    }
    // Taken after the setup rows are in, so that only the attempt can make a difference.
    const QMap<QString, QString> before = storedPasswords();

    attempt(m_window.get(), user, password);

    QCOMPARE(m_window->result() == QDialog::Accepted, loggedIn);
    QCOMPARE(m_window->isLoggedIn(), loggedIn);
    // Who logged in is what the register is handed: empty after a failure.
    QCOMPARE(m_window->user(), loggedIn ? user : QString());
    QCOMPARE(m_window->isVisible(), !loggedIn);
    QCOMPARE(shownBoxes(), loggedIn ? QStringList() : QStringList(kInvalid));
    const QList<LogRow> log = logRows();
    // One attempt makes exactly one row, under the name as typed, even when that name is empty or
    // unknown.
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].user, user);
    QCOMPARE(log[0].sikeres, loggedIn ? QStringLiteral("I") : QStringLiteral("N"));

    // Only an old readable password that matched is stored again, hashed.
    QMap<QString, QString> after = storedPasswords();
    // The new hash is checked by itself, then the old value is put back into the copy. The
    // comparison of the whole maps thus still covers every other user, and in the rows without an
    // upgrade this user too.
    if (upgraded) {
        QVERIFY(after.value(user).startsWith(QLatin1String("$argon2")));
        QVERIFY(password::verify(after.value(user), password) == password::Check::Match);
        after[user] = before.value(user);
    }
    QVERIFY2(after == before, "a stored password changed");

    // A second login with the same password shows that the stored value still works, which matters
    // most after it has been hashed.
    if (loggedIn) {
        auto again = openWindow();
        QVERIFY(again);
        attempt(again.get(), user, password);
        QCOMPARE(again->result(), int(QDialog::Accepted));
    }
}

void TestLogin::logsEveryAttempt()
{
    const QDateTime start = nowToTheSecond();
    // An unknown name, a wrong password and two empty boxes: all three get the same message, which
    // does not tell which part was wrong.
    const QList<QPair<QString, QString>> attempts = {{QStringLiteral("nincs"), TestStore::kPassword},
                                                     {QStringLiteral("teszt"), QStringLiteral("rossz")},
                                                     {QString(), QString()}};
    for (const auto &[user, password] : attempts) {
        attempt(m_window.get(), user, password);
        QCOMPARE(shownBoxes(), QStringList(kInvalid));
        QVERIFY(m_window->isVisible());
        // The boxes stay as typed for the next try.
        QCOMPARE(m_user->text(), user);
        QVERIFY(m_password->text() == password);
    }
    attempt(m_window.get(), QStringLiteral("teszt"), TestStore::kPassword);
    QCOMPARE(m_window->result(), int(QDialog::Accepted));
    // Kept with its milliseconds, since as an upper limit a later time does no harm.
    const QDateTime end = QDateTime::currentDateTime();

    const QList<LogRow> log = logRows();
    QStringList users, outcomes;
    for (const LogRow &row : log) {
        users.append(row.user);
        outcomes.append(row.sikeres);
    }
    // The order matters as well: three refusals, the third with an empty name, then the login.
    QCOMPARE(users, QStringList({"nincs", "teszt", "", "teszt"}));
    QCOMPARE(outcomes, QStringList({"N", "N", "N", "I"}));
    QDateTime previous = start;
    for (const LogRow &row : log) {
        QVERIFY(row.datum.isValid());
        // Equal times are allowed, as several attempts can fall within one second; only going
        // backwards fails.
        QVERIFY(row.datum >= previous);
        QVERIFY(row.datum <= end);
        previous = row.datum;
    }
}

void TestLogin::closingWithoutLoginRejects_data()
{
    // Names the way of closing; the test body turns it into a click, a key or a close().
    QTest::addColumn<QString>("how");
    QTest::newRow("Mégsem") << "button";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("title bar") << "close";
}

void TestLogin::closingWithoutLoginRejects()
{
    QFETCH(QString, how);
    attempt(m_window.get(), QStringLiteral("teszt"), QStringLiteral("rossz"));
    attempt(m_window.get(), QStringLiteral("senki"), TestStore::kPassword);
    // Takes the two refusal messages off the record, so the check after closing sees only what
    // closing itself shows.
    shownBoxes();

    if (how == QLatin1String("button"))
        QTest::mouseClick(child<QPushButton>(m_window.get(), "btnMegsem"), Qt::LeftButton);
    else if (how == QLatin1String("esc"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else
        m_window->close();

    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_window->result(), int(QDialog::Rejected));
    QVERIFY(!m_window->isLoggedIn());
    QCOMPARE(shownBoxes(), QStringList());
    const QList<LogRow> log = logRows();
    QCOMPARE(log.size(), 2);
    // Both rows are the refused attempts from above; closing adds none of its own.
    QCOMPARE(log[0].sikeres + log[1].sikeres, QStringLiteral("NN"));
}

void TestLogin::passwordChange_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("answers"); // the prompts past these are cancelled
    // All boxes expected, in order, with the prompts themselves among them.
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("changed");

    const QString pw = TestStore::kPassword;
    const QStringList prompts{kFirstPrompt, kSecondPrompt};
    // For the cases that get through both prompts and end in one more box.
    auto promptsThen = [&](const QString &box) { return prompts + QStringList(box); };
    const QString mismatch = QStringLiteral("Error|Hiba|A megadott jelszavak nem egyezőek");
    // The current password is checked first: neither prompt appears, although answers are queued.
    QTest::newRow("wrong current password")
        << "rossz" << QStringList({"Uj-1", "Uj-1"}) << QStringList(kInvalid) << false;
    QTest::newRow("first prompt cancelled") << pw << QStringList() << QStringList(kFirstPrompt) << false;
    QTest::newRow("second prompt cancelled") << pw << QStringList("Uj-1") << prompts << false;
    QTest::newRow("entries differ in case") << pw << QStringList({"Uj-1", "uj-1"}) << promptsThen(mismatch) << false;
    // One empty entry counts as a mismatch, because the two are compared before emptiness is
    // looked at. Only two empty entries, which do match, reach the message about missing data in
    // the next row.
    QTest::newRow("first entry empty") << pw << QStringList({"", "Uj-1"}) << promptsThen(mismatch) << false;
    QTest::newRow("both entries empty")
        << pw << QStringList({"", ""}) << promptsThen(QStringLiteral("Error|Hiba|Hiányos adat megadás")) << false;
    QTest::newRow("changed") << pw << QStringList({"Új-jelszó9", "Új-jelszó9"})
                             << promptsThen(QStringLiteral("Info|Üzenet|Jelszó változtatás kész.")) << true;
}

void TestLogin::passwordChange()
{
    QFETCH(QString, current);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, boxes);
    QFETCH(bool, changed);
    // Queued before the click, as both prompts are answered while it is still being handled.
    for (const QString &a : answers)
        DialogSeam::queueInput(a);
    const QString before = storedPasswords().value(QStringLiteral("teszt"));

    typeInto(m_user, QStringLiteral("teszt"));
    typeInto(m_password, current);
    QTest::mouseClick(child<QPushButton>(m_window.get(), "btnUjJelszo"), Qt::LeftButton);

    QCOMPARE(shownBoxes(), boxes);
    const QString after = storedPasswords().value(QStringLiteral("teszt"));
    // Comparing the stored text is enough to see a change; that it is the right one is for
    // verify() to say.
    QCOMPARE(after != before, changed);
    if (changed)
        QVERIFY(password::verify(after, answers.first()) == password::Check::Match);
    // The change neither logs in nor logs anything, and leaves the boxes alone.
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->isLoggedIn());
    QCOMPARE(logRows().size(), 0);
    QCOMPARE(m_user->text(), QStringLiteral("teszt"));
    QVERIFY(m_password->text() == current);
}

void TestLogin::changedPasswordReplacesOld()
{
    // Queued twice, once for the new password and once for its confirmation.
    const QString fresh = QStringLiteral("Uj-jelszo9");
    DialogSeam::queueInput(fresh);
    DialogSeam::queueInput(fresh);
    typeInto(m_user, QStringLiteral("teszt"));
    typeInto(m_password, TestStore::kPassword);
    QTest::mouseClick(child<QPushButton>(m_window.get(), "btnUjJelszo"), Qt::LeftButton);
    // Clears the two prompts and the final message from the record before the login attempts are
    // checked.
    shownBoxes();

    // The old password is still in the box.
    QTest::mouseClick(child<QPushButton>(m_window.get(), "btnOK"), Qt::LeftButton);
    QCOMPARE(shownBoxes(), QStringList(kInvalid));
    QVERIFY(m_window->isVisible());

    typeInto(m_password, fresh);
    QTest::mouseClick(child<QPushButton>(m_window.get(), "btnOK"), Qt::LeftButton);
    QCOMPARE(shownBoxes(), QStringList());
    QCOMPARE(m_window->result(), int(QDialog::Accepted));
    const QList<LogRow> log = logRows();
    QCOMPARE(log.size(), 2);
    // The old password was refused and the new one accepted; the change itself left no row between
    // them.
    QCOMPARE(log[0].sikeres + log[1].sikeres, QStringLiteral("NI"));
}

void TestLogin::changePromptHidesTyping()
{
    typeInto(m_user, QStringLiteral("teszt"));
    typeInto(m_password, TestStore::kPassword);
    // The real prompt this time: see how it takes the text, then cancel it.
    DialogSeam::deactivate();
    QObject scope; // ends any answer still queued when the test returns
    int prompts = 0;
    // Both start true and can only turn false, so one prompt that shows its text or comes
    // prefilled is enough to fail.
    bool hidden = true, empty = true;
    // A std::function, since the lambda has to name itself to be scheduled again.
    std::function<void()> answer = [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        // Ends the chain: after the one expected prompt is cancelled, the next call finds no modal
        // window and schedules nothing, which leaves prompts at 1. A further box would be counted
        // and make it 2.
        if (!dialog)
            return;
        ++prompts;
        auto *edit = dialog->findChild<QLineEdit *>();
        hidden = hidden && edit && edit->echoMode() == QLineEdit::Password;
        empty = empty && edit && edit->text().isEmpty();
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTimer::singleShot(0, &scope, answer); // in case anything more is asked
    };
    QTimer::singleShot(0, &scope, answer);
    QTest::mouseClick(child<QPushButton>(m_window.get(), "btnUjJelszo"), Qt::LeftButton);
    // Lets a call still waiting in the queue run before the count is read.
    QCoreApplication::processEvents();

    // One prompt, cancelled: nothing further was asked and nothing stored.
    QCOMPARE(prompts, 1);
    QVERIFY(hidden);
    QVERIFY(empty);
    QVERIFY(password::verify(storedPasswords().value(QStringLiteral("teszt")), TestStore::kPassword)
            == password::Check::Match);
}

void TestLogin::noLoginWithoutLog_data()
{
    QTest::addColumn<bool>("refused"); // else missing
    // A piece of the engine's message: the missing table's name, or the text of the refused
    // insert.
    QTest::addColumn<QString>("engineText");
    QTest::newRow("log table missing") << false << "naplo";
    QTest::newRow("log row refused") << true << "zárolt sor";
}

void TestLogin::noLoginWithoutLog()
{
    QFETCH(bool, refused);
    QFETCH(QString, engineText);
    // Done after init() has opened the window, so only the attempt meets the broken log.
    QVERIFY(refused ? m_store->refuse(QStringLiteral("BEFORE INSERT ON naplo")) : m_store->exec(QStringLiteral("DROP TABLE naplo")));

    // Name and password are right, so nothing but the failed log entry can keep the user out.
    attempt(m_window.get(), QStringLiteral("teszt"), TestStore::kPassword);

    // The general error report carries the store's message, and no one gets in.
    const QList<DialogSeam::Shown> shown = DialogSeam::takeShown();
    // The raw records are read here because only part of the text is known beforehand.
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0].kind == DialogSeam::Kind::Error);
    QVERIFY2(shown[0].text.contains(engineText), qPrintable(shown[0].text));
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->result() != QDialog::Accepted);
    QVERIFY(!m_window->isLoggedIn());
}

void TestLogin::enterMovesFocusInTabOrder()
{
    // Valid entries in both boxes give the later checks their weight: had Enter pressed OK, the
    // window would have closed and a row been logged.
    typeInto(m_user, QStringLiteral("teszt"));
    typeInto(m_password, TestStore::kPassword);
    m_user->setFocus();
    QStringList visited;
    for (int i = 0; i < 4; ++i) {
        // The key goes to whichever widget has the focus now, so each round starts where the last
        // one ended: from the user box through the password box and OK to the two other buttons.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        visited.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(visited, QStringList({"edtJelszo", "btnOK", "btnUjJelszo", "btnMegsem"}));
    // Enter on the buttons pressed none of them.
    QVERIFY(m_window->isVisible());
    QCOMPARE(logRows().size(), 0);
    QCOMPARE(m_user->text(), QStringLiteral("teszt"));
}

void TestLogin::focusedBoxIsHighlighted()
{
    const QColor highlight = EditorBehaviour::highlightColor();
    const QColor normal = QApplication::palette(m_user).color(QPalette::Base);
    // If the two colours were the same, the comparisons below would prove nothing.
    QVERIFY(normal != highlight);
    // Reads the box's own palette afresh on each call, as the highlight is set there and changes
    // with the focus.
    auto base = [](QLineEdit *box) { return box->palette().color(QPalette::Base); };

    // The user box has the focus when the window opens.
    QCOMPARE(QApplication::focusWidget(), m_user);
    QCOMPARE(base(m_user), highlight);
    QCOMPARE(base(m_password), normal);

    QTest::keyClick(m_user, Qt::Key_Tab);
    QCOMPARE(base(m_user), normal);
    QCOMPARE(base(m_password), highlight);

    // The focus moves on to a button, so the password box must lose its highlight as well.
    QTest::keyClick(m_password, Qt::Key_Tab);
    QCOMPARE(base(m_password), normal);
}

// The users that cannot be read say so with the engine's message, not as a
// wrong name or password; the window stays, and the store back, it logs in.
void TestLogin::unreadableUsersAreNoWrongPassword()
{
    // Typed before the store is locked, and still in the boxes for the login at the end.
    typeInto(m_user, QStringLiteral("teszt"));
    typeInto(m_password, TestStore::kPassword);
    {
        // Holds the store only within this block; at its end the lock is gone and the users can be
        // read again.
        test::StoreLock lock(*m_store);
        QVERIFY(lock.isLocked());
        // The password change reads the users but writes no log row, so the error shown can only
        // come from the reading.
        QTest::mouseClick(child<QPushButton>(m_window.get(), "btnUjJelszo"), Qt::LeftButton);
        const QStringList boxes = shownBoxes();
        QCOMPARE(boxes.size(), 1);
        // The window's own heading comes first and the engine's message last; checking both ends
        // tells this box from the one for a wrong password.
        QVERIFY2(boxes.first().startsWith(QStringLiteral("Error|Hiba|A keresés nem sikerült:\n"))
                     && boxes.first().endsWith(test::StoreLock::waitedInVain()),
                 qPrintable(boxes.first()));
    }
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->isLoggedIn());
    // Only OK is pressed: the failed reading left the boxes and the window fit for another try.
    QTest::mouseClick(child<QPushButton>(m_window.get(), "btnOK"), Qt::LeftButton);
    QCOMPARE(shownBoxes(), QStringList());
    QVERIFY(m_window->isLoggedIn());
}

// Supplies main() with the application object that the windows need, and runs the private slots as
// tests; the _data slots only feed the tests they are named after.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
