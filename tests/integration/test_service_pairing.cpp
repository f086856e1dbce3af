// The pairing road without a window, against the fake backend: a code typed in
// the connect dialog (token when none is held, the payload for the code, the
// confirmation, store, connect, the first subscribe, the status dialog) with
// each way it stops, and the start-up check's repeat, which begins again at
// the pairing test.
#include <QtTest>

#include "app/services/service_app_context.h"
#include "app/services/service_pairing.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "branding/translate/app_translates.h"
#include "support/backend_test_env.h"
#include "support/task_wait.h"

namespace {
// What each request of the road was for, in order.
QStringList requestKinds(const BackendTestEnv &env)
{
    QStringList kinds;
    for (const RecordedRequest &r : env.backend.requests) {
        if (r.path.startsWith(FakeBackend::payloadPath))
            kinds << QStringLiteral("payload");
        else
            kinds << r.path.section(QLatin1Char('/'), -1);
    }
    return kinds;
}

// A connect dialog as the service sees it: shown until the test closes it.
struct FakeDialog {
    QObject owner;
    bool shown = true;
    int refused = 0;
    ServicePairing::CodeDialog handle()
    {
        return {&owner, [this] { return shown; }, [this] { ++refused; }};
    }
};

// How a row prepares the backend before the code is typed.
using RoadSetUp = std::function<void(BackendTestEnv &env)>;

void nothing(BackendTestEnv &) {}
void tokenHeld(BackendTestEnv &env) { env.signIn(); }
void tokenFails(BackendTestEnv &env) { env.backend.tokenAnswer = FakeBackend::TokenAnswer::serverError; }
void payloadsFail(BackendTestEnv &env) { env.backend.scriptNext(FakeBackend::payloadPath, FakeAnswer::json(500, R"({"detail":"Сервис кодов недоступен"})")); }
void connectFails(BackendTestEnv &env) { env.backend.scriptNext(QStringLiteral("/connect"), FakeAnswer::json(500, R"({"detail":"Сбой регистрации"})")); }
} // namespace

Q_DECLARE_METATYPE(RoadSetUp)

class TestServicePairing : public QObject {
    Q_OBJECT

    static ServicePairing &pairing() { return service<ServicePairing>(); }

private slots:
    void codeRoad_data()
    {
        QTest::addColumn<RoadSetUp>("setUp");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QVariant>("confirmation"); // what the confirmation closes with
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("alerts"); // titles, in order
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("statusShown");
        QTest::addColumn<QString>("logText");
        const QString confirm = QStringLiteral("Подключение");
        const QVariant yes(QStringLiteral("true"));
        const QStringList whole{"token", "payload", "connect", "tasks"};
        QTest::newRow("accepted") << RoadSetUp(nothing) << "4242" << yes << whole << QStringList{confirm} << false << true << true << "";
        QTest::newRow("token held: none fetched")
            << RoadSetUp(tokenHeld) << "4242" << yes << QStringList{"payload", "connect", "tasks"} << QStringList{confirm} << false << true << true
            << "";
        QTest::newRow("wrong code") << RoadSetUp(nothing) << "0000" << yes << QStringList{"token", "payload"} << QStringList{} << true << false << false
                                    << "";
        // Only the primary button answers "true"; a tap outside answers true (a bool), which is no consent.
        QTest::newRow("declined") << RoadSetUp(nothing) << "4242" << QVariant() << QStringList{"token", "payload"} << QStringList{confirm} << false
                                  << false << false << "";
        QTest::newRow("tapped outside") << RoadSetUp(nothing) << "4242" << QVariant(true) << QStringList{"token", "payload"} << QStringList{confirm}
                                        << false << false << false << "";
        QTest::newRow("token fails: nothing shown") << RoadSetUp(tokenFails) << "4242" << yes << QStringList{"token"} << QStringList{} << false
                                                    << false << false << "Failed get new token";
        QTest::newRow("payloads fail: the runner's alert")
            << RoadSetUp(payloadsFail) << "4242" << yes << QStringList{"token", "payload"} << QStringList{"Сервис кодов недоступен"} << false << false
            << false << "";
        QTest::newRow("connect fails: the payload stays")
            << RoadSetUp(connectFails) << "4242" << yes << QStringList{"token", "payload", "connect"} << QStringList{confirm, "Сбой регистрации"}
            << false << true << false << "";
    }
    void codeRoad()
    {
        QFETCH(RoadSetUp, setUp);
        QFETCH(QString, code);
        QFETCH(QVariant, confirmation);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, alerts);
        QFETCH(bool, refused);
        QFETCH(bool, stored);
        QFETCH(bool, statusShown);
        QFETCH(QString, logText);
        BackendTestEnv env;
        env.terminals().init();
        env.backend.payloads.insert(QStringLiteral("4242"), FakeBackend::samplePayload());
        setUp(env);
        const qsizetype before = env.backend.requests.size(); // a token of the set-up is no part of the road
        env.navigator->answers << confirmation;
        FakeDialog dialog;

