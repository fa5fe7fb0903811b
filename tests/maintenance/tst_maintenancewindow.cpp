// The maintenance window driven through its own controls, offscreen; its
// message boxes are answered through the dialog seam.

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "maintenance/MaintenanceWindow.h"
#include "ParadoxWriter.h"
#include "common/SeamGuard.h"
#include "datastore/Seged.h"
#include "common/StoreDamage.h"
#include "common/TestStore.h"
#include "datastore/Version.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace lodrin;
using lodrin::test::TestStore;

namespace {

// What the seam recorded since the last call, one "caption|text" per box.
QStringList shownBoxes()
{
    QStringList out;
    for (const DialogSeam::Shown &s : DialogSeam::takeShown())
        out.append(s.caption + QLatin1Char('|') + s.text);
    return out;
}

} // namespace

// QtTest calls init() before and cleanup() after every test function, and once per data row where
// a _data function exists. So each row starts with an empty program folder, no window and a
// freshly activated dialog seam, and no test depends on what an earlier one left.
class TestMaintenanceWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first init(), so what it installs on qApp stays in force for all tests
    // in the class. The expected texts below are all Hungarian.
    void initTestCase() { Application::installHungarian(qApp); }
    void init();
    void cleanup();

    void windowAsShown();
    void pathFromSettings_data();
    void pathFromSettings();
    void tabOrder();
    void runEndsAtStart_data();
    void runEndsAtStart();
    void typedPathIsUsed();
    void unknownEngineRunsNothing();
    void closeButtonCloses();
    void damagedStoreIsLoggedBelowInstructions();
    void paradoxImportThroughButton_data();
    void paradoxImportThroughButton();

private:
    void openWindow();
    // Finds a control anywhere below the window by object name and by type. A mismatch in either
    // gives null, and the warning then tells which control was looked for. Renaming a control in
    // the window therefore means renaming it in these tests too.
    template<typename T>
    T *child(const char *name)
    {
        T *w = m_window->findChild<T *>(QLatin1String(name));
        if (!w)
            qWarning("no %s", name);
        return w;
    }

    // Declared before the window on purpose of lifetime: members are destroyed in reverse order,
    // so the folder outlives the window that works with it.
    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<Tfrm_Upd_Main> m_window;
};

// The program folder is set before any window exists, because the window takes its settings from
// Lodrin.ini in that folder. A test that needs settings writes the file after this and before
// openWindow().
void TestMaintenanceWindow::init()
{
    m_program = std::make_unique<QTemporaryDir>();
    QVERIFY(m_program->isValid());
    setProgramMappa(m_program->path());
    DialogSeam::activate();
}

// Also runs after a failed test, when m_window may still be null; resetting a null pointer does
// nothing. The window goes first, while the seam and the folder it uses are still there, and the
// folder is deleted last.
void TestMaintenanceWindow::cleanup()
{
    m_window.reset();
    test::switchSeamsOff();
    m_program.reset();
}

