/*
 * Collects connection events in counters and turns them into one log line per window. The mark
 * methods raise counters and stamp times; a timer started by init() calls logWindowSummary(),
 * which writes the line and starts the next window from zero. The connection flag and the
 * last-event times are not part of a window and carry over. onDispose() stops the timer and writes
 * whatever the unfinished window has gathered.
 */
#include "app/services/service_connection_health.h"

#include "support/libs/logger/logger.h"
#include "support/utils/date_time_text.h"

void OrderedCounts::increment(const QString &key)
{
    // A linear scan over a vector keeps the keys in first-seen order, which a sorted or hashed map
    // would lose.
    for (auto &entry : _entries) {
        if (entry.first == key) {
            ++entry.second;
            return;
        }
    }
    _entries.emplace_back(key, 1);
}

int OrderedCounts::value(const QString &key) const
{
    for (const auto &entry : _entries)
        if (entry.first == key)
            return entry.second;
    return 0;
}

QString OrderedCounts::text() const
{
    if (_entries.empty())
        return QStringLiteral("-");
    QStringList parts;
    // Increments for "a", "b", "a" give "a:2,b:1".
    for (const auto &[key, count] : _entries)
        parts << key + QLatin1Char(':') + QString::number(count);
    return parts.join(QLatin1Char(','));
}

// An empty clock is replaced here because calling an empty std::function throws, and now() calls
// it without a check.
ServiceConnectionHealth::ServiceConnectionHealth(Clock clock, std::chrono::milliseconds period)
    : _clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })), _period(period)
{
    windowStartedAt = now();
}

ServiceConnectionHealth::~ServiceConnectionHealth() = default;

void ServiceConnectionHealth::init()
{
    // A repeated init() replaces the timer and restarts the window time, but the counters gathered
    // so far are kept.
    if (summaryTimer)
        summaryTimer->stop();
    windowStartedAt = now();
    summaryTimer = std::make_unique<QTimer>();
    summaryTimer->setInterval(_period);
    // The lambda holds a bare this. The timer is owned by this object, so the connection ends with
    // it at the latest.
    QObject::connect(summaryTimer.get(), &QTimer::timeout, [this] { logWindowSummary(); });
    summaryTimer->start();
    logI(QStringLiteral("Мониторинг подключения запущен периодМинут[%1]")
             .arg(std::chrono::duration_cast<std::chrono::minutes>(summaryPeriod).count()));
}

void ServiceConnectionHealth::onDispose()
{
    // The timer is absent when init() never ran; the closing summary is written in either case.
    if (summaryTimer) {
        summaryTimer->stop();
        summaryTimer.reset();
    }
    logWindowSummary();
}

QString ServiceConnectionHealth::summaryText() const
{
    // Whole minutes, rounded down: a window of 119,000 ms shows as 1, and one under a minute as 0.
    const qint64 minutes = windowStartedAt.msecsTo(now()) / 60000;
    const auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    // Joined with + rather than arg(), so a "%1" inside a reason or source key stays as it is.
    return QStringLiteral("Сводка состояния подключения окноМинут[") + QString::number(minutes)
        + QStringLiteral("] rabbitПодключенСейчас[") + b(isRabbitConnected)
        + QStringLiteral("] rabbitПодключения[") + QString::number(rabbitConnects)
        + QStringLiteral("] rabbitОтключения[") + QString::number(rabbitDisconnects)
        + QStringLiteral("] rabbitОшибки[") + QString::number(rabbitErrors)
        + QStringLiteral("] rabbitСообщения[") + QString::number(rabbitMessages)
        + QStringLiteral("] обновленияКонтекста[") + QString::number(contextUpdates)
        + QStringLiteral("] ошибкиДекодированияRabbit[") + QString::number(rabbitDecodeErrors)
        + QStringLiteral("] subscribeУспех[") + QString::number(subscribeSuccesses)
        + QStringLiteral("] subscribeОшибки[") + QString::number(subscribeErrors)
        + QStringLiteral("] игнорыПоПричинам[") + ignoredByReason.text()
        + QStringLiteral("] subscribeУспехПоИсточнику[") + subscribeSuccessBySource.text()
        + QStringLiteral("] subscribeОшибкиПоИсточнику[") + subscribeErrorsBySource.text()
        + QStringLiteral("] последнееПодключениеRabbit[") + isoDateTimeText(lastRabbitConnectedAt)
        + QStringLiteral("] последнееОтключениеRabbit[") + isoDateTimeText(lastRabbitDisconnectedAt)
        + QStringLiteral("] последняяОшибкаRabbit[") + isoDateTimeText(lastRabbitErrorAt)
        + QStringLiteral("] последнееОбновлениеКонтекста[") + isoDateTimeText(lastContextUpdatedAt)
        + QStringLiteral("] последнийУспехSubscribe[") + isoDateTimeText(lastSubscribeSuccessAt)
        + QStringLiteral("] последняяОшибкаSubscribe[") + isoDateTimeText(lastSubscribeErrorAt) + QLatin1Char(']');
}