        const auto typed = awaitVoid(pairing().handleCode(code, dialog.handle()));
        QVERIFY2(!typed.failed(), qPrintable(typed.errorText()));
        QTRY_COMPARE(requestKinds(env).mid(before), requests);
        QTest::qWait(200); // nothing follows
        QCOMPARE(env.navigator->titles(), alerts);
        if (!alerts.isEmpty() && alerts.first() == QStringLiteral("Подключение")) {
            const AlertRequest &ask = env.navigator->alerts.first();
            QCOMPARE(ask.message, QStringLiteral("Вы хотите подключить терминал в\u00A0ресторане Ромашка?"));
            QCOMPARE(ask.onButtonTapResult, std::optional<QString>(QStringLiteral("true")));
            QCOMPARE(ask.secondaryButtonText, toString(AppTranslates::buttonCancel));
            QVERIFY(!ask.isError);
        }
        QCOMPARE(dialog.refused, refused ? 1 : 0);
        QCOMPARE(env.payloads().rootPayload().has_value(), stored);
        using Dialogs = QList<QPair<QString, bool>>;
        QCOMPARE(env.navigator->dialogs, statusShown ? Dialogs{qMakePair(QStringLiteral("status"), true)} : Dialogs());
        QCOMPARE(env.navigator->backStackCleared, statusShown ? 1 : 0);
        QCOMPARE(env.consumer->started.size(), stored && requests.contains(QStringLiteral("tasks")) ? 1 : 0);
        if (statusShown)
            QTRY_VERIFY(service<ServiceAppContext>().payload().has_value()); // the first subscribe's context
        if (!logText.isEmpty())
            QVERIFY(env.logContains(logText));
    }

    // The dialog goes while the road waits: at the token, or at the confirmation.
    void dialogClosedMeanwhile_data()
    {
        QTest::addColumn<bool>("atToken");
        QTest::newRow("while the token comes") << true;
        QTest::newRow("while the confirmation is up") << false;
    }
    void dialogClosedMeanwhile()
    {
        QFETCH(bool, atToken);
        BackendTestEnv env;
        env.terminals().init();
        env.backend.payloads.insert(QStringLiteral("4242"), FakeBackend::samplePayload());
        env.navigator->holdOpen = true;
        env.navigator->answers << QVariant(QStringLiteral("true"));
        FakeDialog dialog;
        if (atToken) {
            env.backend.tokenDelayMs = 300;
            QTimer::singleShot(100, [&dialog] { dialog.shown = false; });
        }
        QVERIFY(!awaitVoid(pairing().handleCode(QStringLiteral("4242"), dialog.handle())).failed());
        if (atToken) {
            QTest::qWait(200);
            QCOMPARE(requestKinds(env), QStringList{"token"}); // the code is not asked for
            QVERIFY(env.navigator->alerts.isEmpty());
            return;
        }
        QTRY_COMPARE(env.navigator->alerts.size(), 1);
        dialog.shown = false;
        env.navigator->pressButton();
        QTest::qWait(200);
        QCOMPARE(requestKinds(env), (QStringList{"token", "payload"}));
        QVERIFY(!env.payloads().rootPayload());
        QVERIFY(env.navigator->dialogs.isEmpty());
    }

    // The service goes while the token comes (the process shuts down): the code is not asked for.
    void serviceGoneAtToken()
    {
        BackendTestEnv env;
        env.terminals().init();
        env.backend.payloads.insert(QStringLiteral("4242"), FakeBackend::samplePayload());
        env.backend.tokenDelayMs = 300;
        FakeDialog dialog;
        auto *own = new ServicePairing;
        QTimer::singleShot(100, [own] { delete own; });
        QVERIFY(!awaitVoid(own->handleCode(QStringLiteral("4242"), dialog.handle())).failed());
        QTest::qWait(200);
        QCOMPARE(requestKinds(env), QStringList{"token"});
        QVERIFY(env.navigator->alerts.isEmpty());
    }

    // A repeat begins at the pairing test: a display unlinked meanwhile gets the connect dialog.
    void repeatStartsAtThePairingTest()
    {
        BackendTestEnv env;
        env.terminals().init();
        env.pair();
        env.navigator->holdOpen = true;
        env.backend.scriptNext(QStringLiteral("/connect"), FakeAnswer::json(500, R"({"detail":"down"})"));
        QSignalSpy checking(&pairing(), &ServicePairing::checkingConfigChanged);
        pairing().checkConfig();
        QTRY_COMPARE(env.navigator->alerts.size(), 1);
        env.payloads().clear();
        env.navigator->pressButton();
        QTRY_COMPARE(env.navigator->dialogs.size(), 1);
        QCOMPARE(env.navigator->dialogs.first(), qMakePair(QStringLiteral("connect"), false));
        QTRY_VERIFY(!pairing().isCheckingConfig());
        QCOMPARE(checking.size(), 4); // on and off, twice
        QCOMPARE(requestKinds(env), (QStringList{"token", "connect"}));
    }
};

QTEST_GUILESS_MAIN(TestServicePairing)
#include "test_service_pairing.moc"
