// The editor of the agency's own data: it makes the one row when there is
// none, edits the first row otherwise, and refuses an agency without a name.

#include "reports/AgencyEditor.h"
#include "common/GuiTest.h"
#include "common/SeamGuard.h"
#include "common/TestStore.h"

#include <QPushButton>

using namespace lodrin;
using namespace lodrin::test;

// Runs the agency editor as a user would, against a new store for every test row. A handler is
// handed to driveModal first, then TulajdonosSzerkeszt opens the dialog that the handler fills in
// and confirms. The outcome is read three ways: the return value, the message boxes and the rows
// left in the store.
class TestAgency : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        DialogSeam::activate();
        m_store = std::make_unique<TestStore>();
        QVERIFY(m_store->isValid());
    }
    void cleanup()
    {
        m_store.reset();
        switchSeamsOff();
    }

    void fillsInTheOneRow_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("none yet") << QStringList()
                                  << QStringList{QStringLiteral("Napfény Utazási Iroda|8600|Siófok|<null>")};
        // "First" means first by name, not by insertion: Zeta goes in before Alfa, yet Alfa is the
        // one overwritten. The phone shows which row was edited, since the test leaves that field
        // alone: 06 2 was Alfa's.
        QTest::newRow("first of two")
            << QStringList{QStringLiteral("('Zeta Kft', NULL, NULL, '06 1')"), QStringLiteral("('Alfa Bt', '1011', 'Budapest', '06 2')")}
            << QStringList{QStringLiteral("Napfény Utazási Iroda|8600|Siófok|06 2"), QStringLiteral("Zeta Kft|<null>|<null>|06 1")};
    }
    void fillsInTheOneRow()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        // Each entry is a whole VALUES tuple; an empty list leaves the table without a row.
        for (const QString &row : before)
            QVERIFY(m_store->exec(QStringLiteral("INSERT INTO tulajdonos (tulajdonos, irsz, varos, telefon) VALUES ") + row));
        QString title;
        driveModal([&](QDialog *editor) {
            title = editor->windowTitle();
            retype(editor, QStringLiteral("tulajdonos"), QStringLiteral("Napfény Utazási Iroda"));
            retype(editor, QStringLiteral("irsz"), QStringLiteral("8600"));
            retype(editor, QStringLiteral("varos"), QStringLiteral("Siófok"));
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        QVERIFY(TulajdonosSzerkeszt(m_store->db));
        QCOMPARE(title, QStringLiteral("Az iroda adatai"));
        QCOMPARE(m_store->rows(QStringLiteral("SELECT tulajdonos, irsz, varos, telefon FROM tulajdonos ORDER BY tulajdonos")),
                 after);
    }

    void refusesBlankName()
    {
        // Filled inside the handler and compared after the call, because a failing check in the
        // lambda only leaves the lambda, not the test function.
        QStringList boxes;
        driveModal([&](QDialog *editor) {
            retype(editor, QStringLiteral("varos"), QStringLiteral("Siófok"));
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
            boxes = shownBoxes();
            QVERIFY(editor->isVisible());
        });
        QVERIFY(!TulajdonosSzerkeszt(m_store->db));
        QCOMPARE(boxes, QStringList{QStringLiteral("Error|Hiba|Az iroda nevét meg kell adni.")});
        QCOMPARE(m_store->count(QStringLiteral("tulajdonos")), 0);
    }

private:
    std::unique_ptr<TestStore> m_store;
};

QTEST_MAIN(TestAgency)
#include "tst_agency.moc"
