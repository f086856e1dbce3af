/*
 * Builds the consumer's world on top of the backend one. The constructor registers the real
 * services as lazy singletons, stores terminal data, signs in, pairs if asked and subscribes to
 * context changes; the destructor disposes the consumer before it resets AmqpService. In between,
 * a test calls startListen(), publishes bodies made by contextMessage() or configMessage(), and
 * reads the effect from appliedOrderIds or currentOrderId().
 */
#include "support/rabbit_test_env.h"

#include "app/services/amqp/amqp_service.h"
#include "app/services/amqp/service_rabbit.h"
#include "app/services/event_app_context_changed.h"
#include "app/services/service_app_context.h"
#include "app/services/service_connection_health.h"
#include "app/services/service_terminals.h"
#include "support/async/run_detached.h"
#include "support/task_wait.h"
#include "support/utils/exception_text.h"

ServiceRabbit::Timing RabbitTestEnv::shortTiming()
{
    ServiceRabbit::Timing timing;
    timing.connectedWait = std::chrono::milliseconds(100);
    timing.recoverDelay = std::chrono::milliseconds(150);
    timing.retryUnit = std::chrono::milliseconds(50);
    timing.connectAttemptWait = std::chrono::milliseconds(150);
    return timing;
}

RabbitTestEnv::RabbitTestEnv(bool paired, ServiceRabbit::Clock clock, ServiceRabbit::Timing timing)
{
    AmqpService::reset();
    // These delays are statics that outlive the object, so the destructor sets both again, to 1500
    // ms and one minute.
    AmqpService::reconnectDelay = std::chrono::milliseconds(150);
    AmqpService::pauseDelay = std::chrono::milliseconds(1500);
    auto &r = reg();
    r.registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(); });
    r.registerLazySingleton<ServiceConnectionHealth>([] { return std::make_shared<ServiceConnectionHealth>(); });
    // Resolves to the monitor registered above, so marks made through this interface reach the
    // counts that resyncSubscribes() reads.
    r.registerLazySingleton<SubscribeHealthMarks>([] { return registry().get<ServiceConnectionHealth>(); });
    r.registerLazySingleton<ServiceRabbit>([clock, timing] { return std::make_shared<ServiceRabbit>(timing, clock); });
    r.registerLazySingleton<ConsumerStarter>([] { return registry().get<ServiceRabbit>(); });
    terminals().init();
    terminals().setData(ConnectResponse::fromJson(FakeBackend::sampleConnectAnswer()));
    backend.taskAnswer = FakeBackend::sampleTaskAnswer(3, FakeBackend::sampleContext(posTerminalId));
    signIn();
    if (paired)
        pair(posTerminalId);
    // Subscribed last, so context changes announced during setup stay out of appliedOrderIds. The
    // id is read from the context holder when the event is delivered, and a context without an
    // order adds an empty string.
    _contextChanges = EventSubscription(service<ToolsEventBus>().subscribe<EventAppContextChanged>(
        [this](const EventAppContextChanged &) { appliedOrderIds << currentOrderId(); }));
}

RabbitTestEnv::~RabbitTestEnv()
{
    dispose();
    AmqpService::reset();
    AmqpService::reconnectDelay = std::chrono::milliseconds(1500);
    AmqpService::pauseDelay = std::chrono::minutes(1);
}

void RabbitTestEnv::dispose()
{
    if (!reg().isRegistered<ServiceRabbit>())
        return;
    auto &r = rabbit();
    if (r.isDisposed())
        return;
    // The destructor calls this, and an exception leaving a destructor would end the program, so a
    // failed disposal is dropped.
    try {
        waitTask(r.onDispose());
    } catch (...) {
    }
}

ServiceRabbit &RabbitTestEnv::rabbit() { return service<ServiceRabbit>(); }
ServiceAppContext &RabbitTestEnv::context() { return service<ServiceAppContext>(); }
ServiceConnectionHealth &RabbitTestEnv::healthMonitor() { return service<ServiceConnectionHealth>(); }

