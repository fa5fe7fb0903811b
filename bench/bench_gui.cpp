// Times what the user waits for in the register's windows, offscreen, from
// the input to the end of the last paint it caused (bench/GuiWatch times
// every paint event), at 1 000 000 places by default:
//
//  - the main window after the login: built, filled and painted, beside the
//    password check itself: to the grid's first rows (goal: within the
//    check + 60 ms) and to the last paint, with the paints until the key
//    set, read on in slices, is whole;
//  - the register's row move (Down), Ctrl+End, quick search and order
//    change; the row move's goal: under 8 ms of painting;
//  - F4: the booking list of the current place painted; goal: within 2× the
//    floor.
//
// Each beside its floor: the same visible change made by plain Qt widgets
// in this process — a QTableView over a QStandardItemModel of the same size
// and columns, and a panel of as many QLabels as the register's detail panel
// shows values, filled from SQLite's C API reading the screen's rows (codes
// instead of looked-up names). For a window that opens, the floor builds the
// plain window new and paints it once. Medians of five runs after one
// untimed run; "paints" is the number of paint events, "painting" the time
// spent in them.
//
//   bench_gui [--places 100000|1000000] [MAPPA]

#include "BenchSupport.h"
#include "platform/Application.h"
#include "datastore/Beall.h"
#include "platform/DataGrid.h"
#include "datastore/Database.h"
#include "platform/ElidedLabel.h"
#include "GuiWatch.h"
#include "shell/MainWindow.h"
#include "datastore/Password.h"
#include "datastore/Seged.h"
#include "datastore/Table.h"

#include <QAction>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <memory>

using namespace lodrin;
using bench::print;

namespace {

constexpr int kRuns = 5;
constexpr int kScreenRows = 40;
const char *const kPlaceColumns =
    "sorszam, ugyfel_nev, tipus, terulet, cim_orszag, cim_irsz, cim_varos, letszam, tol, ig, udulesicsekk";

// The plain widgets of a floor: a grid and a panel of value labels.
struct Plain
{
    std::unique_ptr<QWidget> window;
    QTableView *view = nullptr;
    QStandardItemModel *model = nullptr;
    QList<QLabel *> labels;

    Plain(QWidget *window, QSize gridSize, int columns, int labelCount, int panelHeight)
        : window(window)
    {
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new QTableView;
        view->setObjectName(QStringLiteral("plainGrid"));
        model = new QStandardItemModel(0, columns, view);
        view->setModel(model);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setFixedSize(gridSize);
        layout->addWidget(view);
        auto *panel = new QWidget;
        panel->setFixedHeight(panelHeight);
        auto *grid = new QGridLayout(panel);
        for (int i = 0; i < labelCount; ++i) {
            auto *l = new QLabel;
            l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            grid->addWidget(l, i % 8, i / 8);
            labels.append(l);
        }
        layout->addWidget(panel);
    }

    void fill(const QList<QStringList> &rows)
    {
        model->setRowCount(0);
        for (const QStringList &row : rows) {
            QList<QStandardItem *> items;
            for (const QString &text : row)
                items.append(new QStandardItem(text));
            model->appendRow(items);
        }
        view->setCurrentIndex(model->index(0, 0));
        showRow(0);
    }

