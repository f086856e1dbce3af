#include "branding/services/service_varnel_debug.h"

#include "support/di/service_registry.h"
#include "support/tools/tools_storage.h"

bool ServiceVarnelDebug::isDebugEnabled() const
{
    if (isStartupGuard)
        return false;
    return service<ToolsStorage>().getBool(keyDebugEnabled, false);
}

void ServiceVarnelDebug::setDebugEnabled(bool flag) { service<ToolsStorage>().putBool(keyDebugEnabled, flag); }

bool ServiceVarnelDebug::isUseDefaultConfig() const { return service<ToolsStorage>().getBool(keyUseDefaultConfig); }

void ServiceVarnelDebug::setUseDefaultConfig(bool flag) { service<ToolsStorage>().putBool(keyUseDefaultConfig, flag); }
