/*
 * Keeps the debug switches in ToolsStorage and reads them from there on each call, so the object
 * itself holds only the start-up guard. Each slow-request setter stores its value and then runs
 * updateSlowRequests, which turns the stored flag, address and delay into the shared SlowRequests
 * values.
 */
#include "branding/services/service_varnel_debug.h"

#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/libs/rest/compact_log_interceptor.h"
#include "support/tools/tools_storage.h"

bool ServiceVarnelDebug::isDebugEnabled() const
{
    // While the guard is up the answer is false without asking storage, even if an earlier run
    // stored true.
    if (isStartupGuard)
        return false;
    return service<ToolsStorage>().getBool(keyDebugEnabled, false);
}

void ServiceVarnelDebug::setDebugEnabled(bool flag) { service<ToolsStorage>().putBool(keyDebugEnabled, flag); }

void ServiceVarnelDebug::enableAtStartup()
{
    setDebugEnabled(true);
    isStartupGuard = false;
}

bool ServiceVarnelDebug::isUseDefaultConfig() const { return service<ToolsStorage>().getBool(keyUseDefaultConfig); }

void ServiceVarnelDebug::setUseDefaultConfig(bool flag) { service<ToolsStorage>().putBool(keyUseDefaultConfig, flag); }

bool ServiceVarnelDebug::isSavedLogsInFile() const { return service<ToolsStorage>().getBool(keyCachedLogsInFile, false); }

void ServiceVarnelDebug::switchSavedLogsInFile()
{
    // Read once and inverted, so that storage and logger receive the same value.
    const bool value = !isSavedLogsInFile();
    service<ToolsStorage>().putBool(keyCachedLogsInFile, value);
    updateLogger(value);
}

bool ServiceVarnelDebug::isSlowRequests() const { return service<ToolsStorage>().getBool(keySlowRequests); }

QString ServiceVarnelDebug::getSlowRequestsUrl() const { return service<ToolsStorage>().getString(keySlowRequestsUrl); }

QString ServiceVarnelDebug::getSlowRequestsMs() const { return service<ToolsStorage>().getString(keySlowRequestsMs); }

void ServiceVarnelDebug::setSlowRequests(bool flag)
{
    service<ToolsStorage>().putBool(keySlowRequests, flag);
    updateSlowRequests();
}

void ServiceVarnelDebug::setSlowRequestsUrl(const QString &text)
{
    service<ToolsStorage>().putString(keySlowRequestsUrl, text);
    updateSlowRequests();
}

void ServiceVarnelDebug::setSlowRequestsMs(const QString &text)
{
    service<ToolsStorage>().putString(keySlowRequestsMs, text);
    updateSlowRequests();
}

void ServiceVarnelDebug::updateSlowRequests()
{
    const QString url = getSlowRequestsUrl();
    bool ok = false;
    // The delay is stored as text: " 250 " gives 250, while "1.5" or an empty text leaves ok
    // false.
    const int ms = getSlowRequestsMs().trimmed().toInt(&ok);
    if (isSlowRequests() && !url.isEmpty() && ok && ms > 0) {
        SlowRequests::url() = url;
        SlowRequests::ms() = ms;
    } else {
        // Both values are reset together, so an incomplete set, such as an address with delay 0,
        // leaves no earlier simulation running.
        SlowRequests::url().clear();
        SlowRequests::ms() = 0;
    }
}
