/*
 * Answers views about the debug overlay and opens the developer screens as routes through
 * ToolsNavigator. Services are looked up in the registry when needed, and a missing one turns the
 * call into a no-op or a default. The object constructed last is kept in a static pointer, through
 * which the static showDebugData reaches openDebugData. The changed signal makes views read the
 * flag and the colours again.
 */
#include "ui/debug/debug_tools.h"

#include <QQmlEngine>
#include <QTimer>

#include "branding/services/service_varnel_debug.h"
#include "branding/services/service_varnel_design.h"
#include "support/async/run_detached.h"
#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/tools/tools_navigator.h"
#include "ui/debug/debug_data_model.h"

namespace {
DebugTools *&instance()
{
    static DebugTools *tools = nullptr;
    return tools;
}

// Also true when the design service is not registered, so the overlay is then black.
bool basic() { return !registry().isRegistered<ServiceVarnelDesign>() || service<ServiceVarnelDesign>().activePreset() == DesignPreset::basic; }
} // namespace

DebugTools::DebugTools(QObject *parent) : QObject(parent)
{
    instance() = this;
    // The design service has to be registered before this object is made for preset changes to
    // reach the views.
    if (registry().isRegistered<ServiceVarnelDesign>())
        connect(&service<ServiceVarnelDesign>(), &ServiceVarnelDesign::designConfigChanged, this, &DebugTools::changed);
}

DebugTools::~DebugTools()
{
    // An older object destroyed after a newer one was made must not clear the newer one's pointer.
    if (instance() == this)
        instance() = nullptr;
}

bool DebugTools::debugEnabled() const
{
    return registry().isRegistered<ServiceVarnelDebug>() && service<ServiceVarnelDebug>().isDebugEnabled();
}

QColor DebugTools::overlayBackground() const { return basic() ? QColor(0, 0, 0, 31) : QColor(255, 255, 255, 31); }

QColor DebugTools::overlayIcon() const { return basic() ? QColor(Qt::black) : QColor(Qt::white); }

void DebugTools::overlayBuilt()
{
    emit changed();
    // Runs once control is back in the event loop, and not at all if this object is destroyed
    // first.
    QTimer::singleShot(0, this, [] {
        if (registry().isRegistered<ServiceVarnelDebug>())
            updateLogger(service<ServiceVarnelDebug>().isSavedLogsInFile());
    });
}

void DebugTools::openDebugScreen()
{
    if (!registry().isRegistered<ToolsNavigator>())
        return;
    runDetached([]() -> QCoro::Task<> { co_await service<ToolsNavigator>().pushCupertino(QStringLiteral("ScreenDebug")); }(),
                QStringLiteral("DebugTools.openDebugScreen"));
}

void DebugTools::openLogs(const QStringList &filters)
{
    if (!registry().isRegistered<ToolsNavigator>())
        return;
    QVariantMap properties{{QStringLiteral("filters"), filters}};
    // The properties go in as a parameter, which the coroutine frame keeps; a capture would die
    // with the temporary lambda while the push is still suspended.
    runDetached([](QVariantMap p) -> QCoro::Task<> { co_await service<ToolsNavigator>().pushCupertino(QStringLiteral("ScreenLogs"), p); }(properties),
                QStringLiteral("DebugTools.openLogs"));
}

void DebugTools::openDebugData(QObject *model)
{
    auto *data = qobject_cast<DebugDataModel *>(model);
    if (!data || !registry().isRegistered<ToolsNavigator>())
        return;
    // Kept for the life of the tools: a viewer route may outlive the screen that built the payload.
    QQmlEngine::setObjectOwnership(data, QQmlEngine::CppOwnership);
    data->setParent(this);
    QVariantMap properties{{QStringLiteral("model"), QVariant::fromValue<QObject *>(data)}};
    runDetached([](QVariantMap p) -> QCoro::Task<> { co_await service<ToolsNavigator>().pushCupertino(QStringLiteral("ScreenDebugData"), p); }(properties),
                QStringLiteral("DebugTools.openDebugData"));
}

DebugDataModel *DebugTools::payloadModel(DebugPayload payload) { return new DebugDataModel(std::move(payload)); }

QObject *DebugTools::payloadModelOf(const QVariant &payload) const
{
    // Tests for the exact type, so an invalid or other value gives null and not a model of an
    // empty payload.
    if (payload.metaType() != QMetaType::fromType<DebugPayload>())
        return nullptr;
    return payloadModel(payload.value<DebugPayload>());
}

void DebugTools::showDebugData(DebugPayload payload)
{
    if (DebugTools *tools = instance())
        tools->openDebugData(payloadModel(std::move(payload)));
}
