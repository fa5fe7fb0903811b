// The address labels: the geometry of a layout, the placement of labels on
// the sheet, the rows they take from the register, and the layout list and
// editor through TorzsCimkeNyit and the label-printing action.

#include "common/GuiTest.h"
#include "reports/LabelLayouts.h"
#include "reports/Labels.h"
#include "RegisterFixture.h"
#include "report/ReportFonts.h"
#include "common/SeamGuard.h"

#include <QPushButton>

using namespace lodrin;
using namespace lodrin::test;
using report::ReportSeam;

// Checks label printing from the bare geometry up to the dialogs. Places are put in the store and
// read through the register table, CimkeNyomtat lays them out, and ReportSeam hands back the run
// so that positions, widths and fonts can be compared in millimetres and points. The dialog tests
// queue their handlers before the call that opens the window, because that call returns only once
// the window is closed. Store and seams are set up anew for every data row, the fonts once for the
// whole run.
class TestLabels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { report::registerReportFonts(); }
    void init()
    {
        DialogSeam::activate();
        ReportSeam::activate();
        m_store = std::make_unique<TestStore>();
        QVERIFY(m_store->isValid());
        // Has to come before addPlace, whose rows refer to type 1 and to areas 1 and 2.
        QVERIFY(addCodes(*m_store));
    }
    void cleanup()
    {
        m_store.reset();
        switchSeamsOff();
    }

    // The last matching step wins; a height exactly on a threshold takes the step above.
    void steps_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<QList<double>>("step");
        // Four pairs of point size and top offset in mm, in the order name, city, street,
        // postcode.
        const QList<double> design{11, 2.6, 10, 19.8, 10, 26.5, 14, 42.3};
        const QList<double> below50{11, 2.6, 10, 17.2, 10, 23.8, 12, 33.1};
        const QList<double> below40{9, 1.3, 8, 13.2, 8, 18.5, 10, 23.8};
        const QList<double> below32{9, 0, 8, 7.9, 8, 13.2, 9, 18.5};
        const QList<double> below24{8, 0, 8, 6.6, 8, 10.6, 8, 15.9};
        QTest::newRow("70") << 70.0 << design;
        QTest::newRow("50") << 50.0 << design;
        QTest::newRow("49.9") << 49.9 << below50;
        QTest::newRow("40") << 40.0 << below50;
        QTest::newRow("37") << 37.0 << below40;
        QTest::newRow("32") << 32.0 << below40;
        QTest::newRow("24") << 24.0 << below32;
        // 23.9 lies below 50, 40, 32 and 24 alike and gets the lowest step, while 24.0 is not
        // below 24 and stays one step up.
        QTest::newRow("23.9") << 23.9 << below24;
    }
    void steps()
    {
        QFETCH(double, height);
        QFETCH(QList<double>, step);
        const LabelStep s = labelStep(height);
        // The extra parentheses keep the commas of the list from being read as further macro
        // arguments.
        QCOMPARE((QList<double>{s.namePt, s.nameTop, s.cityPt, s.cityTop, s.streetPt, s.streetTop, s.postcodePt,
                                s.postcodeTop}),
                 step);
    }

    // 3 columns, side margin 0, height 37: fields 66 mm wide, 8 labels to a
    // column, filled column by column; the register's filter and order hold.
    void labelSheet()
    {
        for (int n = 1; n <= 60; ++n)
            addPlace(*m_store, n);
        auto places = openRegister(m_store->db);
        // addPlace puts odd numbers in area 2 (1 + n % 2), so 30 of the 60 places pass.
        QVERIFY(places->setFilter(QStringLiteral("(terulet=2)")));
        QVERIFY(places->setFiltered(true));
        // Postcodes are 8600 + n, so this order is also the order of the place numbers.
        places->setOrderFields({QStringLiteral("cim_irsz")});
        // Columns are 70 mm apart, a third of the 210 mm sheet, and the field takes 4 mm less.
        // Eight labels of 37 mm fill 296 of the sheet's 297 mm.
        QCOMPARE(labelFieldWidth(3, 0), 66.0);
        QCOMPARE(labelsPerColumn(0, 37), 8);

        QVERIFY(CimkeNyomtat(*places, 3, 0, 0, 37, nullptr));
        // value(0) gives an empty run when nothing was reported, so the comparisons below fail
        // instead of reading past the list.
        const ReportSeam::Run run = ReportSeam::takeRuns().value(0);
        QCOMPARE(run.output, report::Output::Preview);
        QCOMPARE(run.title, QStringLiteral("Címke nyomtatás"));
        QCOMPARE(run.pages, 2); // 30 places, 24 to a sheet
        QStringList expected;
        for (int n = 1; n <= 60; n += 2)
            expected.append(QStringLiteral("Hely %1").arg(n, 2, 10, QLatin1Char('0')));
        // Only the name texts are kept; their order over both sheets shows that no place is lost,
        // repeated or moved.
        QCOMPARE(allTexts(run).filter(QStringLiteral("Hely ")), expected);

        const auto &page = run.contents.first();
        // The ninth label opens the second column.
        const auto *name = page.find(QStringLiteral("Hely 17"));
        QVERIFY(name);
        // Height 37 is below 40 but not below 32, hence the name top of 1.3 mm and the 9 pt font.
        QCOMPARE(name->rect.topLeft(), QPointF(70 + 2.6, 1.3));
        QCOMPARE(name->rect.width(), 66.0);
        QCOMPARE(name->font.points, 9.0);
        QVERIFY(name->font.bold);
        // With odd numbers only, the eighth label is place 15, the lowest in the first column:
        // seven labels of 37 mm lie above it.
        const auto *eighth = page.find(QStringLiteral("Hely 15"));
        QCOMPARE(eighth->rect.topLeft(), QPointF(2.6, 7 * 37 + 1.3));
        const auto *postcode = page.find(QStringLiteral("8617"));
        QCOMPARE(postcode->rect.top(), 23.8);
        QCOMPARE(postcode->font.points, 10.0);
        const auto *city = page.find(QStringLiteral("Város 17"));
        QVERIFY(city->font.underline);
        QCOMPARE(city->rect.top(), 13.2);
        QVERIFY(page.find(QStringLiteral("Fő utca 17.")));
        QVERIFY(!page.find(QStringLiteral("oldal: "), true));
    }

    // A layout that cannot make a sheet never reaches the report.
    void unusableLayoutRefused_data()
    {
        QTest::addColumn<QVariant>("columns");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("side");
        QTest::addColumn<double>("height");
        QTest::newRow("no columns") << QVariant(0) << 0.0 << 0.0 << 37.0;
        // A blank becomes 0 through toInt() in the direct call, but is typed as an empty field in
        // the editor.
        QTest::newRow("blank columns") << QVariant() << 0.0 << 0.0 << 37.0;
        QTest::newRow("height 0") << QVariant(3) << 0.0 << 0.0 << 0.0;
        QTest::newRow("negative height") << QVariant(3) << 0.0 << 0.0 << -5.0;
        // The margin counts at top and bottom: 297 - 2 * 140 leaves 17 mm, too little for one
        // label of 37 mm.
        QTest::newRow("top margins leave no room") << QVariant(3) << 140.0 << 0.0 << 37.0;
        // 210 - 2 * 100 leaves 10 mm for three columns, about 3.3 mm each, less than the 4 mm a
        // column keeps outside its field.
        QTest::newRow("side margins leave no room") << QVariant(3) << 0.0 << 100.0 << 37.0;
    }
    void unusableLayoutRefused()
    {
        QFETCH(QVariant, columns);
        QFETCH(double, top);
        QFETCH(double, side);
        QFETCH(double, height);
        auto places = openRegister(m_store->db);
        addPlace(*m_store, 1);
        QVERIFY(!CimkeNyomtat(*places, columns.toInt(), top, side, height, nullptr));
        // Takes the message of the direct call, so that the one counted further down is the
        // editor's own.
        QCOMPARE(shownBoxes().size(), 1);
        QVERIFY(ReportSeam::takeRuns().isEmpty());

        // The editor refuses it too, and keeps the row pending until it is put right.
        QStringList boxes;
        QStringList storedWhileOpen;
        // Nothing runs yet: TorzsCimkeNyit below opens the list, whose handler in turn queues the
        // editor's handler before Insert opens the editor.
        onWindow(QStringLiteral("frm_TorzsCimke"), [&](QDialog *) {
            driveModal([&](QDialog *editor) {
                QCOMPARE(editor->objectName(), QStringLiteral("frm_TorzsCimke_Szerkeszt"));
                QCOMPARE(editor->windowTitle(), QStringLiteral("Címke szerkesztés"));
                // Goes to whatever has the focus in the new editor, and is expected to end up as
                // the layout's name.
                type(QStringLiteral("Próba"));
                // Numbers are typed with a decimal comma; the present rows hold whole numbers, so
                // it matters only for one with a fraction.
                retype(editor, QStringLiteral("felsomargo"), QString::number(top).replace('.', ','));
                retype(editor, QStringLiteral("szelsomargo"), QString::number(side).replace('.', ','));
                retype(editor, QStringLiteral("cimkemagas"), QString::number(height).replace('.', ','));
                retype(editor, QStringLiteral("oszlop"), columns.isNull() ? QString() : columns.toString());
                QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
                boxes = shownBoxes();
                // Counted between the two clicks on OK, to show that the refused row was not
                // written.
                storedWhileOpen.append(QString::number(m_store->count(QStringLiteral("cimke"))));
                QVERIFY(editor->isVisible());
                // All four fields are reset whichever was wrong, so every data row ends with the
                // same stored layout.
                retype(editor, QStringLiteral("felsomargo"), QStringLiteral("0"));
                retype(editor, QStringLiteral("szelsomargo"), QStringLiteral("0"));
                retype(editor, QStringLiteral("cimkemagas"), QStringLiteral("37"));
                retype(editor, QStringLiteral("oszlop"), QStringLiteral("3"));
                QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
            });
            press(Qt::Key_Insert);
            press(Qt::Key_Escape);
        });
        LabelLayout layout;
        // False because Escape leaves the list without a choice, although the new layout has been
        // saved.
        QVERIFY(!TorzsCimkeNyit(m_store->db, QString(), false, layout));
        QCOMPARE(boxes.size(), 1);
        // Only the start is compared, as the reason after the colon may differ from row to row.
        QVERIFY2(boxes.first().startsWith(QStringLiteral("Error|Hiba|Ezzel a címke elrendezéssel nem lehet nyomtatni: ")),
                 qPrintable(boxes.first()));
        QCOMPARE(storedWhileOpen, QStringList{QStringLiteral("0")});
        QCOMPARE(m_store->rows(QStringLiteral("SELECT cimke, felsomargo, szelsomargo, cimkemagas, oszlop FROM cimke")),
                 QStringList{QStringLiteral("Próba|0|0|37|3")});
    }

    // The label-printing action: "Bezár" prints nothing, "Elfogad" prints
    // with the chosen layout.
    void labelPrintingAction_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("Bezár") << false;
        QTest::newRow("Elfogad") << true;
    }
    void labelPrintingAction()
    {
        QFETCH(bool, accept);
        // The values follow the table's column order: name, top margin, side margin, height,
        // columns. "A nagy" is inserted second, yet the list is expected to open on it.
        QVERIFY(m_store->exec({QStringLiteral("INSERT INTO cimke VALUES ('Zweckform 3x8', 0, 0, 37, 3)"),
                               QStringLiteral("INSERT INTO cimke VALUES ('A nagy', 10, 5, 60, 2)")}));
        addPlace(*m_store, 1);
        auto places = openRegister(m_store->db);
        QString current;
        bool acceptVisible = false;
        onWindow(QStringLiteral("frm_TorzsCimke"), [&](QDialog *list) {
            current = currentText(list);
            acceptVisible = listOf(list)->aElfogad()->isVisible();
            QVERIFY(!listOf(list)->findBox());
            QCOMPARE(columnTitles(list), (QStringList{QStringLiteral("címke"), QStringLiteral("felső"),
                                                      QStringLiteral("szélső"), QStringLiteral("magas"),
                                                      QStringLiteral("oszlop")}));
            // Return accepts the row the list stands on, so "A nagy" is the layout printed.
            if (accept)
                press(Qt::Key_Return);
            else
                trigger(listOf(list)->aBezar());
        });
        QCOMPARE(CimkeValasztNyomtat(m_store->db, *places, nullptr), accept);
        QCOMPARE(current, QStringLiteral("A nagy"));
        QVERIFY(acceptVisible);
        const QList<ReportSeam::Run> runs = ReportSeam::takeRuns();
        QCOMPARE(runs.size(), accept ? 1 : 0);
        if (accept) {
            // 2 columns, side margin 5: the name field starts 5 + 2.6 mm in.
            const auto *name = runs.first().contents.first().find(QStringLiteral("Hely 01"));
            QVERIFY(name);
            // Height 60 is above the 50 mm threshold, so the name top is 2.6 mm, added to the top
            // margin of 10.
            QCOMPARE(name->rect.topLeft(), QPointF(7.6, 10 + 2.6));
            // (210 - 2 * 5) / 2 gives columns of 100 mm, less the same 4 mm as on the three-column
            // sheet.
            QCOMPARE(name->rect.width(), 96.0);
        }
        QVERIFY(shownBoxes().isEmpty());
    }

private:
    std::unique_ptr<TestStore> m_store;
};

QTEST_MAIN(TestLabels)
#include "tst_labels.moc"
