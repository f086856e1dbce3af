// The filters of message intake in their order, and the consumer that carries out their verdict.
#include <QtTest>

#include "app/models/rabbit/rabbit_message.h"
#include "app/services/amqp/rabbit_message_filter.h"
#include "app/services/amqp/service_rabbit.h"
#include "app/services/event_app_context_changed.h"
#include "app/services/service_app_context.h"
#include "app/services/service_connection_health.h"
#include "app/services/service_terminals.h"
#include "support/rabbit_test_env.h"
#include "support/tools/tools_event_bus.h"
#include "support/utils/date_time_text.h"

namespace {

// A fixed local time, so the expected log lines can be written out literally. Local times are
// printed without a suffix, while the UTC times further down end in "Z".
const QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0, 0), Qt::LocalTime);
// Marks an absent time in the offset columns. Zero cannot serve, since it is a real offset meaning
// exactly now.
constexpr qint64 none = std::numeric_limits<qint64>::min();
const QString displayId = QStringLiteral("display-self");

std::optional<PreciseDateTime> at(qint64 offsetMs)
{
    // The marker is caught before the arithmetic, so it is never added to the date.
    if (offsetMs == none)
        return std::nullopt;
    return PreciseDateTime(now.addMSecs(offsetMs));
}

// A context message whose "created_at" is the given text.
QByteArray createdAtMessage(const QString &addressee, const QString &orderId, const QString &createdAt)
{
    // The message is built without a time and the text is put in afterwards, because the
    // microsecond tests need control over the exact digits, for example ".123000Z" against
    // ".123Z".
    Json json = Json::parse(RabbitTestEnv::contextMessage(addressee, orderId, std::nullopt).toStdString());
    json["data"]["created_at"] = createdAt.toStdString();
    return QByteArray::fromStdString(json.dump());
}

// Only the body is filled in; the other fields of the message keep their defaults.
AmqpMessage delivery(const QByteArray &body)
{
    AmqpMessage m;
    m.body = body;
    return m;
}

} // namespace

