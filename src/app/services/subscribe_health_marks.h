#pragma once
// What the subscribe task reports to the connection-health monitor. The
// monitor implements it and is registered under this type as well, e.g.
//   registerLazySingleton<SubscribeHealthMarks>([] { return registry().get<ServiceConnectionHealth>(); });
#include <QString>

class SubscribeHealthMarks {
public:
    virtual ~SubscribeHealthMarks() = default;
    // source: "ручной", "таймер", "rabbit_reconnect" or "исключение_колбэка_таймера".
    virtual void markSubscribeSuccess(const QString &source) = 0;
    virtual void markSubscribeError(const QString &error, const QString &source) = 0;
};
