// The print preview: its first page is there before the rest is laid out,
// the rest follows between events, and it saves the whole report as PDF
// and prints through the seams.

#include "platform/Dialogs.h"
#include "common/GuiTest.h"
#include "report/ReportLayout.h"
#include "report/ReportOutput.h"
#include "report/ReportPreview.h"
#include "report/ReportRun.h"
#include "report/RowSource.h"
#include "common/SeamGuard.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace lodrin;
using namespace lodrin::report;

namespace {

// Rows 0, 1, 2…; from row `failsAt` on they cannot be read, as a store
// that is locked or damaged there gives them.
class Numbers : public RowSource
{
public:
    explicit Numbers(int count, int failsAt = -1) : m_count(count), m_failsAt(failsAt) {}
    int rowCount() override { return m_count; }
    int fieldIndex(const QString &name) const override { return name == QLatin1String("n") ? 0 : -1; }
    QVariant value(int row, int) override
    {
        if (m_failsAt < 0 || row < m_failsAt)
            return row;
        m_failure = QStringLiteral("Nem sikerült beolvasni a sorokat:\ndatabase is locked");
        return QVariant();
    }
    QString displayText(int, const QVariant &value) override { return value.toString(); }
    QString failure() const override { return m_failure; }

private:
    int m_count;
    int m_failsAt;
    QString m_failure;
};

// 300 rows of 27 mm: 10 to a page, 30 pages.
ReportDescription numbersReport()
{
    ReportDescription d;
    d.title = QStringLiteral("Számok");
    d.detail.height = 27;
    Element e;
    e.kind = Element::Kind::Field;
    e.field = QStringLiteral("n");
    e.rect = QRectF(0, 0, 50, 5);
    d.detail.elements = {e};
    return d;
}

} // namespace

class TestReportPreview : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        DialogSeam::activate();
        ReportSeam::activate(false);
    }
    void cleanup() { test::switchSeamsOff(); }

    void showsFirstPageThenTheRest()
    {
        Numbers rows(300);
        ReportLayout layout(numbersReport(), rows, QDateTime::currentDateTime());
        ReportPreview preview(layout);
        QCOMPARE(preview.windowTitle(), QStringLiteral("Számok"));
        QCOMPARE(preview.pageCount(), 1);
        QVERIFY(!preview.layoutComplete());
        auto *status = preview.findChild<QLabel *>(QStringLiteral("pageStatus"));
        QCOMPARE(status->text().trimmed(), QStringLiteral("1. oldal / 1…"));
        preview.show();
        QTRY_VERIFY(preview.layoutComplete());
        QCOMPARE(preview.pageCount(), 30);
        QTest::keyClick(&preview, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(preview.currentPage(), 29);
        QCOMPARE(status->text().trimmed(), QStringLiteral("30. oldal / 30"));
        QTest::keyClick(&preview, Qt::Key_PageUp);
        QCOMPARE(preview.currentPage(), 28);
        const double zoom = preview.zoom();
        QTest::keyClick(&preview, Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(preview.zoom() > zoom);
    }

    // Saving as PDF works while the rest is still being laid out, and writes every page.
    void savesPdfAndSaysThereIsNoPrinter()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("szamok.pdf"));
        Numbers rows(300);
        ReportLayout layout(numbersReport(), rows, QDateTime::currentDateTime());
        ReportPreview preview(layout);
        DialogSeam::queueFile(path);
        preview.savePdf();
        const QList<DialogSeam::Shown> shown = DialogSeam::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, DialogSeam::Kind::SaveFile);
        QCOMPARE(shown.first().text, QStringLiteral("Számok.pdf"));
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(pdf.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))), 30);
        QCOMPARE(preview.pageCount(), 30);

        preview.print();
        QCOMPARE(test::shownBoxes(), QStringList{QStringLiteral("Error|Hiba|Nincs telepített nyomtató, a nyomtatás nem lehetséges.")});
    }

    // Rows that cannot be read stop the report: every output says why, and
    // leaves nothing of it (a file saved before stays as it was); no page
    // of blank rows is printed or shown.
    void unreadableRowsStopTheRun()
    {
        const QString why = QStringLiteral("Error|Hiba|A(z) „Számok” nem készült el:\n"
                                           "Nem sikerült beolvasni a sorokat:\ndatabase is locked");
        QTemporaryDir dir;
        for (const bool pdf : {true, false}) {
            const QString path = dir.filePath(pdf ? QStringLiteral("szamok.pdf") : QStringLiteral("szamok.html"));
            QFile before(path);
            QVERIFY(before.open(QIODevice::WriteOnly) && before.write("korabbi") == 7);
            before.close();
            Numbers rows(300, 150);
            ReportLayout layout(numbersReport(), rows, QDateTime::currentDateTime());
            QString error;
            QVERIFY(!(pdf ? writePdf(layout, path, &error) : writeHtml(layout, path, &error)));
            QCOMPARE(QStringLiteral("Error|Hiba|") + error, why);
            QFile after(path);
            QVERIFY(after.open(QIODevice::ReadOnly));
            QCOMPARE(after.readAll(), QByteArray("korabbi"));
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), pdf ? 1 : 2);
        }

        ReportSeam::activate(true);
        for (const Output output : {Output::Print, Output::Preview}) {
            Numbers rows(300, 150);
            QVERIFY(!runReport(numbersReport(), rows, output, nullptr));
            QCOMPARE(test::shownBoxes(), QStringList{why});
            QVERIFY(ReportSeam::takeRuns().isEmpty());
        }

        // Found as the preview draws a page: it says so and closes.
        Numbers rows(300, 150);
        ReportLayout layout(numbersReport(), rows, QDateTime::currentDateTime());
        ReportPreview preview(layout);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QVERIFY(preview.isVisible());
        QTest::keyClick(&preview, Qt::Key_End, Qt::ControlModifier);
        QTRY_VERIFY(!preview.isVisible());
        QCOMPARE(preview.result(), int(QDialog::Rejected));
        QCOMPARE(test::shownBoxes(), QStringList{why});
    }
};

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
