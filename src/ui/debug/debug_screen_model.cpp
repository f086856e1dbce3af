/*
 * Backs the debug screen, passing its choices on to the design, configuration, Figma, slow-request
 * and log services. Text fields are copied into members at construction and announced by
 * fieldsChanged(); the other settings are read from their services on each call and announced by
 * changed(). The configuration address and secret stay in the model while they are edited and are
 * stored only after loadConfig() has applied the fetched configuration. The event bus and Figma
 * tools are optional and looked up before use, while the other services are used without a check.
 */
#include "ui/debug/debug_screen_model.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include "app/services/service_auth.h"
#include "branding/services/event_design_update.h"
#include "branding/services/service_varnel_build_config.h"
#include "branding/services/service_varnel_debug.h"
#include "branding/services/service_varnel_design.h"
#include "support/async/run_detached.h"
#include "support/di/service_registry.h"
#include "support/libs/figma/tools_figma.h"
#include "support/libs/logger/logger.h"
#include "support/tools/tools_flushbar.h"
#include "support/tools/tools_progress_indicator.h"
#include "support/tools/tools_storage.h"
#include "support/utils/exception_text.h"

namespace {
// Without an event bus nothing is posted. With one, the event also reaches this model's own
// subscription, which emits changed().
void postDesignUpdate()
{
    if (registry().isRegistered<ToolsEventBus>())
        service<ToolsEventBus>().post(EventDesignUpdate{});
}

QString presetName(DesignPreset preset)
{
    // The switch has no default, so a compiler can warn about a preset added later; until it gets
    // a case, it falls through to "basic".
    switch (preset) {
    case DesignPreset::classic: return QStringLiteral("classic");
    case DesignPreset::modern: return QStringLiteral("modern");
    case DesignPreset::basic: break;
    }
    return QStringLiteral("basic");
}
} // namespace

DebugScreenModel::DebugScreenModel(QObject *parent) : QObject(parent)
{
    auto &storage = service<ToolsStorage>();
    _configUrl = storage.getString(ServiceVarnelDebug::keyDebugUrl);
    _configSecret = storage.getString(ServiceVarnelDebug::keyDebugSecret);
    _slowUrl = service<ServiceVarnelDebug>().getSlowRequestsUrl();
    _slowMs = service<ServiceVarnelDebug>().getSlowRequestsMs();
    if (registry().isRegistered<ToolsFigma>())
        _figmaUrl = service<ToolsFigma>().getFigmaUrl();
    // The handler captures this, so the subscription is held in a member and must not live longer
    // than the model.
    if (registry().isRegistered<ToolsEventBus>())
        _designUpdates = EventSubscription(service<ToolsEventBus>().subscribe<EventDesignUpdate>([this](const EventDesignUpdate &) { emit changed(); }));
}

std::function<void()> &DebugScreenModel::closeApplication()
{
    // Returned by reference so that callers can replace it, even with an empty function. The zero
    // timer lets the running handler finish before the application quits.
    static std::function<void()> close = [] { QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); }); };
    return close;
}

QString DebugScreenModel::currentPreset() const { return presetName(service<ServiceVarnelDesign>().activePreset()); }

QString DebugScreenModel::currentTheme() const
{
    // A configuration without a theme is drawn in its preset's own.
    return colorThemeName(getColorTheme());
}

// An empty string means that no preset was chosen, which choosePreset() turns back into no value.
QString DebugScreenModel::chosenPreset() const { return service<ServiceVarnelDesign>().preset.value_or(QString()); }

QString DebugScreenModel::chosenTheme() const { return service<ServiceVarnelDesign>().colorTheme.value_or(QString()); }

void DebugScreenModel::choosePreset(const QString &preset)
{
    service<ServiceVarnelDesign>().setDesignConfigType(preset.isEmpty() ? std::nullopt : std::optional<QString>(preset));
    emit changed();
}

void DebugScreenModel::chooseTheme(const QString &theme)
{
    service<ServiceVarnelDesign>().setDesignConfigColor(theme.isEmpty() ? std::nullopt : std::optional<QString>(theme));
    emit changed();
}

bool DebugScreenModel::useDefaultConfig() const { return service<ServiceVarnelDebug>().isUseDefaultConfig(); }

void DebugScreenModel::setUseDefaultConfig(bool flag)
{
    // The flag is stored first, then the design service is told, and the event goes out last, so
    // listeners hear of the change after both.
    service<ServiceVarnelDebug>().setUseDefaultConfig(flag);
    service<ServiceVarnelDesign>().onBuildConfigUpdate();
    postDesignUpdate();
    emit changed();
}

void DebugScreenModel::setConfigUrl(const QString &text)
{
    if (text == _configUrl)
        return;
    _configUrl = text;
    emit fieldsChanged();
}

void DebugScreenModel::setConfigSecret(const QString &text)
{
    if (text == _configSecret)
        return;
    _configSecret = text;
    emit fieldsChanged();
}

bool DebugScreenModel::canRestore() const
{
    // Restoring is offered only while a debug configuration is in force and there is an asset at
    // assetPath.
    const auto &build = service<ServiceVarnelBuildConfig>();
    return build.isDebugBuildConfig && WrapperAssetBundle().exists(ServiceVarnelBuildConfig::assetPath);
}

void DebugScreenModel::loadConfig() { runDetached(loadConfigTask(), QStringLiteral("DebugScreenModel.loadConfig")); }