void ServiceConnectionHealth::logWindowSummary()
{
    // The line must be written before the resets below, since it reads the same fields.
    logI(summaryText());
    windowStartedAt = now();
    rabbitConnects = 0;
    rabbitDisconnects = 0;
    rabbitErrors = 0;
    rabbitMessages = 0;
    contextUpdates = 0;
    rabbitDecodeErrors = 0;
    subscribeSuccesses = 0;
    subscribeErrors = 0;
    ignoredByReason.clear();
    subscribeSuccessBySource.clear();
    subscribeErrorsBySource.clear();
}

void ServiceConnectionHealth::markRabbitConnected()
{
    isRabbitConnected = true;
    // Calls are counted, not changes of state: two connects in a row count as two.
    ++rabbitConnects;
    lastRabbitConnectedAt = now();
}

void ServiceConnectionHealth::markRabbitDisconnected()
{
    isRabbitConnected = false;
    ++rabbitDisconnects;
    lastRabbitDisconnectedAt = now();
}

void ServiceConnectionHealth::markRabbitError(const QString &error)
{
    // An error leaves isRabbitConnected alone; only the connect and disconnect marks change it.
    ++rabbitErrors;
    lastRabbitErrorAt = now();
    logE(QStringLiteral("Мониторинг подключения: ошибка Rabbit [") + error + QLatin1Char(']'));
}

void ServiceConnectionHealth::markRabbitMessageReceived() { ++rabbitMessages; }

void ServiceConnectionHealth::markRabbitDecodeError(const QString &error)
{
    // Decode errors have their own counter and touch neither rabbitErrors nor lastRabbitErrorAt.
    ++rabbitDecodeErrors;
    logE(QStringLiteral("Мониторинг подключения: ошибка декодирования Rabbit [") + error + QLatin1Char(']'));
}

void ServiceConnectionHealth::markRabbitIgnored(const QString &reason) { ignoredByReason.increment(reason); }

void ServiceConnectionHealth::markContextUpdated(const std::optional<PreciseDateTime> &createdAt)
{
    ++contextUpdates;
    // This is the time of the call by our clock. The context's own createdAt is only logged, and
    // without it no line is written.
    lastContextUpdatedAt = now();
    if (createdAt)
        logI(QStringLiteral("Мониторинг подключения: контекст обновлен createdAt[") + dateTimeText(*createdAt)
             + QLatin1Char(']'));
}

void ServiceConnectionHealth::markSubscribeSuccess(const QString &source)
{
    // The total and the per-source count rise together and are reset together, so the sources in a
    // summary add up to the total. Errors below follow the same rule.
    ++subscribeSuccesses;
    lastSubscribeSuccessAt = now();
    subscribeSuccessBySource.increment(source);
}

void ServiceConnectionHealth::markSubscribeError(const QString &error, const QString &source)
{
    ++subscribeErrors;
    lastSubscribeErrorAt = now();
    subscribeErrorsBySource.increment(source);
    logE(QStringLiteral("Мониторинг подключения: ошибка subscribe источник[") + source + QStringLiteral("] ошибка[")
         + error + QLatin1Char(']'));
}
