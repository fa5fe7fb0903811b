#include "platform/Application.h"
#include "platform/DataGrid.h"
#include "platform/Dialogs.h"
#include "common/GuiTest.h"
#include "platform/Launcher.h"
#include "datastore/Seged.h"
#include "datastore/Table.h"
#include "common/SeamGuard.h"
#include "common/StoreLock.h"
#include "common/TestStore.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

#include <optional>

using namespace lodrin;

namespace {

// Types "Típus 00001" … in one statement that either engine runs.
bool fillTypes(test::TestStore &store, int count)
{
    QStringList rows;
    for (int i = 1; i <= count; ++i)
        rows << QStringLiteral("(%1, 'Típus %2')").arg(i).arg(i, 5, 10, QLatin1Char('0'));
    return store.exec(QStringLiteral("INSERT INTO tipus (tipus, tipus_nev) VALUES ") + rows.join(QLatin1Char(',')));
}

// Rows that cost nothing to read, as many as asked: a row's value is its
// number, counted from the first row there has ever been. Rows can come
// before the first and after the last; the rows read are kept count of.
class Counting : public Dataset
{
public:
    explicit Counting(int rows) : m_rows(rows)
    {
        Field n;
        n.name = QStringLiteral("n");
        n.type = FieldType::Integer;
        setFields({n});
        setState(State::Browse);
        placeCurrent(0);
        loadCurrent();
    }

    int recordCount() const override { return m_rows; }
    QVariant valueAt(int row, int) override
    {
        read.insert(m_from + row);
        return m_from + row;
    }
    // `count` rows before the first: the current row stays the one it was.
    void prepend(int count)
    {
        announceRowsInserted(0, count - 1, [this, count] {
            m_from -= count;
            m_rows += count;
            setCurrentIndex(currentIndex() + count);
        });
    }
    void append(int count)
    {
        announceRowsInserted(m_rows, m_rows + count - 1, [this, count] { m_rows += count; });
    }

    QSet<int> read;

protected:
    QVector<QVariant> readRow(int index) override { return {m_from + index}; }

private:
    int m_rows;
    int m_from = 0;
};

// The widgets that get paint events while it is installed.
struct Paints : QObject
{
    QSet<QObject *> painted;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted.insert(watched);
        return false;
    }
};

