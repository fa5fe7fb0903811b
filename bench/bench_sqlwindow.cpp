// Times the free query window on the largest table, `SELECT * FROM foglalas`,
// at 1 000 000 bookings (the store of 100 000 places) and 10 000 000 (the
// store of 1 000 000 places):
//
//  - the result's first screen through PagedQuery beside SQLite's C API
//    stepping the same statement as far, and the count of all rows beside
//    the C API's count;
//  - the real window, built offscreen: F5 → the result grid's first rows
//    painted, beside a floor of the C API's first screen put into a new plain
//    QTableView of the same size, column width and row height, painted once
//    (the floor builds and paints a new view, but reads only the screen's
//    rows and has no count, no tab, no counter line); the memory with the result
//    open, then after Ctrl+End has walked it to its last row; the scroll bar
//    then dragged back to the middle;
//  - at 1 000 000 only: the result exported with the defaults, beside
//    `sqlite3 -csv` writing the same statement to a file.
//
//   bench_sqlwindow [--rows 1000000|10000000|all] [MAPPA]
//
// Figures are medians of five runs after one untimed run, so both sides read
// from the system's cache ("warm"). The stores are bench_datastore's; a
// missing one is made first.

#include "BenchSupport.h"
#include "datastore/Database.h"
#include "platform/DataGrid.h"
#include "search/DelimitedWriter.h"
#include "GuiWatch.h"
#include "datastore/PagedQuery.h"
#include "sqlwindow/SqlWindow.h"
#include "datastore/UserSqlConnection.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <algorithm>
#include <functional>

using namespace lodrin;
using bench::print;
using bench::statusMb;

