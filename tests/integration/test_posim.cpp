// The simulator is what the demo and the end-to-end tests stand on: its
// services must answer the way the display expects, and its fault switches
// must do what the tests ask of them.
#include <QFile>
#include <QImage>
#include <QTest>
#include <QThread>

#include "support/posim_rig.h"

namespace {
using Json = nlohmann::ordered_json;

// Holds a plus, an ampersand, an equals sign, a space and a percent sign, all special in form
// data, so a grant succeeds only if both sides escape and unescape correctly.
const QString kPassword = QStringLiteral("pw+with&odd=chars %");
const QString kLogCredential = QStringLiteral("loguser:logpass");
const QString kSentryKey = QStringLiteral("0123456789abcdef0123456789abcdef");
// Not handed to the simulator at start; it has to equal the id that the simulator's own payload
// reports, which payloadByCode checks.
const QString kPosTerminal = QStringLiteral("3f2c9a6e-1b7d-4e58-9c0a-6d2f8b4e1a73");

// Start settings by variable name, used both for the shared simulator and for the separate one in
// expiredCodeIsReplaced.
QMap<QString, QString> secrets()
{
    // No broker in this test: connect must fail cleanly, nothing else needs one.
    return {{QStringLiteral("POSIM_OAUTH_PASSWORD"), kPassword},
            {QStringLiteral("POSIM_BROKER_ADMIN_USER"), QStringLiteral("nobody")},
            {QStringLiteral("POSIM_BROKER_PORT"), QStringLiteral("1")},
            {QStringLiteral("POSIM_SETTINGS_PIN"), QStringLiteral("2468")},
            {QStringLiteral("POSIM_LOG_STORE_CREDENTIAL"), kLogCredential},
            {QStringLiteral("POSIM_SENTRY_KEY"), kSentryKey}};
}

// A missing or unreadable file reads as empty text, so the caller's contains check fails instead
// of this helper.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A JSON value as text: strings as they are, anything else as compact JSON.
QString text(const Json &j) { return QString::fromStdString(j.is_string() ? j.get<std::string>() : j.dump()); }

// Asks for a synchronous task, the same query the display sends when it subscribes.
QByteArray tasksPath() { return "/api/v1/terminals/" + kPosTerminal.toLatin1() + "/components/dv-plugin/tasks?sync=true"; }
} // namespace

// One simulator serves the tests of this class, apart from the expiry test, which starts its own.
// Tests may change its faults and context freely because cleanup resets it after each of them.
class TestPosim : public QObject {
    Q_OBJECT
    PosimRig _sim;

private slots:
    void initTestCase()
    {
        // If the start fails, Qt Test skips the remaining tests, and the message shows what the
        // simulator reported.
        QString error;
        QVERIFY2(_sim.start({QStringLiteral("--no-loop"), QStringLiteral("--speed"), QStringLiteral("50")}, secrets(), &error),
                 qPrintable(error));
    }

    // Qt Test calls this after each test function and each data row. Without it an armed fault or
    // a changed context would leak into the next one. The status check also shows that the
    // simulator is still running.
    void cleanup() { QCOMPARE(_sim.control(QStringLiteral("reset")).status, 200); }

