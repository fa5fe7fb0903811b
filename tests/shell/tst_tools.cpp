// The register's tools: the archive of the data folder, the newsletter list
// and the help menu, driven from the register window.

#include "platform/Application.h"
#include "datastore/Beall.h"
#include "platform/DataGrid.h"
#include "platform/Dialogs.h"
#include "common/GuiTest.h"
#include "shell/HelpCommands.h"
#include "platform/Launcher.h"
#include "shell/MainWindow.h"
#include "datastore/MakerInfo.h"
#include "shell/RegisterActions.h"
#include "datastore/Seged.h"
#include "datastore/StoreCopy.h"
#include "datastore/Table.h"
#include "common/SeamGuard.h"
#include "common/TestStore.h"
#include "datastore/Version.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <zip.h>

using namespace lodrin;

namespace {

// Compared as a whole against the error box an action shows once the archive has closed the
// database.
const QString kClosed = QStringLiteral("Az adatbázis le van zárva (archiválás után). "
                                       "A folytatáshoz indítsa újra a programot.");

// The entries of a ZIP file as "name size", or "!open" when it is no archive.
QStringList zipEntries(const QString &path)
{
    int code = 0;
    // ZIP_CHECKCONS also compares the local headers with the central directory, so a damaged
    // archive counts as unopened, not only a file of another kind.
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za)
        return {QStringLiteral("!open")};
    QStringList out;
    // Entries are listed in their order in the archive, which the tests compare as well; the size
    // is the uncompressed one.
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        out.append(QStringLiteral("%1 %2").arg(QString::fromUtf8(st.name)).arg(st.size));
    }
    // Closes without writing, which suits an archive opened for reading.
    zip_discard(za);
    return out;
}

// Gives "Kind|caption|text", with "|filter" added when there is one, as for the ZIP filter of the
// save dialog. Tests compare such lines whole, so a changed caption or text fails them.
QString shownLine(const DialogSeam::Shown &s)
{
    // Indexed by the value of DialogSeam::Kind, so the names have to follow the order of that
    // enum.
    static const char *const kinds[] = {"Question", "Error", "Info", "Input", "SaveFile", "OpenFile"};
    QString line = QStringLiteral("%1|%2|%3").arg(QLatin1String(kinds[int(s.kind)]), s.caption, s.text);
    if (!s.filter.isEmpty())
        line += QLatin1Char('|') + s.filter;
    return line;
}

// Takes the boxes out of the record: a second call gives just those shown since the first.
QStringList shown()
{
    QStringList out;
    for (const DialogSeam::Shown &s : DialogSeam::takeShown())
        out.append(shownLine(s));
    return out;
}