    void showRow(int row)
    {
        for (int i = 0; i < labels.size(); ++i)
            labels.at(i)->setText(model->index(row, i % model->columnCount()).data().toString());
    }
};

struct Figure
{
    double ms = 0;       // input to the end of the last paint
    double painting = 0; // inside paint events
    int paints = 0;
    // The login only: the grid's first paint (its rows) ended, the key set
    // whole, and the paints until then.
    double firstRows = 0;
    double keysWhole = 0;
    int paintsUntilWhole = 0;
    int rowPaintsUntilWhole = 0; // of the grid's rows
};

Figure measureOnce(bench::GuiWatch &watch, const std::function<void()> &input)
{
    watch.settle(40);
    watch.start();
    input();
    watch.settle(80);
    return {watch.lastPaintEndMs(), watch.paintMs(), int(watch.paints().size())};
}

Figure medianFigure(bench::GuiWatch &watch, const std::function<Figure()> &once, const std::function<void()> &undo)
{
    std::vector<Figure> figures;
    for (int i = 0; i <= kRuns; ++i) {
        const Figure f = once();
        if (i > 0)
            figures.push_back(f);
        if (undo) {
            undo();
            watch.settle(40);
        }
    }
    auto middle = [&](auto key) {
        std::vector<double> v;
        for (const Figure &f : figures)
            v.push_back(key(f));
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    return {middle([](const Figure &f) { return f.ms; }), middle([](const Figure &f) { return f.painting; }),
            int(middle([](const Figure &f) { return double(f.paints); })),
            middle([](const Figure &f) { return f.firstRows; }), middle([](const Figure &f) { return f.keysWhole; }),
            int(middle([](const Figure &f) { return double(f.paintsUntilWhole); })),
            int(middle([](const Figure &f) { return double(f.rowPaintsUntilWhole); }))};
}

Figure median(bench::GuiWatch &watch, const std::function<void()> &input, const std::function<void()> &undo = {})
{
    return medianFigure(watch, [&] { return measureOnce(watch, input); }, undo);
}

// A modal window opened by `open`: timed until it is painted and nothing
// more paints, then closed (what the closing paints is not counted).
Figure measureModal(bench::GuiWatch &watch, const std::function<void()> &open)
{
    watch.settle(40);
    QTimer poll;
    poll.setInterval(5);
    QElapsedTimer quiet;
    std::size_t seen = 0;
    Figure shown;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (!quiet.isValid() || watch.paints().size() != seen) {
            seen = watch.paints().size();
            quiet.start();
            return;
        }
        if (quiet.elapsed() < 80)
            return;
        shown = {watch.lastPaintEndMs(), watch.paintMs(), int(watch.paints().size())};
        poll.stop();
        modal->close();
    });
    poll.start();
    watch.start();
    open();
    return shown;
}

void line(const QString &name, const Figure &ours, const Figure &floor, const QString &goal)
{
    print(QStringLiteral("%1 %2 ms (%3 paints, %4 ms painting)   floor %5 ms (%6 ms painting)   ratio %7   %8\n")
              .arg(name.leftJustified(22))
              .arg(ours.ms, 7, 'f', 1)
              .arg(ours.paints, 3)
              .arg(ours.painting, 5, 'f', 1)
              .arg(floor.ms, 6, 'f', 1)
              .arg(floor.painting, 4, 'f', 1)
              .arg(ours.ms / floor.ms, 4, 'f', 2)
              .arg(goal));
}

} // namespace

