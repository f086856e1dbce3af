#pragma once
// Which messages of the display's queue take effect, in the order the checks
// are made: the addressee and component, settings (which need no pairing),
// the task method, the paired terminal, then the creation time against the
// previous accepted one and the local clock. Pure: the caller logs, counts
// and applies what the verdict says.
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "app/models/rabbit/rabbit_message.h"
#include "support/libs/logger/logger.h"
#include "support/utils/date_time_text.h"

struct RabbitFilterInput {
    QString displayTerminalId;
    QString componentKey;
    std::optional<QString> pairedTerminalId; // none while the display is not paired
    std::optional<PreciseDateTime> previousCreatedAt; // of the last accepted context
    QDateTime now;
};

struct RabbitVerdict {
    enum class Action { applyContext, applySettings, ignore };
    struct Line {
        LogLevel level;
        QString text;
    };

    Action action = Action::ignore;
    QString ignoredReason; // the health monitor's reason, when ignored
    std::vector<Line> lines; // what the checks found, to be logged in this order
    bool forgetPrevious = false; // the previous creation time lay in the future and no longer counts

    bool applies() const { return action == Action::applyContext; }
};

class RabbitMessageFilter {
public:
    // Seconds a creation time may lie ahead of the local clock.
    static constexpr int futureToleranceSec = 300;
    // Microseconds a context may be older than the previous one and still apply.
    static constexpr qint64 reorderToleranceUs = 10'000'000;

    static RabbitVerdict judge(const RabbitMessage &message, const RabbitFilterInput &input);
};