// Kept out of init() so that a test can first write Lodrin.ini or prepare a store. Waiting for
// exposure means the layout is done and sizes, scroll ranges and focus can be checked.
void TestMaintenanceWindow::openWindow()
{
    m_window = std::make_unique<Tfrm_Upd_Main>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestMaintenanceWindow::windowAsShown()
{
    openWindow();
    QCOMPARE(m_window->objectName(), QStringLiteral("frm_Upd_Main"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Lodrin program adatbázis karbantartás V") + QLatin1String(kVersion));
    QCOMPARE(m_window->size(), QSize(601, 262));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    QCOMPARE(child<QLabel>("Label1")->text(), QStringLiteral("Adatbázis elérési útvonala"));
    QCOMPARE(child<QPushButton>("Button1")->text(), QStringLiteral("Karbantartás"));
    QCOMPARE(child<QPushButton>("Button3")->text(), QStringLiteral("Verzióváltás"));
    QCOMPARE(child<QPushButton>("Button2")->text(), QStringLiteral("Bezárás"));
    QCOMPARE(child<QPushButton>("Button4")->text(), QStringLiteral("Átvétel"));
    QVERIFY(child<QLineEdit>("Edit1")->font().bold());
    QVERIFY(!child<QLabel>("Image1")->pixmap().isNull());
    QCOMPARE(child<QLabel>("Label2")->text(), QString());

    QPlainTextEdit *memo = child<QPlainTextEdit>("Memo1");
    QVERIFY(memo->isReadOnly());
    // Compared as a list of lines, so that a failure reports the index of the first line that
    // differs instead of two long texts.
    QCOMPARE(memo->toPlainText().split(QLatin1Char('\n')),
             (QStringList{
                 QStringLiteral("Lépések, ha új verziót kíván telepíteni:"),
                 QString(),
                 QStringLiteral("1. Ellenőrizze, hogy egyetlen számítógépen se fusson a Lodrin program."),
                 QStringLiteral("2. Nyomja meg a verzióváltás gombot a frissítéshez."),
                 QStringLiteral("3. Nyomja meg a karbantartás gombot az adatbázis hibajavításához, optimalizálásához."),
                 QString(),
                 QStringLiteral("Lépések, ha adatbázisa sérült, vagy csak lassabban fut a program:"),
                 QString(),
                 QStringLiteral("1. Ellenőrizze, hogy egyetlen számítógépen se működjön a Lodrin program."),
                 QStringLiteral("2. Nyomja meg a karbantartás gombot az adatbázis hibajavításához, optimalizálásához."),
             }));
    // Every instruction line is visible without scrolling.
    QCOMPARE(memo->horizontalScrollBar()->maximum(), 0);
    // A maximum of 0 means there is nothing to scroll to. A longer instruction, one more line or a
    // larger font would raise one of the two maximums and fail here.
    QCOMPARE(memo->verticalScrollBar()->maximum(), 0);
}

void TestMaintenanceWindow::pathFromSettings_data()
{
    QTest::addColumn<QByteArray>("ini");      // empty: no settings file
    QTest::addColumn<QString>("expected");    // "<default>": the Data folder beside the program

    QTest::newRow("no settings file") << QByteArray() << QStringLiteral("<default>");
    QTest::newRow("path set") << QByteArray("[Database]\r\nPath=/srv/lodrin/adat\r\n") << QStringLiteral("/srv/lodrin/adat");
    // Section and key are matched without regard to case, but the value keeps its own: the result
    // is /srv/Adat with the capital A. The [Alapertek] section in front must be passed over.
    QTest::newRow("section and key in other case")
        << QByteArray("[Alapertek]\nUtvonal=/mas\n[DATABASE]\npath=/srv/Adat\n") << QStringLiteral("/srv/Adat");
    QTest::newRow("only the main program's key") << QByteArray("[Alapertek]\nUtvonal=/mas\n")
                                                 << QStringLiteral("<default>");
}

void TestMaintenanceWindow::pathFromSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, expected);
    const QString iniPath = m_program->filePath(QStringLiteral("Lodrin.ini"));
    // The file is written in its own block, so that it is closed and flushed before the window
    // reads it. For the empty row no file is made at all, which is the case being tested.
    if (!ini.isEmpty()) {
        QFile f(iniPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }
    // The data function cannot name this path, since each row gets its own temporary folder. The
    // box shows the path with the platform's separators, hence the conversion.
    if (expected == QLatin1String("<default>"))
        expected = QDir::toNativeSeparators(m_program->filePath(QStringLiteral("Data")));

    openWindow();
    QCOMPARE(child<QLineEdit>("Edit1")->text(), expected);

    // A run and the end of the program write nothing back.
    QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
    // Closing and then destroying the window gives both moments a chance to write settings before
    // the file is looked at. It is read without text conversion, so even a changed line ending
    // would fail the comparison.
    m_window->close();
    m_window.reset();
    QFile f(iniPath);
    if (ini.isEmpty()) {
        QVERIFY(!f.exists());
    } else {
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), ini);
    }
}

void TestMaintenanceWindow::tabOrder()
{
    openWindow();
    QLineEdit *edit = child<QLineEdit>("Edit1");
    // Focus arrives through the event loop some time after the window is shown, so the check is
    // retried until it holds or times out.
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    QStringList visited;
    // Each Tab goes to whichever control has the focus, as with a real keyboard. Four steps visit
    // the buttons and the fifth must return to Edit1, which shows that the circle is closed and
    // that the read-only memo is not part of it.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(visited, (QStringList{QStringLiteral("Button1"), QStringLiteral("Button2"), QStringLiteral("Button3"),
                                   QStringLiteral("Button4"), QStringLiteral("Edit1")}));
}

void TestMaintenanceWindow::runEndsAtStart_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("done");
    QTest::newRow("Karbantartás") << QStringLiteral("Button1") << QStringLiteral("Üzenet|Indexek újraépítése kész.");
    QTest::newRow("Verzióváltás") << QStringLiteral("Button3") << QStringLiteral("Üzenet|Verzióváltás kész");
}