    void tokenGrant_data()
    {
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // Escaping turns the password into pw%2Bwith%26odd%3Dchars%20%25. Sent raw, the ampersand
        // would end the field after pw+with.
        const QByteArray good = "grant_type=password&client_id=services-cli&username=dalvi-app&password=" + QUrl::toPercentEncoding(kPassword);
        QTest::newRow("granted") << good << 200 << QString();
        QTest::newRow("wrong password") << QByteArray("grant_type=password&client_id=services-cli&username=dalvi-app&password=nope") << 401
                                        << QStringLiteral("invalid_grant");
        // The replacement works on a copy, as it edits in place. Each refused row differs from the
        // good form in one field, so the expected error belongs to that field.
        QTest::newRow("wrong user") << QByteArray(good).replace("username=dalvi-app", "username=other") << 401 << QStringLiteral("invalid_grant");
        QTest::newRow("wrong client") << QByteArray(good).replace("client_id=services-cli", "client_id=x") << 401 << QStringLiteral("invalid_client");
        QTest::newRow("other grant") << QByteArray(good).replace("grant_type=password", "grant_type=client_credentials") << 400
                                     << QStringLiteral("unsupported_grant_type");
    }
    void tokenGrant()
    {
        QFETCH(QByteArray, form);
        QFETCH(int, status);
        QFETCH(QString, error);
        const HttpAnswer a = _sim.send("POST", QStringLiteral("/realms/master/protocol/openid-connect/token"), form,
                                       {{"Content-Type", "application/x-www-form-urlencoded"}});
        QCOMPARE(a.status, status);
        const Json j = a.json();
        if (status == 200) {
            // Only the presence of the keys is checked, because their values change with each
            // grant.
            for (const char *key : {"access_token", "expires_in", "refresh_expires_in", "refresh_token", "token_type", "not-before-policy",
                                    "session_state", "scope"})
                QVERIFY2(j.contains(key), key);
        } else {
            // With the empty default a missing error key shows up as a failed comparison instead
            // of an exception.
            QCOMPARE(QString::fromStdString(j.value("error", std::string())), error);
        }
    }

    void payloadByCode()
    {
        const QString token = _sim.token(kPassword);
        // The rig returns an empty token when the request fails, so this stops the test before the
        // later checks fail for a misleading reason.
        QVERIFY(!token.isEmpty());
        const QString code = QString::fromStdString(_sim.ready().value("code", std::string()));
        QCOMPARE(code.size(), 6);

        const HttpAnswer found = _sim.get(QStringLiteral("/api/v1/payload/") + code, PosimRig::bearer(token));
        QCOMPARE(found.status, 200);
        const Json root = found.json();
        QVERIFY(root.value("seconds_left", 0) > 0);
        QCOMPARE(text(root["payload"]["connection"]["terminal_id"]), kPosTerminal);
        // Compared as compact text. The JSON type keeps keys in order, so the served payload has
        // to match the announced one in key order as well.
        QCOMPARE(text(root["payload"]), text(_sim.ready()["payload"]));
        QVERIFY(root["payload"]["terminal_info"]["restaurant"].contains("address"));

        // Seven characters cannot equal a six-character code, so this stays unknown whichever code
        // was drawn.
        QCOMPARE(_sim.get(QStringLiteral("/api/v1/payload/000000x"), PosimRig::bearer(token)).status, 404);
        // The code is valid in this request and the next, so the refusals come from the missing
        // and the forged token.
        QCOMPARE(_sim.get(QStringLiteral("/api/v1/payload/") + code).status, 401);
        QCOMPARE(_sim.get(QStringLiteral("/api/v1/payload/") + code, PosimRig::bearer(QStringLiteral("forged"))).status, 401);
    }

    // A subscribe returns the context the simulator holds at that moment. The test reads it once
    // as started and once after setting it, then checks that bad requests are refused without
    // stopping the simulator.
    void subscribeAnswersCurrentContext()
    {
        const QString token = _sim.token(kPassword);
        const QByteArray body = R"({"method":"dalvi_subscribe","relative_expiration":60,"payload":{"terminal_id":"d1","device_name":"","component_key":"dalvi-app"}})";
        const HttpAnswer a = _sim.send("POST", QString::fromLatin1(tasksPath()), body, PosimRig::bearer(token));
        QCOMPARE(a.status, 200);
        const Json task = a.json();
        // Status 3 is a finished task, the value the display also takes as success.
        QCOMPARE(task.value("status", 0), 3);
        QCOMPARE(text(task["result"]["terminalId"]), kPosTerminal);
        for (const char *key : {"id", "terminal_id", "component_key", "relative_expiration", "method", "updated_at", "created_at"})
            QVERIFY2(task.contains(key), key);

        // A context set through control is what the next subscribe answers.
        QCOMPARE(_sim.control(QStringLiteral("scenario?action=pause")).status, 200);
        // The scenario is paused first so that it cannot put its own context in place before the
        // next subscribe. The simulator fills in ${terminal_id}, and the answer below therefore
        // carries the real id.
        QCOMPARE(_sim.control(QStringLiteral("context"), Json{{"terminalId", "${terminal_id}"}, {"orderOpened", true}}).status, 200);
        const Json again = _sim.send("POST", QString::fromLatin1(tasksPath()), body, PosimRig::bearer(token)).json();
        QCOMPARE(text(again["result"]), text(Json{{"terminalId", kPosTerminal.toStdString()}, {"orderOpened", true}}));

        // Same token and body with another terminal in the path, so the 404 is about the terminal.
        QCOMPARE(_sim.send("POST", QStringLiteral("/api/v1/terminals/other/components/dv-plugin/tasks"), body, PosimRig::bearer(token)).status, 404);
        // A value of an unexpected type is a bad request, and the simulator lives on.
        QCOMPARE(_sim.send("POST", QString::fromLatin1(tasksPath()), R"({"method":"dalvi_subscribe","relative_expiration":"soon"})",
                           PosimRig::bearer(token))
                     .status,
                 400);
        // The slow switch takes an object with an endpoint and a delay, as faultSwitches uses it;
        // a plain string is refused.
        QCOMPARE(_sim.control(QStringLiteral("fault"), Json{{"slow", "fast"}}).status, 400);
        // A normal request after the two bad ones shows that the simulator still works.
        QCOMPARE(_sim.send("POST", QString::fromLatin1(tasksPath()), body, PosimRig::bearer(token)).status, 200);
    }

