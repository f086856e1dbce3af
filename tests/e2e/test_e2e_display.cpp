// The real display executable, offscreen, against the simulator and the shared
// broker, in the order a real installation lives: paired from the command line,
// order updates, settings from the POS side, a refused token, a restart, and
// at the end every line it wrote is searched for the secrets it was given.
// The stages build on each other and run in declaration order.
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "support/e2e_stack.h"
#include "support/test_env.h"

namespace {
using Json = nlohmann::ordered_json;

constexpr int kStartMs = 90000;
constexpr int kUpdateMs = 20000;

Json orderContext(const std::string &orderId, const std::string &screen = "OrderEditScreen")
{
    return Json{{"terminalId", "${terminal_id}"},
                {"roundingRule", "Down"},
                {"greetingPromoImages", Json::array({"${pictures}/greeting_pelmeni.png"})},
                {"currentIikoScreen", screen},
                {"orderOpened", true},
                {"order",
                 {{"orderItems",
                   Json::array({Json{{"itemType", 0},
                                     {"primary", {{"name", "Пельмени сибирские"}, {"quantity", 1}, {"price", 420}, {"cost", 420}, {"modifiers", Json::array()}}},
                                     {"modifiers", Json::array()}}})},
                  {"id", orderId},
                  {"number", "7"},
                  {"loyalty", Json::object()},
                  {"discountAmount", 0},
                  {"status", "New"}}}};
}

// The order ids of the contexts applied from the broker, in the order applied.
QStringList appliedOrderIds(const QStringList &lines)
{
    static const QRegularExpression re(QStringLiteral("Применяем app context createdAt\\[.*orderId\\[([^\\]]*)\\]"));
    QStringList ids;
    for (const QString &line : lines)
        if (const auto m = re.match(line); m.hasMatch())
            ids << m.captured(1);
    return ids;
}

// Screen and order id of each context applied from the broker, in the order applied.
QStringList appliedScreens(const QStringList &lines)
{
    static const QRegularExpression re(QStringLiteral("Применяем app context createdAt\\[.*currentIikoScreen\\[([^\\]]*)\\].*orderId\\[([^\\]]*)\\]"));
    QStringList out;
    for (const QString &line : lines)
        if (const auto m = re.match(line); m.hasMatch())
            out << m.captured(1) + QLatin1Char('/') + m.captured(2);
    return out;
}

// The same, for what the simulator published after sequence number `afterSeq`.
QStringList publishedScreens(const QString &outDir, int afterSeq)
{
    QFile file(outDir + QStringLiteral("/published.jsonl"));
    QStringList out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const Json rec = Json::parse(line.toStdString());
        if (rec.value("seq", 0) <= afterSeq || rec.value("kind", std::string()) != "context")
            continue;
        auto text = [](const Json &j) { return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QStringLiteral("null"); };
        out << text(rec.value("screen", Json())) + QLatin1Char('/') + text(rec.value("order_id", Json()));
    }
    return out;
}

int counter(const Json &state, const char *name) { return state["counters"].value(name, 0); }
} // namespace

class TestE2eDisplay : public QObject {
    Q_OBJECT
    E2eStack _stack;
    QStringList _pins;

    void publish(const Json &context, const QString &query = {})
    {
        const HttpAnswer a = _stack.posim().control(QStringLiteral("context") + query, context);
        QVERIFY2(a.status == 200, a.body.constData());
    }

    int waitLine(const QString &needle, int timeoutMs, int from = 0)
    {
        const int at = _stack.display().waitForLine(needle, timeoutMs, from);
        if (at < 0)
            qWarning().noquote() << "display output so far:\n" << _stack.display().tail(60);
        return at;
    }

private slots:
    void initTestCase()
    {
        if (!BrokerNode::enabled())
            QSKIP("no broker: run through scripts/test (or export `scripts/broker env`)");
        QString error;
        QVERIFY2(_stack.start(false, {QStringLiteral("--token-ttl"), QStringLiteral("3600")}, &error), qPrintable(error));
        _pins << _stack.settingsPin();
    }

    void startupWithCommandLinePayload()
    {
        publish(orderContext("e2e-start"));
        QString error;
        QVERIFY2(_stack.startDisplay(true, &error), qPrintable(error));

        // Token, connect, first subscribe, context applied.
        const int applied = waitLine(QStringLiteral("sendSubscribe[ручной] контекст применен"), kStartMs);
        QVERIFY(applied >= 0);
        const QString posTerminal = QString::fromStdString(_stack.posim().ready()["pos_terminal_id"].get<std::string>());
        const QString line = _stack.display().lines().at(applied);
        QVERIFY2(line.contains(QStringLiteral("terminalIdКонтекста[%1]").arg(posTerminal)), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("orderOpened[true]")), qPrintable(line));