// The settings file is written before the window opens, and the path box is then set to the folder
// of the same store, so both point to one place.
void TestMaintenanceWindow::runEndsAtStart()
{
    QFETCH(QString, button);
    QFETCH(QString, done);
    TestStore store;
    QVERIFY(store.isValid());
    QVERIFY(store.writeSettings(m_program->filePath(QStringLiteral("Lodrin.ini"))));
    openWindow();
    child<QLineEdit>("Edit1")->setText(store.folder());

    QTest::mouseClick(m_window->findChild<QPushButton *>(button), Qt::LeftButton);

    // Comparing with a list of one entry also proves that no question or error box appeared during
    // the run.
    QCOMPARE(shownBoxes(), QStringList{done});
    QProgressBar *bar = child<QProgressBar>("ProgressBar1");
    // The bar must be back at its start. That is 1 here, not 0, so a reset to 0 would not do.
    QCOMPARE(bar->value(), bar->minimum());
    QCOMPARE(bar->minimum(), 1);
    QCOMPARE(child<QLabel>("Label2")->text(), QString());
}

void TestMaintenanceWindow::typedPathIsUsed()
{
    openWindow();
    QLineEdit *edit = child<QLineEdit>("Edit1");
    // The box is already filled from the settings or the default, and keyClicks() would add to
    // that text. The folder typed next is never created.
    edit->clear();
    QTest::keyClicks(edit, m_program->filePath(QStringLiteral("nincs")));

    QTest::mouseClick(child<QPushButton>("Button3"), Qt::LeftButton);

    QCOMPARE(shownBoxes(), QStringList{QStringLiteral("Hiba|Nem létező adatbázis mappa.")});
}

// A desk that would work on its own file while the settings mean a shared
// store is stopped with the reason, whichever button is pressed.
void TestMaintenanceWindow::unknownEngineRunsNothing()
{
    // The store itself is valid and its folder goes into the path box, so a missing folder cannot
    // be what stops the run.
    TestStore store;
    QVERIFY(store.isValid());
    QFile ini(m_program->filePath(QStringLiteral("Lodrin.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Server]\r\nEngine=Oracle\r\n");
    ini.close();
    openWindow();
    child<QLineEdit>("Edit1")->setText(store.folder());

    // The boxes are taken inside the loop, so each press is counted by itself. The size is checked
    // before boxes[0] is read, because an empty list has no first entry.
    for (const char *button : {"Button1", "Button3"}) {
        QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
        const QStringList boxes = shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith(QStringLiteral("Hiba|Ismeretlen adatbázis-motor")), qPrintable(boxes[0]));
    }
}

void TestMaintenanceWindow::closeButtonCloses()
{
    openWindow();
    QTest::mouseClick(child<QPushButton>("Button2"), Qt::LeftButton);
    // Closing only hides the window here; m_window still owns the object, so its visibility can be
    // asked.
    QVERIFY(!m_window->isVisible());
}

// The check's failure, the question and the rescue go through the window's
// own boxes; the rows saved and lost per table are logged in the memo, below
// the instructions.
void TestMaintenanceWindow::damagedStoreIsLoggedBelowInstructions()
{
    LODRIN_SQLITE_ONLY();
    TestStore store;
    QVERIFY(store.isValid());
    QStringList values;
    // arg() replaces both %1 marks at once: for i = 7 the row is ('Szálláshely 7 a Balaton
    // partján, csendes helyen', 7). The 300 is used again below to work out the rows saved, so the
    // two must change together.
    for (int i = 1; i <= 300; ++i)
        values.append(QStringLiteral("('Szálláshely %1 a Balaton partján, csendes helyen', %1)").arg(i));
    QVERIFY(store.exec(QStringLiteral("INSERT INTO ugyfel (ugyfel_nev, sorszam) VALUES ") + values.join(QStringLiteral(", "))));
    const QList<test::Damage> done = test::damageStore(store, {QStringLiteral("ugyfel")});
    QCOMPARE(done.size(), 1);
    openWindow();
    QPlainTextEdit *memo = child<QPlainTextEdit>("Memo1");
    const QString instructions = memo->toPlainText();
    child<QLineEdit>("Edit1")->setText(store.folder());
    // Queued before the click, because the boxes come up while mouseClick() is still running.
    // Three boxes are shown, but only the second is a question.
    DialogSeam::queueAnswer(true);

    QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);

    const QStringList boxes = shownBoxes();
    QCOMPARE(boxes.size(), 3);
    QVERIFY2(boxes[0].startsWith(QStringLiteral("Hiba|Az adatbázis sérült")), qPrintable(boxes[0]));
    QVERIFY2(boxes[1].startsWith(QStringLiteral("Megerősítés|Menti")), qPrintable(boxes[1]));
    QVERIFY2(boxes[2].startsWith(QStringLiteral("Üzenet|Az olvasható adatok mentése kész")), qPrintable(boxes[2]));
    const QString text = memo->toPlainText();
    // A blank line separates the log from the instructions. The 2 added to the length below skips
    // these two line breaks, so the first log line starts the list.
    QVERIFY(text.startsWith(instructions + QStringLiteral("\n\n")));
    const QStringList log = text.mid(instructions.size() + 2).split(QLatin1Char('\n'));
    // Saved and lost rows must add up to 300: had the damage hit 40 rows, the line would read
    // "ugyfel: 260 sor mentve, 40 sor elveszett".
    QVERIFY2(log.contains(QStringLiteral("ugyfel: %1 sor mentve, %2 sor elveszett").arg(300 - done[0].rows).arg(done[0].rows)),
             qPrintable(log.join(QLatin1Char('\n'))));
    QCOMPARE(child<QLabel>("Label2")->text(), QString());
}

