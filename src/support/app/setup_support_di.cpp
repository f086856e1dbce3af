/*
 * Fills the registry with the support services and then sets up the logger. The registrations
 * store factories, so no service is built here; a lazy singleton comes into being at its first
 * get. AppSupportInit::init fetches ToolsStorage from the registry, so it has to run after
 * setupSupportDI or it throws ServiceNotRegistered.
 */
#include "support/app/setup_support_di.h"

#include <chrono>

#include "support/di/service_registry.h"
#include "support/libs/figma/tools_figma.h"
#include "support/libs/translator/translator_service.h"
#include "support/tools/tools_device.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_flushbar.h"
#include "support/tools/tools_mapper.h"
#include "support/tools/tools_navigator.h"
#include "support/tools/tools_progress_indicator.h"
#include "support/tools/tools_storage.h"
#include "support/utils/utils_timer.h"
#include "support/wrappers/wrapper_package_info.h"

QCoro::Task<> setupSupportDI(std::vector<std::shared_ptr<LogOutput>> additionalListLogOutput)
{
    // This is the registry in force at the time of the call; under a ScopedRegistry the entries
    // land there and vanish with it.
    auto &r = registry();
    r.registerLazySingleton<ToolsStorage>([] { return std::make_shared<ToolsStorage>(); });
    r.registerLazySingleton<ToolsFlushbar>([] { return std::make_shared<ToolsFlushbar>(std::chrono::seconds(7)); });
    r.registerLazySingleton<ToolsNavigator>([] { return std::make_shared<ToolsNavigator>(); });
    r.registerLazySingleton<ToolsDevice>([] { return std::make_shared<ToolsDevice>(); });
    r.registerLazySingleton<ToolsMapper>([] { return std::make_shared<ToolsMapper>(); });
    r.registerLazySingleton<ToolsFigma>([] { return std::make_shared<ToolsFigma>(); });
    r.registerLazySingleton<ToolsEventBus>([] { return std::make_shared<ToolsEventBus>(); });
    r.registerLazySingleton<TranslatorService>([] { return std::make_shared<TranslatorService>(); });
    r.registerLazySingleton<ToolsProgressIndicator>([] { return std::make_shared<ToolsProgressIndicator>(); });
    // A factory, unlike the lazy singletons above, builds a new object on each get.
    r.registerFactory<WrapperPackageInfo>([] { return std::make_shared<WrapperPackageInfo>(); });
    // The lookup matches the exact parameter types: a get with std::chrono::seconds instead of
    // milliseconds finds no factory and throws.
    r.registerFactoryParam<UtilsTimer, std::chrono::milliseconds, std::function<void(UtilsTimer &)>>(
        [](std::chrono::milliseconds period, std::function<void(UtilsTimer &)> callback) {
            return std::make_shared<UtilsTimer>(period, std::move(callback));
        });
    registerLogger(false, std::nullopt, std::nullopt, std::nullopt, std::move(additionalListLogOutput));
    co_return;
}

QCoro::Task<> AppSupportInit::init() { co_await service<ToolsStorage>().init(); }
