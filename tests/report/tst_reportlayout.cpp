// Layout facts of the report layer, read from what a recording canvas was
// given: bands on every page, page breaks, growing bands, columns, groups
// and sums; then the same description as PDF and HTML.

#include "report/PageCanvas.h"
#include "report/ReportFonts.h"
#include "report/ReportLayout.h"
#include "report/ReportOutput.h"
#include "report/RowSource.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace lodrin::report;

namespace {

// Rows held in memory, every value printed as it is.
class Rows : public RowSource
{
public:
    Rows(QStringList fields, QList<QVariantList> rows) : m_fields(std::move(fields)), m_rows(std::move(rows)) {}
    int rowCount() override { return int(m_rows.size()); }
    int fieldIndex(const QString &name) const override { return int(m_fields.indexOf(name)); }
    QVariant value(int row, int field) override { return m_rows.at(row).value(field); }
    QString displayText(int, const QVariant &value) override { return value.toString(); }

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
};

Rows numberedRows(int count)
{
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("sor%1").arg(i), QString()});
    return Rows({QStringLiteral("nev"), QStringLiteral("memo")}, rows);
}

Element text(Element::Kind kind, double x, double y, double width, const QString &textOrField)
{
    Element e;
    e.kind = kind;
    e.rect = QRectF(x, y, width, 4);
    (kind == Element::Kind::Field || kind == Element::Kind::Sum ? e.field : e.text) = textOrField;
    return e;
}

Element rule(double y, Element::Anchor anchor = Element::Anchor::Top)
{
    Element e;
    e.kind = Element::Kind::Rule;
    e.rect = QRectF(0, y, 190, 0);
    e.anchor = anchor;
    return e;
}

// Header 20 mm, footer 10 mm, detail 10 mm: 24 rows on a page (247 mm of body).
ReportDescription listReport()
{
    ReportDescription d;
    d.title = QStringLiteral("Próba");
    d.pageHeader.height = 20;
    d.pageHeader.elements = {text(Element::Kind::Label, 0, 0, 100, QStringLiteral("FEJLÉC"))};
    d.pageFooter.height = 10;
    d.pageFooter.elements = {text(Element::Kind::PageNumber, 0, 2, 50, QStringLiteral("oldal: "))};
    d.detail.height = 10;
    d.detail.elements = {text(Element::Kind::Field, 0, 1, 100, QStringLiteral("nev"))};
    return d;
}

// How much black a sample of Hungarian text leaves on white.
double ink(const QFont &font)
{
    QImage image(1200, 200, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setFont(font);
    painter.drawText(QPointF(10, 120), QStringLiteral("Őrző Űrhajós Panzió"));
    painter.end();
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (const uchar *pixel = image.constScanLine(y), *end = pixel + image.width(); pixel != end; ++pixel)
            sum += 255 - *pixel;
    return sum;
}

RecordingCanvas record(const ReportDescription &d, RowSource &rows)
{
    ReportLayout layout(d, rows, QDateTime(QDate(2026, 3, 5), QTime(14, 7)));
    RecordingCanvas canvas;
    layout.render(canvas);
    return canvas;
}

} // namespace

class TestReportLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(registerReportFonts().isEmpty(), qPrintable(registerReportFonts().join(", "))); }

    void headerAndFooterOnEveryPage_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        QTest::newRow("no rows") << 0 << 1;
        QTest::newRow("one full page") << 24 << 1;
        QTest::newRow("one more") << 25 << 2;
        QTest::newRow("three pages") << 49 << 3;
    }
    void headerAndFooterOnEveryPage()
    {
        QFETCH(int, rows);
        QFETCH(int, pages);
        Rows source = numberedRows(rows);
        const RecordingCanvas canvas = record(listReport(), source);
        QCOMPARE(canvas.pages().size(), pages);
        int printed = 0;
        for (const RecordingCanvas::Page &page : canvas.pages()) {
            QVERIFY(page.find(QStringLiteral("FEJLÉC")));
            const auto *footer = page.find(QStringLiteral("oldal: %1").arg(page.number));
            QVERIFY(footer);
            // The footer sits at the bottom of the printable area.
            QCOMPARE(footer->rect.top(), 297.0 - 10 - 10 + 2);
            printed += int(page.find(QStringLiteral("sor"), true) ? page.texts().filter(QStringLiteral("sor")).size() : 0);
        }
        QCOMPARE(printed, rows);
        // The preview's way, a page at a time, finds the same pages.
        ReportLayout stepwise(listReport(), source, QDateTime::currentDateTime());
        stepwise.layoutAll();
        QCOMPARE(stepwise.pagesLaidOut(), pages);
        RecordingCanvas last;
        QVERIFY(stepwise.drawPage(pages - 1, last));
        QCOMPARE(last.pages().first().texts(), canvas.pages().last().texts());
        QVERIFY(!stepwise.drawPage(pages, last));
    }

    // A memo that wraps grows its band; the rule under the band and the next row follow.
    void growingBandPushesNextRowDown()
    {
        ReportDescription d = listReport();
        Element memo = text(Element::Kind::Field, 100, 1, 30, QStringLiteral("memo"));
        memo.wordWrap = true;
        memo.grows = true;
        d.detail.elements.append(memo);
        d.detail.elements.append(rule(-0.5, Element::Anchor::Bottom));
        const QString longText = QStringLiteral("Nagyon hosszú szolgáltatás leírás, amely több sorba tördelődik, "
                                                "mert a mező csak három centiméter széles.");
        Rows rows({QStringLiteral("nev"), QStringLiteral("memo")},
                  {{QStringLiteral("első"), longText}, {QStringLiteral("második"), QString()}});
        const RecordingCanvas canvas = record(d, rows);
        const RecordingCanvas::Page &page = canvas.pages().first();
        const double lines = ReportLayout::wrap(longText, memo.font, 30).size();
        QVERIFY(lines >= 4);
        const double grown = 10 + 1 + lines * ReportLayout::lineHeight(memo.font) - 5;
        const double firstTop = page.find(QStringLiteral("első"))->rect.top();
        QCOMPARE(page.find(QStringLiteral("második"))->rect.top(), firstTop + grown);
        QList<double> rules;
        for (const auto &item : page.items)
            if (item.kind == RecordingCanvas::Item::Kind::Rule)
                rules.append(item.rect.top());
        QCOMPARE(rules.size(), 2);
        QCOMPARE(rules.at(0), firstTop - 1 + grown - 0.5);
        QCOMPARE(rules.at(1), firstTop - 1 + grown + 10 - 0.5);
        // Every word of the memo is printed once.
        const QStringList printed = page.texts().mid(2, int(lines)); // after the header and the name
        QCOMPARE(printed.join(QLatin1Char(' ')), longText);
    }

    // A band that does not fit the rest of the page moves whole to the next
    // one; a band taller than a page starts where it is and runs on over the
    // next pages, line by line, under their header and above their footer,
    // every line once; the rule under it and the next row follow its end.
    void longBandRunsOnOverPages_data()
    {
        QTest::addColumn<int>("rowsBefore");
        QTest::addColumn<QList<int>>("memoLines"); // of the memos side by side
        QTest::addColumn<int>("firstPage");        // where the long band starts
        QTest::addColumn<int>("pages");
        QTest::newRow("fits the next page") << 20 << QList<int>{30} << 2 << 2;
        QTest::newRow("200 lines") << 1 << QList<int>{200} << 1 << 3;
        QTest::newRow("two memos, 90 and 10 lines") << 20 << QList<int>{90, 10} << 1 << 3;
    }
    void longBandRunsOnOverPages()
    {
        QFETCH(int, rowsBefore);
        QFETCH(QList<int>, memoLines);
        QFETCH(int, firstPage);
        QFETCH(int, pages);
        ReportDescription d = listReport();
        QStringList fields{QStringLiteral("nev")};
        QVariantList longRow{QStringLiteral("hosszú")};
        QStringList expected;
        for (int m = 0; m < memoLines.size(); ++m) {
            fields.append(QStringLiteral("memo%1").arg(m));
            Element memo = text(Element::Kind::Field, 100.0 * m, 5, 90, fields.last());
            memo.wordWrap = true;
            memo.grows = true;
            d.detail.elements.append(memo);
            QStringList lines;
            for (int i = 1; i <= memoLines.at(m); ++i)
                lines.append(QStringLiteral("%1/%2. sor").arg(m).arg(i));
            longRow.append(lines.join(QLatin1Char('\n')));
            expected += lines;
        }
        d.detail.elements.append(rule(-0.5, Element::Anchor::Bottom));
        QList<QVariantList> rows;
        for (int i = 0; i < rowsBefore; ++i)
            rows.append({QStringLiteral("sor%1").arg(i)});
        rows.append(longRow);
        rows.append({QStringLiteral("utána")});
        Rows source(fields, rows);

        const RecordingCanvas canvas = record(d, source);
        QCOMPARE(canvas.pages().size(), pages);
        const double bodyBottom = 297 - 10 - 10;
        QStringList printed;
        int rules = 0;
        double lastLineBottom = 0;
        for (const RecordingCanvas::Page &page : canvas.pages()) {
            QVERIFY(page.find(QStringLiteral("FEJLÉC")));
            QVERIFY(page.find(QStringLiteral("oldal: %1").arg(page.number)));
            for (const auto &item : page.items) {
                if (item.text.startsWith(QLatin1String("oldal: ")))
                    continue;
                QVERIFY2(item.rect.top() + (item.kind == RecordingCanvas::Item::Kind::Text ? item.rect.height() : 0)
                             <= bodyBottom + 1e-6,
                         qPrintable(item.text)); // nothing on the footer
                if (item.text.contains(QLatin1String(". sor"))) {
                    printed.append(item.text);
                    lastLineBottom = item.rect.bottom();
                    if (printed.size() == 1)
                        QCOMPARE(page.number, firstPage);
                } else if (item.kind == RecordingCanvas::Item::Kind::Rule) {
                    ++rules;
                    if (rules == rowsBefore + 1) // the long band's rule: under its last line
                        QVERIFY(page.number == pages && item.rect.top() >= lastLineBottom);
                }
            }
        }
        // Each page holds the first memo's lines, then the second's.
        const auto key = [](const QString &line) {
            return std::pair(line.section(QLatin1Char('/'), 0, 0).toInt(),
                             line.section(QLatin1Char('/'), 1).section(QLatin1Char('.'), 0, 0).toInt());
        };
        std::stable_sort(printed.begin(), printed.end(),
                         [&](const QString &a, const QString &b) { return key(a) < key(b); });
        QCOMPARE(printed, expected);
        QCOMPARE(rules, rowsBefore + 2);
        QVERIFY(canvas.pages().last().find(QStringLiteral("utána")));
        // Laid out a page at a time, a page in the middle of the band draws the same.
        ReportLayout stepwise(d, source, QDateTime(QDate(2026, 3, 5), QTime(14, 7)));
        stepwise.layoutAll();
        QCOMPARE(stepwise.pagesLaidOut(), pages);
        RecordingCanvas again;
        QVERIFY(stepwise.drawPage(pages - 2, again));
        QCOMPARE(again.pages().first().texts(), canvas.pages().at(pages - 2).texts());
    }

    // A text that does not wrap is never cut: wider than its box, it prints
    // smaller, and only then.
    void textsFitTheirBoxes_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("smaller");
        QTest::newRow("fits") << QStringLiteral("783 200") << false;
        QTest::newRow("12 783 200") << QStringLiteral("12 783 200") << true;
        QTest::newRow("99 999 999 999") << QStringLiteral("99 999 999 999") << true;
    }
    void textsFitTheirBoxes()
    {
        QFETCH(QString, value);
        QFETCH(bool, smaller);
        ReportDescription d = listReport();
        Element amount = text(Element::Kind::Field, 160, 1, 15, QStringLiteral("nev"));
        amount.font = ReportFont{QStringLiteral("Tahoma"), 8, true};
        amount.alignment = Qt::AlignRight;
        d.detail.elements = {amount};
        Rows rows({QStringLiteral("nev")}, {{value}});
        const RecordingCanvas canvas = record(d, rows);
        const RecordingCanvas::Item *item = canvas.pages().first().find(value);
        QVERIFY(item);
        QVERIFY(ReportLayout::textWidth(value, item->font) <= 15 + 1e-6);
        QCOMPARE(item->font.points < 8, smaller);
        QVERIFY(item->font.points > 5);
        QCOMPARE(item->font.bold, true);
        QCOMPARE(item->rect, QRectF(170, 31, 15, 4));
    }

    // The painter canvas keeps its font and pen across texts: each text still
    // prints in its own face and in black, whatever was drawn before it (a
    // rule, another face), exactly as it prints alone; at the measuring
    // resolution and at a coarser one.
    void canvasPrintsEachTextInItsOwnFace_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::newRow("1200 dpi") << 1200.0;
        QTest::newRow("300 dpi") << 300.0;
    }
    void canvasPrintsEachTextInItsOwnFace()
    {
        QFETCH(double, dpi);
        const QString text = QStringLiteral("Őrző Űrhajós");
        const struct { ReportFont font; bool ruleBefore; } items[] = {
            {ReportFont{QStringLiteral("Tahoma"), 10, true}, false},
            {ReportFont{QStringLiteral("Tahoma"), 8}, true},
            {ReportFont{QStringLiteral("Courier New"), 8}, false},
            {ReportFont{QStringLiteral("Tahoma"), 10, true}, true},
            {ReportFont{QStringLiteral("Tahoma"), 8, false, true}, false},
        };
        const auto image = [&] {
            QImage out(int(60 * dpi / 25.4), int(10 * dpi / 25.4), QImage::Format_Grayscale8);
            out.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
            out.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
            out.fill(255);
            return out;
        };
        const QRectF box(2, 2, 56, 6);
        QImage together = image();
        QPainter all(&together);
        PainterCanvas canvas(all, dpi);
        for (int i = 0; i < int(std::size(items)); ++i) {
            if (items[i].ruleBefore)
                canvas.rule(QPointF(0, 9), 60, 0.5, Qt::gray);
            QImage alone = image();
            {
                QPainter one(&alone);
                PainterCanvas single(one, dpi);
                single.text(box, text, items[i].font, Qt::AlignLeft);
            }
            // Each text over a clean box, so that only the text is compared.
            all.fillRect(QRectF(0, 0, together.width(), 8.5 * dpi / 25.4), Qt::white);
            canvas.text(box, text, items[i].font, Qt::AlignLeft);
            const QImage printed = together.copy(0, 0, together.width(), int(8.5 * dpi / 25.4));
            QVERIFY2(printed == alone.copy(0, 0, alone.width(), int(8.5 * dpi / 25.4)), qPrintable(QString::number(i)));
        }
    }

    // Columns fill top to bottom before the next; a new page after the last.
    void columnsFillTopToBottom()
    {
        ReportDescription d;
        d.margins = QMarginsF(5, 0, 5, 0);
        d.columns = 3;
        d.detail.height = 70; // 4 in a column of 297 mm
        d.detail.elements = {text(Element::Kind::Field, 2, 1, 50, QStringLiteral("nev"))};
        Rows rows = numberedRows(14);
        const RecordingCanvas canvas = record(d, rows);
        QCOMPARE(canvas.pages().size(), 2);
        const auto at = [&](int page, int row) { return canvas.pages().at(page).find(QStringLiteral("sor%1").arg(row))->rect.topLeft(); };
        QCOMPARE(at(0, 0), QPointF(7, 1));
        QCOMPARE(at(0, 3), QPointF(7, 211));
        QCOMPARE(at(0, 4), QPointF(5 + 200.0 / 3 + 2, 1));
        QCOMPARE(at(0, 11), QPointF(5 + 400.0 / 3 + 2, 211));
        QCOMPARE(at(1, 12), QPointF(7, 1));
    }

    // A group header before the first row and on every change; the summary
    // sums what was printed, a blank adding nothing.
    void groupHeadersAndSums()
    {
        ReportDescription d;
        d.groupHeader.height = 6;
        d.groupHeader.groupField = QStringLiteral("csoport");
        d.groupHeader.elements = {text(Element::Kind::Field, 0, 0, 50, QStringLiteral("csoport"))};
        d.detail.height = 5;
        d.detail.elements = {text(Element::Kind::Field, 0, 0, 50, QStringLiteral("dij"))};
        d.summary.height = 5;
        d.summary.elements = {text(Element::Kind::Sum, 0, 0, 50, QStringLiteral("dij"))};
        Rows rows({QStringLiteral("csoport"), QStringLiteral("dij")},
                  {{QStringLiteral("A"), 1.5}, {QStringLiteral("A"), QVariant()}, {QStringLiteral("B"), 2}});
        QCOMPARE(record(d, rows).pages().first().texts(),
                 QStringList({QStringLiteral("A"), QStringLiteral("1.5"), QStringLiteral("B"), QStringLiteral("2"),
                              QStringLiteral("3.5")}));
        Rows none({QStringLiteral("csoport"), QStringLiteral("dij")}, {});
        QCOMPARE(record(d, none).pages().first().texts(), QStringList{QStringLiteral("0")});
    }

    // PDF and HTML come from the same description; no file is left behind on failure.
    void pdfAndHtml()
    {
        QTemporaryDir dir;
        ReportDescription d = listReport();
        d.detail.elements.first().font.family = QStringLiteral("Tahoma");
        Rows rows({QStringLiteral("nev")}, {{QStringLiteral("Őrség & Űrhajó <kft>")}});
        ReportLayout layout(d, rows, QDateTime::currentDateTime());
        QString error;
        int pages = 0;
        QVERIFY2(writePdf(layout, dir.filePath(QStringLiteral("a.pdf")), &error, &pages), qPrintable(error));
        QCOMPARE(pages, 1);
        QVERIFY2(writeHtml(layout, dir.filePath(QStringLiteral("a.htm")), &error), qPrintable(error));
        QFile html(dir.filePath(QStringLiteral("a.htm")));
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(html.readAll());
        QVERIFY(page.contains(QStringLiteral("Őrség &amp; Űrhajó &lt;kft&gt;")));
        QVERIFY(page.contains(QStringLiteral("oldal: 1")));
        QVERIFY(!writePdf(layout, dir.filePath(QStringLiteral("nincs/ilyen/a.pdf")), &error));
        QVERIFY(!error.isEmpty());

        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext is not installed");
        QProcess p;
        p.start(pdftotext, {dir.filePath(QStringLiteral("a.pdf")), QStringLiteral("-")});
        QVERIFY(p.waitForFinished());
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("Őrség & Űrhajó <kft>")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("FEJLÉC")));
    }

    // The design faces resolve to installed faces that print ő and ű, whose
    // bold is heavier (not only wider) and whose lines leave room for the
    // accents of capitals (Ő, Ű) under the line above.
    void reportFaces_data()
    {
        QTest::addColumn<QString>("design");
        QTest::addColumn<QString>("installed");
        QTest::newRow("Tahoma") << QStringLiteral("Tahoma") << QStringLiteral("DejaVu Sans Condensed");
        QTest::newRow("Courier New") << QStringLiteral("Courier New") << QStringLiteral("Liberation Mono");
        QTest::newRow("Times New Roman") << QStringLiteral("Times New Roman") << QStringLiteral("Liberation Serif");
    }
    void reportFaces()
    {
        QFETCH(QString, design);
        QFETCH(QString, installed);
        const QFont font = qtFont(ReportFont{design, 9}, 300);
        QCOMPARE(QFontInfo(font).family(), installed);
        const QFontMetricsF metrics(font);
        for (const QChar ch : QStringLiteral("őűŐŰ"))
            QVERIFY(metrics.inFont(ch));
        const QFontInfo bold(qtFont(ReportFont{design, 9, true}, 300));
        QCOMPARE(bold.family(), installed);
        QVERIFY2(bold.bold(), qPrintable(bold.styleName()));
        const double heavier = ink(qtFont(ReportFont{design, 9, true}, 300)) / ink(font);
        QVERIFY2(heavier > 1.3, qPrintable(QString::number(heavier)));
        QVERIFY(ReportLayout::lineHeight(ReportFont{design, 9}) > 1.1 * 9 * 25.4 / 72);
    }
};

QTEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
