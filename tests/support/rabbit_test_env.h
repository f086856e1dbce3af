#pragma once
// A test world for the broker consumer: the backend world (fake backend on
// 127.0.0.1, real terminals service, a stored pairing) plus the real context
// holder, health monitor and ServiceRabbit with short waits. Messages are
// published through a TestPublisher to the display's own queue.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

#include "support/backend_test_env.h"
#include "support/broker_fixture.h"
#include "support/tools/tools_event_bus.h"
#include "support/utils/date_time_text.h"

#include "app/services/amqp/service_rabbit.h"

class ServiceAppContext;
class ServiceConnectionHealth;

class RabbitTestEnv : public BackendTestEnv {
public:
    static inline const QString posTerminalId = QStringLiteral("pos-terminal-1");

    // The consumer's waits, shortened.
    static ServiceRabbit::Timing shortTiming();

    // paired: a pairing payload for posTerminalId is stored; clock: the consumer's local time (none: the real one).
    explicit RabbitTestEnv(bool paired = true, ServiceRabbit::Clock clock = {}, ServiceRabbit::Timing timing = shortTiming());
    ~RabbitTestEnv();

    ServiceRabbit &rabbit();
    ServiceAppContext &context();
    ServiceConnectionHealth &healthMonitor();

    QString terminalId();
    QString queueName();
    static RabbitMQConfig brokerConfig(const BrokerEnv &broker);

    // Message bodies as the POS side sends them.
    static QByteArray contextMessage(const QString &addressee, const QString &orderId,
                                     const std::optional<PreciseDateTime> &createdAt = QDateTime::currentDateTimeUtc(),
                                     const QString &contextTerminalId = posTerminalId,
                                     const QString &componentKey = QStringLiteral("dalvi-app"),
                                     const QString &taskMethod = QStringLiteral("dv_update_context"),
                                     const QString &method = QStringLiteral("create_task"));
    static QByteArray configMessage(const QString &addressee, const QString &pin,
                                    const QString &componentKey = QStringLiteral("dalvi-app"));

    // The order id of the current context, or "" when there is none.
    QString currentOrderId();
    // The order ids of every context announced so far, in order.
    QStringList appliedOrderIds;
    bool applied(const QString &orderId) const { return appliedOrderIds.contains(orderId); }
    // How many subscribes the consumer asked for after reconnections (success or failure).
    int resyncSubscribes();

    // Starts the consumer and waits for the start's outcome; the failure text or "" on success.
    QString startListen(const BrokerEnv &broker, int timeoutMs = 60000);
    void dispose();

private:
    EventSubscription _contextChanges;
};
