#include "ui/shell/app_shell.h"

#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <cstdio>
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
#include "ui/shell/dialog_host.h"
#include "ui/home/home_view_model.h"
#include "ui/service/service_menu.h"
#include "ui/shell/view_engine.h"

AppShell::AppShell(QObject *parent) : QObject(parent) {}

AppShell::~AppShell()
{
    if (_dialogs)
        _dialogs->setViewShown(false);
}

AppShellHooks AppShell::hooks()
{
    AppShellHooks h;
    h.installViewErrorHandler = [this] {
        _engine = std::make_unique<QQmlApplicationEngine>();
        prepareViewEngine(*_engine);
        connect(_engine.get(), &QQmlEngine::warnings, this, [](const QList<QQmlError> &warnings) {
            // The console gets the toolkit's own form first, unless its "qml" category is off.
            static const QLoggingCategory qmlCategory("qml");
            for (const QQmlError &w : warnings) {
                if (qmlCategory.isWarningEnabled())
                    std::fprintf(stderr, "%s\n", qPrintable(w.toString()));
                logUnhandledError(w.description(), w.url().toString() + QLatin1Char(':') + QString::number(w.line()));
            }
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

void AppShell::registerViewServices()
{
    if (!registry().isRegistered<DialogHost>())
        DialogHost::registerIn(registry());
    _dialogs = registry().get<DialogHost>();
    ServiceMenu::registerDialogs(*_dialogs);
    if (registry().isRegistered<ServiceLogSender>())
        service<ServiceLogSender>().init(); // log shipping starts with the home screen
    if (!registry().isRegistered<HomeViewModel>())
        registry().registerSingleton<HomeViewModel>(std::make_shared<HomeViewModel>());
    _home = registry().get<HomeViewModel>();
    // The home screen's settings button: the PIN when one is set, then the status or connect dialog.
    connect(_home.get(), &HomeViewModel::settingsRequested, this,
            [] { runDetached(ServiceMenu::settings(), QStringLiteral("ServiceMenu.settings")); });
}

QCoro::Task<> AppShell::run()
{
    if (!_engine)
        hooks().installViewErrorHandler();
    registerViewServices();
    _engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Dalvi/Main.qml")));
    if (_engine->rootObjects().isEmpty()) {
        logE(QStringLiteral("Главное окно не загружено"));
        co_return;
    }
    _window = qobject_cast<QQuickWindow *>(_engine->rootObjects().constFirst());
    if (!_window) {
        logE(QStringLiteral("Корневой объект не является окном"));
        co_return;
    }
    _dialogs->setViewShown(true);
    connect(_window, &QQuickWindow::frameSwapped, this, &AppShell::firstFrame, Qt::SingleShotConnection);
    connect(this, &AppShell::firstFrame, _home.get(), &HomeViewModel::checkConfig, Qt::SingleShotConnection);
    // What the guest sees: the first frame after each applied context is noted.
    connect(_window, &QQuickWindow::frameSwapped, _home.get(), &HomeViewModel::noteFrameSwapped);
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
