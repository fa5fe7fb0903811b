// The documents attached to a place, opened as the register opens them:
// attaching through the file dialog, the refused second attach, removing a
// link (never the file), and opening through the launcher.

#include "NotesTest.h"

#include "platform/DataGrid.h"
#include "notes/DocumentsWindow.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>

using namespace lodrin;
using namespace lodrin::test;

namespace {

// Drives the documents window of one place the way a user would, by keys and mouse, and checks
// both the grid and the stored rows. A test hands run() a lambda; run() puts the fixture's place
// cursor on the place, registers the lambda for the window named here and opens the window. Inside
// the lambda, answers to dialogs are queued before the key press that raises them, and what the
// window shows is copied into locals. Those locals are compared after run() returns.
const QString kWindow = QStringLiteral("frm_Megj");

// Goes through the grid's model rather than the table, so dates come out as displayed: a link of
// 2025-01-02 reads "szerződés.pdf|2025. 01. 02.". An empty grid gives an empty list.
QStringList linksShown(QWidget *window)
{
    QStringList out;
    QAbstractItemModel *model = gridOf(window)->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, 0).data().toString() + "|" + model->index(r, 1).data().toString();
    return out;
}

QString pathShown(QWidget *window)
{
    return window->findChild<QLabel *>(QStringLiteral("lbl_doknev"))->text();
}

} // namespace

class TestDocuments : public NotesFixture
{
    Q_OBJECT

    void run(int place, std::function<void(QDialog *)> drive)
    {
        // The window receives the cursor, not a key, so the cursor must stand on the wanted place
        // first.
        QVERIFY(standOn(place));
        // Registered before the window opens, because the callers compare what the lambda
        // collected as soon as run() returns.
        onWindow(kWindow, std::move(drive));
        showAttachedDocuments(m_store->db, *m_places);
    }

private slots:

    void attachStoresTheLinkAtOnce();
    void secondAttachToOnePlaceIsRefused();
    void removingAsksAndKeepsTheFile();
    void openingGoesThroughTheLauncher();
};

void TestDocuments::attachStoresTheLinkAtOnce()
{
    // The grid writes dates in this form while the table returns ISO dates, so the last check
    // formats today a second time.
    const QString today = QDate::currentDate().toString("yyyy. MM. dd.");
    QString title, strip, path;
    QStringList shown, afterCancel, tools, menu;
    QList<DialogSeam::Shown> dialogs;
    run(1, [&](QDialog *window) {
        title = window->windowTitle();
        strip = window->findChild<QLineEdit *>(QStringLiteral("ugyfel_nev"))->text();
        tools = actionTexts(window->findChild<QToolBar *>(QStringLiteral("toolBar"))->actions());
        menu = actionTexts(window->findChild<QMenu *>(QStringLiteral("popup"))->actions());
        // The test does not create this file: attaching has to work from the path alone.
        DialogSeam::queueFile(QStringLiteral("/srv/dok/Ar/2024 arlista.pdf"));
        press(Qt::Key_Insert);
        shown = linksShown(window);
        path = pathShown(window);
        // An empty answer is a cancelled dialog, which must leave the list as the first attach
        // left it.
        DialogSeam::queueFile(std::nullopt);
        press(Qt::Key_Insert);
        afterCancel = linksShown(window);
        // Taken once, after both presses, so the cancelled dialog is among the two counted below.
        dialogs = DialogSeam::takeShown();
    });

    QCOMPARE(title, QStringLiteral("Csatolt dokumentumok"));
    QCOMPARE(strip, QStringLiteral("Napfény Panzió"));
    QCOMPARE(tools, QStringList({"Új dokumentum", "Töröl", "|", "Megnyit", "|", "Bezár"}));
    QCOMPARE(menu, tools);
    QCOMPARE(shown, QStringList{"2024 arlista.pdf|" + today});
    QCOMPARE(path, QStringLiteral("/srv/dok/Ar/2024 arlista.pdf"));
    QCOMPARE(afterCancel, shown);
    QCOMPARE(dialogs.size(), 2);
    QCOMPARE(dialogs.at(0).kind, DialogSeam::Kind::OpenFile);
    QCOMPARE(dialogs.at(0).caption, QStringLiteral("Dokumentum csatolás"));
    QCOMPARE(dialogs.at(0).filter, QStringLiteral("Minden file (*.*)"));
    QCOMPARE(rows("SELECT ugyfel, doknev, doknev_rovid, datum FROM megj"),
             QStringList{"1|/srv/dok/Ar/2024 arlista.pdf|2024 arlista.pdf|" + QDate::currentDate().toString(Qt::ISODate)});
}