int main(int argc, char *argv[])
{
    bench::GuiWatch app(argc, argv);
    Application::installHungarian(&app);
    QStringList args = app.arguments().mid(1);
    if (const std::optional<int> created = bench::createStoreIfAsked(args))
        return *created;
    int places = 1000000;
    if (args.size() >= 2 && args.at(0) == QLatin1String("--places")) {
        places = args.at(1).toInt();
        args = args.mid(2);
    }
    const QString folder = args.value(0, bench::storeFolder(places));
    setProgramMappa(QCoreApplication::applicationDirPath());
    Database db;
    if (!bench::openStore(db, folder, places))
        return 1;
    db.waitUntilWarm();
    sqlite3 *raw = Database::rawHandle(db.connection());
    print(QStringLiteral("places: %1\n").arg(places));

    // The login: the password check, then the main window built, filled and painted.
    const QString stored = password::hash(QStringLiteral("titok"));
    const double check = bench::medianMs([&] { password::verify(stored, QStringLiteral("titok")); }, 3);
    std::unique_ptr<Tfrm_Main> main;
    // Timed to the grid's first paint (its first rows) and to the last
    // paint; the key set is read on in slices after that, and the paints
    // until it is whole are counted.
    const Figure login = medianFigure(
        app,
        [&] {
            app.settle(40);
            app.start();
            double whole = -1;
            std::size_t paintsUntilWhole = 0;
            int rowPaints = 0;
            auto noteWhole = [&] {
                whole = app.nowMs();
                paintsUntilWhole = app.paints().size();
                for (const bench::GuiWatch::Paint &p : app.paints())
                    rowPaints += p.widget == QLatin1String("qt_scrollarea_viewport") && p.parent == QLatin1String("DBGrid1");
            };
            main = std::make_unique<Tfrm_Main>(db, QStringLiteral("admin"));
            if (main->places().isComplete())
                noteWhole();
            else
                QObject::connect(&main->places(), &Dataset::keysComplete, main.get(), noteWhole);
            main->show();
            app.settle(80);
            for (int i = 0; whole < 0 && i < 100; ++i)
                app.settle(80);
            return Figure{app.lastPaintEndMs(), app.paintMs(), int(app.paints().size()),
                          app.firstPaintEndMs(QStringLiteral("qt_scrollarea_viewport"), QStringLiteral("DBGrid1")), whole,
                          int(paintsUntilWhole), rowPaints};
        },
        [&] { main.reset(); });
    main = std::make_unique<Tfrm_Main>(db, QStringLiteral("admin"));
    main->show();
    if (!QTest::qWaitForWindowExposed(main.get()))
        return 1;
    app.settle(200);
    auto *grid = main->findChild<DataGrid *>(QStringLiteral("DBGrid1"));
    QWidget *detail = main->findChild<QWidget *>(QStringLiteral("detailPanel"));
    const int labelCount = int(detail->findChildren<ElidedLabel *>().size());
    const QString columns = QString::fromLatin1(kPlaceColumns);
    const QList<QStringList> firstPlaces =
        bench::textRows(raw, QStringLiteral("SELECT %1 FROM ugyfel ORDER BY sorszam LIMIT %2").arg(columns).arg(kScreenRows));
    const Figure loginFloor = median(
        app,
        [&] {
            auto *window = new QWidget;
            window->resize(main->size());
            Plain plain(window, grid->size(), 11, labelCount, detail->height());
            plain.fill(bench::textRows(raw, QStringLiteral("SELECT %1 FROM ugyfel ORDER BY sorszam LIMIT %2").arg(columns).arg(kScreenRows)));
            window->show();
            app.settle(80);
            plain.window.release();
            QTimer::singleShot(0, window, [window] { window->deleteLater(); });
        });
    print(QStringLiteral("password check %1 ms\n").arg(check, 0, 'f', 1));
    print(QStringLiteral("%1 %2 ms   floor %3 ms   ratio %4   %5 (target: within the check + 60 ms)\n")
              .arg(QStringLiteral("login -> first rows").leftJustified(22))
              .arg(login.firstRows, 7, 'f', 1)
              .arg(loginFloor.ms, 6, 'f', 1)
              .arg(login.firstRows / loginFloor.ms, 4, 'f', 2)
              .arg(bench::verdict(login.firstRows <= 60)));
    line(QStringLiteral("login -> last paint"), login, loginFloor, QString());
    print(QStringLiteral("  key set whole after %1 ms; %2 paints until then, %3 of the grid's rows\n")
              .arg(login.keysWhole, 0, 'f', 1)
              .arg(login.paintsUntilWhole)
              .arg(login.rowPaintsUntilWhole));

    // The register's operations, beside the plain window doing the same.
    Plain plain(new QWidget, grid->size(), 11, labelCount, detail->height());
    plain.fill(firstPlaces);
    plain.window->show();
    if (!QTest::qWaitForWindowExposed(plain.window.get()))
        return 1;
    auto refill = [&](const QString &where) {
        plain.fill(bench::textRows(raw, QStringLiteral("SELECT %1 FROM ugyfel %2 LIMIT %3").arg(columns, where).arg(kScreenRows)));
    };
    grid->setFocus();
    plain.view->setFocus();
    auto plainMove = [&](Qt::Key key) {
        QTest::keyClick(plain.view, key);
        plain.showRow(plain.view->currentIndex().row());
    };
    const Figure move = median(app, [&] { QTest::keyClick(grid, Qt::Key_Down); }, [&] { QTest::keyClick(grid, Qt::Key_Up); });
    const Figure moveFloor = median(app, [&] { plainMove(Qt::Key_Down); }, [&] { plainMove(Qt::Key_Up); });
    line(QStringLiteral("row move"), move, moveFloor,
         QStringLiteral("%1 (target: under 8 ms of painting)").arg(bench::verdict(move.painting < 8)));

    const Figure end = median(
        app, [&] { QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier); },
        [&] { QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier); });
    const Figure endFloor = median(
        app, [&] { refill(QStringLiteral("ORDER BY sorszam DESC")); }, [&] { plain.fill(firstPlaces); });
    line(QStringLiteral("Ctrl+End"), end, endFloor, QString());

    const QString middle = bench::textRows(raw, QStringLiteral("SELECT sorszam FROM ugyfel ORDER BY sorszam LIMIT 1 OFFSET %1").arg(places / 2))
                               .value(0)
                               .value(0);
    auto *search = main->findChild<QLineEdit *>(QStringLiteral("Edit1"));
    const Figure found = median(
        app, [&] { search->setText(middle); },
        [&] {
            search->clear();
            QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        });
    const Figure foundFloor = median(
        app, [&] { refill(QStringLiteral("WHERE sorszam >= %1 ORDER BY sorszam").arg(middle)); },
        [&] { plain.fill(firstPlaces); });
    line(QStringLiteral("quick search"), found, foundFloor, QString());

    const Figure order = median(
        app, [&] { main->action(QStringLiteral("aSorrendNev"))->trigger(); },
        [&] { main->action(QStringLiteral("aSorrendSorszam"))->trigger(); });
    // The name order is the index's key (Hungarian letters folded), as the register's.
    const QString nameIndex =
        bench::textRows(raw, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'idx_ugyfel_nev'")).value(0).value(0);
    const QString nameKey = nameIndex.mid(nameIndex.indexOf(QLatin1Char('(')) + 1).chopped(1);
    const Figure orderFloor = median(
        app, [&] { refill(QStringLiteral("ORDER BY ") + nameKey); }, [&] { plain.fill(firstPlaces); });
    line(QStringLiteral("order change"), order, orderFloor, QString());
    plain.window->hide();

    // F4: the booking list of the current place.
    const Figure list = medianFigure(
        app, [&] { return measureModal(app, [&] { main->action(QStringLiteral("aFoglalas"))->trigger(); }); }, {});
    const QString place = main->places().value(QStringLiteral("ugyfel")).toString();
    const Figure listFloor = median(app, [&] {
        auto *dialog = new QDialog;
        dialog->setFixedSize(900, 540);
        Plain bookings(dialog, QSize(900, 300), 11, 20, 120);
        bookings.fill(bench::textRows(raw, QStringLiteral("SELECT foglalaz, dat_tol, dat_ig, nap, foglalo, letszam_felnott, "
                                                   "letszam_gyerek, fizmod, jutalek, ossz_dij, ossz_jut FROM foglalas "
                                                   "WHERE ugyfel = %1 ORDER BY dat_tol LIMIT %2")
                                        .arg(place)
                                        .arg(kScreenRows)));
        dialog->show();
        app.settle(80);
        bookings.window.release();
        QTimer::singleShot(0, dialog, [dialog] { dialog->deleteLater(); });
    });
    line(QStringLiteral("F4 -> list painted"), list, listFloor,
         QStringLiteral("%1 (target: within 2x the floor)").arg(bench::verdict(list.ms <= 2 * listFloor.ms)));
    return 0;
}