void TestMaintenanceWindow::paradoxImportThroughButton_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("box");      // the box shown after the file dialog; empty: none
    QTest::addColumn<bool>("storeMade");
    QTest::newRow("taken") << "taken" << QStringLiteral("Üzenet|Az átvétel kész") << true;
    QTest::newRow("target not empty") << "full" << QStringLiteral("Hiba|Az átvétel nem sikerült") << false;
    QTest::newRow("dialog cancelled") << "cancel" << QString() << false;
}

// The old folder comes from the file dialog, the new one from the path box;
// the summary is logged below the instructions.
void TestMaintenanceWindow::paradoxImportThroughButton()
{
    QFETCH(QString, situation);
    QFETCH(QString, box);
    QFETCH(bool, storeMade);
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("regi"));
    QVERIFY(QDir().mkpath(old));
    QVERIFY(test::writeMinimalFolder(old));
    // Only the "full" case creates this folder in advance. In the "taken" case the import has to
    // make it, since atvetel.txt is later expected inside.
    const QString target = dir.filePath(QStringLiteral("uj"));
    if (situation == QLatin1String("full")) {
        QVERIFY(QDir().mkpath(target));
        // Opening for writing is enough to create the file. It stays at zero bytes, and its mere
        // presence must make the import refuse the folder.
        QFile f(QDir(target).filePath(QStringLiteral("regiszter.sqlite")));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // An empty optional stands for a cancelled dialog. The other branch names its type in full
    // because the two sides of ?: need a common one. The user picks a table file, and the import
    // works from the folder around it.
    DialogSeam::queueFile(situation == QLatin1String("cancel") ? std::nullopt
                                                               : std::optional<QString>(QDir(old).filePath(QStringLiteral("ugyfel.DB"))));
    openWindow();
    QPlainTextEdit *memo = child<QPlainTextEdit>("Memo1");
    const QString instructions = memo->toPlainText();
    child<QLineEdit>("Edit1")->setText(target);

    QTest::mouseClick(child<QPushButton>("Button4"), Qt::LeftButton);

    // Taken raw instead of through shownBoxes(), because the kind of each entry is checked as
    // well. The file dialog is itself recorded, so a cancelled run leaves one entry and the other
    // two cases leave two.
    const QList<DialogSeam::Shown> shown = DialogSeam::takeShown();
    QCOMPARE(shown.size(), box.isEmpty() ? 1 : 2);
    QCOMPARE(shown[0].kind, DialogSeam::Kind::OpenFile);
    if (!box.isEmpty())
        QVERIFY2((shown[1].caption + QLatin1Char('|') + shown[1].text).startsWith(box), qPrintable(shown[1].text));
    QCOMPARE(QFile::exists(QDir(target).filePath(QStringLiteral("atvetel.txt"))), storeMade);
    // If nothing was logged this is an empty string, which suits the cancelled case. The line for
    // ugyfel.DB, with 1 / 1 for its single row, may appear only when the import went through.
    const QString log = memo->toPlainText().mid(instructions.size());
    QCOMPARE(log.contains(QStringLiteral("ugyfel.DB: 1 / 1")), storeMade);
    QProgressBar *bar = child<QProgressBar>("ProgressBar1");
    // Checked for all three outcomes: a refused or cancelled import must leave the bar and the
    // label as idle as a finished one.
    QCOMPARE(bar->value(), bar->minimum());
    QCOMPARE(child<QLabel>("Label2")->text(), QString());
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestMaintenanceWindow)
#include "tst_maintenancewindow.moc"