void TestDocuments::secondAttachToOnePlaceIsRefused()
{
    const QString file = QStringLiteral("/srv/dok/szerződés.pdf");
    // Stored by SQL before the window opens, so the first attach made in the window is already the
    // second for place 1.
    QVERIFY(m_store->exec(QStringLiteral("INSERT INTO megj (ugyfel, doknev, doknev_rovid, datum) "
                                         "VALUES (1, '/srv/dok/szerződés.pdf', 'szerződés.pdf', '2025-01-02')")));
    QStringList shown, boxes;
    // Starts as true so that the check fails unless the lambda ran and found the cursor out of
    // edit mode.
    bool editing = true;
    run(1, [&](QDialog *window) {
        DialogSeam::queueFile(file);
        press(Qt::Key_Insert);
        // Insert also recorded a file dialog; messagesShown() drops it, which leaves the error box
        // alone to be counted.
        boxes = messagesShown();
        shown = linksShown(window);
        editing = static_cast<Tfrm_Megj *>(window)->links().isEditing();
    });
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.at(0).startsWith("Error|Hiba|") && boxes.at(0).contains(test::TestStore::duplicateKeyMessage()), qPrintable(boxes.at(0)));
    QCOMPARE(shown, QStringList{"szerződés.pdf|2025. 01. 02."});
    QVERIFY(!editing);

    // The other place may have the same file.
    run(2, [&](QDialog *window) {
        DialogSeam::queueFile(file);
        press(Qt::Key_Insert);
        shown = linksShown(window);
    });
    QCOMPARE(shown.size(), 1);
    QCOMPARE(rows("SELECT ugyfel FROM megj ORDER BY ugyfel"), QStringList({"1", "2"}));
    // The first run's error was already taken inside its lambda, so this covers the attach to
    // place 2.
    QVERIFY(messagesShown().isEmpty());
}

void TestDocuments::removingAsksAndKeepsTheFile()
{
    // Removal is checked against a real file on disk, which must still exist at the end.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("árlista.pdf"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("%PDF") == 4);
    f.close();
    QStringList afterNo, after, asked;
    QString pathAfter;
    run(1, [&](QDialog *window) {
        DialogSeam::queueFile(file);
        press(Qt::Key_Insert);
        // Answers No to the next question. The second press has nothing queued and gets Yes.
        DialogSeam::queueAnswer(false);
        press(Qt::Key_Delete, Qt::ControlModifier);
        afterNo = linksShown(window);
        press(Qt::Key_Delete, Qt::ControlModifier); // Yes this time
        after = linksShown(window);
        pathAfter = pathShown(window);
        press(Qt::Key_Delete, Qt::ControlModifier); // an empty list: nothing to ask about
        asked = messagesShown();
    });
    QCOMPARE(afterNo.size(), 1);
    QVERIFY(after.isEmpty());
    QCOMPARE(pathAfter, QString());
    // Three presses, two questions: the third found the list empty.
    QCOMPARE(asked, QStringList({"Question|Megerősítés|Valóban töröljem a bejegyzést?",
                                 "Question|Megerősítés|Valóban töröljem a bejegyzést?"}));
    QCOMPARE(m_store->count("megj"), 0);
    QVERIFY(QFile::exists(file));
}

void TestDocuments::openingGoesThroughTheLauncher()
{
    QStringList launched;
    LauncherSeam::setHandler([&launched](const QString &target) {
        launched << target;
        return true;
    });
    QVERIFY(m_store->exec(QStringLiteral("INSERT INTO megj (ugyfel, doknev, doknev_rovid, datum) "
                                         "VALUES (1, '/srv/dok/B/terv.pdf', 'terv.pdf', '2025-01-02')")));
    // Inserted after B but listed before it, because the list follows the full path: row 0 is A,
    // row 1 is B.
    QVERIFY(m_store->exec(QStringLiteral("INSERT INTO megj (ugyfel, doknev, doknev_rovid, datum) "
                                         "VALUES (1, '/srv/dok/A/szerződés.pdf', 'szerződés.pdf', '2025-01-03')")));
    run(1, [&](QDialog *window) {
        // F5 opens the document of the current row, which is row 0 when the window has just
        // opened.
        press(Qt::Key_F5);
        selectRow(window, 1);
        // A click on the path label opens the newly selected row, B. The double click that follows
        // must not add a third entry.
        QTest::mouseClick(window->findChild<QLabel *>(QStringLiteral("lbl_doknev")), Qt::LeftButton);
        doubleClickRow(window, 0); // does nothing
    });
    QCOMPARE(launched, QStringList({"/srv/dok/A/szerződés.pdf", "/srv/dok/B/terv.pdf"}));

    // A place without documents has nothing to open.
    launched.clear();
    // With no current link, both ways of opening must stay silent: no launch and no message.
    run(2, [&](QDialog *window) {
        press(Qt::Key_F5);
        QTest::mouseClick(window->findChild<QLabel *>(QStringLiteral("lbl_doknev")), Qt::LeftButton);
    });
    QVERIFY(launched.isEmpty());
    QVERIFY(messagesShown().isEmpty());
}

QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
