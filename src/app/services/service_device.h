#pragma once
// The device name sent with registration and tasks. It is read from storage
// (nothing in the program writes it); otherwise looked up once, which gives
// an empty text on the desktop.
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "support/async/async_completer.h"

class ServiceDevice {
public:
    static inline const QString keyDeviceName = QStringLiteral("ServiceDevice.keyDeviceName");

    virtual ~ServiceDevice() = default;
    void init();
    // Never fails; the empty text rather than none.
    QCoro::Task<QString> getDeviceName();
    const std::optional<QString> &deviceName() const { return _deviceName; }

protected:
    // The platform's device-name lookup; the desktop has none.
    virtual QCoro::Task<QString> lookupDeviceName();

private:
    std::optional<QString> _deviceName;
    std::optional<AsyncCompleter<QString>> _pending;
};
