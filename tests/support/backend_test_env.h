#pragma once
// A test world for the backend services: a fresh registry with storage and
// the logger (TestEnv), a fake backend on 127.0.0.1, a Config pointing at it,
// the real services and REST clients, and recording fakes for the navigator,
// the broker consumer and the health monitor. The error reporter is
// registered but off unless a test starts it.
#include <memory>

#include "support/fake_backend.h"
#include "support/recording_fakes.h"
#include "support/test_config.h"
#include "support/test_env.h"
#include "support/libs/rest/http_client.h"

class ServiceAuth;
class ServicePayloads;
class ServiceTerminals;
class ServiceDevice;

class BackendTestEnv : public TestEnv {
public:
    explicit BackendTestEnv(HttpTimeouts timeouts = {});
    ~BackendTestEnv();

    FakeBackend backend;
    std::shared_ptr<TestConfig> config = std::make_shared<TestConfig>();
    std::shared_ptr<RecordingDialogNavigator> navigator = std::make_shared<RecordingDialogNavigator>();
    std::shared_ptr<FakeConsumerStarter> consumer = std::make_shared<FakeConsumerStarter>();
    std::shared_ptr<RecordingHealthMarks> health = std::make_shared<RecordingHealthMarks>();

    ServiceAuth &auth();
    ServicePayloads &payloads();
    ServiceTerminals &terminals();

    // A token the backend accepts, held by ServiceAuth (fetched from the fake).
    void signIn();
    // A pairing payload stored as if the user had confirmed it.
    void pair(const QString &posTerminalId = QStringLiteral("pos-terminal-1"));
};
