// The export window over the register's table: its controls, the missing
// file name, the save dialog, the completion message with the full path, a
// stop by "Megállít", and a failed export that reports and keeps the older file.

#include "platform/EditorBehaviour.h"
#include "search/ExportWindow.h"
#include "common/GuiTest.h"
#include "common/SeamGuard.h"
#include "SearchTest.h"

#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace lodrin;
using namespace lodrin::test;

namespace {

// Works the export window the way a user would, finding its controls by object name, and checks
// what it shows and writes. init() opens the register over four places, and cleanup() closes it
// again. Because HataroltExport() blocks while its window is open, each test first hands
// driveModal() the steps to take and only then calls it. The steps note what they see in local
// variables, which the test compares after the window has closed, along with the written file.
QPushButton *button(QWidget *w, const char *name)
{
    return w->findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

class TestExportWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsAndMissingName();
    void browseFillsTheName();
    void exportReportsTheFullPath();
    void stopWritesTheRowsSoFar();
    void failureReportedOlderFileKept();

private:
    std::unique_ptr<TestStore> m_store;
    // Works on the store's database, so it is declared after the store and is destroyed before it.
    std::unique_ptr<Table> m_places;
    QTemporaryDir m_dir;
};

void TestExportWindow::init()
{
    // Active before any window opens, so message boxes and file dialogs are recorded and do not
    // wait for a user.
    DialogSeam::activate();
    m_store = std::make_unique<TestStore>();
    QVERIFY(m_store->isValid());
    QVERIFY(addFourPlaces(*m_store));
    m_places = std::make_unique<Table>(m_store->db, QStringLiteral("ugyfel"));
    setUpPlacesTable(*m_places);
    QVERIFY(m_places->open());
}

void TestExportWindow::cleanup()
{
    // The table goes first, while the database it was opened on still exists.
    m_places.reset();
    m_store.reset();
    switchSeamsOff();
}

void TestExportWindow::controlsAndMissingName()
{
    QStringList seen;
    driveModal([&](QDialog *w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Határolt szöveg export"));
        // The first button of each group is the preset choice, and "Megállít" stays disabled as
        // long as no export runs.
        QVERIFY(w->findChild<QRadioButton *>(QStringLiteral("RadioGroup2_0"))->isChecked());
        QVERIFY(w->findChild<QRadioButton *>(QStringLiteral("RadioGroup1_0"))->isChecked());
        QVERIFY(!button(w, "Button3")->isEnabled());
        QVERIFY(button(w, "Button1")->isDefault());
        seen.append(shownText(w, QStringLiteral("Edit1")));
        retype(w, QStringLiteral("Edit1"), QString());
        // Moves the focus away from the name, so that finding it there afterwards proves the
        // window put it back.
        press(Qt::Key_Tab);
        press(Qt::Key_Return); // the default button
        seen.append(shownBoxes());
        seen.append(focusName());
        // The empty name field must also be marked with the highlight colour.
        QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("Edit1"))->palette().color(QPalette::Base),
                 EditorBehaviour::highlightColor());
        // Closes the window, which lets the blocked HataroltExport() call return.
        press(Qt::Key_Escape);
    });
    HataroltExport(*m_places, QStringLiteral("Lodrin.csv"), nullptr);
    QCOMPARE(seen, (QStringList{QStringLiteral("Lodrin.csv"), QStringLiteral("Error|Hiba|Nincs filenév megadva."),
                                QStringLiteral("Edit1")}));
}

void TestExportWindow::browseFillsTheName()
{
    const QString chosen = m_dir.filePath(QStringLiteral("valasztott.csv"));
    QStringList names;
    QList<DialogSeam::Shown> dialogs;
    driveModal([&](QDialog *w) {
        auto *browse = w->findChild<QToolButton *>(QStringLiteral("SpeedButton1"));
        // An empty answer stands for a cancelled dialog, which must leave the name as it was.
        DialogSeam::queueFile(std::nullopt);
        QTest::mouseClick(browse, Qt::LeftButton);
        names.append(shownText(w, QStringLiteral("Edit1")));
        DialogSeam::queueFile(chosen);
        QTest::mouseClick(browse, Qt::LeftButton);
        names.append(shownText(w, QStringLiteral("Edit1")));
        dialogs = DialogSeam::takeShown();
    });
    HataroltExport(*m_places, QStringLiteral("Lodrin.csv"), nullptr);
    QCOMPARE(names, (QStringList{QStringLiteral("Lodrin.csv"), chosen}));
    QCOMPARE(dialogs.size(), 2);
    QCOMPARE(dialogs.at(0).kind, DialogSeam::Kind::SaveFile);
    // The dialog opens with the name that stands in the edit field.
    QCOMPARE(dialogs.at(0).text, QStringLiteral("Lodrin.csv"));
    QCOMPARE(dialogs.at(0).filter,
             QStringLiteral("CSV állományok (*.csv);;Text állományok (*.txt);;Minden állomány (*.*)"));
}

