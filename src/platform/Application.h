#pragma once

#include <QApplication>

namespace lodrin {

// The application object of both programs: Hungarian standard dialogs and
// number formats, the general error report (an error that no window handles
// is shown with its message and the program goes on), and the mouse wheel
// turned into Up and Down keys for every window.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Loads the Hungarian translations of Qt's own dialogs and buttons and
    // makes Hungarian the default locale. Tests call it too.
    static void installHungarian(QCoreApplication *app);
    // Installs the wheel-to-keys translation on `app` (once).
    static void installWheelAsKeys(QCoreApplication *app);
    // Shows the general error report for `message`.
    static void reportError(const QString &message);
};

} // namespace lodrin
