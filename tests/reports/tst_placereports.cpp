// The data sheet and the full list through AdatlapNyomtat and
// TeljesListaNyomtat on the register's own table: what each page carries,
// which rows print, and the register's filter after a data sheet.

#include "common/GuiTest.h"
#include "reports/PlaceReports.h"
#include "RegisterFixture.h"
#include "common/ReportBoxes.h"
#include "report/ReportFonts.h"
#include "reports/ReportParts.h"
#include "common/SeamGuard.h"

using namespace lodrin;
using namespace lodrin::test;
using report::Output;
using report::ReportSeam;

// Drives the two print functions with recording seams in place of printer and dialogs, then reads
// the result back from the recorded runs. Before each test and each data row, init() turns the
// seams on and makes a fresh store, and cleanup() drops both. A printing test prepares rows, opens
// the register on the same database, calls the print function and then takes the runs. Page
// counts, texts and item positions of those runs are what the comparisons rest on, together with
// the state the register is left in.
class TestPlaceReports : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test, so the report fonts are there when captions are measured
    // and pages are laid out.
    void initTestCase() { report::registerReportFonts(); }
    void init()
    {
        DialogSeam::activate();
        ReportSeam::activate();
        // A new store for each test function and data row, so rows and filters of one case cannot
        // reach the next.
        m_store = std::make_unique<TestStore>();
        QVERIFY(m_store->isValid());
        QVERIFY(addCodes(*m_store));
    }
    void cleanup()
    {
        m_store.reset();
        switchSeamsOff();
    }

    void dataSheetOfOnePlace()
    {
        // Three places, so that the neighbours on both sides of the printed one can show up if the
        // sheet takes in too many rows.
        for (int n = 1; n <= 3; ++n)
            addPlace(*m_store, n, {{QStringLiteral("kapcsolat"), QStringLiteral("Kapcsolat %1").arg(n)}});
        auto places = openRegister(m_store->db);
        // Rows count from 0, so this is the second place, n = 2: "Hely 02", "Kapcsolat 2".
        places->moveTo(1);
        // The key is read from the current row and not taken to be equal to n.
        const int key = places->value(QStringLiteral("ugyfel")).toInt();
        QVERIFY(AdatlapNyomtat(m_store->db, *places, key, false, nullptr));
        const QList<ReportSeam::Run> runs = ReportSeam::takeRuns();
        // Must hold before the first() calls below, which need a run in the list.
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().output, Output::Preview);
        QCOMPARE(runs.first().title, QStringLiteral("Adatlap"));
        QCOMPARE(runs.first().pages, 1);
        const QStringList texts = allTexts(runs.first());
        // contains() on a string list compares whole entries, so each of these must be a printed
        // text of its own and not a part of a longer one.
        for (const QString &shown : {QStringLiteral("Hely 02"), QStringLiteral("00002"), QStringLiteral("Balaton"),
                                     QStringLiteral("Panzió"), QStringLiteral("Kapcsolat 2"), QStringLiteral("Cím adatok"),
                                     QStringLiteral("Tulajdonos, elérhetőség"), QStringLiteral("Egyéb"),
                                     QStringLiteral("Lodrin"), QStringLiteral("oldal: 1"), QStringLiteral("qrUgyfel_reszl")})
            QVERIFY2(texts.contains(shown), qPrintable(shown));
        // The footer's last line: the page, the maker's web address when the
        // build names one (no placeholder otherwise), the report's name.
        QStringList lastLine;
        // The page number serves as the mark for the last line. The loop above has already found
        // this text on the only page, so the pointer is set.
        const auto *page = runs.first().contents.first().find(QStringLiteral("oldal: 1"));
        // Items that start at the same height as the page number make up the line, gathered in the
        // order they were drawn.
        for (const auto &item : runs.first().contents.first().items)
            if (item.kind == report::RecordingCanvas::Item::Kind::Text && item.rect.top() == page->rect.top())
                lastLine.append(item.text);
        QStringList expectedLine{QStringLiteral("oldal: 1"), QStringLiteral("qrUgyfel_reszl")};
        // The address goes between the two texts: page, address, report name. Without one the list
        // stays at two entries, so even an empty text drawn in its place would fail the
        // comparison.
        if (!reportparts::makerWebAddress().isEmpty())
            expectedLine.insert(1, reportparts::makerWebAddress());
        QCOMPARE(lastLine, expectedLine);
        QVERIFY(!texts.contains(QStringLiteral("Hely 01")));
        QVERIFY(!texts.contains(QStringLiteral("Hely 03")));
        // The sheet covers one place, yet the register must still count three rows and stand on
        // the row it was moved to.
        QCOMPARE(places->recordCount(), 3);
        QCOMPARE(places->currentIndex(), 1);
    }

    // An empty register hands key 0: a page with header and footer only.
    void dataSheetOfEmptyRegister()
    {
        auto places = openRegister(m_store->db);
        QVERIFY(AdatlapNyomtat(m_store->db, *places, 0, false, nullptr));
        // value(0) gives a default Run when nothing was recorded, where first() would be invalid
        // on an empty list.
        const ReportSeam::Run run = ReportSeam::takeRuns().value(0);
        QCOMPARE(run.pages, 1);
        const QStringList texts = allTexts(run);
        QVERIFY(texts.contains(QStringLiteral("Adatlap")));
        QVERIFY(texts.contains(QStringLiteral("oldal: 1")));
        // This caption belongs to the body of the sheet, as dataSheetOfOnePlace() expects it
        // there; its absence shows that the body was not printed.
        QVERIFY(!texts.contains(QStringLiteral("Cím adatok")));
        QVERIFY(shownBoxes().isEmpty());
    }

    // A services memo longer than the page runs on to the next page, under
    // the header and above the footer of each: every line once.
    void longMemoRunsOnToTheNextPage()
    {
        QStringList lines;
        // The numbers make every line different, so a lost, repeated or swapped line shows up in
        // the final comparison.
        for (int i = 1; i <= 90; ++i)
            lines.append(QStringLiteral("%1. szolgáltatás").arg(i));
        addPlace(*m_store, 1, {{QStringLiteral("szolgaltatas"), lines.join(QLatin1Char('\n'))}});
        auto places = openRegister(m_store->db);
        QVERIFY(AdatlapNyomtat(m_store->db, *places, places->value(QStringLiteral("ugyfel")).toInt(), false, nullptr));
        const ReportSeam::Run run = ReportSeam::takeRuns().value(0);
        QCOMPARE(run.pages, 2);
        QStringList printed;
        for (const auto &page : run.contents) {
            QVERIFY(page.find(QStringLiteral("Adatlap")));
            // Each page must carry its own number, "oldal: 2" on the second. The item is kept
            // because its top edge limits the memo lines below.
            const auto *footer = page.find(QStringLiteral("oldal: %1").arg(page.number));
            QVERIFY(footer);
            for (const auto &item : page.items)
                if (item.text.endsWith(QStringLiteral(". szolgáltatás"))) {
                    printed.append(item.text);
                    // A line must end at least 8.5 above the top of the footer text: with a footer
                    // top of 700 the lowest bottom allowed is 691.5. The 1e-6 absorbs
                    // floating-point rounding.
                    QVERIFY(item.rect.bottom() <= footer->rect.top() - 8.5 + 1e-6);
                }
        }
        // Comparing the whole list in order covers the page break too: no line is cut off, printed
        // on both pages or moved.
        QCOMPARE(printed, lines);
    }

    void captionsFitTheirBoxes()
    {
        // Needs no store rows, as an empty Agency is enough to build the reports. Comparing with
        // an empty list makes a failure print the entries that were found.
        QCOMPARE(labelsTooWide(TqrUgyfel_reszl(Agency{})), QStringList());
        QCOMPARE(labelsTooWide(TqrUgyfel(Agency{})), QStringList());
    }

    // The register's filter text and flag are back after the data sheet,
    // however it ended.
    void registerFilterRestored_data()
    {
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("printer");
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<QStringList>("boxes");
        const QStringList none;
        // A shown box is one string of kind, title and text joined by bars.
        const QStringList noPrinter{QStringLiteral("Error|Hiba|Nincs telepített nyomtató, a nyomtatás nem lehetséges.")};
        QTest::newRow("preview") << false << true << true << none;
        QTest::newRow("print") << true << true << true << none;
        // The only row where the print function has to return false and leave no run behind.
        QTest::newRow("print, no printer") << true << false << true << noPrinter;
        // Here the filter text is set while the flag is off, so all six places count. Restoring
        // the text must not switch the filter on.
        QTest::newRow("filter text kept but off") << false << true << false << none;
    }
    void registerFilterRestored()
    {
        QFETCH(bool, print);
        QFETCH(bool, printer);
        QFETCH(bool, filtered);
        QFETCH(QStringList, boxes);
        // Replaces the activation done in init(), this time with the printer present or absent as
        // the row says.
        ReportSeam::activate(printer);
        for (int n = 1; n <= 6; ++n)
            addPlace(*m_store, n);
        auto places = openRegister(m_store->db);
        const QString filter = QStringLiteral("(terulet=2)");
        QVERIFY(places->setFilter(filter));
        QVERIFY(places->setFiltered(filtered));
        // Taken from the register, since the count depends on whether the filter is on.
        const int rows = places->recordCount();
        // Off the first row, so a register that falls back to the start after printing is noticed
        // by the key comparison at the end.
        places->moveTo(1);
        const QVariant current = places->value(QStringLiteral("ugyfel"));

        // The result follows the printer alone: both previews and the normal print give true, the
        // print without a printer gives false.
        QCOMPARE(AdatlapNyomtat(m_store->db, *places, current.toInt(), print, nullptr), printer);
        QCOMPARE(shownBoxes(), boxes);
        const QList<ReportSeam::Run> runs = ReportSeam::takeRuns();
        QCOMPARE(runs.size(), printer ? 1 : 0);
        // The name is read from the register after the call, so this also needs the register to be
        // back on the printed place.
        if (printer)
            QVERIFY(allTexts(runs.first()).contains(places->displayText(QStringLiteral("ugyfel_nev"))));
        // Text and flag are compared apart, because one can come back without the other.
        QCOMPARE(places->filter(), filter);
        QCOMPARE(places->isFiltered(), filtered);
        QCOMPARE(places->recordCount(), rows);
        QCOMPARE(places->value(QStringLiteral("ugyfel")), current);
    }

    // The full list takes the register's rows in its order under its filter,
    // 25 to a page, with the header and footer on every page.
    void fullListFollowsRegister()
    {
        for (int n = 1; n <= 60; ++n)
            addPlace(*m_store, n);
        auto places = openRegister(m_store->db);
        QVERIFY(places->setFilter(QStringLiteral("(terulet=1)")));
        QVERIFY(places->setFiltered(true));
        places->setOrderFields({QStringLiteral("ugyfel_nev")});
        // The expected names are read from the register before printing, so the list is held to
        // the register's own order and filter.
        QStringList expected;
        for (int r = 0; r < places->recordCount(); ++r)
            expected.append(places->displayTextAt(r, places->fieldIndex(QStringLiteral("ugyfel_nev"))));
        // 30 of the 60 places pass the filter, which makes 25 rows on the first page and 5 on the
        // second.
        QCOMPARE(expected.size(), 30);

        QVERIFY(TeljesListaNyomtat(m_store->db, *places, true, nullptr));
        const ReportSeam::Run run = ReportSeam::takeRuns().value(0);
        QCOMPARE(run.output, Output::Print);
        QCOMPARE(run.title, QStringLiteral("Szálláshelyek listája"));
        QCOMPARE(run.pages, 2);
        for (const auto &page : run.contents) {
            QVERIFY(page.find(QStringLiteral("névsorban")));
            QVERIFY(page.find(QStringLiteral("kapcs.telefon")));
            QVERIFY(page.find(QStringLiteral("qrUgyfel")));
            QVERIFY(page.find(QStringLiteral("oldal: %1").arg(page.number)));
        }
        // filter() matches parts of texts, unlike contains() on the list; "Hely " with its space
        // picks out the name cells.
        QCOMPARE(run.contents.first().texts().filter(QStringLiteral("Hely ")).size(), 25);
        QCOMPARE(allTexts(run).filter(QStringLiteral("Hely ")), expected);
    }

    // The agency block: the first row in name order, postcode and city joined
    // by ", " also when both are empty; no row, nothing at all.
    void agencyBlock_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("block");
        // Without a row the second part is empty as well, not ", ".
        QTest::newRow("no row") << QStringList() << QStringList{QString(), QString(), QString(), QString()};
        QTest::newRow("no postcode, no city")
            << QStringList{QStringLiteral("('Iroda Kft', NULL, NULL, 'Fő tér 1.', '06 1 234 5678')")}
            << QStringList{QStringLiteral("Iroda Kft"), QStringLiteral(", "), QStringLiteral("Fő tér 1."),
                           QStringLiteral("06 1 234 5678")};
        // Zeta is inserted first, so taking the first stored row instead of the first name would
        // give the wrong agency.
        QTest::newRow("first in name order")
            << QStringList{QStringLiteral("('Zeta Kft', '1011', 'Budapest', 'Z utca', NULL)"),
                           QStringLiteral("('Alfa Bt', '8600', 'Siófok', 'Fő utca 2.', NULL)")}
            << QStringList{QStringLiteral("Alfa Bt"), QStringLiteral("8600, Siófok"), QStringLiteral("Fő utca 2."),
                           QString()};
    }
    void agencyBlock()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, block);
        // Each entry is a complete VALUES tuple, which lets a row say NULL without quotes.
        for (const QString &row : rows)
            QVERIFY(m_store->exec(QStringLiteral("INSERT INTO tulajdonos (tulajdonos, irsz, varos, cim, telefon) VALUES ")
                                  + row));
        Agency agency;
        QString error;
        QVERIFY2(readAgency(m_store->db, &agency, &error), qPrintable(error));
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QStringList{agency.name, agency.irszvaros, agency.cim, agency.telefon}), block);

        // No place has been added, so the block must print even over an empty list.
        auto places = openRegister(m_store->db);
        QVERIFY(TeljesListaNyomtat(m_store->db, *places, false, nullptr));
        const QStringList texts = allTexts(ReportSeam::takeRuns().value(0));
        // Empty parts are skipped, as there is no text to look for.
        for (const QString &value : block)
            if (!value.isEmpty())
                QVERIFY2(texts.contains(value), qPrintable(value));
        // A text of just ", " may appear only for a stored agency with neither postcode nor city.
        // For "8600, Siófok" the whole text differs, so contains() gives false.
        QCOMPARE(texts.contains(QStringLiteral(", ")), !rows.isEmpty() && block.at(1) == QStringLiteral(", "));
    }

private:
    std::unique_ptr<TestStore> m_store;
};

QTEST_MAIN(TestPlaceReports)
#include "tst_placereports.moc"