// The first test hands RabbitMessageFilter::judge a decoded message and a prepared input, with no
// environment at all. The others push raw bodies through onMessage and read the outcome from the
// current order, the log and the health counters. They build a new RabbitTestEnv for each run,
// because the expected counts start from zero.
class TestRabbitFilters : public QObject {
    Q_OBJECT
private slots:
    // The filter alone: each check in its order, with the reason and the line it gives.
    void contextMessages_data()
    {
        QTest::addColumn<QString>("addressee");
        QTest::addColumn<QString>("componentKey");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("taskMethod");
        QTest::addColumn<QString>("contextTerminal");
        QTest::addColumn<qint64>("prevMs"); // the last accepted creation time, relative to now
        QTest::addColumn<qint64>("createdMs"); // the message's creation time, relative to now
        QTest::addColumn<QString>("reason"); // "" when applied
        QTest::addColumn<QString>("logged"); // "" when the checks have nothing to say
        QTest::addColumn<bool>("forgetsPrevious");

        const QString self = displayId, key = QStringLiteral("dalvi-app"), task = QStringLiteral("create_task"),
                      dv = QStringLiteral("dv_update_context"), pos = RabbitTestEnv::posTerminalId;
        // The baseline row. Each later row changes one or two of its input columns, so the check
        // named in the row is the one that decides.
        QTest::newRow("applied") << self << key << task << dv << pos << none << qint64(0) << "" << "" << false;
        QTest::newRow("foreign terminal") << "display-x" << key << task << dv << pos << none << qint64(0)
                                          << "несовпадение_terminal_или_component"
                                          << "Игнор сообщения: не совпали terminalId или componentKey messageTerminalId[display-x] "
                                             "expectedTerminalId[display-self] messageComponentKey[dalvi-app] expectedComponentKey[dalvi-app]"
                                          << false;
        QTest::newRow("foreign component") << self << "other-app" << task << dv << pos << none << qint64(0)
                                           << "несовпадение_terminal_или_component" << "messageComponentKey[other-app]" << false;
        // An envelope of another method keeps its data raw: no addressee can be read from it.
        QTest::newRow("unknown envelope method has no addressee") << self << key << "delete_task" << dv << pos << none << qint64(0)
                                                                  << "несовпадение_terminal_или_component" << "messageTerminalId[]" << false;
        // The unsupported method is the inner one of the task, yet the log line names the method
        // of the envelope, which is still create_task.
        QTest::newRow("unsupported task method") << self << key << task << "dv_other" << pos << none << qint64(0)
                                                 << "неподдерживаемый_метод"
                                                 << "Игнор rabbit-сообщения с неподдерживаемым методом method[create_task]" << false;
        // The message is addressed to this display, but its context belongs to another terminal.
        // In the log line payloadTerminalId is the terminal the display is paired with, not
        // something read from the message.
        QTest::newRow("other paired terminal") << self << key << task << dv << "pos-other" << none << qint64(0)
                                               << "несовпадение_payload_terminal"
                                               << "Игнор сообщения от другого терминала. messageTerminalId[display-self] "
                                                  "contextTerminalId[pos-other] payloadTerminalId[pos-terminal-1]"
                                               << false;
        // One second over the limit: 301 s after 12:00:00 is 12:05:01.
        QTest::newRow("301 s in the future") << self << key << task << dv << pos << none << qint64(301000)
                                             << "createdAt_из_будущего"
                                             << "Игнор сообщения с подозрительным createdAt из будущего "
                                                "newCreatedAt[2024-05-01 12:05:01.000] now[2024-05-01 12:00:00.000]"
                                             << false;
        // The limit itself is still accepted, and without a log line.
        QTest::newRow("300 s in the future") << self << key << task << dv << pos << none << qint64(300000) << "" << "" << false;
        // Ten seconds of disorder are tolerated, the limit included: the message is applied, but a
        // line records the step back in time.
        QTest::newRow("10 s older") << self << key << task << dv << pos << qint64(0) << qint64(-10000) << ""
                                    << "Принимаем слегка несортированное сообщение prevCreatedAt[2024-05-01 12:00:00.000] "
                                       "newCreatedAt[2024-05-01 11:59:50.000] deltaMs[10000]"
                                    << false;
        // One millisecond over the tolerance: 12:00:00.000 less 10.001 s is 11:59:49.999, and the
        // message is ignored.
        QTest::newRow("10.001 s older") << self << key << task << dv << pos << qint64(0) << qint64(-10001)
                                        << "старое_сообщение"
                                        << "Игнор старого сообщения. prevCreatedAt[2024-05-01 12:00:00.000] "
                                           "newCreatedAt[2024-05-01 11:59:49.999] deltaMs[10001]"
                                        << false;
        QTest::newRow("newer") << self << key << task << dv << pos << qint64(-60000) << qint64(0) << "" << "" << false;
        // The stored time is 400 s ahead, past the 300 s limit, so it is dropped before the ages
        // are compared. If it were kept, this message would look 460 s older than the last one and
        // be ignored, and so would later ones until the clock caught up.
        QTest::newRow("stored time from the future") << self << key << task << dv << pos << qint64(400000) << qint64(-60000) << ""
                                                     << "Сброс некорректного prevCreatedAt из будущего "
                                                        "prevCreatedAt[2024-05-01 12:06:40.000] now[2024-05-01 12:00:00.000]"
                                                     << true;
        // The stored time is dropped even though the message itself is then refused for the same
        // reason. The two decisions are independent, so the verdict carries both.
        QTest::newRow("stored time from the future, message too") << self << key << task << dv << pos << qint64(400000)
                                                                   << qint64(400000) << "createdAt_из_будущего"
                                                                   << "Сброс некорректного prevCreatedAt из будущего" << true;
        // Without a creation time neither the future check nor the age check can be made. The
        // message is applied, and the line keeps the previous time, 5 s before now, for reference.
        QTest::newRow("no creation time") << self << key << task << dv << pos << qint64(-5000) << none << ""
                                          << "Применяем контекст без createdAt prevCreatedAt[2024-05-01 11:59:55.000] "
                                             "contextTerminalId[pos-terminal-1]"
                                          << false;
    }
    void contextMessages()
    {
        QFETCH(QString, addressee);
        QFETCH(QString, componentKey);
        QFETCH(QString, method);
        QFETCH(QString, taskMethod);
        QFETCH(QString, contextTerminal);
        QFETCH(qint64, prevMs);
        QFETCH(qint64, createdMs);
        QFETCH(QString, reason);
        QFETCH(QString, logged);
        QFETCH(bool, forgetsPrevious);

        // The arguments are not in the order of the columns: the context terminal comes before the
        // component key, and the envelope's method is last. Most are plain strings, so a swap
        // would compile.
        const QByteArray body = RabbitTestEnv::contextMessage(addressee, QStringLiteral("order-1"), at(createdMs), contextTerminal,
                                                              componentKey, taskMethod, method);
        // The message goes through its JSON form, so the row with an unknown envelope method also
        // covers how decoding leaves the addressee empty.
        const RabbitMessage message = RabbitMessage::fromJson(Json::parse(body.toStdString()));
        RabbitFilterInput input;
        input.displayTerminalId = displayId;
        input.componentKey = QStringLiteral("dalvi-app");
        input.pairedTerminalId = RabbitTestEnv::posTerminalId;
        // The stored time and the clock are both passed in, which lets a row put the stored time
        // in the future without any waiting.
        input.previousCreatedAt = at(prevMs);
        input.now = now;

        const RabbitVerdict verdict = RabbitMessageFilter::judge(message, input);

        QCOMPARE(verdict.applies(), reason.isEmpty());
        QCOMPARE(verdict.ignoredReason, reason);
        QStringList lines;
        for (const auto &line : verdict.lines)
            lines << line.text;
        // An empty column demands that no line was given at all. Otherwise the expected text only
        // has to occur somewhere in the joined lines, so a row may quote just a part.
        if (logged.isEmpty())
            QCOMPARE(lines, QStringList());
        else
            QVERIFY2(lines.join('\n').contains(logged), qPrintable(lines.join('\n')));
        QCOMPARE(verdict.forgetPrevious, forgetsPrevious);
    }