        const Json state = _stack.posim().state();
        QVERIFY(counter(state, "token_issued") >= 1);
        QCOMPARE(counter(state, "connect_ok"), 1);
        QVERIFY(counter(state, "subscribe_ok") >= 1);
        QCOMPARE(int(state["displays"].size()), 1);
        // The display registers under its own id, and names its terminal group.
        const Json &display = state["displays"][0];
        QString guid, group;
        for (const Json &a : display["attributes"]) {
            if (a["key"] == "Device.DeviceGuid")
                guid = QString::fromStdString(a["value"].get<std::string>());
            if (a["key"] == "Iiko.Terminal.Group.Id")
                group = QString::fromStdString(a["value"].get<std::string>());
        }
        QCOMPARE(guid, QString::fromStdString(display["terminal_id"].get<std::string>()));
        QCOMPARE(group, QString::fromStdString(_stack.posim().ready()["payload"]["terminal_info"]["terminal_group"]["id"].get<std::string>()));

        // The consumer is up and a published context arrives.
        QVERIFY(waitLine(QStringLiteral("onConsumer Channel"), kStartMs) >= 0);
        const int mark = _stack.display().lineCount();
        publish(orderContext("e2e-live-1"));
        QVERIFY(waitLine(QStringLiteral("orderId[e2e-live-1]"), kUpdateMs, mark) >= 0);
    }

    void contextUpdatesAppliedInOrder()
    {
        const int mark = _stack.display().lineCount();
        QStringList sent;
        for (int i = 1; i <= 20; ++i) {
            sent << QStringLiteral("e2e-seq-%1").arg(i);
            publish(orderContext(sent.last().toStdString()));
        }
        QVERIFY(waitLine(QStringLiteral("orderId[e2e-seq-20]"), kUpdateMs, mark) >= 0);
        QCOMPARE(appliedOrderIds(_stack.display().lines().mid(mark)), sent);

        // A context created 20 s before the last one is old and is ignored.
        const int oldMark = _stack.display().lineCount();
        publish(orderContext("e2e-old"), QStringLiteral("?created_at=-20000"));
        QVERIFY(waitLine(QStringLiteral("Игнор старого сообщения"), kUpdateMs, oldMark) >= 0);
        publish(orderContext("e2e-after-old"));
        QVERIFY(waitLine(QStringLiteral("orderId[e2e-after-old]"), kUpdateMs, oldMark) >= 0);
        QVERIFY(!appliedOrderIds(_stack.display().lines().mid(oldMark)).contains(QStringLiteral("e2e-old")));
    }

    void scenarioPassAppliedInOrder()
    {
        // One pass of the restaurant scenario, fast: every step reaches the display, in order.
        const int mark = _stack.display().lineCount();
        const int markSeq = _stack.posim().state()["published"].value("last_seq", 0);
        QCOMPARE(_stack.posim().control(QStringLiteral("scenario?action=restart&speed=20")).status, 200);
        QTRY_VERIFY_WITH_TIMEOUT(_stack.posim().state()["scenario"].value("pass", 0) >= 2, 30000);
        QCOMPARE(_stack.posim().control(QStringLiteral("scenario?action=pause")).status, 200);
        const QStringList published = publishedScreens(_stack.posim().outDir(), markSeq);
        QVERIFY2(published.size() >= 11, qPrintable(published.join(QLatin1Char(' '))));
        QTRY_VERIFY_WITH_TIMEOUT(appliedScreens(_stack.display().lines().mid(mark)).size() >= published.size(), kUpdateMs);
        QCOMPARE(appliedScreens(_stack.display().lines().mid(mark)), published);
        QVERIFY(published.contains(QStringLiteral("OrderPayScreen/") + published.at(1).section(QLatin1Char('/'), 1)));
    }

    void updateConfigChangesThePin()
    {
        const QString newPin = QString::number((_stack.settingsPin().toInt() + 1234) % 9000 + 1000);
        _pins << newPin;
        const int mark = _stack.display().lineCount();
        const HttpAnswer a = _stack.posim().control(QStringLiteral("update-config"),
                                                    Json{{"session_timeout_minutes", 120}, {"settings_pin", newPin.toStdString()}});
        QCOMPARE(a.status, 200);
        // The settings reach the terminal service; the line shows the timeout and leaves the PIN out.
        const int at = waitLine(QStringLiteral("updateConfig] data ["), kUpdateMs, mark);
        QVERIFY(at >= 0);
        const QString line = _stack.display().lines().at(at);
        QVERIFY2(line.contains(QStringLiteral("120")), qPrintable(line));
        QVERIFY2(!containsNumber(line, newPin), qPrintable(line));
    }

    void refusedTokenIsRenewedAndTheRequestRepeated()
    {
        const Json before = _stack.posim().state();
        QCOMPARE(_stack.posim().control(QStringLiteral("fault"), Json{{"reject_token", {{"count", 1}, {"endpoint", "tasks"}}}}).status, 200);
        // Closing the display's broker connection makes it resubscribe, which meets the refusal.
        const int mark = _stack.display().lineCount();
        QString error;
        QVERIFY2(_stack.broker().closeConnections(_stack.vhost(), &error), qPrintable(error));
        QVERIFY(waitLine(QStringLiteral("[RefreshTokenInterceptor] Try refresh token on error"), kStartMs, mark) >= 0);
        QVERIFY(waitLine(QStringLiteral("[RefreshTokenInterceptor] Repeat request after refresh token"), kUpdateMs, mark) >= 0);
        QVERIFY(waitLine(QStringLiteral("sendSubscribe[rabbit_reconnect] контекст применен"), kUpdateMs, mark) >= 0);
        const Json after = _stack.posim().state();
        QCOMPARE(counter(after, "token_rejected"), counter(before, "token_rejected") + 1);
        QCOMPARE(counter(after, "token_issued"), counter(before, "token_issued") + 1);
        // Still listening afterwards.
        const int live = _stack.display().lineCount();
        publish(orderContext("e2e-after-renewal"));
        QVERIFY(waitLine(QStringLiteral("orderId[e2e-after-renewal]"), kStartMs, live) >= 0);
    }

    void restartReusesPairingAndTerminalId()
    {
        const Json before = _stack.posim().state();
        const std::string terminalId = before["displays"][0]["terminal_id"].get<std::string>();
        QVERIFY2(_stack.stopDisplay(), "the display did not end on Ctrl-C");
        // Ctrl-C ends it cleanly: the consumer lets go of the broker and the last summary is written.
        QVERIFY(_stack.display().find(QStringLiteral("Rabbit stopListen запрошен isConnected[true]")) >= 0);
        QVERIFY(_stack.display().find(QStringLiteral("Сводка состояния подключения")) >= 0);

        const int mark = _stack.display().lineCount();
        QString error;
        QVERIFY2(_stack.startDisplay(false, &error), qPrintable(error)); // no payload: the stored pairing
        QVERIFY(waitLine(QStringLiteral("sendSubscribe[ручной] контекст применен"), kStartMs, mark) >= 0);

        const Json after = _stack.posim().state();
        QCOMPARE(int(after["displays"].size()), 1);
        QCOMPARE(after["displays"][0]["terminal_id"].get<std::string>(), terminalId);
        QCOMPARE(after["displays"][0].value("connects", 0), before["displays"][0].value("connects", 0) + 1);
        QCOMPARE(counter(after, "token_issued"), counter(before, "token_issued")); // the stored token, still valid

        QVERIFY(waitLine(QStringLiteral("onConsumer Channel"), kStartMs, mark) >= 0);
        const int live = _stack.display().lineCount();
        publish(orderContext("e2e-after-restart"));
        QVERIFY(waitLine(QStringLiteral("orderId[e2e-after-restart]"), kUpdateMs, live) >= 0);
    }

    void noSecretInAnythingLogged()
    {
        QVERIFY(_stack.stopDisplay());
        const QString logged = _stack.everythingLogged();
        QVERIFY(logged.size() > 1000);
        for (const QString &secret : _stack.secrets())
            QVERIFY2(!logged.contains(secret), qPrintable(QStringLiteral("a secret of %1 characters was logged").arg(secret.size())));
        // PINs are four digits, which times, ports and ids contain by chance:
        // look for a PIN standing as a value (quoted, bracketed, after a colon,
        // an equals sign or a pin key), not for the digits anywhere.
        for (const QString &pin : std::as_const(_pins)) {
            const QRegularExpression asValue(QStringLiteral(R"(("%1"|\[%1\]|[:=]\s*%1(?![0-9A-Za-z])|pin\W{0,4}%1(?![0-9A-Za-z])))").arg(pin),
                                             QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch found = asValue.match(logged);
            QVERIFY2(!found.hasMatch(), qPrintable(logged.mid(std::max<qsizetype>(0, found.capturedStart() - 120), 240)));
        }
    }
};

QTEST_GUILESS_MAIN(TestE2eDisplay)
#include "test_e2e_display.moc"
