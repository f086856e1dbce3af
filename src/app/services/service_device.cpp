/*
 * Settles the device name once. A stored name wins; otherwise the first getDeviceName() runs the
 * lookup, and later calls reuse its result.
 */
#include "app/services/service_device.h"

#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/tools/tools_storage.h"

void ServiceDevice::init()
{
    _deviceName = service<ToolsStorage>().getStringNullable(keyDeviceName);
    logI(QStringLiteral("Вызван ") + _deviceName.value_or(QStringLiteral("null")));
}

QCoro::Task<QString> ServiceDevice::lookupDeviceName() { co_return QString(); }

QCoro::Task<QString> ServiceDevice::getDeviceName()
{
    if (_deviceName)
        co_return *_deviceName;
    if (_pending) {
        // One lookup for every caller that asks while it runs.
        AsyncCompleter<QString> pending = *_pending;
        // Waits on a local copy, because the first caller resets _pending before it completes the
        // result.
        co_return co_await pending;
    }
    AsyncCompleter<QString> pending;
    _pending = pending;
    QString name;
    try {
        name = co_await lookupDeviceName();
    } catch (const std::exception &e) {
        // After a failure the empty name is kept like a real one, so the lookup is not repeated.
        logW(QStringLiteral("Имя устройства не получено: ") + QString::fromUtf8(e.what()));
    }
    _deviceName = name;
    _pending.reset();
    pending.complete(name);
    co_return name;
}
