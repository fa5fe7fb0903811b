// Takes screenshots of the main windows on a data folder, for a look at the
// layout: lodrin-kepek DATA_FOLDER OUTPUT_FOLDER (no login is asked).
#include "Application.h"
#include "Beall.h"
#include "BookingList.h"
#include "CodeLists.h"
#include "Database.h"
#include "MainWindow.h"
#include "PlaceEditor.h"
#include "Seged.h"
#include "Table.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Grabs the modal window that `open` shows, saves it and closes it.
void shootModal(const QDir &out, const QString &name, const std::function<void()> &open)
{
    QTimer::singleShot(600, [out, name] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            w->grab().save(out.filePath(name));
            w->close();
        }
    });
    open();
}

} // namespace

int main(int argc, char *argv[])
{
    lodrin::Application app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "Használat: lodrin-kepek ADATMAPPA KIMENETI_MAPPA\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(out.path());
    lodrin::Database db;
    QString error;
    if (!db.open(folder, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Closing the register writes Lodrin.ini; keep it out of the program folder.
    QTemporaryDir settingsFolder;
    lodrin::setProgramMappa(settingsFolder.path());
    lodrin::Beall().AdatMappa = folder;
    lodrin::Beall().TeljesKep = false;
    lodrin::Beall().Szeles = 1280;
    lodrin::Beall().Magas = 780;
    lodrin::Beall().Bal = 0;
    lodrin::Beall().Felul = 0;
    auto *window = new lodrin::Tfrm_Main(db);
    window->show();
    window->activateWindow();
    QTimer::singleShot(800, [&, window] {
        window->places().moveTo(3);
        window->grab().save(out.filePath(QStringLiteral("main.png")));
        shootModal(out, QStringLiteral("place-editor.png"), [window] { window->action(QStringLiteral("aSzerkeszt"))->trigger(); });
        shootModal(out, QStringLiteral("bookings.png"), [window, &db] { lodrin::FoglalNyit(db, window->places(), window); });
        shootModal(out, QStringLiteral("place-types.png"), [window, &db] { lodrin::TorzsTipusNyit(db, -1, false, window); });
        app.quit();
    });
    const int rc = app.exec();
    delete window;
    return rc;
}
