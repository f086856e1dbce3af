#pragma once
// The program's spine: registrations, initialisation in a fixed order, the
// optional pairing payload from the command line, then the user interface.
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/config/config.h"
#include "app/models/payload/payload_data.h"

// What the user-interface layer contributes to start-up; tests pass no-ops.
struct AppShellHooks {
    // Routes view errors (QML errors and warnings) to the "Unhandled error: " log line.
    std::function<void()> installViewErrorHandler;
    // Makes the full-screen window control ready and asks for full screen.
    std::function<QCoro::Task<>()> enterFullScreen;
    // Runs the user interface with the root view; completes when it is up.
    std::function<QCoro::Task<>()> runApp;
};

class App {
public:
    static QCoro::Task<> start(std::shared_ptr<Config> config, QStringList arguments, AppShellHooks hooks = {});
    // The hooks by value: a coroutine must not keep a reference to its caller's temporary.
    static QCoro::Task<> init(std::shared_ptr<Config> config, AppShellHooks hooks = {});
    static std::optional<PayloadData> tryParsePayloadData(const QStringList &arguments);

    // At exit, before the registry is cleared: the consumer closes its broker
    // client, the subscription timer stops, the health monitor writes its last summary.
    static QCoro::Task<> dispose();

    // The payload given on the command line, when one was.
    static std::optional<PayloadData> &startPayloadData();
};

// The application's registrations, in start-up order.
QCoro::Task<> setupDI();
