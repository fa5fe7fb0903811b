// The bookers register through TorzsFoglaloNyit, driven as a user drives it:
// the list in order of entry with its find box, and the booker editor with
// its two pages and the city filled from the postcode.

#include "masterdata/BookersRegister.h"
#include "common/GuiTest.h"
#include "common/SeamGuard.h"
#include "common/TestStore.h"

#include "datastore/Beall.h"
#include "platform/EditorBehaviour.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>

#include <memory>

using namespace lodrin;
using namespace lodrin::test;

// Each test scripts its windows first and opens them last. driveModal takes a script for the next
// modal window, then TorzsFoglaloNyit blocks until that script has closed the list. The scripts
// write what they see into locals captured by reference, and the comparisons run after the routine
// has returned, because a failed check inside a script would leave just the lambda and not the
// test.
class TestBookers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void findFollowsOrderOfEntry();
    void postcodeFillsCity_data();
    void postcodeFillsCity();
    void newBookerThroughBothPages();

private:
    QVariant stored(int key, const QString &field);

    std::unique_ptr<TestStore> m_store;
};

// Runs before each test function and each data row, so a test may change or delete rows freely. A
// failed QVERIFY here makes Qt Test skip the test function itself.
void TestBookers::init()
{
    DialogSeam::activate();
    // The "default city" rows of postcodeFillsCity_data rest on this value: Budapest in the city
    // field gives way to the city of the postcode, Szeged does not.
    Beall().AlapVaros = QStringLiteral("Budapest");
    m_store = std::make_unique<TestStore>();
    QVERIFY(m_store->isValid());
    // Keys follow the order of entry, which differs from name order (Albert Ede, Kis Anna, Kiss
    // Zoltán), so the tests can tell the two apart. Booker 2 has no address, which leaves it free
    // for the postcode test. The highest key is 3, so the next new booker is 4.
    QVERIFY(m_store->exec({
        QStringLiteral("INSERT INTO foglalo (foglalo, foglalo_nev, cim_irsz, cim_varos, telefon) "
                       "VALUES (1, 'Kiss Zoltán', '7400', 'Kaposvár', '82/123-456')"),
        QStringLiteral("INSERT INTO foglalo (foglalo, foglalo_nev) VALUES (2, 'Kis Anna')"),
        QStringLiteral("INSERT INTO foglalo (foglalo, foglalo_nev) VALUES (3, 'Albert Ede')"),
        QStringLiteral("INSERT INTO irsz (irsz, varos) VALUES ('8630', 'Balatonboglár')"),
        QStringLiteral("INSERT INTO irsz (irsz, varos) VALUES ('1011', 'Budapest')"),
    }));
}

// Qt Test calls this after a failed test too, so no store or seam setting carries over to the next
// one.
void TestBookers::cleanup()
{
    m_store.reset();
    switchSeamsOff();
}

