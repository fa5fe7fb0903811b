/*
 * Drives the SQL window the way a user does, through its actions, keys and mouse, and checks what
 * comes back. Text goes into the editor, a run sends it to the store, and the outcome shows either
 * as rows in the grid on the second page or as one recorded message. Each test or data row gets a
 * new store with two places and a new window on it, while the temporary program folder is shared
 * by all of them. File and message dialogs are answered and recorded by DialogSeam, so an answer
 * has to be queued before the action that opens the dialog. A run returns only when it has ended,
 * so whatever must happen during one is put on a timer beforehand.
 */
#include "platform/Application.h"
#include "platform/DataGrid.h"
#include "common/GuiTest.h"
#include "platform/Dialogs.h"
#include "datastore/PagedQuery.h"
#include "datastore/Seged.h"
#include "sqlwindow/SqlWindow.h"
#include "datastore/Table.h"
#include "common/SeamGuard.h"
#include "common/TestStore.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringEncoder>
#include <QTabWidget>
#include <QToolBar>
#include <QtTest>

#include <sqlite3.h>

using namespace lodrin;

// Qt Test calls initTestCase once, then init and cleanup around each test function, and again
// around each row of its _data function. No row therefore sees the changes an earlier row made in
// the store.
class TestSqlWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestStore> m_store;
    // Built on the database of m_store, so it must go first. Members are destroyed in reverse
    // order, which keeps that true even when cleanup has not run.
    std::unique_ptr<Tfrm_SQL> m_window;
    // Lives as long as the test object, so a file written by one test is still there for the next.
    QTemporaryDir m_program;

    // The helpers look the widgets up by object name on each call. A stored pointer would dangle,
    // as the window is replaced for every test.
    QsciScintilla *editor() { return m_window->findChild<QsciScintilla *>(QStringLiteral("Memo1")); }
    QTabWidget *pages() { return m_window->findChild<QTabWidget *>(QStringLiteral("Pg1")); }
    DataGrid *grid() { return m_window->findChild<DataGrid *>(QStringLiteral("DBGrid1")); }
    QString countLine() { return m_window->findChild<QLabel *>(QStringLiteral("lblSorok"))->text(); }
    bool exportOn() { return m_window->action(QStringLiteral("aExport"))->isEnabled(); }
    // Fails on an action that is missing or disabled, so each use also checks that the action is
    // on offer. QVERIFY2 leaves only this helper: the calling test goes on after a failure here.
    void trigger(const char *name)
    {
        QAction *a = m_window->action(QString::fromLatin1(name));
        QVERIFY2(a && a->isEnabled(), name);
        test::trigger(a, QString::fromLatin1(name));
    }
    // Tells whether an update took effect: 0 in a new store, 2 once UPDATE ugyfel SET aktiv = 'N'
    // has run on both places.
    int inactivePlaces() { return m_store->scalar(QStringLiteral("SELECT count(*) FROM ugyfel WHERE aktiv = 'N'")).toInt(); }
    // Where the editor draws the character at `position`, in its viewport.
    QPoint pointAt(int position)
    {
        // Scintilla gives the top edge of the line as y. The 4 pixels added move the point down
        // into the text, so that a click there does not fall on the border with the line above.
        return QPoint(int(editor()->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, long(position))),
                      int(editor()->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, long(position))) + 4);
    }