    // The consumer logs, counts and applies what the filter decides, and keeps the last accepted creation time.
    void theConsumerCarriesOutTheVerdict()
    {
        const QDateTime t0 = QDateTime::currentDateTime();
        // The environment's clock reads this variable by reference, so assigning to it later moves
        // the consumer's time. It is declared before the environment and therefore outlives it.
        QDateTime clockNow = t0;
        RabbitTestEnv env(true, [&clockNow] { return clockNow; });
        auto &rabbit = env.rabbit();
        int announced = 0;
        EventSubscription sub(service<ToolsEventBus>().subscribe<EventAppContextChanged>(
            [&](const EventAppContextChanged &) { ++announced; }));
        rabbit.onMessage(delivery(RabbitTestEnv::contextMessage(env.terminalId(), QStringLiteral("order-1"), t0)));
        QCOMPARE(env.currentOrderId(), QStringLiteral("order-1"));
        QCOMPARE(announced, 1);
        QCOMPARE(rabbit.lastCreatedAt(), std::optional<PreciseDateTime>(t0));
        QVERIFY2(env.logContains(QStringLiteral("Применяем app context createdAt[%1] currentIikoScreen[OrderEditScreen] "
                                                "orderOpened[true] orderId[order-1] orderNumber[42]")
                                     .arg(dateTimeText(PreciseDateTime(t0)))),
                 qPrintable(env.logText()));

        // Too old: ignored, counted with its reason, the last time kept.
        rabbit.onMessage(delivery(RabbitTestEnv::contextMessage(env.terminalId(), QStringLiteral("order-2"), t0.addSecs(-11))));
        // Eleven seconds older is past the tolerance of ten. The order, the number of
        // announcements and the stored time all stay as the first message left them.
        QCOMPARE(env.currentOrderId(), QStringLiteral("order-1"));
        QCOMPARE(announced, 1);
        QCOMPARE(rabbit.lastCreatedAt(), std::optional<PreciseDateTime>(t0));
        QVERIFY(env.logContains(QStringLiteral("Игнор старого сообщения.")));

        // The clock goes back an hour: the stored time now lies in the future and is
        // forgotten, even when the message is ignored too.
        rabbit.onMessage(delivery(RabbitTestEnv::contextMessage(env.terminalId(), QStringLiteral("order-3"), t0.addSecs(200))));
        // 200 s ahead is within the 300 s limit, so this message is applied and its time becomes
        // the stored one.
        QCOMPARE(env.currentOrderId(), QStringLiteral("order-3"));
        // From here the stored time, t0 + 200 s, lies 3800 s ahead of the clock. The next message
        // carries the same time, so it is refused and the stored time is forgotten along with it.
        clockNow = t0.addSecs(-3600);
        rabbit.onMessage(delivery(RabbitTestEnv::contextMessage(env.terminalId(), QStringLiteral("order-4"), t0.addSecs(200))));
        QCOMPARE(rabbit.lastCreatedAt(), std::optional<PreciseDateTime>());
        // Forgetting the time does not touch the context: the last applied order stays on the
        // display.
        QCOMPARE(env.currentOrderId(), QStringLiteral("order-3"));
        QVERIFY(env.logContains(QStringLiteral("Сброс некорректного prevCreatedAt из будущего")));

        auto &health = env.healthMonitor();
        // All four messages are counted as received. Orders 1 and 3 were applied; orders 2 and 4
        // were ignored, each for its own reason.
        QCOMPARE(health.rabbitMessages, 4);
        QCOMPARE(health.contextUpdates, 2);
        QCOMPARE(health.ignoredByReason.text(), QStringLiteral("старое_сообщение:1,createdAt_из_будущего:1"));
    }