QCoro::Task<> DebugScreenModel::loadConfigTask()
{
    // The screen can be closed while the coroutine waits, and the model deleted with it. The
    // address and secret are therefore copied before the first wait, and after it the model is
    // reached only through this guarded pointer.
    QPointer<DebugScreenModel> self(this);
    const QString url = _configUrl.trimmed();
    const QString secret = _configSecret;
    auto &progress = service<ToolsProgressIndicator>();
    const QString key = progress.show(false);
    // Remembers whether the indicator is already gone: a failed fetch leaves it showing, while a
    // failure in applying the configuration comes after it was hidden.
    bool hidden = false;
    // C++ does not allow co_await inside a catch block, so the exception is kept here and dealt
    // with after the try.
    std::exception_ptr failure;
    try {
        auto &build = service<ServiceVarnelBuildConfig>();
        BuildConfig config = co_await build.fetchFromBackEnd(secret, url);
        co_await progress.hide(key);
        hidden = true;
        // The configuration in force changes only when the new one builds a design.
        const std::optional<BuildConfig> previous = build.getBuildConfig();
        try {
            build.setBuildConfig(std::move(config));
        } catch (...) {
            // With no earlier configuration there is nothing to put back. The rethrow goes to the
            // outer catch and skips the lines below, so the stored address and secret remain those
            // of the last successful load.
            if (previous)
                build.setBuildConfig(*previous);
            throw;
        }
        build.debugUrl = url;
        build.debugSecret = secret;
        build.isDebugBuildConfig = true;
        service<ToolsStorage>().putString(ServiceVarnelDebug::keyDebugUrl, url);
        service<ToolsStorage>().putString(ServiceVarnelDebug::keyDebugSecret, secret);
        postDesignUpdate();
        // Only the signal depends on the model; the new configuration and the message take effect
        // even when the screen is gone.
        if (self)
            emit self->changed();
        service<ToolsFlushbar>().showMessage(QStringLiteral("Конфиг обновлен"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    if (!hidden)
        co_await progress.hide(key);
    logE(QStringLiteral("Failed update build config"), exceptionText(failure));
    service<ToolsFlushbar>().showError(QStringLiteral("Не удалось обновить build config. Ошибка в логах"));
}

void DebugScreenModel::restoreConfig()
{
    auto &build = service<ServiceVarnelBuildConfig>();
    // The service goes back to the address and secret from its settings, while the stored
    // overrides are removed and the screen's fields emptied.
    build.debugUrl = build.settings().debugUrl;
    build.debugSecret = build.settings().debugSecret;
    service<ToolsStorage>().remove(ServiceVarnelDebug::keyDebugUrl);
    service<ToolsStorage>().remove(ServiceVarnelDebug::keyDebugSecret);
    _configUrl.clear();
    _configSecret.clear();
    build.isDebugBuildConfig = false;
    runDetached(build.init(), QStringLiteral("ServiceVarnelBuildConfig.init"));
    emit fieldsChanged();
    emit changed();
    // Tested because the function can be replaced by an empty one, and calling an empty
    // std::function throws.
    if (closeApplication())
        closeApplication()();
}

void DebugScreenModel::setFigmaUrl(const QString &link)
{
    if (link == _figmaUrl)
        return;
    // The field keeps the text even when there are no Figma tools to pass it to.
    _figmaUrl = link;
    emit fieldsChanged();
    if (!registry().isRegistered<ToolsFigma>())
        return;
    // The link is a parameter, not a capture: a coroutine copies its parameters into its own
    // frame, while captures would stay in the temporary lambda, which is gone before a suspended
    // task resumes.
    runDetached([](QString l) -> QCoro::Task<> { co_await service<ToolsFigma>().setFigmaUrl(l); }(link), QStringLiteral("ToolsFigma.setFigmaUrl"));
}

// The registration test comes first, so the service is not asked for when it is absent.
bool DebugScreenModel::figmaEnabled() const { return registry().isRegistered<ToolsFigma>() && service<ToolsFigma>().isFigmaEnabled(); }

void DebugScreenModel::setFigmaEnabled(bool flag)
{
    if (!registry().isRegistered<ToolsFigma>())
        return;
    service<ToolsFigma>().setFigmaEnabled(flag);
    emit changed();
    if (registry().isRegistered<ToolsEventBus>())
        service<ToolsEventBus>().post(EventFigmaUpdate{});
}

bool DebugScreenModel::slowRequests() const { return service<ServiceVarnelDebug>().isSlowRequests(); }

void DebugScreenModel::setSlowRequests(bool flag)
{
    service<ServiceVarnelDebug>().setSlowRequests(flag);
    emit changed();
}

void DebugScreenModel::setSlowRequestsUrl(const QString &text)
{
    if (text == _slowUrl)
        return;
    _slowUrl = text;
    // Unlike the configuration address, each edit is passed on at once, with no separate load
    // step.
    service<ServiceVarnelDebug>().setSlowRequestsUrl(text);
    emit fieldsChanged();
}

void DebugScreenModel::setSlowRequestsMs(const QString &text)
{
    if (text == _slowMs)
        return;
    // Kept and passed on as typed, without a check here that it is a number.
    _slowMs = text;
    service<ServiceVarnelDebug>().setSlowRequestsMs(text);
    emit fieldsChanged();
}

bool DebugScreenModel::logsInFile() const { return service<ServiceVarnelDebug>().isSavedLogsInFile(); }

void DebugScreenModel::switchLogsInFile()
{
    service<ServiceVarnelDebug>().switchSavedLogsInFile();
    emit changed();
}

void DebugScreenModel::resetPairing() { service<ServiceAuth>().clearApp(); }
