/*
 * Passes each log record on to the log sender service, and drops it while that service is not
 * registered.
 */
#include "app/services/log_sender_output.h"

#include "app/services/service_log_sender.h"
#include "support/di/service_registry.h"

void LogSenderOutput::output(const OutputRecord &record)
{
    auto &r = registry();
    if (r.isRegistered<ServiceLogSender>())
        r.get<ServiceLogSender>()->addLog(record.record);
}