    void faultSwitches()
    {
        // Fetched before any fault is armed; later steps use it as the valid token that a fault
        // refuses.
        const QString token = _sim.token(kPassword);
        const QByteArray body = R"({"method":"dalvi_subscribe"})";

        // The next two token requests fail, the third succeeds.
        QCOMPARE(_sim.control(QStringLiteral("fault"), Json{{"fail_token", {{"count", 2}, {"status", 503}}}}).status, 200);
        // An empty token is how the rig reports the failed request. Each call uses up one of the
        // two failures, so the third gets through.
        QVERIFY(_sim.token(kPassword).isEmpty());
        QVERIFY(_sim.token(kPassword).isEmpty());
        QVERIFY(!_sim.token(kPassword).isEmpty());

        // One refusal of a valid token, then the same token works again.
        QCOMPARE(_sim.control(QStringLiteral("fault"), Json{{"reject_token", {{"count", 1}, {"endpoint", "tasks"}}}}).status, 200);
        // Limited to the tasks endpoint and to one use: the first request is refused and an
        // identical one passes.
        QCOMPARE(_sim.send("POST", QString::fromLatin1(tasksPath()), body, PosimRig::bearer(token)).status, 401);
        QCOMPARE(_sim.send("POST", QString::fromLatin1(tasksPath()), body, PosimRig::bearer(token)).status, 200);

        // Failed task answers carry the message.
        QCOMPARE(_sim.control(QStringLiteral("fault"), Json{{"task_failure", {{"count", 1}, {"message", "Касса занята"}}}}).status, 200);
        const Json failed = _sim.send("POST", QString::fromLatin1(tasksPath()), body, PosimRig::bearer(token)).json();
        // The HTTP exchange succeeds and the failure lies in the task itself, with status 4 and
        // the message inside the result.
        QCOMPARE(failed.value("status", 0), 4);
        QCOMPARE(text(failed["result"]["message"]), QStringLiteral("Касса занята"));

        // Expired tokens are refused until a new one is fetched.
        QCOMPARE(_sim.control(QStringLiteral("fault"), Json{{"expire_tokens", true}}).status, 200);
        QCOMPARE(_sim.send("POST", QString::fromLatin1(tasksPath()), body, PosimRig::bearer(token)).status, 401);
        // Used from here on, since the earlier token stays refused.
        const QString renewed = _sim.token(kPassword);
        QCOMPARE(_sim.send("POST", QString::fromLatin1(tasksPath()), body, PosimRig::bearer(renewed)).status, 200);

        // A silent endpoint never answers; a slow one answers in the end; reset restores both.
        QCOMPARE(_sim.control(QStringLiteral("fault"), Json{{"silent", {{"endpoint", "tasks"}}}, {"slow", {{"endpoint", "payload"}, {"ms", 300}}}})
                     .status,
                 200);
        // The limit of 1000 ms ends the wait, and status 0 stands for no answer at all. Without a
        // limit this request would wait on an endpoint that stays silent.
        QCOMPARE(_sim.send("POST", QString::fromLatin1(tasksPath()), body, PosimRig::bearer(renewed), 1000).status, 0);
        // The delay does not change the answer: an unknown code still gets its 404, only 300 ms
        // later.
        QCOMPARE(_sim.get(QStringLiteral("/api/v1/payload/nope"), PosimRig::bearer(renewed)).status, 404);
        QCOMPARE(_sim.control(QStringLiteral("reset")).status, 200);
        // The token fetched before the reset still works, so a reset lifts faults without revoking
        // tokens.
        QCOMPARE(_sim.send("POST", QString::fromLatin1(tasksPath()), body, PosimRig::bearer(renewed)).status, 200);
    }

