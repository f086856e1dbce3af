/*
 * Wires the real services to a fake HTTP backend and recording fakes, and takes them apart in an
 * order their clients survive. The constructor fills in the configuration and registers
 * everything, with services and REST clients created lazily on first lookup. signIn and pair then
 * use those lookups to bring a test to a signed-in or paired state.
 */
#include "support/backend_test_env.h"

#include <qcoro/qcorotask.h>

#include "app/api/auth_rest_client.h"
#include "app/api/payloads_rest_client.h"
#include "app/api/terminals_rest_client.h"
#include "app/services/error_reporter.h"
#include "app/services/service_app_context.h"
#include "app/services/service_auth.h"
#include "app/services/service_device.h"
#include "app/services/service_pairing.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"

BackendTestEnv::BackendTestEnv(HttpTimeouts timeouts)
{
    // One fake server answers for all three APIs.
    config->auth = config->payloads = config->terminals = backend.baseUrl();
    config->password = backend.password;
    auto &r = reg();
    r.registerSingleton<Config>(config);
    r.registerLazySingleton<ErrorReporter>([] { return std::make_shared<ErrorReporter>(); });
    r.registerLazySingleton<ServiceAuth>([] { return std::make_shared<ServiceAuth>(); });
    r.registerLazySingleton<ServicePayloads>([] { return std::make_shared<ServicePayloads>(); });
    r.registerLazySingleton<ServiceTerminals>([] { return std::make_shared<ServiceTerminals>(); });
    r.registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(); });
    r.registerLazySingleton<ServiceDevice>([] { return std::make_shared<ServiceDevice>(); });
    r.registerLazySingleton<ServicePairing>([] { return std::make_shared<ServicePairing>(); });
    // The factory reads the address when the client is first created, through this, so the
    // environment must outlive its registry entries. The timeouts are a constructor parameter and
    // therefore copied.
    r.registerLazySingleton<AuthRestClient>([this, timeouts] { return std::make_shared<AuthRestClient>(config->auth, timeouts); });
    r.registerLazySingleton<PayloadsRestClient>([this, timeouts] { return std::make_shared<PayloadsRestClient>(config->payloads, timeouts); });
    r.registerLazySingleton<TerminalsRestClient>([this, timeouts] { return std::make_shared<TerminalsRestClient>(config->terminals, timeouts); });
    // Registered under the type the services look up, while the member keeps the concrete fake for
    // the test to inspect.
    r.registerSingleton<DialogNavigator>(navigator);
    r.registerSingleton<ConsumerStarter>(consumer);
    r.registerSingleton<SubscribeHealthMarks>(health);
}

// This body runs before the members, the backend among them, are destroyed.
BackendTestEnv::~BackendTestEnv()
{
    // Services first: they hold clients whose replies refer to the backend.
    reg().clear();
}

ServiceAuth &BackendTestEnv::auth() { return service<ServiceAuth>(); }
ServicePayloads &BackendTestEnv::payloads() { return service<ServicePayloads>(); }
ServiceTerminals &BackendTestEnv::terminals() { return service<ServiceTerminals>(); }

// Blocks the caller in a nested event loop until the token request has finished.
void BackendTestEnv::signIn() { QCoro::waitFor(auth().getNewToken(false)); }

void BackendTestEnv::pair(const QString &posTerminalId)
{
    payloads().setData(RootPayload::fromJson(FakeBackend::samplePayload(posTerminalId)));
}
