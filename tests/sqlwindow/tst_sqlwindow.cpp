#include "Application.h"
#include "DataGrid.h"
#include "GuiTest.h"
#include "Dialogs.h"
#include "PagedQuery.h"
#include "Seged.h"
#include "SqlWindow.h"
#include "Table.h"
#include "TestStore.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTabWidget>
#include <QtTest>

using namespace lodrin;

class TestSqlWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestStore> m_store;
    std::unique_ptr<Tfrm_SQL> m_window;
    QTemporaryDir m_program;

    QsciScintilla *editor() { return m_window->findChild<QsciScintilla *>(QStringLiteral("Memo1")); }
    QTabWidget *pages() { return m_window->findChild<QTabWidget *>(QStringLiteral("Pg1")); }
    DataGrid *grid() { return m_window->findChild<DataGrid *>(QStringLiteral("DBGrid1")); }
    bool exportOn() { return m_window->action(QStringLiteral("aExport"))->isEnabled(); }
    void trigger(const char *name)
    {
        QAction *a = m_window->action(QString::fromLatin1(name));
        QVERIFY2(a && a->isEnabled(), name);
        a->trigger();
    }

private slots:
    void initTestCase()
    {
        Application::installHungarian(qApp);
        setProgramMappa(m_program.path());
        QDir(m_program.path()).mkdir(QStringLiteral("SQL"));
    }

    void init()
    {
        m_store = std::make_unique<test::TestStore>();
        QVERIFY(m_store->isValid());
        QVERIFY(m_store->exec(QStringList{QStringLiteral("INSERT INTO ugyfel (ugyfel_nev, sorszam) VALUES ('Alma', 1)"),
                                          QStringLiteral("INSERT INTO ugyfel (ugyfel_nev, sorszam) VALUES ('Barack', 2)")}));
        DialogSeam::activate();
        m_window = std::make_unique<Tfrm_SQL>(m_store->db);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void cleanup()
    {
        m_window.reset();
        m_store.reset();
        DialogSeam::deactivate();
    }

    void opensReadyToType()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("SQL lekérdezés"));
        QCOMPARE(m_window->size(), QSize(585, 405));
        QCOMPARE(QApplication::focusWidget(), editor());
        QCOMPARE(pages()->currentIndex(), 0);
        QVERIFY(!exportOn());
        const long caretLine = editor()->SendScintilla(QsciScintillaBase::SCI_GETCARETLINEBACK);
        QCOMPARE(QColor(caretLine & 0xff, (caretLine >> 8) & 0xff, (caretLine >> 16) & 0xff), QColor(225, 240, 255));
        auto *lexer = qobject_cast<QsciLexerSQL *>(editor()->lexer());
        QCOMPARE(lexer->color(QsciLexerSQL::Comment), QColor(0, 128, 0));
        QCOMPARE(lexer->color(QsciLexerSQL::Number), QColor(Qt::blue));
        QCOMPARE(lexer->color(QsciLexerSQL::SingleQuotedString), QColor(Qt::red));
        QCOMPARE(lexer->font(QsciLexerSQL::Keyword).pointSize(), 10);
        QVERIFY(lexer->font(QsciLexerSQL::Keyword).fixedPitch() || QFontInfo(lexer->font(QsciLexerSQL::Keyword)).fixedPitch());
        QVERIFY(editor()->marginWidth(0) >= QFontMetrics(lexer->font(QsciLexerSQL::Default)).horizontalAdvance(QStringLiteral("000")));
    }

    void runDecidesBetweenQueryAndCommand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows"); // -1: run as a command, no result
        QTest::addColumn<QString>("message");
        QTest::newRow("small letters after blanks") << QStringLiteral("  \n\n  select ugyfel_nev from ugyfel") << 2 << QString();
        QTest::newRow("comment first") << QStringLiteral("-- nevek\nSELECT ugyfel_nev FROM ugyfel") << -1
                                       << QStringLiteral("SQL futtatás kész.");
        QTest::newRow("parenthesis first") << QStringLiteral("(SELECT 1)") << -1 << QStringLiteral("SQL hiba:\r\n");
        QTest::newRow("update") << QStringLiteral("UPDATE ugyfel SET aktiv = 'N'") << -1 << QStringLiteral("SQL futtatás kész.");
        QTest::newRow("bad query") << QStringLiteral("SELECT nincs FROM ugyfel") << -1 << QStringLiteral("SQL hiba:\r\n");
    }

    void runDecidesBetweenQueryAndCommand()
    {
        QFETCH(QString, text);
        QFETCH(int, rows);
        QFETCH(QString, message);
        // A good result first: every run starts by closing it.
        editor()->setText(QStringLiteral("SELECT * FROM ugyfel"));
        trigger("aFuttat");
        QVERIFY(exportOn());
        pages()->setCurrentIndex(0);

        editor()->setText(text);
        trigger("aFuttat");
        const QList<DialogSeam::Shown> shown = DialogSeam::takeShown();
        if (message.isEmpty()) {
            QVERIFY(shown.isEmpty());
        } else {
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.first().text.startsWith(message), qPrintable(shown.first().text));
        }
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
    }

    void selectionRunsAlone()
    {
        editor()->setText(QStringLiteral("UPDATE ugyfel SET aktiv = 'N';\nSELECT sorszam FROM ugyfel WHERE sorszam = 2\n"));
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
        editor()->setText(QStringLiteral("-- Őszi ütemű\nSELECT 'tükörfúrógép'"));
        DialogSeam::queueFile(path);
        trigger("aMent");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringEncoder encode("windows-1250");
        QCOMPARE(file.readAll(), QByteArray(encode(QStringLiteral("-- Őszi ütemű\r\nSELECT 'tükörfúrógép'\r\n"))));
        QList<DialogSeam::Shown> shown = DialogSeam::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().caption, QStringLiteral("SQL mentése"));
        QCOMPARE(shown.first().text, QDir(folder).filePath(QString()));

        trigger("aUj");
        QCOMPARE(editor()->text(), QString());
        DialogSeam::queueFile(std::nullopt);
        trigger("aMent"); // the remembered name is proposed after "Új SQL"
        shown = DialogSeam::takeShown();
        QCOMPARE(shown.first().text, path);

        DialogSeam::queueFile(path);
        trigger("aMegnyit");
        QCOMPARE(editor()->text(), QStringLiteral("-- Őszi ütemű\nSELECT 'tükörfúrógép'\n"));
        shown = DialogSeam::takeShown();
        QCOMPARE(shown.first().caption, QStringLiteral("SQL megnyitás"));
        QCOMPARE(shown.first().filter, QStringLiteral("SQL állományok (*.sql)"));

        DialogSeam::queueFile(QDir(folder).filePath(QStringLiteral("nincs.sql")));
        trigger("aMegnyit");
        shown = DialogSeam::takeShown();
        QCOMPARE(shown.last().kind, DialogSeam::Kind::Error);
        QCOMPARE(editor()->text(), QStringLiteral("-- Őszi ütemű\nSELECT 'tükörfúrógép'\n"));
    }

    void exportWritesTheOpenResult()
    {
        editor()->setText(QStringLiteral("SELECT u.sorszam, u.ugyfel_nev, v.sorszam FROM ugyfel u JOIN ugyfel v ON v.sorszam = u.sorszam"));
        trigger("aFuttat");
        const QString path = QDir(m_program.path()).filePath(QStringLiteral("eredmeny.csv"));
        QString proposed = QStringLiteral("?");
        test::whenModal([&](QWidget *w) {
            auto *name = w->findChild<QLineEdit *>(QStringLiteral("Edit1"));
            proposed = name->text();
            name->setText(path);
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
            QTRY_VERIFY(QFile::exists(path));
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Button2")), Qt::LeftButton);
        });
        trigger("aExport");
        QCOMPARE(proposed, QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.first(), QByteArray("\"sorszam\";\"ugyfel_nev\";\"sorszam_1\";\r"));
        QCOMPARE(lines.at(1), QByteArray("\"1\";\"Alma\";\"1\";\r"));
    }

    void commandsReachTheWindowsUnderneath()
    {
        Table places(m_store->db, QStringLiteral("ugyfel"));
        QVERIFY(places.open());
        QCOMPARE(places.recordCount(), 2);
        editor()->setText(QStringLiteral("DELETE FROM ugyfel WHERE sorszam = 1"));
        trigger("aFuttat");
        trigger("aBezar");
        QCOMPARE(places.recordCount(), 1);
    }
};

QTEST_MAIN(TestSqlWindow)
#include "tst_sqlwindow.moc"
