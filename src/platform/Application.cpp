/*
 * Sets up the application object: style, Hungarian locale and texts, a filter that turns the wheel
 * into keys, and a last catch for errors. The filter is installed on the application, so it sees
 * wheel events before their widgets do, and the keys it sends pass through notify like other
 * events.
 */
#include "platform/Application.h"

#include "platform/Dialogs.h"
#include "datastore/Seged.h"

#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWheelEvent>
#include <QWidget>

#include <exception>

namespace lodrin {
namespace {

// Each wheel step reaches the focused control as one Up or Down key, so a
// grid or a list moves one row per step.
class WheelAsKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt delivers a wheel event to the native window object before the widget; only the
        // widget's delivery is translated, so one step gives one key.
        if (event->type() != QEvent::Wheel || !watched->isWidgetType())
            return false;
        auto *wheel = static_cast<QWheelEvent *>(event);
        // The key goes to the control with the focus, not to the one under the pointer.
        QWidget *target = QApplication::focusWidget();
        if (!target)
            return false;
        // A delta of 120 gives Up, -120 gives Down; zero also counts as Down.
        const int key = wheel->angleDelta().y() <= 0 ? Qt::Key_Down : Qt::Key_Up;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
        // Consumes the wheel event, so the widget under the pointer does not scroll as well.
        return true;
    }
};

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Lodrin"));
    setStyle(QStringLiteral("Fusion"));
    installHungarian(this);
    installWheelAsKeys(this);
}

void Application::installHungarian(QCoreApplication *app)
{
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    auto *translator = new QTranslator(app);
    // Looks for the qtbase_hu catalogue. If it is not found, Qt's own texts stay untranslated but
    // the default locale is still Hungarian.
    if (translator->load(QLocale(QLocale::Hungarian, QLocale::Hungary), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app->installTranslator(translator);
    else
        delete translator;
}

void Application::installWheelAsKeys(QCoreApplication *app)
{
    const QString name = QStringLiteral("lodrinWheelAsKeys");
    if (app->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new WheelAsKeys(app);
    filter->setObjectName(name);
    app->installEventFilter(filter);
}

void Application::reportError(const QString &message)
{
    HibaUzenet(message, QApplication::activeWindow());
}

// Exceptions must not pass through Qt's event loop, so they end here; the event then counts as not
// handled.
bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Error &e) {
        reportError(e.message());
    } catch (const std::exception &e) {
        reportError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace lodrin
