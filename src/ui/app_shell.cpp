/*
 * Creates the QML engine, offers the C++ models and shared services to QML as singletons, then
 * loads and shows the main window. The closures from hooks() drive this: one makes the engine, one
 * only records the wish for full screen, and one calls run(). Full screen therefore has to be
 * requested before run() shows the window. Once the window exists, its first drawn frame sets off
 * the home model's configuration check.
 */
#include "ui/app_shell.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QScreen>

#include "app/services/service_display_scale.h"
#include "app/services/service_log_sender.h"
#include "branding/services/service_varnel_design.h"
#include "support/async/run_detached.h"
#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/tools/tools_flushbar.h"
#include "support/tools/tools_navigator.h"
#include "support/tools/tools_progress_indicator.h"
#include "ui/design_model.h"
#include "ui/home_view_model.h"
#include "ui/scale_model.h"
#include "ui/screen_catalog.h"

AppShell::AppShell(QObject *parent) : QObject(parent) {}

// Defined here because the header only forward-declares the models, and unique_ptr needs their
// complete types to delete them.
AppShell::~AppShell() = default;

// The closures capture this shell by raw pointer, so it must outlive every copy of the returned
// hooks.
AppShellHooks AppShell::hooks()
{
    AppShellHooks h;
    h.installViewErrorHandler = [this] {
        _engine = std::make_unique<QQmlApplicationEngine>();
        // Qt 6.4 does not look for modules under the resource prefix by itself.
        _engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        connect(_engine.get(), &QQmlEngine::warnings, this, [](const QList<QQmlError> &warnings) {
            for (const QQmlError &w : warnings)
                logUnhandledError(w.description(), w.url().toString() + QLatin1Char(':') + QString::number(w.line()));
        });
        // Keep the engine's warnings out of the console: they are logged above.
        _engine->setOutputWarningsToStandardError(false);
    };
    h.enterFullScreen = [this]() -> QCoro::Task<> {
        _fullScreen = true;
        co_return;
    };
    h.runApp = [this]() -> QCoro::Task<> { co_await run(); };
    return h;
}

// Must run before the engine loads the root view, which looks these names up. Registration passes
// no ownership: the shell holds the four models, and the other three objects come from the service
// registry.
void AppShell::registerQmlObjects()
{
    _scale = std::make_unique<ScaleModel>(service<ServiceDisplayScale>());
    service<ServiceLogSender>().init(); // log shipping starts with the home screen
    _home = std::make_unique<HomeViewModel>();
    _design = std::make_unique<DesignModel>(service<ServiceVarnelDesign>());
    _screens = std::make_unique<ScreenCatalog>();
    qmlRegisterSingletonInstance("Dalvi.Core", 1, 0, "ScaleService", _scale.get());
    qmlRegisterSingletonInstance("Dalvi.Core", 1, 0, "HomeViewModel", _home.get());
    qmlRegisterSingletonInstance("Dalvi.Core", 1, 0, "DesignModel", _design.get());
    qmlRegisterSingletonInstance("Dalvi.Core", 1, 0, "Navigator", &service<ToolsNavigator>());
    qmlRegisterSingletonInstance("Dalvi.Core", 1, 0, "Screens", _screens.get());
    qmlRegisterSingletonInstance("Dalvi.Core", 1, 0, "ProgressIndicator", &service<ToolsProgressIndicator>());
    qmlRegisterSingletonInstance("Dalvi.Core", 1, 0, "Flushbar", &service<ToolsFlushbar>());
}

QCoro::Task<> AppShell::run()
{
    if (!_engine)
        hooks().installViewErrorHandler();
    registerQmlObjects();
    _engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Dalvi/Main.qml")));
    // A failed load shows up only as an empty root list. Both early exits log and finish the task
    // normally, so the awaiting caller gets no exception.
    if (_engine->rootObjects().isEmpty()) {
        logE(QStringLiteral("Главное окно не загружено"));
        co_return;
    }
    _window = qobject_cast<QQuickWindow *>(_engine->rootObjects().constFirst());
    if (!_window) {
        logE(QStringLiteral("Корневой объект не является окном"));
        co_return;
    }
    // Connected before the window is shown, so the first frame cannot slip by. frameSwapped fires
    // for each frame; single shot limits both links to one pass.
    connect(_window, &QQuickWindow::frameSwapped, this, &AppShell::firstFrame, Qt::SingleShotConnection);
    connect(this, &AppShell::firstFrame, _home.get(), &HomeViewModel::checkConfig, Qt::SingleShotConnection);
    // A windowed request wins over a recorded full-screen one.
    if (_fullScreen && !_windowed) {
        // Without a window manager full screen alone keeps the old size.
        if (QScreen *screen = _window->screen())
            _window->setGeometry(screen->geometry());
        _window->showFullScreen();
    } else {
        _window->show();
    }
    co_return;
}
