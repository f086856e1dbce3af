/*
 * Turns one broker message and the display's current state into a verdict through a chain of early
 * returns. A failed check ends the chain with its reason, and a context gets applyContext only
 * after passing them all. Nothing is remembered between calls, so a previous creation time that
 * must be dropped is reported through forgetPrevious. An accepted context can carry log lines too.
 */
#include "app/services/amqp/rabbit_message_filter.h"

namespace {

// Shows a missing id as the word null, so the log tells it apart from an empty one.
QString orNull(const std::optional<QString> &text) { return text ? *text : QStringLiteral("null"); }

// The action is left at its default, ignore.
RabbitVerdict ignored(QString reason, LogLevel level, QString text)
{
    RabbitVerdict verdict;
    verdict.ignoredReason = std::move(reason);
    verdict.lines.push_back({level, std::move(text)});
    return verdict;
}

} // namespace

RabbitVerdict RabbitMessageFilter::judge(const RabbitMessage &message, const RabbitFilterInput &input)
{
    if (message.terminalId() != input.displayTerminalId || message.componentKey() != input.componentKey)
        return ignored(QStringLiteral("несовпадение_terminal_или_component"), LogLevel::trace,
                       QStringLiteral("Игнор сообщения: не совпали terminalId или componentKey messageTerminalId[%1] "
                                      "expectedTerminalId[%2] messageComponentKey[%3] expectedComponentKey[%4]")
                           .arg(message.terminalId(), input.displayTerminalId, message.componentKey(), input.componentKey));

    // Settings leave here with no log line and before the creation time is looked at.
    if (message.isConfigUpdate()) {
        RabbitVerdict verdict;
        verdict.action = RabbitVerdict::Action::applySettings;
        return verdict;
    }

    // Also guards the std::get below, which throws when data holds another type:
    // isDvUpdateContext() must be true only for messages that carry CreateTaskData.
    if (!message.isDvUpdateContext())
        return ignored(QStringLiteral("неподдерживаемый_метод"), LogLevel::trace,
                       QStringLiteral("Игнор rabbit-сообщения с неподдерживаемым методом method[%1]").arg(message.method));

    const CreateTaskData &task = std::get<CreateTaskData>(message.data);
    const AppContext &context = task.payload;
    // Both ids must be present. Comparing the optionals directly would let two missing ids count
    // as equal.
    if (!input.pairedTerminalId || !context.terminalId || *input.pairedTerminalId != *context.terminalId)
        return ignored(QStringLiteral("несовпадение_payload_terminal"), LogLevel::info,
                       QStringLiteral("Игнор сообщения от другого терминала. messageTerminalId[%1] contextTerminalId[%2] "
                                      "payloadTerminalId[%3]")
                           .arg(message.terminalId(), orNull(context.terminalId), orNull(input.pairedTerminalId)));

    RabbitVerdict verdict;
    std::optional<PreciseDateTime> prev = input.previousCreatedAt;
    const std::optional<PreciseDateTime> &created = task.createdAt;
    // With now at 12:00:00 the limit is 12:05:00, and a time of exactly 12:05:00 still passes.
    const QDateTime latest = input.now.addSecs(futureToleranceSec);
    // Must come before the age check: against a previous time in the future, messages with a
    // correct time would look too old. The reset stays in the verdict even if this message is then
    // ignored.
    if (prev && *prev > latest) {
        verdict.lines.push_back({LogLevel::error, QStringLiteral("Сброс некорректного prevCreatedAt из будущего prevCreatedAt[%1] now[%2]")
                                                      .arg(dateTimeText(*prev), dateTimeText(input.now))});
        verdict.forgetPrevious = true;
        prev.reset();
    }
    if (created && *created > latest) {
        verdict.ignoredReason = QStringLiteral("createdAt_из_будущего");
        verdict.lines.push_back({LogLevel::error, QStringLiteral("Игнор сообщения с подозрительным createdAt из будущего newCreatedAt[%1] now[%2]")
                                                      .arg(dateTimeText(*created), dateTimeText(input.now))});
        return verdict;
    }
    // Equal times pass silently. With prev at 12:00:20, a message of 12:00:10 is exactly 10 s
    // older and is accepted; one microsecond older is refused.
    if (prev && created && *created < *prev) {
        // Compared to the microsecond: 10.000999 s is more than 10 s.
        const qint64 deltaUs = created->microsecondsTo(*prev);
        const qint64 deltaMs = deltaUs / 1000;
        if (deltaUs > reorderToleranceUs) {
            verdict.ignoredReason = QStringLiteral("старое_сообщение");
            verdict.lines.push_back({LogLevel::info, QStringLiteral("Игнор старого сообщения. prevCreatedAt[%1] newCreatedAt[%2] deltaMs[%3]")
                                                         .arg(dateTimeText(*prev), dateTimeText(*created))
                                                         .arg(deltaMs)});
            return verdict;
        }
        verdict.lines.push_back({LogLevel::info, QStringLiteral("Принимаем слегка несортированное сообщение prevCreatedAt[%1] newCreatedAt[%2] deltaMs[%3]")
                                                     .arg(dateTimeText(*prev), dateTimeText(*created))
                                                     .arg(deltaMs)});
    }
    // Without a creation time neither time check applied to this message, so it is accepted
    // whatever its age.
    if (!created)
        verdict.lines.push_back({LogLevel::info, QStringLiteral("Применяем контекст без createdAt prevCreatedAt[%1] contextTerminalId[%2]")
                                                     .arg(dateTimeText(prev), orNull(context.terminalId))});
    verdict.action = RabbitVerdict::Action::applyContext;
    return verdict;
}