void TestExportWindow::exportReportsTheFullPath()
{
    const QString before = QDir::currentPath();
    // The window gets a bare file name, which the export resolves against the working folder; the
    // message must then show the full path.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QStringList boxes;
    // Starts at -1, so the 0 expected later can only have been read from the progress bar.
    int progressAfter = -1;
    driveModal([&](QDialog *w) {
        w->findChild<QRadioButton *>(QStringLiteral("RadioGroup2_1"))->click(); // tab
        w->findChild<QRadioButton *>(QStringLiteral("RadioGroup1_2"))->click(); // none
        QTest::mouseClick(button(w, "Button1"), Qt::LeftButton);
        boxes = shownBoxes();
        progressAfter = w->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"))->value();
    });
    HataroltExport(*m_places, QStringLiteral("Lodrin.csv"), nullptr);
    QDir::setCurrent(before);

    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("Lodrin.csv"));
    QCOMPARE(boxes, QStringList{QStringLiteral("Info|Üzenet|%1 file export kész.").arg(path)});
    QCOMPARE(progressAfter, 0);
    const QStringList lines = exportedLines(path);
    // The header and four places.
    QCOMPARE(lines.size(), 5);
    // With tabs and no qualifier the values stand bare.
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("1\tFenyő Lak\t1\t1\tI\tH\t8600\tSiófok\t")), qPrintable(lines.at(1)));
    // After a whole export the register shows its last place.
    QCOMPARE(m_places->value(QStringLiteral("sorszam")).toInt(), 4);
}

void TestExportWindow::stopWritesTheRowsSoFar()
{
    const QString path = m_dir.filePath(QStringLiteral("megallitva.csv"));
    QStringList boxes;
    // Both flags start with the value that would fail, so the checks cannot pass if the steps
    // below never run.
    bool stopEnabledWhileRunning = false;
    bool stopEnabledAfter = true;
    driveModal([&](QDialog *w) {
        QPushButton *stop = button(w, "Button3");
        // Pressed as soon as the export lets the window see a click.
        QTimer::singleShot(0, stop, [&, stop] {
            stopEnabledWhileRunning = stop->isEnabled();
            QTest::mouseClick(stop, Qt::LeftButton);
        });
        // Returns only when the export is over. The timer was set before this click, so it fires
        // while the export handles events.
        QTest::mouseClick(button(w, "Button1"), Qt::LeftButton);
        boxes = shownBoxes();
        stopEnabledAfter = stop->isEnabled();
    });
    HataroltExport(*m_places, path, nullptr);

    QVERIFY(stopEnabledWhileRunning);
    QVERIFY(!stopEnabledAfter);
    // A stopped export ends with the same message as a full one.
    QCOMPARE(boxes, QStringList{QStringLiteral("Info|Üzenet|%1 file export kész.").arg(path)});
    QCOMPARE(exportedLines(path).size(), 2); // the header and the first place
}

void TestExportWindow::failureReportedOlderFileKept()
{
    const QString path = m_dir.filePath(QStringLiteral("regi.csv"));
    {
        QFile older(path);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("older\r\n");
    }
    // Reading the places fails once the first page is gone.
    QVERIFY(m_store->exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 299) "
        "INSERT INTO ugyfel (sorszam, ugyfel_nev) SELECT i, 'Hely ' || i FROM n")));
    // Makes the register read again, now with 204 places and only the first part of them at hand.
    // Without it the register would go on with the four rows it already holds, and the dropped
    // table would not disturb the export.
    QVERIFY(m_places->refresh());
    QVERIFY(m_store->exec(QStringLiteral("DROP TABLE ugyfel")));

    QStringList boxes;
    driveModal([&](QDialog *w) {
        QTest::mouseClick(button(w, "Button1"), Qt::LeftButton);
        boxes = shownBoxes();
    });
    HataroltExport(*m_places, path, nullptr);
    // One box only: the error, with no completion message after it.
    QCOMPARE(boxes.size(), 1);
    // The text after the prefix comes from the failed read, so only the start and the table's name
    // are checked.
    QVERIFY2(boxes.at(0).startsWith(QStringLiteral("Error|Hiba|Hiba: ")) && boxes.at(0).contains(QStringLiteral("ugyfel")),
             qPrintable(boxes.at(0)));
    QCOMPARE(fileBytes(path), QByteArray("older\r\n"));
}

// Creates a QApplication, which the window and its widgets need.
QTEST_MAIN(TestExportWindow)
#include "tst_exportwindow.moc"