    void connectWithoutBrokerIsAnError()
    {
        const QString token = _sim.token(kPassword);
        // Gets a longer limit than the other requests because the simulator has to find out first
        // that no broker can be reached.
        const HttpAnswer a = _sim.send("PUT", QStringLiteral("/api/v1/terminals/d1/components/dalvi-app/connect"),
                                       R"({"attributes":[{"key":"Device.os","value":"windows"}]})", PosimRig::bearer(token), 20000);
        QCOMPARE(a.status, 503);
        // An attribute that is a number instead of an object gives 400, not 503, so the faulty
        // body decides the answer even without a broker.
        QCOMPARE(_sim.send("PUT", QStringLiteral("/api/v1/terminals/d1/components/dalvi-app/connect"), R"({"attributes":[1]})",
                           PosimRig::bearer(token))
                     .status,
                 400);
    }

    // Sends refused and accepted records to both collecting endpoints and then reads the
    // simulator's output files, which is where other tests can look up what the display reported.
    void logPushesAndErrorReportsAreKept()
    {
        // Loki's push format: labels per stream, then pairs of a nanosecond timestamp, written as
        // a string, and the log text.
        const QByteArray push = R"({"streams":[{"stream":{"dalvi_id":"d1"},"values":[["1700000000123456000","[ScreenHome.build] привет"]]}]})";
        const QByteArray basic = "Basic " + kLogCredential.toUtf8().toBase64();
        QCOMPARE(_sim.send("POST", QStringLiteral("/loki/api/v1/push/mobile"), push, {{"X-Scope-OrgID", "dalvi"}, {"Authorization", "Basic eDp5"}}).status,
                 401);
        // Correct credential but no X-Scope-OrgID header, so both are required.
        QCOMPARE(_sim.send("POST", QStringLiteral("/loki/api/v1/push/mobile"), push, {{"Authorization", basic}}).status, 401);
        QCOMPARE(_sim.send("POST", QStringLiteral("/loki/api/v1/push/mobile"), "{}", {{"X-Scope-OrgID", "dalvi"}, {"Authorization", basic}}).status,
                 400);
        QCOMPARE(_sim.send("POST", QStringLiteral("/loki/api/v1/push/mobile"), push, {{"X-Scope-OrgID", "dalvi"}, {"Authorization", basic}}).status,
                 204);
        // Read right after the 204, so the entry must be in the file before the answer goes out.
        // It holds the timestamp, the organisation, the labels and the text, with Cyrillic letters
        // intact.
        QVERIFY(readAll(_sim.outDir() + QStringLiteral("/log_store.txt")).contains(QStringLiteral("1700000000123456000 dalvi {\"dalvi_id\":\"d1\"} [ScreenHome.build] привет")));
        // The two requests answered with 401 are counted. The malformed push that got 400 is not,
        // and neither is the accepted one.
        QCOMPARE(_sim.state()["counters"].value("log_refused", 0), 2);

        // An envelope is a series of JSON lines: its header with the event id, the item header,
        // then the event itself.
        const QByteArray envelope = "{\"event_id\":\"fedcba9876543210fedcba9876543210\"}\n{\"type\":\"event\"}\n"
                                    "{\"exception\":{\"values\":[{\"type\":\"ApiUnknownError\",\"value\":\"Failed terminals connect\"}]}}\n";
        const QByteArray auth = "Sentry sentry_version=7, sentry_client=test/1.0, sentry_key=" + kSentryKey.toLatin1();
        QCOMPARE(_sim.send("POST", QStringLiteral("/api/1/envelope/"), envelope, {{"X-Sentry-Auth", "Sentry sentry_key=wrong"}}).status, 401);
        const HttpAnswer kept = _sim.send("POST", QStringLiteral("/api/1/envelope/"), envelope, {{"X-Sentry-Auth", auth}});
        QCOMPARE(kept.status, 200);
        // The answer repeats the id from the envelope header.
        QCOMPARE(text(kept.json()["id"]), QStringLiteral("fedcba9876543210fedcba9876543210"));
        // The kept line joins the id with the exception's type and value from the third line of
        // the envelope.
        QVERIFY(readAll(_sim.outDir() + QStringLiteral("/error_reports.txt"))
                    .contains(QStringLiteral("fedcba9876543210fedcba9876543210 ApiUnknownError: Failed terminals connect")));
    }

