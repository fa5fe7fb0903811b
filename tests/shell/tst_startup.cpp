/*
 * Runs the program's start, its settings and its main window against a temporary program folder.
 * Settings travel from Lodrin.ini through readSettings into the global Beall(), from there into
 * the windows, and back to the file through writeSettings or when the main window closes. A test
 * that checks stored geometry therefore writes the ini file and reads it before it makes the
 * window, while openForStart does the reading itself. Message boxes are recorded by DialogSeam,
 * which also gives the queued answers, so that nothing waits for a user.
 */
#include "platform/Application.h"
#include "datastore/Beall.h"
#include "platform/Dialogs.h"
#include "datastore/IniFile.h"
#include "shell/MainWindow.h"
#include "datastore/Seged.h"
#include "shell/SettingsDialog.h"
#include "shell/Startup.h"
#include "common/SeamGuard.h"
#include "common/GuiTest.h"
#include "common/TestStore.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace lodrin;

// QtTest runs init and cleanup around each data row, so a row starts with an empty program folder,
// default settings and a recording DialogSeam. Beall() is global: without the reset in init a
// value set by one test would reach the next.
class TestStartup : public QObject
{
    Q_OBJECT

private:
    // Owned by the fixture: made in init, deleted in cleanup, and its deletion removes Lodrin.ini
    // and the Data folder from the disk.
    QTemporaryDir *m_program = nullptr;

    QString iniPath() const { return m_program->filePath(QStringLiteral("Lodrin.ini")); }
    // Replaces the whole file. A failing QVERIFY returns from this helper only; the calling test
    // is marked as failed but runs on.
    void writeIni(const QByteArray &bytes) const
    {
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray cp1250(const QString &text)
    {
        QStringEncoder enc("windows-1250");
        // encode() returns a proxy that does its work when it is converted to bytes, which happens
        // in this return while enc still exists.
        return enc.encode(text);
    }
    // Keeps the first line of a box, since what follows it is the reason for the failure and can
    // differ between machines. Taking the boxes also empties the record.
    QList<QString> shownTexts()
    {
        QList<QString> out;
        for (const DialogSeam::Shown &s : DialogSeam::takeShown())
            out.append(s.text.section(QLatin1Char('\n'), 0, 0));
        return out;
    }

private slots:
    void initTestCase() { Application::installHungarian(qApp); }

    void init()
    {
        m_program = new QTemporaryDir;
        setProgramMappa(m_program->path());
        Beall() = TBeall();
        DialogSeam::activate();
    }

    void cleanup()
    {
        test::switchSeamsOff();
        delete m_program;
    }

    void readsKeysWhateverTheCaseAndEncoding_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("city");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<int>("width");

        // The same city in two encodings: Ő is one byte in windows-1250 and two in UTF-8, and the
        // reader has to tell them apart by content, as nothing in the file names the encoding.
        QTest::newRow("code page 1250") << cp1250(QStringLiteral("[Alapertek]\r\nAlapVaros=Hévíz-Őrség\r\nTeljesKep=0\r\nSzeles=800\r\n"))
                                        << QStringLiteral("Hévíz-Őrség") << false << 800;
        QTest::newRow("utf-8") << QStringLiteral("[Alapertek]\nAlapVaros=Hévíz-Őrség\nTeljesKep=1\n").toUtf8()
                               << QStringLiteral("Hévíz-Őrség") << true << 640;
        QTest::newRow("other case") << QByteArray("[ALAPERTEK]\nalapvaros=Pecs\nTELJESKEP=0\nszeles=900\n")
                                    << QStringLiteral("Pecs") << false << 900;
        // 7 reads as true, and the text "szeles" is no number and gives the default 640.
        QTest::newRow("any non-zero is true, bad numbers give defaults")
            << QByteArray("[Alapertek]\nTeljesKep=7\nSzeles=szeles\n") << QString() << true << 640;
        // Empty content means that Lodrin.ini is not written at all, so the row checks the
        // defaults.
        QTest::newRow("no file") << QByteArray() << QString() << true << 640;
    }

