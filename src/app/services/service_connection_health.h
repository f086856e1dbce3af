#pragma once
// Counts what happens on the two roads that keep the display current (the
// broker consumer and the subscribe task) and writes one summary line per
// window, every 30 minutes. It decides nothing.
#include <QDateTime>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/services/subscribe_health_marks.h"
#include "support/utils/date_time_text.h"

// Text keys in the order they first occurred.
class OrderedCounts {
public:
    void increment(const QString &key);
    int value(const QString &key) const;
    bool isEmpty() const { return _entries.empty(); }
    void clear() { _entries.clear(); }
    // "key:count" joined by ",", or "-" when empty.
    QString text() const;

private:
    std::vector<std::pair<QString, int>> _entries;
};

class ServiceConnectionHealth : public SubscribeHealthMarks {
public:
    using Clock = std::function<QDateTime()>;
    static constexpr std::chrono::seconds summaryPeriod{1800};

    // clock and period are for tests; the defaults are the local time and 30 minutes.
    explicit ServiceConnectionHealth(Clock clock = {}, std::chrono::milliseconds period = summaryPeriod);
    ~ServiceConnectionHealth() override;

    void init();
    void logWindowSummary();
    void onDispose();

    void markRabbitConnected();
    void markRabbitDisconnected();
    void markRabbitError(const QString &error);
    void markRabbitMessageReceived();
    void markRabbitDecodeError(const QString &error);
    void markRabbitIgnored(const QString &reason);
    void markContextUpdated(const std::optional<PreciseDateTime> &createdAt);
    void markSubscribeSuccess(const QString &source) override;
    void markSubscribeError(const QString &error, const QString &source) override;

    // The summary line as it would be written now (also what logWindowSummary writes).
    QString summaryText() const;

    std::unique_ptr<QTimer> summaryTimer;
    QDateTime windowStartedAt;
    bool isRabbitConnected = false;
    std::optional<QDateTime> lastRabbitConnectedAt;
    std::optional<QDateTime> lastRabbitDisconnectedAt;
    std::optional<QDateTime> lastRabbitErrorAt;
    std::optional<QDateTime> lastContextUpdatedAt;
    std::optional<QDateTime> lastSubscribeSuccessAt;
    std::optional<QDateTime> lastSubscribeErrorAt;
    int rabbitConnects = 0;
    int rabbitDisconnects = 0;
    int rabbitErrors = 0;
    int rabbitMessages = 0;
    int contextUpdates = 0;
    int rabbitDecodeErrors = 0;
    int subscribeSuccesses = 0;
    int subscribeErrors = 0;
    OrderedCounts ignoredByReason;
    OrderedCounts subscribeSuccessBySource;
    OrderedCounts subscribeErrorsBySource;

private:
    QDateTime now() const { return _clock(); }
    Clock _clock;
    std::chrono::milliseconds _period;
};