// The field name is put into the SQL text because a bound parameter cannot stand for a column. A
// missing row, a failed query and a stored NULL all read as an empty string through toString().
QVariant TestBookers::stored(int key, const QString &field)
{
    QSqlQuery q(m_store->db.connection());
    q.prepare(QStringLiteral("SELECT %1 FROM foglalo WHERE foglalo = ?").arg(field));
    q.addBindValue(key);
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

void TestBookers::findFollowsOrderOfEntry()
{
    QString title, found, refined;
    QStringList columns, rows, firstRow;
    driveModal([&](QDialog *list) {
        title = list->windowTitle();
        columns = columnTitles(list);
        rows = shownRows(list);
        // With -1 as the initial key the list stands on its first row, Kiss Zoltán. Fields that
        // were never filled, such as the street and the mobile number, must read as empty text.
        for (int c = 0; c < 7; ++c)
            firstRow.append(currentText(list, c));
        // "Kis Anna" comes first by name; "Kiss Zoltán" was entered first.
        type(QStringLiteral("kis"));
        found = currentText(list);
        // The find box still has the focus, so this extends the search to "kis a". Kiss Zoltán no
        // longer fits and the grid must move on to Kis Anna.
        type(QStringLiteral(" a"));
        refined = currentText(list);
        press(Qt::Key_Return);
    });
    // The last argument opens the list for choosing, so Enter returns the key of the current row:
    // 2 for Kis Anna.
    const int result = TorzsFoglaloNyit(m_store->db, -1, true);

    QCOMPARE(title, QStringLiteral("Szállás keresők"));
    QCOMPARE(columns, QStringList({QStringLiteral("név"), QStringLiteral("irsz."), QStringLiteral("város"),
                                   QStringLiteral("cím"), QStringLiteral("mobil"), QStringLiteral("telefon"),
                                   QStringLiteral("e-mail")}));
    QCOMPARE(rows, QStringList({QStringLiteral("Kiss Zoltán"), QStringLiteral("Kis Anna"), QStringLiteral("Albert Ede")}));
    QCOMPARE(firstRow, QStringList({QStringLiteral("Kiss Zoltán"), QStringLiteral("7400"), QStringLiteral("Kaposvár"),
                                    QString(), QString(), QStringLiteral("82/123-456"), QString()}));
    QCOMPARE(found, QStringLiteral("Kiss Zoltán"));
    QCOMPARE(refined, QStringLiteral("Kis Anna"));
    QCOMPARE(result, 2);
}

// The first two columns are what booker 2 holds before the editor opens; an empty string there is
// stored as NULL. 9999 is missing from the postcode table that init() fills, 8630 is in it.
void TestBookers::postcodeFillsCity_data()
{
    QTest::addColumn<QString>("cityBefore");
    QTest::addColumn<QString>("postcodeBefore");
    QTest::addColumn<QString>("typed"); // empty: the postcode edit is left as it is
    QTest::addColumn<QString>("cityAfter");

    QTest::newRow("empty city filled") << QString() << QString() << QStringLiteral("8630")
                                       << QStringLiteral("Balatonboglár");
    QTest::newRow("default city replaced") << QStringLiteral("Budapest") << QString() << QStringLiteral("8630")
                                           << QStringLiteral("Balatonboglár");
    // Szeged is neither empty nor the default city, so it counts as the user's own entry and must
    // survive a known postcode.
    QTest::newRow("other city kept") << QStringLiteral("Szeged") << QString() << QStringLiteral("8630")
                                     << QStringLiteral("Szeged");
    QTest::newRow("unknown postcode, empty city") << QString() << QString() << QStringLiteral("9999") << QString();
    QTest::newRow("unknown postcode, default city") << QStringLiteral("Budapest") << QString()
                                                    << QStringLiteral("9999") << QStringLiteral("Budapest");
    // Passing through the postcode edit is enough: the city is filled from the stored 8630
    // although no key changes the text.
    QTest::newRow("postcode left unchanged") << QString() << QStringLiteral("8630") << QString()
                                             << QStringLiteral("Balatonboglár");
}

void TestBookers::postcodeFillsCity()
{
    QFETCH(QString, cityBefore);
    QFETCH(QString, postcodeBefore);
    QFETCH(QString, typed);
    QFETCH(QString, cityAfter);

    QSqlQuery q(m_store->db.connection());
    q.prepare(QStringLiteral("UPDATE foglalo SET cim_varos = ?, cim_irsz = ? WHERE foglalo = 2"));
    // A default QVariant binds as NULL, so the empty cases start from a field without a value and
    // not from an empty string.
    q.addBindValue(cityBefore.isEmpty() ? QVariant() : QVariant(cityBefore));
    q.addBindValue(postcodeBefore.isEmpty() ? QVariant() : QVariant(postcodeBefore));
    QVERIFY(q.exec());

    QString focusOnShow, focusAfterTab, cityShown;
    driveModal([&](QDialog *list) {
        // The editor's script has to be in place before F2 is pressed, because that key press does
        // not return until the editor has closed. The Escape after it therefore reaches the list.
        driveModal([&](QDialog *editor) {
            focusOnShow = QApplication::focusWidget()->objectName();
            press(Qt::Key_Tab);
            focusAfterTab = QApplication::focusWidget()->objectName();
            if (!typed.isEmpty())
                type(typed);
            press(Qt::Key_Return); // on to the city
            // Read before OK is clicked, which shows that the city is filled on leaving the
            // postcode and not first on saving.
            cityShown = editor->findChild<QLineEdit *>(QStringLiteral("cim_varos"))->text();
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        press(Qt::Key_F2);
        press(Qt::Key_Escape);
    });
    TorzsFoglaloNyit(m_store->db, 2, false);

    QCOMPARE(focusOnShow, QStringLiteral("foglalo_nev"));
    QCOMPARE(focusAfterTab, QStringLiteral("cim_irsz"));
    QCOMPARE(cityShown, cityAfter);
    QCOMPARE(stored(2, QStringLiteral("cim_varos")).toString(), cityAfter);
    // When nothing was typed, the postcode must come back from the save just as it was stored.
    QCOMPARE(stored(2, QStringLiteral("cim_irsz")).toString(), typed.isEmpty() ? postcodeBefore : typed);
}

void TestBookers::newBookerThroughBothPages()
{
    QString title;
    QStringList pages;
    int nameLength = 0;
    QColor memoBase;
    QString afterSave;
    driveModal([&](QDialog *list) {
        driveModal([&](QDialog *editor) {
            title = editor->windowTitle();
            auto *tabs = editor->findChild<QTabWidget *>();
            // A failure here returns from the script alone; the checks after TorzsFoglaloNyit then
            // see empty values and fail as well.
            QVERIFY(tabs);
            for (int i = 0; i < tabs->count(); ++i)
                pages.append(tabs->tabText(i));
            // The name stops at its column width of 50.
            type(QString(55, QLatin1Char('x')));
            // Of the 55 typed characters 50 must remain. Without a focused widget the length is 0,
            // so the later comparison fails instead of the script crashing.
            nameLength = QApplication::focusWidget() ? int(qobject_cast<QLineEdit *>(QApplication::focusWidget())->text().size()) : 0;
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
            auto *memo = editor->findChild<QPlainTextEdit *>(QStringLiteral("megjegyzes"));
            QVERIFY(memo);
            // The text area receives its mouse events through its viewport. The click also gives
            // it the focus, which the highlight colour read on the next line depends on.
            QTest::mouseClick(memo->viewport(), Qt::LeftButton);
            memoBase = memo->palette().color(QPalette::Base);
            // Enter makes a new line in the note instead of moving on.
            type(QStringLiteral("első"));
            press(Qt::Key_Return);
            type(QStringLiteral("második"));
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        press(Qt::Key_Insert);
        // Insert has returned, so the editor is closed and the grid must already stand on the
        // saved row.
        afterSave = currentText(list);
        // Accepts the new row, so the routine returns its key, 4, one above the three rows of
        // init().
        press(Qt::Key_Return);
    });
    const int result = TorzsFoglaloNyit(m_store->db, -1, true);

    QCOMPARE(title, QStringLiteral("Szállás kereső"));
    QCOMPARE(pages, QStringList({QStringLiteral("Általános adatok"), QStringLiteral("Megjegyzés")}));
    QCOMPARE(nameLength, 50);
    QCOMPARE(memoBase, EditorBehaviour::highlightColor());
    QCOMPARE(afterSave, QString(50, QLatin1Char('x')));
    QCOMPARE(result, 4);
    QCOMPARE(stored(4, QStringLiteral("foglalo_nev")).toString(), QString(50, QLatin1Char('x')));
    QCOMPARE(stored(4, QStringLiteral("megjegyzes")).toString(), QStringLiteral("első\nmásodik"));
}

// QTEST_MAIN supplies a main() with a QApplication, which widgets need. The moc include has to
// follow because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestBookers)
#include "tst_bookers.moc"