QString RabbitTestEnv::terminalId() { return terminals().terminalId(); }
QString RabbitTestEnv::queueName() { return terminalId() + QStringLiteral("-dalvi-app"); }

RabbitMQConfig RabbitTestEnv::brokerConfig(const BrokerEnv &broker)
{
    RabbitMQConfig c;
    c.host = broker.host;
    c.port = QString::number(broker.port);
    c.vhost = broker.vhost;
    c.user = broker.user;
    c.password = broker.password;
    return c;
}

// The terminal appears twice, and the two can be made to differ: addressee goes into the task's
// terminal_id, contextTerminalId into the payload. method names the outer message, taskMethod the
// task in it. The task id follows from the order, o1 giving task-o1, so two messages for one order
// share it. Without createdAt the created_at field is left out.
QByteArray RabbitTestEnv::contextMessage(const QString &addressee, const QString &orderId,
                                         const std::optional<PreciseDateTime> &createdAt, const QString &contextTerminalId,
                                         const QString &componentKey, const QString &taskMethod, const QString &method)
{
    Json data{{"id", "task-" + orderId.toStdString()},
              {"terminal_id", addressee.toStdString()},
              {"component_key", componentKey.toStdString()},
              {"relative_expiration", 60},
              {"method", taskMethod.toStdString()},
              {"payload",
               {{"terminalId", contextTerminalId.toStdString()},
                {"currentIikoScreen", "OrderEditScreen"},
                {"orderOpened", true},
                {"order", {{"id", orderId.toStdString()}, {"number", "42"}, {"status", "New"}}}}}};
    if (createdAt)
        data["created_at"] = isoDateTimeText(*createdAt).toStdString();
    return QByteArray::fromStdString(Json{{"method", method.toStdString()}, {"data", data}}.dump());
}

// The outer data object holds the addressing, the inner one the settings. The component key goes
// under key here, but under component_key in contextMessage().
QByteArray RabbitTestEnv::configMessage(const QString &addressee, const QString &pin, const QString &componentKey)
{
    return QByteArray::fromStdString(Json{{"method", "update_config"},
                                          {"data",
                                           {{"terminal_id", addressee.toStdString()},
                                            {"key", componentKey.toStdString()},
                                            {"data", {{"settings_pin", pin.toStdString()}, {"session_timeout_minutes", 30}}}}}}
                                         .dump());
}

QString RabbitTestEnv::currentOrderId()
{
    const auto &p = context().payload();
    return p && p->order ? p->order->id : QString();
}

int RabbitTestEnv::resyncSubscribes()
{
    auto &h = healthMonitor();
    const QString source = QStringLiteral("rabbit_reconnect");
    return h.subscribeSuccessBySource.value(source) + h.subscribeErrorsBySource.value(source);
}

QString RabbitTestEnv::startListen(const BrokerEnv &broker, int timeoutMs)
{
    // Shared with the coroutine, which may outlive this call when it times out.
    struct Outcome {
        bool done = false;
        QString failure;
    };
    auto outcome = std::make_shared<Outcome>();
    // Must capture nothing: a coroutine lambda's captures live in the lambda object, which is gone
    // once this function returns, while parameters are kept in the coroutine's own frame. The raw
    // ServiceRabbit pointer still needs the service to outlive the start.
    auto run = [](ServiceRabbit *rabbit, RabbitMQConfig config, std::shared_ptr<Outcome> out) -> QCoro::Task<> {
        try {
            auto t = rabbit->startListen(std::move(config));
            co_await std::move(t);
        } catch (...) {
            out->failure = exceptionText(std::current_exception());
            // An empty failure means success to the caller, so an exception without text needs a
            // fixed one.
            if (out->failure.isEmpty())
                out->failure = QStringLiteral("failed");
        }
        out->done = true;
    };
    run(&rabbit(), brokerConfig(broker), outcome);
    // Running out of time ends only the wait; the start itself is not cancelled and may still
    // finish later.
    if (!waitUntil([&] { return outcome->done; }, timeoutMs))
        return QStringLiteral("timed out");
    return outcome->failure;
}