    void picturesAreServed()
    {
        // Every picture the scenario's contexts name is drawn and served.
        const QStringList names{QStringLiteral("greeting_pelmeni"), QStringLiteral("promo_mors"), QStringLiteral("dish_tea"),
                                QStringLiteral("avatar_anna")};
        for (const QString &name : names) {
            // Sent without a token, so pictures need no authorisation.
            const HttpAnswer a = _sim.get(QStringLiteral("/pictures/%1.png").arg(name));
            QCOMPARE(a.status, 200);
            // Decoding the body shows that it is a real PNG and not just an answer with status
            // 200.
            QVERIFY2(!QImage::fromData(a.body, "PNG").isNull(), qPrintable(name));
        }
        QCOMPARE(_sim.get(QStringLiteral("/pictures/nothing.png")).status, 404);
        // The escaped part decodes to ../ready.json, a name outside the pictures, and must be
        // answered like an unknown picture.
        QCOMPARE(_sim.get(QStringLiteral("/pictures/%2E%2E%2Fready.json")).status, 404);
    }

    // Uses its own simulator with lifetimes of 2 seconds, as such short ones would disturb the
    // other tests.
    void expiredCodeIsReplaced()
    {
        PosimRig shortLived;
        QString error;
        QVERIFY2(shortLived.start({QStringLiteral("--code-ttl"), QStringLiteral("2"), QStringLiteral("--token-ttl"), QStringLiteral("2")}, secrets(),
                                  &error),
                 qPrintable(error));
        const QString first = QString::fromStdString(shortLived.ready().value("code", std::string()));
        // The code should change after about 2 seconds; the limit of 8 leaves room for a slow
        // machine.
        QTRY_VERIFY_WITH_TIMEOUT(QString::fromStdString(shortLived.ready().value("code", std::string())) != first, 8000);
        // Fetched only after the wait, because a token taken before it would have expired by now
        // and turned the 404 below into a 401.
        const QString token = shortLived.token(kPassword);
        QCOMPARE(shortLived.get(QStringLiteral("/api/v1/payload/") + first, PosimRig::bearer(token)).status, 404);
        // Read again instead of reusing the value seen while waiting, since the code keeps being
        // replaced.
        const QString second = QString::fromStdString(shortLived.ready().value("code", std::string()));
        QCOMPARE(shortLived.get(QStringLiteral("/api/v1/payload/") + second, PosimRig::bearer(token)).status, 200);
        // Tokens expire too: the display then renews on the 401.
        QThread::msleep(2100);
        // After 2100 ms the token is past its 2 seconds. The code may have expired too, yet the
        // answer is 401 and not 404, so the token is checked before the code.
        QCOMPARE(shortLived.get(QStringLiteral("/api/v1/payload/") + second, PosimRig::bearer(token)).status, 401);
    }

    // Has to stay the last test: Qt Test runs them in the order of declaration, so by now the
    // output covers the requests of the tests above. Placed earlier, it would scan less.
    void noSecretInOutput()
    {
        const QString out = _sim.output();
        // Empty output would contain no secret either, so the scan needs proof that there is
        // something to read.
        QVERIFY(!out.isEmpty());
        for (const QString &secret : {kPassword, kLogCredential, kSentryKey})
            QVERIFY2(!out.contains(secret), qPrintable(secret));
    }
};

QTEST_GUILESS_MAIN(TestPosim)
#include "test_posim.moc"
