#pragma once
// What terminal registration needs from the broker consumer: start (or
// restart) consuming with the credentials of a connect answer. The consumer
// service implements it and is registered under this type as well, e.g.
//   registerLazySingleton<ConsumerStarter>([] { return registry().get<ServiceRabbit>(); });
#include <qcoro/qcorotask.h>

#include "app/models/connect/connect_response.h"

class ConsumerStarter {
public:
    virtual ~ConsumerStarter() = default;
    // Completes when the consumer is set up; fails with the consumer's failure otherwise.
    // Takes the configuration by value: it is used across suspension points.
    virtual QCoro::Task<> startListen(RabbitMQConfig config) = 0;
};