// Makes missing parent folders first, since opening a file does not. The content's length matters
// where a test checks a ZIP entry's size.
void touch(const QString &path, const QByteArray &content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

// Triggers the register window's actions as a user would and checks the effects: boxes shown,
// archive entries, table rows and targets handed to the launcher. init builds the program folder,
// the store and the seams; a test then prepares its data and calls open(), because trigger() and
// gridRows() need m_window.
class TestTools : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<test::TestStore> m_store;
    StoreAddress m_address; // the store's, kept for after the archive closes it
    std::unique_ptr<Tfrm_Main> m_window;
    // Targets passed to the launcher seam, in order; its handler records them and starts nothing.
    QStringList m_launched;

    QString program(const QString &relative) const { return QDir(m_program->path()).filePath(relative); }
    QString todaysArchive() const
    {
        return program(QStringLiteral("Archiv/") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                       + QStringLiteral(".zip"));
    }
    QString storeFile() const { return Database::storePath(m_store->folder()); }
    // The store's entry in an archive, "regiszter.sqlite SIZE": the size of
    // the folder's file, or on the server of the store as a download gives it.
    QString storeEntry() const
    {
        // The expected size is taken from the store as it is now, so the tests ask for it after
        // the archive has been made.
        QString path = storeFile();
        // Declared out here so that the downloaded file exists until its size is read.
        QTemporaryDir copy;
        if (test::TestStore::onServer()) {
            const QString folder = copy.filePath(QStringLiteral("letoltve"));
            QString error;
            // A failed download is only logged; the size of the missing file is then 0 and the
            // caller's comparison fails.
            if (!storecopy::download(m_address, folder, &error))
                qWarning("download: %s", qPrintable(error));
            path = Database::storePath(folder);
        }
        return QStringLiteral("regiszter.sqlite %1").arg(QFileInfo(path).size());
    }

    void addPlaces(const QStringList &contacts)
    {
        // n is raised in the first pair and used in the second; a braced list is evaluated from
        // left to right, so place 1 is "Hely 1". An empty contact is stored as NULL.
        int n = 0;
        for (const QString &contact : contacts)
            QVERIFY(m_store->insert(QStringLiteral("ugyfel"),
                                    {{QStringLiteral("sorszam"), ++n},
                                     {QStringLiteral("ugyfel_nev"), QStringLiteral("Hely %1").arg(n)},
                                     {QStringLiteral("kapcs_emil"), contact.isEmpty() ? QVariant() : contact}})
                    > 0);
    }

    Tfrm_Main &open()
    {
        m_window = std::make_unique<Tfrm_Main>(m_store->db, QStringLiteral("admin"));
        m_window->show();
        m_window->activateWindow();
        // The wait lets the window become active; its result does not fail the test here.
        [[maybe_unused]] bool active = QTest::qWaitForWindowActive(m_window.get());
        return *m_window;
    }
    void trigger(const char *name)
    {
        QAction *a = m_window->action(QString::fromLatin1(name));
        QVERIFY2(a, name);
        a->trigger();
    }
    int gridRows() const { return m_window->findChild<DataGrid *>(QStringLiteral("DBGrid1"))->model()->rowCount(); }

private slots:
    void initTestCase() { Application::installHungarian(qApp); }

    void init()
    {
        m_program = std::make_unique<QTemporaryDir>();
        setProgramMappa(m_program->path());
        m_store = std::make_unique<test::TestStore>();
        QVERIFY(m_store->isValid());
        m_address = m_store->db.address();
        Beall() = TBeall();
        // Keeps the window from filling the work area, which is the default.
        Beall().TeljesKep = false;
        Beall().AdatMappa = m_store->folder();
        DialogSeam::activate();
        m_launched.clear();
        // The handler captures this, so cleanup has to switch the seams off before the fixture
        // goes. True tells the caller that the target was started.
        LauncherSeam::setHandler([this](const QString &target) {
            m_launched.append(target);
            return true;
        });
    }

    void cleanup()
    {
        // Pending waits for a dialog end first, then the window, which works on m_store->db, and
        // then the store. The program folder stays until the next init replaces it.
        test::stopWaiting();
        m_window.reset();
        m_store.reset();
        test::switchSeamsOff();
    }

    // ---- Archive ------------------------------------------------------------

    void firstArchiveProposesTodayInANewFolderThenStaysClosed()
    {
        addPlaces({QStringLiteral("a@x.hu"), QString()});
        touch(QDir(m_store->folder()).filePath(QStringLiteral("Dok/level.txt")), "level");
        open();
        QCOMPARE(gridRows(), 2);
        // The archive command has to make the folder itself, as it does not exist before.
        QVERIFY(!QFileInfo::exists(program(QStringLiteral("Archiv"))));
        DialogSeam::queueFile(todaysArchive());
        trigger("aArchival");

        // The path in the SaveFile line is the one the dialog proposed, so this checks the
        // proposal and not only the queued answer.
        QCOMPARE(shown(), (QStringList{QStringLiteral("SaveFile|Adatbázis mentése|%1|ZIP archívumok (*.zip)").arg(todaysArchive()),
                                       QStringLiteral("Info|Üzenet|Archív állomány kész.")}));
        QCOMPARE(zipEntries(todaysArchive()),
                 (QStringList{QStringLiteral("Dok/level.txt 5"),
                              storeEntry()}));
        QVERIFY(!m_store->db.isOpen());
        QCOMPARE(gridRows(), 0);
        QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("panel0"))->text(), QStringLiteral("0 / 0"));

        // Every action now does nothing, or says that the database is closed.
        for (const RegisterAction &row : registerActions()) {
            // An action may open a modal dialog, and trigger() would not return from it; the
            // closer, set up first, dismisses what opens.
            auto closer = test::waitForModal(QString(), test::closingAfter([](QDialog *) {}), 300);
            trigger(row.name);
            *closer = false;
            // Taken in each round, also for actions that work without a database, so that their
            // boxes do not count against the next action.
            const QStringList boxes = shown();
            if (!row.withoutDatabase)
                QVERIFY2(boxes.isEmpty() || boxes == QStringList{QStringLiteral("Error|Hiba|") + kClosed},
                         qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(row.name), boxes.join(u'/'))));
        }
        QVERIFY(!m_store->db.isOpen());
    }

    void theSameDaysArchiveIsReplacedWithoutAQuestion()
    {
        // The name of today's archive is taken already. One Info after the file dialog means no
        // question, and the entries show that the old content is gone.
        touch(todaysArchive(), "an older archive of today");
        open();
        DialogSeam::queueFile(todaysArchive());
        trigger("aArchival");
        QCOMPARE(shown().mid(1), QStringList{QStringLiteral("Info|Üzenet|Archív állomány kész.")});
        QCOMPARE(zipEntries(todaysArchive()),
                 QStringList{storeEntry()});
    }

    // The database closed by the first archive, the second takes the store
    // from where the settings place it.
    void aSecondArchiveStillHoldsTheStore()
    {
        Beall().Server = m_store->serverSettings();
        addPlaces({QStringLiteral("a@x.hu")});
        open();
        DialogSeam::queueFile(todaysArchive());
        trigger("aArchival");
        QVERIFY(!m_store->db.isOpen());
        const QString second = program(QStringLiteral("Archiv/masodik.zip"));
        DialogSeam::queueFile(second);
        trigger("aArchival");
        QCOMPARE(shown().last(), QStringLiteral("Info|Üzenet|Archív állomány kész."));
        QCOMPARE(zipEntries(second), QStringList{storeEntry()});
    }

    void cancellingTheDialogLeavesTheDatabaseOpen()
    {
        addPlaces({QString(), QString()});
        open();
        // No value stands for a cancelled dialog.
        DialogSeam::queueFile(std::nullopt);
        trigger("aArchival");
        QCOMPARE(shown().size(), 1); // the dialog only
        QVERIFY(m_store->db.isOpen());
        QCOMPARE(gridRows(), 2);
        // The place the register stood on is still current.
        QCOMPARE(m_window->places().value(QStringLiteral("ugyfel_nev")).toString(), QStringLiteral("Hely 1"));
    }

    void anArchiveFolderThatCannotBeMadeStopsBeforeClosing()
    {
        // A folder cannot be made where a file has the name, so the command ends before the dialog
        // and the queued answer stays unused.
        touch(program(QStringLiteral("Archiv")), "a file where the folder should be");
        open();
        DialogSeam::queueFile(todaysArchive());
        trigger("aArchival");
        const QStringList boxes = shown();
        QCOMPARE(boxes.size(), 1); // no dialog, only the error
        QVERIFY2(boxes[0].startsWith(QStringLiteral("Error|Hiba|Az archívumok mappája nem hozható létre\n%1: ")
                                         .arg(program(QStringLiteral("Archiv")))),
                 qPrintable(boxes[0]));
        QVERIFY(m_store->db.isOpen());
    }

    void theDataFolderOfTheSettingsNowIsArchived()
    {
        QTemporaryDir other;
        touch(QDir(other.path()).filePath(QStringLiteral("masik.DB")), "abc");
        open();
        // Changed after the window was made, so the entry "masik.DB 3" proves that the folder is
        // looked up when the action runs.
        Beall().AdatMappa = other.path(); // changed in the settings during the run
        DialogSeam::queueFile(todaysArchive());
        trigger("aArchival");
        // The server's store goes with the folder's files wherever they are.
        QCOMPARE(zipEntries(todaysArchive()), QStringList{QStringLiteral("masik.DB 3")}
                                                  + (test::TestStore::onServer() ? QStringList{storeEntry()} : QStringList()));
    }

    void failuresAreReportedAndTheDatabaseStaysClosed_data()
    {
        QTest::addColumn<bool>("uncreatable");
        QTest::addColumn<QString>("start");
        QTest::newRow("target cannot be created") << true << QStringLiteral("Az archív állomány nem hozható létre\n");
        QTest::newRow("a file needs Zip64") << false << QStringLiteral("Hiba az archiválás közben\n");
    }

    void failuresAreReportedAndTheDatabaseStaysClosed()
    {
        QFETCH(bool, uncreatable);
        QFETCH(QString, start);
        QString target = todaysArchive();
        if (uncreatable) {
            // The path runs through the store's file as if it were a folder, so the system refuses
            // to create it.
            target = storeFile() + QStringLiteral("/x.zip"); // a folder that is a file
        } else {
            QFile big(QDir(m_store->folder()).filePath(QStringLiteral("nagy.bin")));
            // 0x100000000 is 4,294,967,296 bytes, one more than the 32-bit size field of a plain
            // ZIP entry can hold.
            QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(0x100000000LL)); // sparse
        }
        open();
        DialogSeam::queueFile(target);
        trigger("aArchival");
        const QStringList boxes = shown();
        QCOMPARE(boxes.size(), 2);
        // "Error|Hiba|" is 11 characters long, so a length above 12 + start.size() means that at
        // least two characters of a reason follow the fixed text.
        QVERIFY2(boxes[1].startsWith(QStringLiteral("Error|Hiba|") + start) && boxes[1].size() > 12 + start.size(),
                 qPrintable(boxes[1]));
        // No half-written archive may stay behind, although the database has been closed by then.
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(!m_store->db.isOpen());
        QCOMPARE(gridRows(), 0);
    }

    // ---- Newsletter list ----------------------------------------------------

    void answeringNoLeavesTheListUntouched()
    {
        addPlaces({QStringLiteral("a@x.hu")});
        QVERIFY(m_store->exec(QStringLiteral("INSERT INTO emil (emil, nev, kuldve) VALUES ('regi@x.hu', 'Régi', 1)")));
        open();
        // The answer to the warning that the old list will go. The old row with its kuldve 1 and
        // the absent emil.DB show that nothing ran.
        DialogSeam::queueAnswer(false);
        trigger("aZiradadu");
        QCOMPARE(shown(), QStringList{QStringLiteral(
                              "Question|Megerősítés|Az előzőleg legyűjtött e-mail adatok törlődnek. Folytatja?")});
        QCOMPARE(m_store->rows(QStringLiteral("SELECT emil, nev, kuldve FROM emil")), QStringList{QStringLiteral("regi@x.hu|Régi|1")});
        QVERIFY(!QFileInfo::exists(QDir(m_store->folder()).filePath(QStringLiteral("emil.DB"))));
    }

    void theCountIsAskedAndTheSenderStarted_data()
    {
        QTest::addColumn<QStringList>("contacts");
        QTest::addColumn<QStringList>("senderFiles"); // in the program folder
        QTest::addColumn<bool>("start");
        QTest::addColumn<QString>("launched");

        QTest::newRow("no address, no sender: the Linux name, reported missing by the launcher")
            << QStringList{QString()} << QStringList() << true << QStringLiteral("Ziradadu");
        QTest::newRow("two addresses, only the Windows sender")
            << QStringList{QStringLiteral("a@x.hu"), QStringLiteral("b@x.hu")} << QStringList{QStringLiteral("Ziradadu.exe")}
            << true << QStringLiteral("Ziradadu.exe");
        QTest::newRow("both: the Linux one first")
            << QStringList{QStringLiteral("a@x.hu")} << QStringList{QStringLiteral("Ziradadu"), QStringLiteral("Ziradadu.exe")}
            << true << QStringLiteral("Ziradadu");
        QTest::newRow("not started") << QStringList{QStringLiteral("a@x.hu")} << QStringList{QStringLiteral("Ziradadu")}
                                     << false << QString();
    }

    void theCountIsAskedAndTheSenderStarted()
    {
        QFETCH(QStringList, contacts);
        QFETCH(QStringList, senderFiles);
        QFETCH(bool, start);
        QFETCH(QString, launched);
        for (const QString &file : senderFiles)
            touch(program(file));
        addPlaces(contacts);
        // Blank contacts get no entry: one blank gives 1 - 1 = 0, two addresses give 2 - 0 = 2.
        const int count = int(contacts.size() - contacts.count(QString()));
        open();
        // Answers are used in the order queued: first whether the old list may go, then whether to
        // start the sender.
        DialogSeam::queueAnswer(true);
        DialogSeam::queueAnswer(start);
        trigger("aZiradadu");
        QCOMPARE(shown().value(1), QStringLiteral("Question|Kérdés|%1 E-Mail cím hozzáadása kész. Indítsam a Hírlevél programot?")
                                       .arg(count));
        QCOMPARE(m_store->count(QStringLiteral("emil")), count);
        // The launcher gets a full path in the program folder, also in the row where no such file
        // exists.
        QCOMPARE(m_launched, launched.isEmpty() ? QStringList() : QStringList{program(launched)});
    }

    void aListThatCannotBeMadeIsReportedAndNothingAsked()
    {
        addPlaces({QStringLiteral("a@x.hu")});
        // emil.DB becomes a folder that is not empty, so the file cannot take its name. With one
        // answer queued and two boxes expected, the question about the sender must not come.
        QVERIFY(QDir().mkpath(QDir(m_store->folder()).filePath(QStringLiteral("emil.DB/x"))));
        open();
        DialogSeam::queueAnswer(true);
        trigger("aZiradadu");
        const QStringList boxes = shown();
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes[1].startsWith(QStringLiteral("Error|Hiba|Hiba a hírlevél adatbázis generálása közben\n%1: ")
                                         .arg(QDir(m_store->folder()).filePath(QStringLiteral("emil.DB")))),
                 qPrintable(boxes[1]));
        // The table is empty as before: its rows do not stay when the file fails.
        QCOMPARE(m_store->count(QStringLiteral("emil")), 0);
        QVERIFY(m_launched.isEmpty());
    }

    // ---- Help ---------------------------------------------------------------

    void helpActionsOpenTheirTargets_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("target"); // relative: in the program folder
        QTest::newRow("help") << "aSugo" << "Help/index.htm";
        QTest::newRow("documentation") << "aDoksi" << "Doc/Lodrin.pdf";
        QTest::newRow("news") << "aDeziveva" << "Deziveva";
        QTest::newRow("letter") << "aLevel"
                                << QStringLiteral("mailto:%1?subject=Lodrin program").arg(QLatin1String(maker::kSupportAddress));
    }

    void helpActionsOpenTheirTargets()
    {
        QFETCH(QString, action);
        QFETCH(QString, target);
        open();
        test::trigger(m_window.get(), action);
        // Addresses go to the launcher unchanged; the other targets are relative and gain the
        // program folder.
        const bool absolute = target.startsWith(QLatin1String("mailto:")) || target.contains(QLatin1String("://"));
        QCOMPARE(m_launched, QStringList{absolute ? target : program(target)});
    }

    // The maker's web page opens when the build names one; without it the
    // action is off and opens nothing (not the program folder).
    void homePageOnlyWithAnAddress()
    {
        open();
        m_window->action(QStringLiteral("aHonlap"))->trigger();
        QCOMPARE(m_launched, hasMakerPage() ? QStringList{QString::fromLatin1(maker::kWebPage)} : QStringList{});
    }

    // A correction made from the register is recorded under the user who
    // logged in (the window was handed "admin"), whatever the system account.
    void totalsCorrectedUnderTheLoggedInUser()
    {
        // The stored totals 5000 and 500 have nothing behind them, as the test adds no other rows,
        // so the corrected fee is 0.
        QVERIFY(m_store->exec(QStringLiteral("INSERT INTO ugyfel (ugyfel, ugyfel_nev, sorszam, ossz_dij, ossz_jut) "
                                             "VALUES (1, 'Hely 1', 1, 5000, 500)")));
        open();
        // Set up before the trigger, because the dialog is modal. The answer is queued before the
        // click, which asks for confirmation at once.
        test::onWindow(QStringLiteral("frm_Osszesitok"), [](QDialog *w) {
            DialogSeam::queueAnswer(true);
            w->findChild<QPushButton *>(QStringLiteral("btn_javit"))->click();
        });
        trigger("aOsszesitok");
        QCOMPARE(m_store->rows(QStringLiteral("SELECT felhasznalo, uj_dij FROM osszeg_javitas")),
                 QStringList{QStringLiteral("admin|0")});
    }

    void functionKeysOpenHelpReadmeAndAbout()
    {
        open();
        test::press(Qt::Key_F1);
        QCOMPARE(m_launched, QStringList{program(QStringLiteral("Help/index.htm"))});

        QString readme;
        bool readOnly = false;
        // The dialog holds up the key press until it closes, so its contents are copied inside the
        // handler and Escape then lets the test go on.
        test::onWindow(QStringLiteral("frm_Readme"), [&](QDialog *w) {
            auto *memo = w->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
            readme = w->windowTitle() + QLatin1Char('\n') + memo->toPlainText();
            readOnly = memo->isReadOnly();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        test::press(Qt::Key_F1, Qt::ControlModifier);
        QVERIFY(readme.startsWith(QStringLiteral("Fontos információk\n")));
        QVERIFY(readOnly);
        for (const char *statement : {"megkülönbözteti a kis- és a nagybetűket", "nem hálózati használatra készült",
                                      "több példányban is telepíthető", "Rendszerkövetelmények", "Linux"})
            QVERIFY2(readme.contains(QString::fromUtf8(statement)), statement);

        QStringList about;
        test::onWindow(QStringLiteral("frm_Nevjegy"), [&](QDialog *w) {
            // Title, size, product text with the version, and background colour, read while the
            // dialog exists.
            about << w->windowTitle() << QStringLiteral("%1x%2").arg(w->width()).arg(w->height())
                  << w->findChild<QLabel *>(QStringLiteral("ProductName"))->text()
                  << w->findChild<QLabel *>(QStringLiteral("ProductName"))->palette().color(QPalette::Window).name();
            test::press(Qt::Key_Return); // OK is the default button
        });
        // Offscreen, the activation does not come back by itself when a modal closes.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::keyClick(m_window.get(), Qt::Key_F1, Qt::AltModifier);
        QCOMPARE(about, (QStringList{QStringLiteral("Névjegy"), QStringLiteral("319x343"),
                                     QStringLiteral("Morvelt\nV") + QLatin1String(kVersion), QStringLiteral("#c0dcc0")}));
        // Nothing modal is left open, and the help windows have neither closed the database nor
        // raised a box.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(m_store->db.isOpen());
        QCOMPARE(shown(), QStringList());
    }
};

QTEST_MAIN(TestTools)
#include "tst_tools.moc"
