/*
 * Runs the display from launch to exit. It builds the application object, connects the optional
 * operations switches to the shell, launches the start-up coroutine detached and enters the event
 * loop that drives it. After the loop ends, the shell goes first, then the services are disposed
 * with a time limit, and the registry is emptied while the application object still exists.
 */
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include "app/app.h"
#include "app/config/config_product.h"
#include "support/async/run_detached.h"
#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/platform/local_time_zone.h"
#include "support/platform/quit_on_signal.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/display_application.h"

// Stands outside any namespace because the macro must be expanded at global scope; the reference
// it makes keeps a statically linked QML plugin in the binary.
Q_IMPORT_QML_PLUGIN(DalviPlugin)

namespace {
// Operations switches, all optional: a folder for periodic screenshots, a
// windowed run, and leaving after the first frame (start-up measurement).
void applyOperationsSwitches(AppShell &shell, const QElapsedTimer &sinceStart)
{
    // The timer is captured by value: the copy keeps the same starting point, so the lambda does
    // not depend on the caller's variable.
    QObject::connect(&shell, &AppShell::firstFrame, &shell, [&shell, sinceStart] {
        logI(QStringLiteral("Первый кадр через %1 мс").arg(sinceStart.elapsed()));
        if (qEnvironmentVariableIsSet("DALVI_EXIT_AFTER_FIRST_FRAME"))
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
    const QString shots = qEnvironmentVariable("DALVI_SCREENSHOT_DIR");
    if (shots.isEmpty())
        return;
    QDir().mkpath(shots);
    const int every = qEnvironmentVariableIntValue("DALVI_SCREENSHOT_INTERVAL_MS");
    auto *timer = new QTimer(&shell);
    // The number lives in the lambda and starts again with each run, so screen-0001.png from an
    // earlier run is overwritten. Ticks without a window use up no number.
    QObject::connect(timer, &QTimer::timeout, &shell, [&shell, shots, n = 0]() mutable {
        if (QQuickWindow *w = shell.window())
            w->grabWindow().save(QStringLiteral("%1/screen-%2.png").arg(shots).arg(++n, 4, 10, QLatin1Char('0')));
    });
    // An unset, non-numeric, zero or negative interval reads as not above 0 and gives 5000 ms.
    timer->start(every > 0 ? every : 5000);
}
// Dispose the services, but never let a hung broker hold the exit.
void disposeServices()
{
    // Shared ownership, because the coroutine can outlive this function when the deadline passes
    // first. The flag is passed as a parameter, not captured: parameters are kept in the coroutine
    // frame, while the lambda object is gone after this statement.
    auto done = std::make_shared<bool>(false);
    runDetached([](std::shared_ptr<bool> flag) -> QCoro::Task<> {
        co_await App::dispose();
        *flag = true;
    }(done), QStringLiteral("App.dispose"));
    // The main event loop has already ended, so events are pumped by hand here to let the disposal
    // make progress.
    const QDeadlineTimer deadline(3000);
    while (!*done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}
} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    pinLocalTimeZone();
    DisplayApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Dalvi"));
    app.setApplicationName(QStringLiteral("dalvi-display"));
    quitOnTerminationSignals();

    QStringList arguments = app.arguments();
    arguments.removeFirst();

    int status = 0;
    {
        // The inner scope destroys the shell, along with the screenshot timer it owns, before any
        // service is disposed.
        AppShell shell;
        shell.setWindowed(qEnvironmentVariableIsSet("DALVI_WINDOWED"));
        applyOperationsSwitches(shell, sinceStart);
        runDetached(App::start(std::make_shared<ConfigProduct>(), arguments, shell.hooks()), QStringLiteral("App.start"));
        status = app.exec();
    }
    disposeServices();
    // Services are QObjects: they go before the application object.
    registry().clear();
    return status;
}