    void readsKeysWhateverTheCaseAndEncoding()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, city);
        QFETCH(bool, fullScreen);
        QFETCH(int, width);
        if (!content.isEmpty())
            writeIni(content);
        // No row stores a folder, so AdatMappa must come out as the default one, which is made
        // here to exist.
        QDir(m_program->path()).mkdir(QStringLiteral("Data"));
        readSettings(iniPath());
        QCOMPARE(Beall().AlapVaros, city);
        QCOMPARE(Beall().TeljesKep, fullScreen);
        QCOMPARE(Beall().Szeles, width);
        QCOMPARE(Beall().AdatMappa, defaultDataFolder());
    }

    void writesAllKeysInCodePage1250()
    {
        QDir(m_program->path()).mkdir(QStringLiteral("Data"));
        readSettings(iniPath());
        Beall().AlapVaros = QStringLiteral("Tihany, Őrtorony utca");
        QString error;
        QVERIFY2(writeSettings(iniPath(), &error), qPrintable(error));
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Compares raw bytes, because IniFile reads UTF-8 as well and would not show which
        // encoding was written.
        QVERIFY(bytes.contains(cp1250(QStringLiteral("AlapVaros=Tihany, Őrtorony utca"))));
        const IniFile ini(iniPath());
        // "?" comes back for a key that is absent, so the check is that the key was written,
        // whatever its value.
        for (const char *key : {"TeljesKep", "Utvonal", "AlapVaros", "Bal", "Felul", "Magas", "Szeles"})
            QVERIFY2(!ini.readString(QStringLiteral("Alapertek"), QString::fromLatin1(key), QStringLiteral("?")).startsWith(u'?'), key);
        // These must be present and empty; an absent key would give "?" and fail.
        for (const char *key : {"Tulajdonos", "TulCim", "TulTel"})
            QVERIFY2(ini.readString(QStringLiteral("Tulajdonos"), QString::fromLatin1(key), QStringLiteral("?")).isEmpty(), key);
        // The arrivals' keys in a group of their own, with their defaults.
        QCOMPARE(ini.readString(QStringLiteral("Foglaltsag"), QStringLiteral("ErkezokNapok")), QStringLiteral("7"));
        // The default passed is the opposite of the expected value, so false can come from the
        // file alone.
        QCOMPARE(ini.readBool(QStringLiteral("Foglaltsag"), QStringLiteral("ErkezokBelepeskor"), true), false);
    }

    void startPaths_data()
    {
        QTest::addColumn<bool>("makeDefaultFolder");
        QTest::addColumn<bool>("makeStore");
        QTest::addColumn<QString>("storedFolder");
        QTest::addColumn<QByteArray>("serverSection");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QStringList>("messages");

        const QString restored = QStringLiteral("Nem létező adatbázis mappa, alapértelmezés visszaállítva.");
        QTest::newRow("default folder with a store") << true << true << QString() << QByteArray() << true << QStringList();
        QTest::newRow("stored folder gone, default has a store")
            << true << true << QStringLiteral("/nincs/ilyen/mappa") << QByteArray() << true << QStringList{restored};
        QTest::newRow("stored folder gone, no default either")
            << false << false << QStringLiteral("/nincs/ilyen/mappa") << QByteArray() << false
            << QStringList{restored, QStringLiteral("Nem létező adatbázis mappa.")};
        // The Data folder exists, but startPaths puts a text file under the store's name into it.
        QTest::newRow("folder without a usable store")
            << true << false << QString() << QByteArray() << false
            << QStringList{QStringLiteral("Adatbázis megnyitása sikertelen")};
        // A desk meant for the shared store must not quietly work on its own file.
        QTest::newRow("unknown engine beside a usable store")
            << true << true << QString() << QByteArray("[Server]\nEngine=Oracle\n") << false
            << QStringList{QStringLiteral("Ismeretlen adatbázis-motor a Lodrin.ini [Server] szakaszának Engine "
                                          "kulcsában: „Oracle” (SQLite vagy PostgreSQL lehet).")};
    }

    void startPaths()
    {
        QFETCH(bool, makeDefaultFolder);
        QFETCH(bool, makeStore);
        QFETCH(QString, storedFolder);
        QFETCH(QByteArray, serverSection);
        QFETCH(bool, starts);
        QFETCH(QStringList, messages);

        if (makeDefaultFolder)
            QDir(m_program->path()).mkdir(QStringLiteral("Data"));
        if (makeStore) {
            QString error;
            QVERIFY2(datafolder::create(defaultDataFolder(), QStringLiteral("a"), QStringLiteral("b"), &error), qPrintable(error));
        } else if (makeDefaultFolder) {
            // Runs for a folder without a store: the file has the right name but is no SQLite
            // database, so the start must fail and not put a new store in its place.
            QFile junk(QDir(defaultDataFolder()).filePath(QString::fromLatin1(Database::kFileName)));
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("nem adatbázis, csak szöveg");
        }
        // With neither value there is no Lodrin.ini, as on a first start. A stored folder goes
        // before the [Server] section, since its key belongs to [Alapertek].
        if (!storedFolder.isEmpty() || !serverSection.isEmpty())
            writeIni((storedFolder.isEmpty() ? QByteArray() : "[Alapertek]\nUtvonal=" + storedFolder.toUtf8() + "\n")
                     + serverSection);

        Database db(QStringLiteral("indulas"));
        // openForStart reads the settings itself; the test has not called readSettings.
        QCOMPARE(openForStart(db), starts);
        QCOMPARE(shownTexts(), messages);
        QCOMPARE(db.isOpen(), starts);
        // A restored folder is written at once, even when the program then ends.
        if (!storedFolder.isEmpty())
            QCOMPARE(IniFile(iniPath()).readString(QStringLiteral("Alapertek"), QStringLiteral("Utvonal")), defaultDataFolder());
    }

    // A server that cannot be reached says why and offers its settings: a
    // connection string that cannot be used keeps the dialog open; going
    // back to the folder's store starts on it and is written to Lodrin.ini.
    void unreachableServerOffersItsSettings_data()
    {
        QTest::addColumn<bool>("change");
        QTest::newRow("settings changed") << true;
        QTest::newRow("settings declined") << false;
    }

    // Answering the question with yes opens the settings dialog, and the whole exchange then
    // happens inside openForStart. Answering no ends the start with the engine in the ini file as
    // it was.
    void unreachableServerOffersItsSettings()
    {
        QFETCH(bool, change);
        QDir(m_program->path()).mkdir(QStringLiteral("Data"));
        QString error;
        QVERIFY2(datafolder::create(defaultDataFolder(), QStringLiteral("a"), QStringLiteral("b"), &error), qPrintable(error));
        // The connection value has further = signs; it runs from the first one to the end of the
        // line, as the dialog's field shows later.
        const QByteArray section("[Server]\nEngine=PostgreSQL\nConnection=host=/nincs/ilyen/mappa dbname=lodrin\n");
        writeIni(section);
        DialogSeam::queueAnswer(change);
        QList<DialogSeam::Shown> shown;
        bool offeredTheServer = false;
        if (change) {
            // Registered before openForStart, which does not return while the dialog is open. The
            // lambda fills locals by reference, and they are still alive then.
            test::whenModal([&](QWidget *dialog) {
                auto *connection = dialog->findChild<QLineEdit *>(QStringLiteral("edKapcsolat"));
                offeredTheServer = dialog->findChild<QRadioButton *>(QStringLiteral("rbKiszolgalo"))->isChecked()
                                   && connection->text() == QLatin1String("host=/nincs/ilyen/mappa dbname=lodrin");
                connection->setText(QStringLiteral("host=/x password=titok"));
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
                // Takes the question and the error of the refused OK together. The takeShown()
                // after the start adds what came later, so 2 boxes in total mean that the second
                // OK raised none.
                shown = DialogSeam::takeShown();
                QVERIFY(dialog->isVisible());
                dialog->findChild<QRadioButton *>(QStringLiteral("rbAdatmappa"))->setChecked(true);
                // With the data folder chosen the connection field is off, and the unusable text
                // still in it no longer blocks OK.
                QVERIFY(!connection->isEnabled());
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
            });
        }
        Database db(QStringLiteral("indulas"));
        QCOMPARE(openForStart(db), change);
        shown += DialogSeam::takeShown();
        QCOMPARE(shown.size(), change ? 2 : 1);
        QCOMPARE(shown.first().kind, DialogSeam::Kind::Question);
        // The text is checked in three parts: a fixed first line, a reason that names the host
        // path, and the question at the end.
        QVERIFY2(shown.first().text.startsWith(QStringLiteral("Adatbázis megnyitása sikertelen\n")), qPrintable(shown.first().text));
        QVERIFY2(shown.first().text.contains(QStringLiteral("/nincs/ilyen/mappa")), qPrintable(shown.first().text));
        QVERIFY(shown.first().text.endsWith(QStringLiteral("\n\nMódosítja a kiszolgáló beállításait?")));
        QCOMPARE(db.isOpen(), change);
        const IniFile ini(iniPath());
        if (change) {
            QVERIFY(offeredTheServer);
            QCOMPARE(shown.last().kind, DialogSeam::Kind::Error);
            QVERIFY2(shown.last().text.startsWith(QStringLiteral("A kiszolgáló kapcsolata nem használható\n")),
                     qPrintable(shown.last().text));
            QCOMPARE(db.address().engine, SqlDialect::SQLite);
            QCOMPARE(ini.readString(QStringLiteral("Server"), QStringLiteral("Engine")), QStringLiteral("SQLite"));
        } else {
            QCOMPARE(ini.readString(QStringLiteral("Server"), QStringLiteral("Engine")), QStringLiteral("PostgreSQL"));
        }
    }

    void mainWindowGeometryRoundTrip()
    {
        test::TestStore store;
        QVERIFY(store.isValid());
        // TeljesKep=0 makes the window use the stored place and size instead of filling the work
        // area. Utvonal keeps the store's folder as AdatMappa, which is checked again after the
        // window has saved its settings.
        writeIni("[Alapertek]\nTeljesKep=0\nBal=40\nFelul=30\nSzeles=700\nMagas=500\nUtvonal=" + store.folder().toUtf8() + "\n");
        readSettings(iniPath());
        QCOMPARE(Beall().AdatMappa, store.folder());
        {
            Tfrm_Main window(store.db, QStringLiteral("admin"));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCOMPARE(window.pos(), QPoint(40, 30));
            QCOMPARE(window.size(), QSize(700, 500));
            window.move(10, 20);
            window.resize(820, 610);
            // Closing writes the geometry, so the move from 40,30 to 10,20 and the size 820x610
            // must be in the file read below.
            window.close();
        }
        const IniFile ini(iniPath());
        QCOMPARE(ini.readInteger(QStringLiteral("Alapertek"), QStringLiteral("Bal"), -1), 10);
        QCOMPARE(ini.readInteger(QStringLiteral("Alapertek"), QStringLiteral("Felul"), -1), 20);
        QCOMPARE(ini.readInteger(QStringLiteral("Alapertek"), QStringLiteral("Szeles"), -1), 820);
        QCOMPARE(ini.readInteger(QStringLiteral("Alapertek"), QStringLiteral("Magas"), -1), 610);
        QCOMPARE(ini.readString(QStringLiteral("Alapertek"), QStringLiteral("Utvonal")), store.folder());
        QVERIFY(DialogSeam::takeShown().isEmpty());
    }

    void storedGeometryIsFittedIntoTheWorkArea_data()
    {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QRect>("expected"); // frame position, window size; empty: anywhere inside
        QTest::newRow("defaults") << QByteArray() << QRect(5, 5, 640, 400);
        // 2147483647 is the largest 32-bit int, so Bal + Szeles would overflow if they were added
        // before being limited.
        QTest::newRow("huge") << QByteArray("Bal=2147483647\nFelul=2147483647\nSzeles=2147483647\nMagas=2147483647\n")
                              << QRect();
        QTest::newRow("negative") << QByteArray("Bal=-5000\nFelul=-2147483647\nSzeles=-10\nMagas=-2147483647\n")
                                  << QRect();
    }

    void storedGeometryIsFittedIntoTheWorkArea()
    {
        QFETCH(QByteArray, keys);
        QFETCH(QRect, expected);
        test::TestStore store;
        QVERIFY(store.isValid());
        writeIni("[Alapertek]\nTeljesKep=0\n" + keys + "Utvonal=" + store.folder().toUtf8() + "\n");
        readSettings(iniPath());
        // A copy, to show that fitting the window does not change the settings.
        const TBeall stored = Beall();
        Tfrm_Main window(store.db, QStringLiteral("admin"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // An empty rectangle skips the exact comparison, and the work area check below decides.
        if (!expected.isEmpty()) {
            QCOMPARE(window.pos(), expected.topLeft());
            QCOMPARE(window.size(), expected.size());
        }
        const QRect area = window.screen()->availableGeometry();
        QVERIFY2(area.contains(window.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                        .arg(window.x()).arg(window.y())
                                                                        .arg(window.width()).arg(window.height())));
        QVERIFY(window.width() > 0 && window.height() > 0);
        QCOMPARE(Beall().Szeles, stored.Szeles); // the stored values stay until the window closes
    }

    void withoutSettingsTheWindowFillsTheWorkArea()
    {
        test::TestStore store;
        QVERIFY(store.isValid());
        QDir(m_program->path()).mkdir(QStringLiteral("Data"));
        readSettings(iniPath());
        QVERIFY(Beall().TeljesKep);
        Tfrm_Main window(store.db, QStringLiteral("admin"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect area = window.screen()->availableGeometry();
        // right() is left + width - 1, so an area that starts at 0 and is 800 wide has right()
        // 799, and the window must be 799 + 1 = 800 wide.
        QCOMPARE(window.frameGeometry(), QRect(0, 0, area.right() + 1, area.bottom() + 1));
    }

    void unwritableSettingsAreReportedAndTheWindowStillCloses()
    {
        test::TestStore store;
        QVERIFY(store.isValid());
        Beall().AdatMappa = store.folder();
        QDir(m_program->path()).mkdir(QStringLiteral("Lodrin.ini")); // a folder where the file should be
        Tfrm_Main window(store.db, QStringLiteral("admin"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // close() is true when the window accepted the close, so a failed save must not hold it
        // back.
        QVERIFY(window.close());
        const QList<DialogSeam::Shown> shown = DialogSeam::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().text.startsWith(QStringLiteral("A beállítások nem menthetők")));
    }

    void settingsDialog()
    {
        Beall().AlapVaros = QStringLiteral("Siófok");
        Beall().TeljesKep = true;
        Beall().AdatMappa = QStringLiteral("/regi");
        Beall().ErkezokNapok = 7;
        Beall().ErkezokBelepeskor = false;
        {
            Tfrm_Beallit dialog;
            dialog.show();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            auto *city = dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"));
            QCOMPARE(QApplication::focusWidget(), city);
            QCOMPARE(city->palette().color(QPalette::Base), QColor(166, 202, 240));
            city->clear();
            QTest::keyClicks(city, "Gyula");
            // Return moves to the next field here and does not accept the dialog, which stays open
            // until Button1 is clicked.
            QTest::keyClick(city, Qt::Key_Return);
            auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
            QCOMPARE(QApplication::focusWidget(), box);
            // The highlight belongs to the focused field and goes when it loses the focus.
            QVERIFY(city->palette().color(QPalette::Base) != QColor(166, 202, 240));
            // Space turns the box from true to false, then Return moves on to the folder field.
            QTest::keyClick(box, Qt::Key_Space);
            QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClicks(QApplication::focusWidget(), "/uj");
            QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("ErkezokNapok"))->value(), 7);
            dialog.findChild<QSpinBox *>(QStringLiteral("ErkezokNapok"))->setValue(14);
            dialog.findChild<QCheckBox *>(QStringLiteral("ErkezokBelepeskor"))->setChecked(true);
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(Beall().AlapVaros, QStringLiteral("Gyula"));
        QCOMPARE(Beall().TeljesKep, false);
        QCOMPARE(Beall().AdatMappa, QStringLiteral("/uj")); // Tab selects the whole text
        QCOMPARE(Beall().ErkezokNapok, 14);
        QCOMPARE(Beall().ErkezokBelepeskor, true);

        // Escape must drop the typed text: Beall() keeps the values accepted by the first dialog.
        Tfrm_Beallit again;
        again.show();
        QVERIFY(QTest::qWaitForWindowActive(&again));
        QTest::keyClicks(again.findChild<QLineEdit *>(QStringLiteral("Edit1")), "xyz");
        QTest::keyClick(&again, Qt::Key_Escape);
        QCOMPARE(Beall().AlapVaros, QStringLiteral("Gyula"));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