namespace {

constexpr int kRuns = 5;
constexpr int kScreenRows = 40;
const QString kSql = QStringLiteral("SELECT * FROM foglalas");

volatile qsizetype g_sink = 0;

double median(const std::function<void()> &work, int runs = kRuns)
{
    return bench::medianMs(work, runs, true);
}

// The C API's first screen: the statement prepared and its first rows read as text.
QList<QStringList> firstScreen(sqlite3 *raw, QStringList *names)
{
    return bench::textRows(raw, QStringLiteral("SELECT * FROM foglalas"), kScreenRows, names);
}

void measure(bench::GuiWatch &watch, const QString &folder, int places, bool withExport)
{
    Database db(QStringLiteral("bench"));
    if (!bench::openStore(db, folder, places))
        return;
    db.waitUntilWarm();
    UserSqlConnection connection;
    QString error;
    if (!connection.open(StoreAddress::folderStore(folder), &error)) {
        print(error + QLatin1Char('\n'));
        return;
    }
    sqlite3 *raw = Database::rawHandle(connection.database().connection());

    // (1) The result's first screen and its count, without the window.
    PagedQuery result(connection.database());
    result.setSql(kSql);
    const double ours = median([&] {
        connection.begin([] { QCoreApplication::processEvents(); });
        if (!result.open())
            print(QStringLiteral("open failed: %1\n").arg(result.lastError()));
        connection.end();
        qsizetype n = 0;
        for (int r = 0; r < std::min(result.availableCount(), kScreenRows); ++r)
            for (int c = 0; c < result.fields().size(); ++c)
                n += result.displayTextAt(r, c).size();
        g_sink = g_sink + n;
    });
    QStringList names;
    const double floor = median([&] { g_sink = g_sink + firstScreen(raw, &names).size(); });
    int rows = 0;
    const double counted = median([&] {
        QEventLoop wait;
        QObject::connect(&result, &PagedQuery::countFinished, &wait, &QEventLoop::quit);
        result.open();
        result.startCount();
        wait.exec();
        rows = result.knownCount();
    });
    const double countFloor = median([&] {
        sqlite3_stmt *count = nullptr;
        sqlite3_prepare_v2(raw, "SELECT count(*) FROM (SELECT * FROM foglalas)", -1, &count, nullptr);
        sqlite3_step(count);
        g_sink = g_sink + sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
    });
    result.close();
    print(QStringLiteral("rows: %1, columns: %2\n").arg(rows).arg(names.size()));
    print(QStringLiteral("first screen, PagedQuery         %1 ms   C API %2 ms\n").arg(ours, 8, 'f', 2).arg(floor, 0, 'f', 2));
    print(QStringLiteral("count of all rows, in a thread   %1 ms   C API %2 ms\n")
              .arg(counted, 8, 'f', 1)
              .arg(countFloor, 0, 'f', 1));

    // (2) The window: F5 → the result grid's first rows painted.
    Tfrm_SQL window(db);
    window.resize(900, 600);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return;
    window.findChild<QsciScintilla *>(QStringLiteral("Memo1"))->setText(kSql);
    const double f5 = bench::medianOf(
        [&] {
            watch.settle(30);
            watch.start();
            window.run();
            watch.settle(30);
            return watch.firstPaintEndMs(QStringLiteral("qt_scrollarea_viewport"), QStringLiteral("DBGrid1"));
        },
        kRuns);
    const DataGrid *shown = window.findChild<DataGrid *>(QStringLiteral("DBGrid1"));
    const QSize gridSize = shown->size();
    const int rowHeight = shown->rowHeight(0);
    const double rssOpen = statusMb("VmRSS:");
    const QString countLine = window.findChild<QLabel *>(QStringLiteral("lblSorok"))->text();

    QWidget host;
    host.resize(gridSize);
    auto *hostLayout = new QVBoxLayout(&host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        return;
    QTableView *plain = nullptr;
    const double plainFloor = bench::medianOf(
        [&] {
            delete plain;
            watch.settle(30);
            watch.start();
            auto *model = new QStandardItemModel;
            const QList<QStringList> screen = firstScreen(raw, &names);
            model->setColumnCount(int(names.size()));
            model->setHorizontalHeaderLabels(names);
            for (const QStringList &row : screen) {
                QList<QStandardItem *> items;
                for (const QString &text : row)
                    items.append(new QStandardItem(text));
                model->appendRow(items);
            }
            plain = new QTableView;
            plain->setObjectName(QStringLiteral("plainGrid"));
            // The same cells as the window's grid shows: its column width and row height.
            plain->horizontalHeader()->setDefaultSectionSize(64);
            plain->verticalHeader()->setDefaultSectionSize(rowHeight);
            model->setParent(plain);
            plain->setModel(model);
            hostLayout->addWidget(plain);
            watch.settle(30);
            return watch.firstPaintEndMs(QStringLiteral("qt_scrollarea_viewport"), QStringLiteral("plainGrid"));
        },
        kRuns);
    host.hide();

    // Ctrl+End walks the result to its last row, a few pages kept.
    auto *grid = window.findChild<DataGrid *>(QStringLiteral("DBGrid1"));
    grid->setFocus();
    QElapsedTimer walk;
    walk.start();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    const double walkMs = double(walk.nsecsElapsed()) / 1e6;
    const int endRow = grid->datasetModel()->datasetRow(grid->currentIndex().row());
    const bool atEnd = endRow == rows - 1;
    const double rssEnd = statusMb("VmRSS:");
    // Back from the end: the scroll bar dragged to the middle, the rows
    // there read as they are painted.
    walk.restart();
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2);
    grid->viewport()->repaint();
    const double backMs = double(walk.nsecsElapsed()) / 1e6;
    const QModelIndex middle = grid->indexAt(QPoint(1, 1));
    const int middleRow = grid->datasetModel()->datasetRow(middle.row());
    const bool middleRead = middle.isValid() && middle.data().toInt() > 0;

    print(QStringLiteral("window: F5 -> first rows painted %1 ms   floor %2 ms   ratio %3 (target <= 1.5)\n")
              .arg(f5, 8, 'f', 1)
              .arg(plainFloor, 0, 'f', 1)
              .arg(f5 / plainFloor, 0, 'f', 2));
    print(QStringLiteral("  counter line: \"%1\"\n").arg(countLine));
    print(QStringLiteral("window: Ctrl+End to row %1       %2 ms   %3\n")
              .arg(endRow + 1)
              .arg(walkMs, 8, 'f', 0)
              .arg(atEnd ? QStringLiteral("last row") : QStringLiteral("NOT the last row")));
    print(QStringLiteral("window: scroll bar to row %1       %2 ms   %3\n")
              .arg(middleRow + 1)
              .arg(backMs, 8, 'f', 0)
              .arg(middleRead ? QStringLiteral("rows read") : QStringLiteral("rows NOT read")));
    print(QStringLiteral("resident memory, result open     %1 MB   after Ctrl+End %2 MB   (target < 100 MB)\n")
              .arg(rssOpen, 8, 'f', 0)
              .arg(rssEnd, 0, 'f', 0));
    window.hide();

    if (!withExport)
        return;
    // (3) The whole result exported with the defaults, beside sqlite3 -csv.
    result.open();
    QTemporaryDir out;
    const QString ourFile = QDir(out.path()).filePath(QStringLiteral("eredmeny.csv"));
    const QString shellFile = QDir(out.path()).filePath(QStringLiteral("sqlite3.csv"));
    const double exportMs = median(
        [&] {
            const search::ExportOutcome outcome = search::writeDelimited(result, ourFile, search::DelimitedFormat());
            if (!outcome.ok)
                print(QStringLiteral("export failed: %1\n").arg(outcome.error));
        },
        3);
    const double shellMs = median(
        [&] {
            QProcess p;
            p.setStandardOutputFile(shellFile);
            p.start(QStringLiteral("sqlite3"),
                    {QStringLiteral("-csv"), QStringLiteral("-header"), Database::storePath(folder), kSql});
            p.waitForFinished(-1);
        },
        3);
    print(QStringLiteral("export, defaults                 %1 ms  %2 MB\n")
              .arg(exportMs, 8, 'f', 0)
              .arg(double(QFileInfo(ourFile).size()) / 1e6, 0, 'f', 1));
    print(QStringLiteral("sqlite3 -csv, same statement     %1 ms  %2 MB   ratio %3 (target <= 2)\n")
              .arg(shellMs, 8, 'f', 0)
              .arg(double(QFileInfo(shellFile).size()) / 1e6, 0, 'f', 1)
              .arg(exportMs / shellMs, 0, 'f', 2));
}

} // namespace

int main(int argc, char *argv[])
{
    bench::GuiWatch app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (const std::optional<int> created = bench::createStoreIfAsked(args))
        return *created;
    QString sizes = QStringLiteral("all");
    if (args.size() >= 2 && args.at(0) == QLatin1String("--rows")) {
        sizes = args.at(1);
        args = args.mid(2);
    }
    // Ten bookings a place: the stores of 100 000 and 1 000 000 places.
    for (const int places : {100000, 1000000}) {
        if (sizes != QLatin1String("all") && sizes.toInt() != places * 10)
            continue;
        const QString folder = args.value(0, bench::storeFolder(places));
        print(QStringLiteral("\n== %1 bookings ==\n").arg(places * 10));
        measure(app, folder, places, places == 100000);
    }
    print(QStringLiteral("peak resident memory             %1 MB\n").arg(statusMb("VmHWM:"), 8, 'f', 0));
    return 0;
}
