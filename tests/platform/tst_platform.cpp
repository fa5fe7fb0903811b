#include "Application.h"
#include "DataGrid.h"
#include "Dialogs.h"
#include "Launcher.h"
#include "Seged.h"
#include "Table.h"
#include "TestStore.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace lodrin;

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { DialogSeam::deactivate(); }

    // The grid model stays consistent through every kind of change of its table.
    void gridModelFollowsItsTable()
    {
        test::TestStore store;
        QVERIFY(store.isValid());
        QVERIFY(store.exec({QStringLiteral("INSERT INTO tipus VALUES (1, 'Panzió'), (2, 'Apartman'), (3, 'Kemping')")}));
        Table t(store.db, QStringLiteral("tipus"));
        t.setOrderFields({QStringLiteral("tipus_nev")});
        QVERIFY(t.open());
        DataGrid grid(&t, {{QStringLiteral("tipus_nev"), QStringLiteral("típus")}});
        QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("Apartman"));
        QVERIFY(t.insert());
        QVERIFY(t.setValue(QStringLiteral("tipus"), 4));
        QVERIFY(t.setValue(QStringLiteral("tipus_nev"), QStringLiteral("Bungaló")));
        QVERIFY(t.post());
        QCOMPARE(grid.model()->rowCount(), 4);
        QCOMPARE(grid.currentIndex().row(), 1); // the grid stands on the new row, in its place
        QVERIFY(t.edit());
        QVERIFY(t.setValue(QStringLiteral("tipus_nev"), QStringLiteral("Zug")));
        QVERIFY(t.post());
        QCOMPARE(grid.currentIndex().row(), 3);
        QVERIFY(t.remove());
        QCOMPARE(grid.model()->rowCount(), 3);
        t.setOrderFields({QStringLiteral("tipus")});
        QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("Panzió"));
        grid.setCurrentIndex(grid.model()->index(2, 0));
        QCOMPARE(t.recNo(), 3);
        t.close();
        QCOMPARE(grid.model()->rowCount(), 0);
    }

    void launcherTellsWhatItCannotOpen()
    {
        QTemporaryDir program;
        setProgramMappa(program.path());
        DialogSeam::activate();
        QVERIFY(!Elindit(QStringLiteral("Sugo/nincs.html"), nullptr));
        const QList<DialogSeam::Shown> shown = DialogSeam::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, DialogSeam::Kind::Error);
        // A relative name is taken in the program folder, and the message names the whole path.
        QVERIFY(shown.first().text.contains(QDir::toNativeSeparators(program.filePath(QStringLiteral("Sugo/nincs.html")))));

        QStringList launched;
        LauncherSeam::setHandler([&launched](const QString &t) {
            launched << t;
            return true;
        });
        QVERIFY(Elindit(QStringLiteral("mailto:info@lodrin.hu"), nullptr));
        LauncherSeam::clear();
        QCOMPARE(launched, QStringList{QStringLiteral("mailto:info@lodrin.hu")});
    }

    void standardButtonsSpeakHungarian()
    {
        Application::installHungarian(qApp);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Igen"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&No"), QStringLiteral("&Nem"));
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
    }

    void inputDialogCancelKeepsTheValue()
    {
        QString value = QStringLiteral("régi");
        QTimer::singleShot(0, [] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("edit"));
            QCOMPARE(edit->selectedText(), QStringLiteral("régi"));
            QTest::keyClicks(edit, "uj szoveg");
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QVERIFY(!BekerSzoveg(QStringLiteral("Cím"), QStringLiteral("Kérdés"), QString(), false, value));
        QCOMPARE(value, QStringLiteral("régi"));

        QTimer::singleShot(0, [] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("edit")), "uj");
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("ok")), Qt::LeftButton);
        });
        QVERIFY(BekerSzoveg(QStringLiteral("Cím"), QStringLiteral("Kérdés"), QString(), false, value));
        QCOMPARE(value, QStringLiteral("uj"));
    }

    void fileDialogsAnsweredThroughTheSeam()
    {
        DialogSeam::activate();
        const FileDialogOptions options{QStringLiteral("Mentés"), QStringLiteral("CSV (*.csv)"), QStringLiteral("/tmp"),
                                        QStringLiteral("Lodrin.csv"), QStringLiteral("csv")};
        DialogSeam::queueFile(QStringLiteral("/tmp/x.csv"));
        DialogSeam::queueFile(std::nullopt);
        QCOMPARE(chooseSaveFile(options, nullptr), std::optional<QString>(QStringLiteral("/tmp/x.csv")));
        QCOMPARE(chooseOpenFile(options, nullptr), std::nullopt);
        QCOMPARE(chooseSaveFile(options, nullptr), std::nullopt); // nothing queued: cancelled
        const auto shown = DialogSeam::takeShown();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0].kind, DialogSeam::Kind::SaveFile);
        QCOMPARE(shown[0].caption, QStringLiteral("Mentés"));
        QCOMPARE(shown[0].text, QStringLiteral("/tmp/Lodrin.csv"));
        QCOMPARE(shown[0].filter, QStringLiteral("CSV (*.csv)"));
        QCOMPARE(shown[1].kind, DialogSeam::Kind::OpenFile);
    }
};

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