private slots:
    void initTestCase()
    {
        Application::installHungarian(qApp);
        setProgramMappa(m_program.path());
        // The folder that the file dialogs of the window start in; filesRoundTripInCodePage1250
        // saves there.
        QDir(m_program.path()).mkdir(QStringLiteral("SQL"));
    }

    void init()
    {
        m_store = std::make_unique<test::TestStore>();
        QVERIFY(m_store->isValid());
        // The numbers 1 and 2 double as the expected values of later tests. The column aktiv is
        // left to its default, which is not 'N', so inactivePlaces starts at 0.
        QVERIFY(m_store->exec(QStringList{QStringLiteral("INSERT INTO ugyfel (ugyfel_nev, sorszam) VALUES ('Alma', 1)"),
                                          QStringLiteral("INSERT INTO ugyfel (ugyfel_nev, sorszam) VALUES ('Barack', 2)")}));
        DialogSeam::activate();
        m_window = std::make_unique<Tfrm_SQL>(m_store->db);
        m_window->show();
        // Key presses and the focus check need an active window; without the wait the first keys
        // could be sent too early.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void cleanup()
    {
        // The window still refers to the database of the store, so the store may only go after it.
        m_window.reset();
        m_store.reset();
        test::switchSeamsOff();
    }

    void opensReadyToType()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("SQL lekérdezés"));
        QCOMPARE(m_window->size(), QSize(585, 405));
        QCOMPARE(QApplication::focusWidget(), editor());
        QCOMPARE(pages()->currentIndex(), 0);
        QVERIFY(!exportOn());
        const long caretLine = editor()->SendScintilla(QsciScintillaBase::SCI_GETCARETLINEBACK);
        // Scintilla packs a colour with red in the lowest byte: 225, 240, 255 comes back as
        // 0xFFF0E1. Reading it as the usual RGB would swap red and blue.
        QCOMPARE(QColor(caretLine & 0xff, (caretLine >> 8) & 0xff, (caretLine >> 16) & 0xff), QColor(225, 240, 255));
        auto *lexer = qobject_cast<QsciLexerSQL *>(editor()->lexer());
        QCOMPARE(lexer->color(QsciLexerSQL::Comment), QColor(0, 128, 0));
        QCOMPARE(lexer->color(QsciLexerSQL::Number), QColor(Qt::blue));
        QCOMPARE(lexer->color(QsciLexerSQL::SingleQuotedString), QColor(Qt::red));
        QCOMPARE(lexer->font(QsciLexerSQL::Keyword).pointSize(), 10);
        // fixedPitch() on the font only repeats what was asked for, while QFontInfo looks at the
        // font really found on this machine. Either will do.
        QVERIFY(lexer->font(QsciLexerSQL::Keyword).fixedPitch() || QFontInfo(lexer->font(QsciLexerSQL::Keyword)).fixedPitch());
        // Margin 0 must have room for three digits, measured in the font the editor itself uses.
        QVERIFY(editor()->marginWidth(0) >= QFontMetrics(lexer->font(QsciLexerSQL::Default)).horizontalAdvance(QStringLiteral("000")));
    }

    // An empty message means that no dialog may appear; any other is compared as a beginning,
    // because the error text of the database follows "SQL hiba:" and differs by server.
    void runDecidesBetweenQueryAndCommand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows"); // -1: run as a command, no result
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("inactive"); // places left with aktiv = 'N'
        QTest::newRow("small letters after blanks") << QStringLiteral("  \n\n  select ugyfel_nev from ugyfel") << 2 << QString() << 0;
        QTest::newRow("line comment first") << QStringLiteral("-- nevek\nSELECT ugyfel_nev FROM ugyfel") << 2 << QString() << 0;
        QTest::newRow("comments of both kinds first")
            << QStringLiteral("\n  /* több\n sorban */ -- és egy sor\n\n/**/select ugyfel_nev FROM ugyfel") << 2 << QString() << 0;
        // Not a query: run as a command, which the server's dialect allows.
        QTest::newRow("parenthesis first")
            << QStringLiteral("(SELECT 1)") << -1
            << (test::TestStore::onServer() ? QStringLiteral("SQL futtatás kész.") : QStringLiteral("SQL hiba:\r\n")) << 0;
        QTest::newRow("update") << QStringLiteral("UPDATE ugyfel SET aktiv = 'N'") << -1 << QStringLiteral("SQL futtatás kész.") << 2;
        // The SELECT inside the comment must not count. The first word after it decides, and the 2
        // changed places prove that the update ran.
        QTest::newRow("commented update") << QStringLiteral("/* SELECT */ UPDATE ugyfel SET aktiv = 'N'") << -1
                                          << QStringLiteral("SQL futtatás kész.") << 2;
        // Begins as a query but fails, so it ends like a command: no result, export off, first
        // page. Here -1 stands for the missing result, not for the way it was run.
        QTest::newRow("bad query") << QStringLiteral("SELECT nincs FROM ugyfel") << -1 << QStringLiteral("SQL hiba:\r\n") << 0;
        // Only the query would run: the text is refused whole.
        QTest::newRow("query, then a command") << QStringLiteral("SELECT 1;\nUPDATE ugyfel SET aktiv = 'N'") << -1
                                               << QStringLiteral("SQL hiba:\r\n") << 0;
        // Has a message of its own instead of a database error, since there is no statement to
        // send.
        QTest::newRow("nothing but comments") << QStringLiteral("  -- semmi\n/* sem */\n") << -1
                                              << QStringLiteral("Nincs futtatható SQL utasítás.") << 0;
    }

    void runDecidesBetweenQueryAndCommand()
    {
        QFETCH(QString, text);
        QFETCH(int, rows);
        QFETCH(QString, message);
        QFETCH(int, inactive);
        // A good result first: every run starts by closing it.
        editor()->setText(QStringLiteral("SELECT * FROM ugyfel"));
        trigger("aFuttat");
        // Export being on here gives the later check its meaning: if it is off after the second
        // run, that run closed the result.
        QVERIFY(exportOn());
        // The good run switched to the result page. Going back makes the page index tell where the
        // second run leaves the user: 1 with a result, 0 without.
        pages()->setCurrentIndex(0);

        editor()->setText(text);
        trigger("aFuttat");
        // Takes the dialogs recorded so far off the list, so the next call returns only newer
        // ones.
        const QList<DialogSeam::Shown> shown = DialogSeam::takeShown();
        if (message.isEmpty()) {
            QVERIFY(shown.isEmpty());
        } else {
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.first().text.startsWith(message), qPrintable(shown.first().text));
        }
        // Whatever went wrong or was not a query, nothing of the earlier result may remain:
        // neither rows in the grid nor an open result that could be exported.
        if (rows < 0) {
            QVERIFY(!exportOn());
            QVERIFY(!m_window->result().isOpen());
            QCOMPARE(grid()->model()->rowCount(), 0);
            QCOMPARE(pages()->currentIndex(), 0);
        } else {
            QVERIFY(exportOn());
            QCOMPARE(pages()->currentIndex(), 1);
            QCOMPARE(grid()->model()->rowCount(), rows);
            for (int c = 0; c < grid()->model()->columnCount(); ++c)
                QCOMPARE(grid()->columnWidth(c), 64);
        }
        // Checked for queries and errors as well. For "query, then a command" the 0 shows that the
        // UPDATE after the SELECT did not run.
        QCOMPARE(inactivePlaces(), inactive);
    }

    // What is typed over a selection is what runs, however the text was selected.
    void typedOverSelectionRuns_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rows"); // -1: a command
        QTest::newRow("Ctrl+A, update") << QStringLiteral("ctrl+a") << QStringLiteral("UPDATE ugyfel SET aktiv = 'N'") << -1;
        QTest::newRow("Shift+Home, query") << QStringLiteral("shift+home") << QStringLiteral("SELECT * FROM ugyfel") << 2;
        QTest::newRow("mouse drag, update") << QStringLiteral("drag") << QStringLiteral("UPDATE ugyfel SET aktiv = 'N'") << -1;
    }

    // A run takes only the selected text when there is a selection, as selectionRunsAlone shows. A
    // selection left behind after typing would therefore run a piece of the text, or the wrong
    // text.
    void typedOverSelectionRuns()
    {
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(int, rows);
        // Typed key by key instead of set, so that the caret stands at the end of the text as it
        // would for a user.
        QTest::keyClicks(editor(), QStringLiteral("SELECT 1 FROM tipus"));
        if (how == QLatin1String("ctrl+a")) {
            QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
        } else if (how == QLatin1String("shift+home")) {
            // From the caret at the end of the only line back to its start, which is the whole
            // text.
            QTest::keyClick(editor(), Qt::Key_Home, Qt::ShiftModifier);
        } else {
            QWidget *view = editor()->viewport();
            // Drags backwards, from the end to the first character, so the caret ends up in front
            // of the selection.
            QTest::mousePress(view, Qt::LeftButton, {}, pointAt(int(editor()->length())));
            QTest::mouseMove(view, pointAt(0));
            QTest::mouseRelease(view, Qt::LeftButton, {}, pointAt(0));
        }
        QVERIFY(editor()->hasSelectedText());
        QTest::keyClicks(editor(), typed);
        // Must match to the letter: an editor that completed words or paired the quotes of 'N'
        // would fail here.
        QCOMPARE(editor()->text(), typed);
        // Sent to the editor, which has the focus, so it also checks that the editor does not keep
        // F5 for itself.
        QTest::keyClick(editor(), Qt::Key_F5);

        const QList<DialogSeam::Shown> shown = DialogSeam::takeShown();
        if (rows < 0) {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first().text, QStringLiteral("SQL futtatás kész."));
            QCOMPARE(inactivePlaces(), 2);
        } else {
            QVERIFY(shown.isEmpty());
            QVERIFY(m_window->result().isOpen());
            QCOMPARE(m_window->result().recordCount(), rows);
        }
    }

    // Every statement that comes with the program opens as a query.
    void shippedStatementsOpenAsQueries()
    {
        const QStringList files = QDir(QStringLiteral(LODRIN_SQL_DIR)).entryList({QStringLiteral("*.sql")}, QDir::Files);
        // Without this an empty or wrong folder would pass, as the loop would have nothing to
        // check.
        QVERIFY(!files.isEmpty());
        for (const QString &name : files) {
            // The answer waits for the next file dialog, which aMegnyit opens.
            DialogSeam::queueFile(QDir(QStringLiteral(LODRIN_SQL_DIR)).filePath(name));
            trigger("aMegnyit");
            // Shows that the file was loaded, and that it opens with a comment which the run has
            // to skip to find the query.
            QVERIFY2(editor()->text().startsWith(QStringLiteral("--")), qPrintable(name));
            // The round before ended on the result page.
            pages()->setCurrentIndex(0);
            QTest::keyClick(editor(), Qt::Key_F5);
            const QList<DialogSeam::Shown> shown = DialogSeam::takeShown();
            // The open dialog must be the only one recorded; a failed statement would add an error
            // after it.
            QVERIFY2(shown.size() == 1 && shown.first().kind == DialogSeam::Kind::OpenFile,
                     qPrintable(name + QLatin1Char(' ') + shown.last().text));
            QVERIFY2(m_window->result().isOpen(), qPrintable(name));
            QCOMPARE(pages()->currentIndex(), 1);
        }
    }

    // Nothing typed here can damage the store or reach another file; the
    // program's own connection keeps its usual settings.
    void storeIsGuarded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString refused = QStringLiteral("SQL hiba:\r\nItt csak a program adatbázisán futhat utasítás: "
                                               "más adatbázis csatolása és leválasztása (ATTACH, DETACH) nem megengedett.");
        QTest::newRow("writable schema")
            << QStringLiteral("PRAGMA writable_schema=ON;\nUPDATE sqlite_master SET sql = 'CREATE TABLE ugyfel (x)' WHERE name = 'ugyfel'")
            << QStringLiteral("SQL hiba:\r\n");
        // The path lies in the temporary folder, where storeIsGuarded can look for the file
        // afterwards.
        QTest::newRow("attach") << QStringLiteral("ATTACH '%1' AS masik").arg(m_program.filePath(QStringLiteral("masik.sqlite")))
                                << refused;
        // The update in front is harmless in itself, but it must leave no trace: inactivePlaces
        // has to be 0 although the refusal comes from the second statement.
        QTest::newRow("attach after a command")
            << QStringLiteral("UPDATE ugyfel SET aktiv = 'N';\nATTACH '%1' AS masik").arg(m_program.filePath(QStringLiteral("masik.sqlite")))
            << refused;
        QTest::newRow("detach") << QStringLiteral("DETACH main") << refused;
        // Begins as a query, yet it must get the refusal for ATTACH and not be opened for its
        // first statement.
        QTest::newRow("query with attach after")
            << QStringLiteral("SELECT 1; ATTACH '%1' AS masik").arg(m_program.filePath(QStringLiteral("masik.sqlite"))) << refused;
    }

    void storeIsGuarded()
    {
        LODRIN_SQLITE_ONLY();
        QFETCH(QString, text);
        QFETCH(QString, message);
        // The definitions of the whole schema in one string, so one comparison after the run finds
        // a change to any of them.
        const QVariant schemaBefore = m_store->scalar(QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master"));
        editor()->setText(text);
        trigger("aFuttat");
        const QList<DialogSeam::Shown> shown = DialogSeam::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, DialogSeam::Kind::Error);
        QVERIFY2(shown.first().text.startsWith(message), qPrintable(shown.first().text));
        QVERIFY(!QFile::exists(m_program.filePath(QStringLiteral("masik.sqlite"))));

        // Closed before the store is checked, so anything that closing the window does to the
        // store is covered too.
        trigger("aBezar");
        QCOMPARE(m_store->scalar(QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master")), schemaBefore);
        QCOMPARE(m_store->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(m_store->scalar(QStringLiteral("SELECT group_concat(ugyfel_nev) FROM ugyfel")).toString(),
                 QStringLiteral("Alma,Barack"));
        QCOMPARE(inactivePlaces(), 0);
        // SQLite leaves the switch alone when given -1 and only writes its present state to the
        // last argument. Starting from -1 keeps a failed call from passing as 0, which means that
        // the defensive mode is off on this connection.
        int defensive = -1;
        sqlite3_db_config(Database::rawHandle(m_store->db.connection()), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
        QCOMPARE(defensive, 0);
    }

    // A statement that would run for ever is stopped; the window answers
    // while it runs and the store is left as it was.
    void longStatementStops_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("how");
        // The recursion has no WHERE, so it never ends, and count(*) cannot give even a first row.
        const QString endless = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c");
        const QString query = QStringLiteral("SELECT x FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c) AS v");
        // The UPDATE is finished long before the stop comes. The 0 inactive places expected at the
        // end therefore show that the stop takes back the completed statements of the run too.
        const QString command = QStringLiteral("UPDATE ugyfel SET aktiv = 'N';\n") + endless;
        QTest::newRow("query, Esc") << query << QStringLiteral("esc");
        QTest::newRow("command, Esc") << command << QStringLiteral("esc");
        QTest::newRow("command, Megállít") << command << QStringLiteral("button");
        QTest::newRow("query, close button") << query << QStringLiteral("close");
    }

    void longStatementStops()
    {
        QFETCH(QString, text);
        QFETCH(QString, how);
        editor()->setText(text);
        // Each flag starts at the value that fails, so the test cannot pass if the timer never
        // fires.
        bool runOffered = true;
        bool stopOffered = false;
        bool stopped = false;
        // Has to be set before the run, because the trigger below does not return until the run is
        // over. It fires only if the window handles events meanwhile, which is part of what is
        // tested.
        QTimer::singleShot(300, m_window.get(), [&] {
            runOffered = m_window->action(QStringLiteral("aFuttat"))->isEnabled();
            // In view on the tool bar, not in its overflow menu.
            QWidget *button = m_window->findChild<QToolBar *>()->widgetForAction(m_window->action(QStringLiteral("aMegallit")));
            stopOffered = m_window->action(QStringLiteral("aMegallit"))->isEnabled() && button->isVisible();
            if (how == QLatin1String("esc"))
                QTest::keyClick(editor(), Qt::Key_Escape);
            else if (how == QLatin1String("button"))
                QTest::mouseClick(button, Qt::LeftButton);
            else
                m_window->close();
            stopped = true;
        });
        // Should the stop fail, the run still ends, and the test says so.
        QTimer safety;
        // Armed for 20 seconds, far beyond the 300 ms at which the tested stop comes.
        safety.setSingleShot(true);
        connect(&safety, &QTimer::timeout, m_window.get(), &Tfrm_SQL::stop);
        safety.start(20000);
        trigger("aFuttat");
        // Still waiting means that the run was ended by the key, the button or the closing, not by
        // this timer.
        QVERIFY(safety.isActive());
        safety.stop();

        QVERIFY(stopped);
        QVERIFY(!runOffered);
        QVERIFY(stopOffered);
        const QList<DialogSeam::Shown> shown = DialogSeam::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, QStringLiteral("Az SQL futtatását leállította, az adatbázis nem változott."));
        // Holds for the close button as well: during a run, closing only stops the statement and
        // the window stays.
        QVERIFY(m_window->isVisible());
        QVERIFY(!m_window->result().isOpen());
        QVERIFY(!m_window->action(QStringLiteral("aMegallit"))->isEnabled());
        QCOMPARE(inactivePlaces(), 0);

        // The window goes on as before.
        editor()->setText(QStringLiteral("UPDATE ugyfel SET aktiv = 'N'"));
        trigger("aFuttat");
        QCOMPARE(DialogSeam::takeShown().first().text, QStringLiteral("SQL futtatás kész."));
        QCOMPARE(inactivePlaces(), 2);
    }

    // The grid shows the first page of a result at once and more as it is
    // reached; the count of all rows comes under it, from a connection of its
    // own or, for what only this connection sees, from this one.
    void resultGrowsAndIsCounted_data()
    {
        // Not empty only for the temporary table: the command is put together from it in the test,
        // so ideiglenes exists before the query is run.
        QTest::addColumn<QString>("prepare"); // a command run first
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("line");
        const QString numbers =
            QStringLiteral("SELECT i FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) SELECT i FROM n) AS v");
        QTest::newRow("two rows") << QString() << QStringLiteral("SELECT sorszam FROM ugyfel ORDER BY sorszam") << 2
                                  << QStringLiteral("2 sor");
        // Much longer than a page, and long enough to show the digits grouped by three.
        QTest::newRow("many rows") << QString() << numbers.arg(12345) << 12345
                                   << QStringLiteral("12 345 sor");
        // SQLite shows a temporary table only to the connection that made it, so a count made
        // elsewhere would not find it.
        QTest::newRow("temporary table") << numbers.arg(1000)
                                         << QStringLiteral("SELECT i FROM ideiglenes") << 1000 << QStringLiteral("1 000 sor");
    }

    void resultGrowsAndIsCounted()
    {
        QFETCH(QString, prepare);
        QFETCH(QString, text);
        QFETCH(int, rows);
        QFETCH(QString, line);
        if (!prepare.isEmpty()) {
            editor()->setText(QStringLiteral("CREATE TEMP TABLE ideiglenes AS ") + prepare);
            trigger("aFuttat");
            QCOMPARE(DialogSeam::takeShown().first().text, QStringLiteral("SQL futtatás kész."));
        }
        editor()->setText(text);
        trigger("aFuttat");
        const QList<DialogSeam::Shown> shown = DialogSeam::takeShown();
        QVERIFY2(shown.isEmpty(), qPrintable(shown.isEmpty() ? QString() : shown.first().text));
        QCOMPARE(countLine(), line);
        // The count is complete when the run returns, although the grid has read no more than a
        // page: for 12345 rows the result knows 12345 while the model holds kPageRows.
        QCOMPARE(m_window->result().knownCount(), rows);
        QCOMPARE(grid()->model()->rowCount(), std::min(rows, int(PagedQuery::kPageRows)));

        // The jump to the end must read all the pages in between before it can settle on the last
        // row.
        QTest::keyClick(grid(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(grid()->model()->rowCount(), rows);
        QCOMPARE(grid()->currentIndex().row(), rows - 1);
        // The values run from 1 without gaps, so the row at index n holds n + 1: with 12345 rows,
        // index 12344 shows 12345. A page skipped or read twice would break this.
        QCOMPARE(grid()->currentIndex().siblingAtColumn(0).data().toInt(), rows);
        QTest::keyClick(grid(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(grid()->currentIndex().siblingAtColumn(0).data().toInt(), 1);
    }

    // A run over the result before paints the new result's rows once:
    // neither the counter line that follows nor the window's own state
    // paints them again.
    void resultRowsPaintOnce()
    {
        editor()->setText(QStringLiteral("SELECT * FROM ugyfel"));
        trigger("aFuttat");
        // Lets the paints of the first run go through before counting starts.
        QTest::qWait(50);
        struct Paints : QObject
        {
            int count = 0;
            // Only counts; returning false passes the event on, so the grid paints as usual.
            bool eventFilter(QObject *, QEvent *event) override
            {
                count += event->type() == QEvent::Paint;
                return false;
            }
        } paints;
        grid()->viewport()->installEventFilter(&paints);
        // Differs from the first query in columns and order, so the checks at the end would notice
        // if the one paint had shown the old result.
        editor()->setText(QStringLiteral("SELECT sorszam, ugyfel_nev FROM ugyfel ORDER BY sorszam DESC"));
        trigger("aFuttat");
        // The paint falls within the run itself. The wait below gives a late second one the time
        // to turn up.
        QCOMPARE(paints.count, 1);
        QTest::qWait(100);
        QCOMPARE(paints.count, 1);
        QCOMPARE(countLine(), QStringLiteral("2 sor"));
        QCOMPARE(grid()->model()->columnCount(), 2);
        QCOMPARE(grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("ugyfel_nev"));
        QCOMPARE(grid()->model()->index(0, 1).data().toString(), QStringLiteral("Barack"));
    }

    // Scrolled to its last row, the grid reads the rows after it.
    void scrollingReadsOn()
    {
        editor()->setText(QStringLiteral("SELECT i FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                                         "SELECT i FROM n) AS v"));
        trigger("aFuttat");
        QCOMPARE(grid()->model()->rowCount(), int(PagedQuery::kPageRows));
        QScrollBar *bar = grid()->verticalScrollBar();
        // The row count is read again after each step, so the loop ends when all 1000 rows are in,
        // whatever the page size.
        for (int rows = grid()->model()->rowCount(); rows < 1000; rows = grid()->model()->rowCount()) {
            bar->setValue(bar->maximum());
            QVERIFY(grid()->model()->rowCount() > rows);
            // The range of the bar grows only after the new rows are laid out. Without the wait
            // the next setValue could ask for the position it already has, which signals no change
            // and so reads nothing.
            QTRY_VERIFY(bar->value() < bar->maximum());
        }
        QCOMPARE(grid()->model()->rowCount(), 1000);
        QCOMPARE(grid()->model()->index(999, 0).data().toInt(), 1000);
    }

    // A result that never ends shows its first rows while it is counted, and
    // the stop ends the count; a far jump in a long result stops the same way
    // and leaves the result as it was.
    void countAndFarJumpStop()
    {
        editor()->setText(QStringLiteral("SELECT x FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c) AS t"));
        // Stays -1 if the timer does not fire, which the comparison with kPageRows then reports.
        int shownRows = -1;
        QString shownLine;
        QTimer::singleShot(300, m_window.get(), [&] {
            shownRows = grid() ? grid()->model()->rowCount() : -1;
            shownLine = countLine();
            trigger("aMegallit");
        });
        trigger("aFuttat");
        // Taken in the middle of the count: the first page is already in the grid, and the line
        // has a placeholder for the number.
        QCOMPARE(shownRows, int(PagedQuery::kPageRows));
        QCOMPARE(shownLine, QStringLiteral("… sor"));
        QCOMPARE(DialogSeam::takeShown().first().text, QStringLiteral("Az SQL futtatását leállította, az adatbázis nem változott."));
        QVERIFY(!m_window->result().isOpen());
        QCOMPARE(countLine(), QString());

        // Counted at once, stepped through slowly.
        editor()->setText(test::TestStore::onServer()
                              ? QStringLiteral("SELECT i, length(repeat(md5(i::text), 1000)) AS h FROM generate_series(1, 3000000) AS n(i)")
                              : QStringLiteral("SELECT i, length(hex(zeroblob(20000))) AS h FROM (WITH RECURSIVE n(i) AS "
                                               "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000000) SELECT i FROM n)"));
        // Each row builds a text of 40 000 characters, or 32 000 on the server, just to take its
        // length. Reading three million of them takes far longer than the 300 ms before Esc.
        trigger("aFuttat");
        QCOMPARE(countLine(), QStringLiteral("3 000 000 sor"));
        bool stopOffered = false;
        QTimer::singleShot(300, m_window.get(), [&] {
            stopOffered = m_window->action(QStringLiteral("aMegallit"))->isEnabled();
            QTest::keyClick(grid(), Qt::Key_Escape);
        });
        QTest::keyClick(grid(), Qt::Key_End, Qt::ControlModifier);
        // False if the jump had ended before the timer fired, so this also proves that something
        // was there to stop.
        QVERIFY(stopOffered);
        // Unlike a stopped run, a stopped jump gives no message and keeps the result open.
        QVERIFY(DialogSeam::takeShown().isEmpty());
        QVERIFY(m_window->isVisible());
        QVERIFY(m_window->result().isOpen());
        QVERIFY(!m_window->action(QStringLiteral("aMegallit"))->isEnabled());
        QVERIFY(m_window->action(QStringLiteral("aFuttat"))->isEnabled());
        // Some pages may have been read before the stop, so the number of rows is only known to be
        // short of the whole.
        QVERIFY(grid()->model()->rowCount() < 3000000);
        QCOMPARE(grid()->model()->index(0, 0).data().toInt(), 1);
    }

    void selectionRunsAlone()
    {
        editor()->setText(QStringLiteral("UPDATE ugyfel SET aktiv = 'N';\nSELECT sorszam FROM ugyfel WHERE sorszam = 2\n"));
        // Lines count from 0, so this selects the SELECT on the second line with its line end and
        // leaves out the UPDATE above it.
        editor()->setSelection(1, 0, 1, editor()->text(1).length());
        trigger("aFuttat");
        QVERIFY(DialogSeam::takeShown().isEmpty());
        QCOMPARE(m_window->result().recordCount(), 1);
        QCOMPARE(m_store->scalar(QStringLiteral("SELECT count(*) FROM ugyfel WHERE aktiv = 'N'")).toInt(), 0);
    }

    void editActionsIdleOnTheResultPage()
    {
        editor()->setText(QStringLiteral("SELECT * FROM ugyfel"));
        trigger("aFuttat");
        QCOMPARE(pages()->currentIndex(), 1);
        // The action stays enabled on this page, as trigger requires, but must not touch an editor
        // that the user cannot see.
        trigger("aMindet");
        QVERIFY(!editor()->hasSelectedText());
        trigger("aKivag");
        QCOMPARE(editor()->text(), QStringLiteral("SELECT * FROM ugyfel"));
        pages()->setCurrentIndex(0);
        trigger("aMindet");
        QVERIFY(editor()->hasSelectedText());
    }

    void filesRoundTripInCodePage1250()
    {
        const QString folder = QDir(ProgramMappa()).filePath(QStringLiteral("SQL"));
        const QString path = QDir(folder).filePath(QStringLiteral("árvíztűrő.sql"));
        // The letters ő and ű are in code page 1250 but not in Latin-1, so a file written in the
        // wrong one would differ.
        editor()->setText(QStringLiteral("-- Őszi ütemű\nSELECT 'tükörfúrógép'"));
        DialogSeam::queueFile(path);
        trigger("aMent");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringEncoder encode("windows-1250");
        // The editor holds two lines split by \n and no line end after the last. The file gets
        // \r\n after both, the last one included.
        QCOMPARE(file.readAll(), QByteArray(encode(QStringLiteral("-- Őszi ütemű\r\nSELECT 'tükörfúrógép'\r\n"))));
        QList<DialogSeam::Shown> shown = DialogSeam::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().caption, QStringLiteral("SQL mentése"));
        // No name has been used in this window yet, so only the folder is proposed.
        QCOMPARE(shown.first().text, QDir(folder).filePath(QString()));

        trigger("aUj");
        QCOMPARE(editor()->text(), QString());
        // An empty answer stands for a cancelled dialog. The dialog is still recorded, with the
        // name it proposed.
        DialogSeam::queueFile(std::nullopt);
        trigger("aMent"); // the remembered name is proposed after "Új SQL"
        shown = DialogSeam::takeShown();
        QCOMPARE(shown.first().text, path);

        DialogSeam::queueFile(path);
        trigger("aMegnyit");
        // Reading turns \r\n back into \n but keeps the line end that saving added, so the text is
        // one \n longer than what was first typed.
        QCOMPARE(editor()->text(), QStringLiteral("-- Őszi ütemű\nSELECT 'tükörfúrógép'\n"));
        shown = DialogSeam::takeShown();
        QCOMPARE(shown.first().caption, QStringLiteral("SQL megnyitás"));
        QCOMPARE(shown.first().filter, QStringLiteral("SQL állományok (*.sql)"));

        DialogSeam::queueFile(QDir(folder).filePath(QStringLiteral("nincs.sql")));
        trigger("aMegnyit");
        shown = DialogSeam::takeShown();
        // The open dialog is recorded first and the error after it, hence the last entry. The text
        // in the editor must outlive the failed load.
        QCOMPARE(shown.last().kind, DialogSeam::Kind::Error);
        QCOMPARE(editor()->text(), QStringLiteral("-- Őszi ütemű\nSELECT 'tükörfúrógép'\n"));
    }

    void exportWritesTheOpenResult()
    {
        // Joins the table to itself to get two columns named sorszam, which the header of the file
        // has to tell apart.
        editor()->setText(QStringLiteral("SELECT u.sorszam, u.ugyfel_nev, v.sorszam FROM ugyfel u JOIN ugyfel v ON v.sorszam = u.sorszam"));
        trigger("aFuttat");
        const QString path = QDir(m_program.path()).filePath(QStringLiteral("eredmeny.csv"));
        // Replaced when the dialog is reached; left as it is, it makes the check below fail.
        QString proposed = QStringLiteral("?");
        // Registered before the export is triggered, because the modal dialog holds up the test
        // until it is closed.
        test::whenModal([&](QWidget *w) {
            auto *name = w->findChild<QLineEdit *>(QStringLiteral("Edit1"));
            proposed = name->text();
            name->setText(path);
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
            // The second button is pressed only once the file exists, so the export is not cut
            // short.
            QTRY_VERIFY(QFile::exists(path));
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Button2")), Qt::LeftButton);
        });
        trigger("aExport");
        QCOMPARE(proposed, QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // Every field is quoted and followed by a semicolon, the last one too. Splitting at \n
        // leaves the \r on each line. The second sorszam gets the suffix _1.
        QCOMPARE(lines.first(), QByteArray("\"sorszam\";\"ugyfel_nev\";\"sorszam_1\";\r"));
        QCOMPARE(lines.at(1), QByteArray("\"1\";\"Alma\";\"1\";\r"));
    }

    void commandsReachTheWindowsUnderneath()
    {
        // Opened before the command and never reopened or refreshed by the test, so the count of 1
        // at the end shows that the change reached it through the window.
        Table places(m_store->db, QStringLiteral("ugyfel"));
        QVERIFY(places.open());
        QCOMPARE(places.recordCount(), 2);
        editor()->setText(QStringLiteral("DELETE FROM ugyfel WHERE sorszam = 1"));
        trigger("aFuttat");
        trigger("aBezar");
        QCOMPARE(places.recordCount(), 1);
    }
};

// Supplies main with a QApplication, which the widgets need. The generated moc file comes after
// the class because it needs the full declaration.
QTEST_MAIN(TestSqlWindow)
#include "tst_sqlwindow.moc"