constexpr int kTenMillion = 10000000;

} // namespace

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { test::switchSeamsOff(); }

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

    // A large table: the grid shows the first rows at once, grows as the
    // rest of the keys come in, and Ctrl+End goes to the real last row even
    // before they have all come.
    void gridGrowsAsTheKeySetIsRead()
    {
        test::TestStore store;
        QVERIFY(store.isValid());
        QVERIFY(fillTypes(store, 5000));
        Table t(store.db, QStringLiteral("tipus"));
        t.setOrderFields({QStringLiteral("tipus_nev")});
        QVERIFY(t.open());
        DataGrid grid(&t, {{QStringLiteral("tipus_nev"), QStringLiteral("típus")}});
        QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        grid.resize(300, 400);

        // The key comes before any event lets the rest be read.
        QVERIFY(grid.model()->rowCount() < 5000);
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(grid.model()->rowCount(), 5000);
        QCOMPARE(t.recNo(), 5000);
        QCOMPARE(grid.currentIndex().row(), 4999);
        QCOMPARE(grid.currentIndex().data().toString(), QStringLiteral("Típus 05000"));

        // Re-ordered: the current row is shown at once among the rows around
        // it; the rows before them arrive by themselves and the view stays.
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        t.setOrderFields({QStringLiteral("tipus")});
        QCOMPARE(t.value(QStringLiteral("tipus")).toInt(), 5000);
        QVERIFY(!t.isPositionKnown());
        QCOMPARE(grid.currentIndex().data().toString(), QStringLiteral("Típus 05000"));
        const int y = grid.visualRect(grid.currentIndex()).y();
        QVERIFY(y >= 0 && y < grid.viewport()->height());
        QTRY_VERIFY(t.isPositionKnown());
        QCOMPARE(grid.currentIndex().row(), 4999);
        QCOMPARE(t.recNo(), 5000);
        QCOMPARE(grid.visualRect(grid.currentIndex()).y(), y);
        QCOMPARE(grid.currentIndex().data().toString(), QStringLiteral("Típus 05000"));
        t.first();
        QTRY_COMPARE(grid.model()->rowCount(), 5000);
        QCOMPARE(grid.currentIndex().row(), 0);
        QCOMPARE(t.recNo(), 1);

        // Keys that stay inside the window read nothing above it; Ctrl+Home
        // goes to the real first row.
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        t.setOrderFields({QStringLiteral("tipus_nev")});
        QVERIFY(!t.isPositionKnown());
        QTest::keyClick(&grid, Qt::Key_Up);
        QVERIFY(!t.isPositionKnown());
        QCOMPARE(grid.currentIndex().data().toString(), QStringLiteral("Típus 04999"));
        QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
        QVERIFY(t.isPositionKnown());
        QCOMPARE(grid.currentIndex().row(), 0);
        QCOMPARE(t.recNo(), 1);
        QCOMPARE(grid.currentIndex().data().toString(), QStringLiteral("Típus 00001"));
    }

    // Rows read below those in view only move the scroll bar: while the key
    // set comes in, neither the rows, nor the row indicator, nor the grid
    // around them paint again.
    void rowsReadBelowTheViewPaintOnlyTheScrollBar()
    {
        test::TestStore store;
        QVERIFY(store.isValid());
        QVERIFY(fillTypes(store, 5000));
        QWidget window;
        window.resize(300, 400);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // The grid is shown and painted before any event lets the rest of
        // the keys be read.
        Table t(store.db, QStringLiteral("tipus"));
        t.setOrderFields({QStringLiteral("tipus_nev")});
        QVERIFY(t.open());
        auto *grid = new DataGrid(&t, {{QStringLiteral("tipus_nev"), QStringLiteral("típus")}}, &window);
        grid->setGeometry(window.rect());
        grid->show();
        QCoreApplication::sendPostedEvents();
        for (QAbstractItemView *view : std::initializer_list<QAbstractItemView *>{grid, grid->verticalHeader(), grid->horizontalHeader()})
            view->doItemsLayout();
        QCoreApplication::sendPostedEvents();
        window.repaint();
        QVERIFY(!t.isComplete());
        const int scrollMaximum = grid->verticalScrollBar()->maximum();

        Paints paints;
        qApp->installEventFilter(&paints);
        QTRY_VERIFY(t.isComplete());
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&paints);

        QCOMPARE(grid->model()->rowCount(), 5000);
        QVERIFY(grid->verticalScrollBar()->maximum() > scrollMaximum);
        const std::pair<QWidget *, const char *> still[] = {{grid->viewport(), "rows"},
                                                            {grid->verticalHeader()->viewport(), "row indicator"},
                                                            {grid->horizontalHeader()->viewport(), "column titles"},
                                                            {grid, "grid"},
                                                            {&window, "window"}};
        for (const auto &[widget, what] : still)
            QVERIFY2(!paints.painted.contains(widget), what);
        QVERIFY(paints.painted.contains(grid->verticalScrollBar()));
        QCOMPARE(grid->currentIndex().row(), 0);
    }

    // Ten million rows: the view is told of a window of them only, while the
    // scroll bar, the keys and the mouse work over all of them.
    void gridOverTenMillionRowsShowsAWindowOfThem()
    {
        Counting rows(kTenMillion);
        DataGrid grid(&rows, {});
        grid.resize(300, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        DatasetModel *model = grid.datasetModel();
        QScrollBar *bar = grid.verticalScrollBar();
        const auto bounded = [&] {
            return model->rowCount() <= DatasetModel::kWindowRows && grid.verticalHeader()->count() <= DatasetModel::kWindowRows;
        };
        // The dataset row the view stands on, and that it is in view.
        const auto shownCurrent = [&] {
            const QRect cell = grid.visualRect(grid.currentIndex());
            if (!grid.currentIndex().isValid() || cell.top() < 0 || cell.bottom() >= grid.viewport()->height())
                return -1;
            return grid.indexAt(cell.center()).data().toInt();
        };
        QVERIFY(bounded());
        QCOMPARE(bar->maximum() + bar->pageStep(), kTenMillion); // the thumb's size and place over all rows

        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(rows.currentIndex(), kTenMillion - 1);
        QCOMPARE(shownCurrent(), kTenMillion - 1);
        QCOMPARE(bar->value(), bar->maximum());
        rows.read.clear();
        grid.viewport()->repaint();
        QVERIFY(rows.read.contains(kTenMillion - 1));
        QVERIFY(bounded());

        // The thumb dragged to the middle: the row it points to is at the
        // top, and only the rows in view are read.
        rows.read.clear();
        bar->setSliderDown(true);
        bar->setSliderPosition(bar->maximum() / 2);
        bar->setSliderDown(false);
        grid.viewport()->repaint();
        const int middle = bar->maximum() / 2;
        QCOMPARE(bar->value(), middle);
        QCOMPARE(grid.indexAt(QPoint(1, 1)).data().toInt(), middle);
        QVERIFY(!rows.read.isEmpty());
        for (int row : std::as_const(rows.read))
            QVERIFY2(row >= middle && row <= middle + bar->pageStep() + 1, qPrintable(QString::number(row)));
        QVERIFY(bounded());
        QCOMPARE(rows.currentIndex(), kTenMillion - 1); // scrolling leaves the current row be

        // A click makes the row under it current.
        const int third = grid.rowAt(0) + 2;
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(model->index(third, 0)).center());
        QCOMPARE(rows.currentIndex(), middle + 2);
        QCOMPARE(shownCurrent(), middle + 2);
        QCOMPARE(bar->value(), middle);

        // Up from the window's first row and Down towards its last move one
        // row at a time, the window following.
        const struct
        {
            int key;
            int step;
            int fromEdge; // rows from the window's first row, or from its last
        } moves[] = {{Qt::Key_Up, -1, 3}, {Qt::Key_Down, 1, 40}};
        for (const auto &move : moves) {
            const int from = move.step < 0 ? model->firstRow() + move.fromEdge
                                           : model->firstRow() + model->rowCount() - 1 - move.fromEdge;
            QVERIFY(rows.moveTo(from));
            QCOMPARE(shownCurrent(), from);
            const int first = model->firstRow();
            for (int pressed = 1; pressed <= 50 && model->firstRow() == first; ++pressed) {
                QTest::keyClick(&grid, move.key);
                QCOMPARE(rows.currentIndex(), from + pressed * move.step);
                QCOMPARE(shownCurrent(), rows.currentIndex());
                QVERIFY(grid.selectionModel()->isRowSelected(grid.currentIndex().row(), {}));
            }
            QVERIFY2(model->firstRow() != first, "the window did not move");
            QVERIFY(bounded());
        }
    }

    // Rows that come after a full window or before it change the scroll bar
    // only: the rows in view stay and nothing else paints.
    void rowsOutsideAFullWindowPaintOnlyTheScrollBar()
    {
        Counting rows(kTenMillion);
        DataGrid grid(&rows, {});
        grid.resize(300, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QScrollBar *bar = grid.verticalScrollBar();
        QVERIFY(rows.moveTo(10));
        grid.repaint();
        QCoreApplication::processEvents();
        const int top = grid.indexAt(QPoint(1, 1)).data().toInt();
        const int value = bar->value();

        Paints paints;
        qApp->installEventFilter(&paints);
        rows.append(1000);
        rows.prepend(1000);
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&paints);

        QCOMPARE(bar->maximum() + bar->pageStep(), kTenMillion + 2000);
        QCOMPARE(bar->value(), value + 1000);
        QCOMPARE(grid.indexAt(QPoint(1, 1)).data().toInt(), top);
        QCOMPARE(grid.currentIndex().data().toInt(), 10);
        QVERIFY(!paints.painted.contains(grid.viewport()));
        QVERIFY(!paints.painted.contains(grid.verticalHeader()->viewport()));
        QVERIFY(paints.painted.contains(bar));
    }

    // A row inserted after more rows than the window holds: the window goes
    // to it and back, and the scroll bar counts it while it is there.
    void rowInsertedAfterAFullWindow()
    {
        test::TestStore store;
        QVERIFY(store.isValid());
        const int stored = DatasetModel::kWindowRows + 4000;
        QVERIFY(store.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                          "INSERT INTO tipus (tipus, tipus_nev) SELECT i, 'Típus ' || (100000 + i) FROM n")
                               .arg(stored)));
        Table t(store.db, QStringLiteral("tipus"));
        t.setOrderFields({QStringLiteral("tipus")});
        QVERIFY(t.open());
        DataGrid grid(&t, {{QStringLiteral("tipus_nev"), QStringLiteral("típus")}});
        grid.resize(300, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTRY_VERIFY(t.isComplete());
        DatasetModel *model = grid.datasetModel();
        QScrollBar *bar = grid.verticalScrollBar();
        QCOMPARE(model->firstRow(), 0);
        QCOMPARE(bar->maximum() + bar->pageStep(), stored);

        QVERIFY(t.insert());
        const QModelIndex inserted = grid.currentIndex();
        QVERIFY(inserted.isValid());
        QCOMPARE(model->datasetRow(inserted.row()), stored);
        QCOMPARE(model->headerData(inserted.row(), Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("*"));
        const QRect cell = grid.visualRect(inserted);
        QVERIFY(cell.top() >= 0 && cell.bottom() < grid.viewport()->height());
        QCOMPARE(bar->maximum() + bar->pageStep(), stored + 1);
        QCOMPARE(bar->value(), bar->maximum());

        t.cancel();
        QCOMPARE(bar->maximum() + bar->pageStep(), stored);
        QCOMPARE(model->datasetRow(grid.currentIndex().row()), t.currentIndex());
        QCOMPARE(grid.currentIndex().data().toString(), t.value(QStringLiteral("tipus_nev")).toString());
        QVERIFY(model->rowCount() <= DatasetModel::kWindowRows);
    }

    // A row being inserted is a row of its own; after every cancel the grid
    // shows the stored rows again, not what was typed.
    void gridShowsStoredRowsAfterCancel()
    {
        test::TestStore store;
        QVERIFY(store.isValid());
        QVERIFY(store.exec({QStringLiteral("INSERT INTO tipus VALUES (1, 'Panzió'), (2, 'Apartman')")}));
        Table t(store.db, QStringLiteral("tipus"));
        t.setOrderFields({QStringLiteral("tipus_nev")});
        QVERIFY(t.open());
        DataGrid grid(&t, {{QStringLiteral("tipus"), QString()}, {QStringLiteral("tipus_nev"), QString()}});
        QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModel *model = grid.model();
        auto text = [model](int row, int column) { return model->index(row, column).data().toString(); };

        QVERIFY(t.insert());
        QVERIFY(t.setValue(QStringLiteral("tipus"), 3));
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(text(0, 0), QStringLiteral("2")); // the current row keeps its own values
        QCOMPARE(text(2, 0), QStringLiteral("3"));
        QCOMPARE(grid.currentIndex().row(), 2);
        QCOMPARE(model->headerData(2, Qt::Vertical).toString(), QStringLiteral("*"));
        t.cancel();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(text(0, 0), QStringLiteral("2"));
        QCOMPARE(grid.currentIndex().row(), 0);

        QVERIFY(t.edit());
        QVERIFY(t.setValue(QStringLiteral("tipus_nev"), QStringLiteral("Zug")));
        QCOMPARE(text(0, 1), QStringLiteral("Zug")); // the edited row shows what is typed
        QSignalSpy repainted(model, &QAbstractItemModel::dataChanged);
        t.cancel();
        QCOMPARE(text(0, 1), QStringLiteral("Apartman"));
        // The view is told, so it does not keep painting the discarded value.
        QVERIFY(std::any_of(repainted.cbegin(), repainted.cend(), [](const QList<QVariant> &args) {
            return args.at(0).toModelIndex().row() <= 0 && args.at(1).toModelIndex().row() >= 0;
        }));
    }

    // Rows that cannot be read are reported once with the engine's message,
    // marked as unread rather than shown blank, and read again when asked.
    void unreadableRowsAreReportedAndReadAgain()
    {
        test::TestStore store;
        QVERIFY(store.isValid());
        QStringList rows;
        for (int i = 1; i <= 150; ++i)
            rows << QStringLiteral("(%1, 'Típus %2')").arg(i).arg(i, 3, 10, QLatin1Char('0'));
        QVERIFY(store.exec(QStringLiteral("INSERT INTO tipus VALUES ") + rows.join(QLatin1Char(','))));
        store.db.waitUntilWarm();
        Table t(store.db, QStringLiteral("tipus"));
        t.setOrderFields({QStringLiteral("tipus")});
        QVERIFY(t.open());
        DataGrid grid(&t, {{QStringLiteral("tipus_nev"), QString()}});
        DialogSeam::activate();

        // Another program holds the store.
        std::optional<test::StoreLock> lock(std::in_place, store);
        QVERIFY(lock->isLocked());
        QAbstractItemModel *model = grid.model();
        QCOMPARE(model->index(100, 0).data().toString(), DatasetModel::unreadableText());
        QCOMPARE(model->index(101, 0).data().toString(), DatasetModel::unreadableText());
        QVERIFY(t.isRowUnreadable(100));
        QVERIFY(!t.isRowUnreadable(0));
        // One report for the page, however many of its cells were asked for.
        QList<DialogSeam::Shown> shown;
        QTRY_VERIFY(!(shown += DialogSeam::takeShown()).isEmpty());
        QCoreApplication::processEvents();
        shown += DialogSeam::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, DialogSeam::Kind::Error);
        QVERIFY2(shown.first().text.startsWith(QStringLiteral("Nem sikerült beolvasni a sorokat:\n")), qPrintable(shown.first().text));
        QVERIFY2(shown.first().text.endsWith(test::StoreLock::waitedInVain()), qPrintable(shown.first().text));
        // Moving onto the row asks again, and is told again.
        t.moveTo(100);
        QVERIFY(t.value(QStringLiteral("tipus_nev")).isNull());
        shown.clear();
        QTRY_VERIFY(!(shown += DialogSeam::takeShown()).isEmpty());
        QCOMPARE(shown.size(), 1);

        lock.reset();
        QVERIFY(t.moveTo(101));
        QCOMPARE(t.value(QStringLiteral("tipus_nev")).toString(), QStringLiteral("Típus 102"));
        QCOMPARE(model->index(100, 0).data().toString(), QStringLiteral("Típus 101"));
        QVERIFY(!t.isRowUnreadable(100));
        QCoreApplication::processEvents();
        QVERIFY(DialogSeam::takeShown().isEmpty());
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

    // The captions read as written; an "every file" filter shows names without a dot too.
    void fileDialogFiltersShowWhatTheySay_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("firstShows");
        const QStringList every{QStringLiteral("LEIRAS"), QStringLiteral("adat.csv"), QStringLiteral("level.txt")};
        QTest::newRow("every file alone") << QStringLiteral("Minden file (*.*)") << every;
        QTest::newRow("every file last")
            << QStringLiteral("CSV állományok (*.csv);;Text állományok (*.txt);;Minden állomány (*.*)")
            << QStringList{QStringLiteral("adat.csv")};
    }

    void fileDialogFiltersShowWhatTheySay()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, firstShows);
        QTemporaryDir dir;
        for (const char *name : {"LEIRAS", "adat.csv", "level.txt"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QStringList captions;
        QStringList shownFirst;
        QStringList shownLast;
        test::driveModal([&](QDialog *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(dialog);
            auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
            QVERIFY(types && list);
            for (int i = 0; i < types->count(); ++i)
                captions.append(types->itemText(i));
            auto names = [list] {
                QStringList n;
                for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r)
                    n.append(list->model()->index(r, 0, list->rootIndex()).data().toString());
                n.sort();
                return n;
            };
            QTRY_VERIFY(!names().isEmpty());
            shownFirst = names();
            QTest::keyClick(types, Qt::Key_End);
            QTRY_COMPARE(names().size(), 3);
            shownLast = names();
        });
        FileDialogOptions options;
        options.caption = QStringLiteral("Dokumentum csatolás");
        options.filter = filter;
        options.directory = dir.path();
        QCOMPARE(chooseOpenFile(options, nullptr), std::nullopt);
        QCOMPARE(captions, filter.split(QStringLiteral(";;")));
        QCOMPARE(shownFirst, firstShows);
        QCOMPARE(shownLast, (QStringList{QStringLiteral("LEIRAS"), QStringLiteral("adat.csv"), QStringLiteral("level.txt")}));
    }
};

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