    // Creation times are kept to the microsecond: in the filter, the log lines and the health monitor's line.
    void creationTimesToTheMicrosecond_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("reason"); // of the second message, "" when applied
        QTest::addColumn<QStringList>("logged");
        // 20.250999 less 10.250 is 10.000999 s, over the tolerance by less than a millisecond. The
        // printed delta is cut to 10000, so the line alone does not show why the message was
        // refused. Times cut to milliseconds would give exactly 10 s and let it through.
        QTest::newRow("10.000999 s older")
            << "2024-05-01T12:00:20.250999Z" << "2024-05-01T12:00:10.250Z" << "старое_сообщение"
            << QStringList{"Игнор старого сообщения. prevCreatedAt[2024-05-01 12:00:20.250999Z] "
                           "newCreatedAt[2024-05-01 12:00:10.250Z] deltaMs[10000]"};
        // The same microseconds on both sides make the difference exactly 10 s, which is still
        // accepted.
        QTest::newRow("exactly 10 s older")
            << "2024-05-01T12:00:20.250999Z" << "2024-05-01T12:00:10.250999Z" << ""
            << QStringList{"Принимаем слегка несортированное сообщение prevCreatedAt[2024-05-01 12:00:20.250999Z] "
                           "newCreatedAt[2024-05-01 12:00:10.250999Z] deltaMs[10000]"};
        QTest::newRow("microseconds printed")
            << "2024-05-01T12:00:20.000001Z" << "2024-05-01T12:00:23.123456Z" << ""
            << QStringList{"Применяем app context createdAt[2024-05-01 12:00:20.000001Z]",
                           "Применяем app context createdAt[2024-05-01 12:00:23.123456Z]",
                           "Мониторинг подключения: контекст обновлен createdAt[2024-05-01 12:00:23.123456Z]"};
        // The fraction is printed with three digits when the microseconds beyond them are zero:
        // ".123000Z" in the message becomes ".123Z" in the log.
        QTest::newRow("zero microseconds not printed")
            << "2024-05-01T12:00:20.000Z" << "2024-05-01T12:00:23.123000Z" << ""
            << QStringList{"Применяем app context createdAt[2024-05-01 12:00:23.123Z]"};
    }
    void creationTimesToTheMicrosecond()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, reason);
        QFETCH(QStringList, logged);
        // The clock stands at 12:01 UTC, so the latest time in the table, 12:00:23, is about 37 s
        // in the past and the future check cannot interfere.
        RabbitTestEnv env(true, [] { return QDateTime(QDate(2024, 5, 1), QTime(12, 1), Qt::UTC); });
        auto &rabbit = env.rabbit();
        rabbit.onMessage(delivery(createdAtMessage(env.terminalId(), QStringLiteral("order-1"), first)));
        // The first message has to be applied, since its creation time is what the second one is
        // measured against.
        QCOMPARE(env.currentOrderId(), QStringLiteral("order-1"));
        rabbit.onMessage(delivery(createdAtMessage(env.terminalId(), QStringLiteral("order-2"), second)));
        for (const QString &line : logged)
            QVERIFY2(env.logContains(line), qPrintable(env.logText()));
        QCOMPARE(env.currentOrderId(), reason.isEmpty() ? QStringLiteral("order-2") : QStringLiteral("order-1"));
        // A single "-" is the text of the reasons when nothing has been ignored.
        QCOMPARE(env.healthMonitor().ignoredByReason.text(), reason.isEmpty() ? QStringLiteral("-") : reason + QStringLiteral(":1"));
    }

    void unpairedDisplayIgnoresEveryContext()
    {
        // The argument decides the pairing: false gives a display with no paired terminal.
        RabbitTestEnv env(false);
        env.rabbit().onMessage(delivery(RabbitTestEnv::contextMessage(env.terminalId(), QStringLiteral("order-1"))));
        QCOMPARE(env.currentOrderId(), QString());
        // A missing pairing does not match any terminal. The message is addressed correctly and
        // still fails the comparison, with null printed as the paired terminal.
        QCOMPARE(env.healthMonitor().ignoredByReason.text(), QStringLiteral("несовпадение_payload_terminal:1"));
        QVERIFY(env.logContains(QStringLiteral("contextTerminalId[pos-terminal-1] payloadTerminalId[null]")));
    }

    void configUpdatesNeedNoPairing()
    {
        RabbitTestEnv env(false);
        // The starting value is checked first, so that the later comparisons show which message
        // changed it.
        QCOMPARE(env.terminals().getSettingsPin(), QStringLiteral("7391"));
        // Another display's settings change nothing.
        env.rabbit().onMessage(delivery(RabbitTestEnv::configMessage(QStringLiteral("display-x"), QStringLiteral("1111"))));
        QCOMPARE(env.terminals().getSettingsPin(), QStringLiteral("7391"));
        env.rabbit().onMessage(delivery(RabbitTestEnv::configMessage(env.terminalId(), QStringLiteral("4321"))));
        QCOMPARE(env.terminals().getSettingsPin(), QStringLiteral("4321"));
        // Only the message for the other display was refused. The one for this display was applied
        // although it is unpaired, so the pairing check does not concern settings.
        QCOMPARE(env.healthMonitor().ignoredByReason.text(), QStringLiteral("несовпадение_terminal_или_component:1"));
        QVERIFY2(!env.logContainsNumber(QStringLiteral("4321")), qPrintable(env.logText())); // the PIN is never logged
        // The key stays in the log and only its value is masked. The mask has five characters for
        // a PIN of four, so it does not give away the length.
        QVERIFY(env.logContains(QStringLiteral(R"("settings_pin":"*****")")));
        // Nor when the key is written with an escape.
        env.rabbit().onMessage(delivery(RabbitTestEnv::configMessage(env.terminalId(), QStringLiteral("5555"))
                                            .replace("settings_pin", "settings\\u005fpin")));
        QCOMPARE(env.terminals().getSettingsPin(), QStringLiteral("5555"));
        QVERIFY2(!env.logContainsNumber(QStringLiteral("5555")), qPrintable(env.logText()));
        // Not even from a message that fails to decode.
        env.rabbit().onMessage(delivery(R"({"method":"update_config","data":{"terminal_id":"x","settings_pin" : "9876",)"));
        // The body breaks off after a comma and cannot be parsed, so the value has to be kept out
        // of a log line made from raw text. The space before the colon is a further variation in
        // spelling.
        QCOMPARE(env.healthMonitor().rabbitDecodeErrors, 1);
        QVERIFY2(!env.logContainsNumber(QStringLiteral("9876")), qPrintable(env.logText()));
    }

    void malformedBodiesAreCountedAndTheNextIsApplied_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("hello {");
        // Valid JSON, but not an object, so it has no method or data to read.
        QTest::newRow("JSON array") << QByteArray("[1,2,3]");
        QTest::newRow("no data") << QByteArray(R"({"method":"create_task"})");
        // The addressee is another display, yet this counts as a decoding error and not as an
        // ignored message: decoding comes before the filter, and the unknown rounding rule already
        // fails there.
        QTest::newRow("bad context") << QByteArray(R"({"method":"create_task","data":{"terminal_id":"x","payload":{"roundingRule":"Sideways"}}})");
        // An empty body is a decoding error as well, and the log line shows it as empty brackets.
        QTest::newRow("empty") << QByteArray();
    }
    void malformedBodiesAreCountedAndTheNextIsApplied()
    {
        QFETCH(QByteArray, body);
        RabbitTestEnv env;
        auto &rabbit = env.rabbit();
        rabbit.onMessage(delivery(RabbitTestEnv::contextMessage(env.terminalId(), QStringLiteral("order-1"))));
        // Taken after a good message, so the comparison below shows that a broken body leaves the
        // stored time alone.
        const auto before = rabbit.lastCreatedAt();
        rabbit.onMessage(delivery(body));
        QCOMPARE(env.healthMonitor().rabbitDecodeErrors, 1);
        // The whole body is quoted in the log line; none of these rows contains a PIN.
        QVERIFY(env.logContains(QStringLiteral("Failed decode payload [") + QString::fromUtf8(body) + QLatin1Char(']')));
        QVERIFY(env.logContains(QStringLiteral("Мониторинг подключения: ошибка декодирования Rabbit [")));
        QCOMPARE(rabbit.lastCreatedAt(), before);
        QCOMPARE(env.currentOrderId(), QStringLiteral("order-1"));
        // A broken body must not stop the intake: the next good message is applied as usual.
        rabbit.onMessage(delivery(RabbitTestEnv::contextMessage(env.terminalId(), QStringLiteral("order-2"))));
        QCOMPARE(env.currentOrderId(), QStringLiteral("order-2"));
        // The broken message is included in the number received, besides being counted as an
        // error.
        QCOMPARE(env.healthMonitor().rabbitMessages, 3);
    }
};

// Runs with a QCoreApplication, so this test needs no display or windowing platform.
QTEST_GUILESS_MAIN(TestRabbitFilters)
#include "test_rabbit_filters.moc"
