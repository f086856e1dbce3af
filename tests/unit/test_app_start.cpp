#include <QtTest>

#include <qcoro/qcorotimer.h>

#include "app/app.h"
#include "app/config/config_product.h"
#include "app/services/service_auth.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "branding/app_builder_exception.h"
#include "branding/services/service_varnel_debug.h"
#include "support/async/run_detached.h"
#include "support/di/service_registry.h"
#include "support/libs/json_decode.h"
#include "support/libs/logger/logger.h"
#include "support/test_env.h"
#include "support/tools/tools_storage.h"

namespace {
const QString payloadJson = QStringLiteral(
    R"({"connection":{"terminal_id":"T-1","component_name":"plugin"},)"
    R"("terminal_info":{"terminal":{"id":"1","name":"Касса 1"},"terminal_group":{"id":"g","name":"Зал"},)"
    R"("restaurant":{"name":"Ресторан","company_name":"ООО Ромашка","address":"Москва"}}})");

QStringList history()
{
    QStringList lines;
    for (const auto &r : service<LimitedConsoleOutput>().getCash())
        lines << r.text();
    return lines;
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}
} // namespace

class TestAppStart : public QObject {
    Q_OBJECT
    QTemporaryDir _dir;

    std::shared_ptr<Config> config() { return std::make_shared<ConfigProduct>(_dir.filePath("absent.ini")); }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    }
    void cleanup() { QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively(); }

    void parseArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("logged");
        QTest::newRow("no arguments") << QStringList() << false << "Args is empty skip";
        QTest::newRow("object split by the shell") << payloadJson.split(' ') << true << "step2 payload {connection: {terminal_id: T-1";
        QTest::newRow("not JSON") << QStringList{"--fullscreen"} << false << "Error parse args";
        QTest::newRow("JSON array") << QStringList{"[1,2]"} << false << "Error parse args";
        QTest::newRow("field of wrong type")
            << QStringList{QString(payloadJson).replace("\"T-1\"", "17")} << false << "connection.terminal_id";
        QTest::newRow("missing address")
            << QStringList{QString(payloadJson).replace(",\"address\":\"Москва\"", "")} << false << "Error parse args";
    }
    void parseArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, parsed);
        QFETCH(QString, logged);
        ScopedRegistry reg;
        registerLogger(false);
        const auto payload = App::tryParsePayloadData(arguments);
        QCOMPARE(payload.has_value(), parsed);
        if (parsed)
            QCOMPARE(payload->connection.terminalId, QStringLiteral("T-1"));
        const QStringList lines = history();
        QVERIFY(lines.first().contains("[App.tryParsePayloadData] tryParsePayloadData in args ["));
        QVERIFY2(lines.join('\n').contains(logged), qPrintable(lines.join('\n')));
    }

    void commandLinePayloadReplacesTheStoredOne()
    {
        {
            ScopedRegistry reg;
            QCoro::waitFor(App::start(config(), {}));
            RootPayload old;
            old.secondsLeft = 500;
            old.payload = PayloadData::fromJson(Json::parse(QString(payloadJson).replace("T-1", "OLD").toStdString()));
            service<ServicePayloads>().setData(old);
        }
        {
            // Without arguments the stored payload stays in force.
            ScopedRegistry reg;
            QCoro::waitFor(App::start(config(), {}));
            QCOMPARE(service<ServicePayloads>().rootPayload()->payload.connection.terminalId, QStringLiteral("OLD"));
            QVERIFY(history().join('\n').contains("Args is empty skip"));
        }
        {
            ScopedRegistry reg;
            QCoro::waitFor(App::start(config(), {payloadJson}));
            QVERIFY(App::startPayloadData().has_value());
        }
        ScopedRegistry reg;
        QCoro::waitFor(App::start(config(), {}));
        const auto stored = Json::parse(service<ToolsStorage>().getString(ServicePayloads::keyPayload).toStdString());
        QCOMPARE(stored["seconds_left"].get<int>(), 1);
        QCOMPARE(stored["payload"]["connection"]["terminal_id"].get<std::string>(), std::string("T-1"));
        QCOMPARE(stored.begin().key(), std::string("seconds_left"));
    }

    // A damaged or older-format stored record is logged by its key, removed, and start-up goes on
    // as if it were absent; a payload on the command line still pairs the display.
    void damagedStoredRecordIsDropped_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("arguments");
        const QString payloads = ServicePayloads::keyPayload, auth = ServiceAuth::keyStorageAuthData,
                      terminals = ServiceTerminals::keyStorage;
        QTest::newRow("payload not JSON") << payloads << R"({"seconds_left":1,"payload":{"connection")" << QStringList();
        QTest::newRow("payload of an older format") << payloads << R"({"seconds_left":1,"payload":{"connection":17}})"
                                                    << QStringList();
        QTest::newRow("payload damaged, one given on the command line") << payloads << "[]" << QStringList{payloadJson};
        QTest::newRow("token not JSON") << auth << "{\"access_token\":\"tok-secret-1\",\"refresh_token\":\"tok-secret-2"
                                        << QStringList();
        QTest::newRow("token of a wrong type") << auth << R"({"access_token":"tok-secret-1","expires_in":"tok-secret-2"})"
                                               << QStringList();
        QTest::newRow("registration not JSON") << terminals << "nul" << QStringList();
        QTest::newRow("registration of an older format") << terminals << R"({"rabbit_mq":"tok-secret-3"})" << QStringList();
    }
    void damagedStoredRecordIsDropped()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QStringList, arguments);
        {
            ScopedRegistry reg;
            QCoro::waitFor(App::start(config(), {}));
            service<ToolsStorage>().putString(key, stored);
        }
        for (int launch = 0; launch < 2; ++launch) {
            ScopedRegistry reg;
            QCoro::waitFor(App::start(config(), launch == 0 ? arguments : QStringList()));
            const QString log = history().join('\n');
            QCOMPARE(log.contains(QStringLiteral("Повреждённая запись хранилища удалена key[%1]").arg(key)), launch == 0);
            QVERIFY2(!log.contains(QStringLiteral("tok-secret")), qPrintable(log));
            QCOMPARE(service<ToolsStorage>().getStringNullable(key).has_value(),
                     key == ServicePayloads::keyPayload && !arguments.isEmpty());
            QCOMPARE(service<ServicePayloads>().rootPayload().has_value(), !arguments.isEmpty());
            QVERIFY(!service<ServiceAuth>().isContainsToken());
            QVERIFY(!service<ServiceTerminals>().connectData());
            QVERIFY(!service<ServiceTerminals>().terminalId().isEmpty());
        }
    }

    // The start-up steps from translations to the debug switch, told apart by the line each
    // one writes (the design overlay and the context holder write none); the three stored
    // records are damaged on purpose, so that loading each of them writes one.
    void startUpStepsRunInOrder()
    {
        {
            ScopedRegistry reg;
            QCoro::waitFor(App::start(config(), {}));
            for (const QString &key : {ServiceAuth::keyStorageAuthData, ServicePayloads::keyPayload, ServiceTerminals::keyStorage})
                service<ToolsStorage>().putString(key, QStringLiteral("{"));
        }
        ScopedRegistry reg;
        QCoro::waitFor(App::start(config(), {}));
        const QStringList lines = history();
        const QStringList steps{
            "[Translate.init] Загружено переводов",                                    // 11
            "[ServiceVarnelBuildConfig.init] вызван",                                  // 12
            "[FontsLoader.loadFonts] Founded fonts",                                   // 13
            "[ServiceAuth.init] Повреждённая запись хранилища удалена key[ServiceAuth.", // 15
            "[ServiceDevice.init] Вызван ",                                            // 16
            "[ServicePayloads.init] Повреждённая запись хранилища удалена key[",       // 17
            "[ServiceTerminals.init] Повреждённая запись хранилища удалена key[",      // 18
            "[ServiceConnectionHealth.init] Мониторинг подключения запущен",           // 20
            "putString[ServiceVarnelDebug.keyDebugEnabled][true]",                     // 21
        };
        int previous = -1;
        for (const QString &step : steps) {
            int at = -1;
            for (int i = 0; i < lines.size() && at < 0; ++i) {
                if (lines[i].contains(step))
                    at = i;
            }
            QVERIFY2(at > previous, qPrintable(QStringLiteral("%1 at line %2, after line %3:\n%4").arg(step).arg(at).arg(previous).arg(lines.join('\n'))));
            previous = at;
        }
    }

    void startRunsTheInterfaceLast()
    {
        ScopedRegistry reg;
        QStringList order;
        AppShellHooks hooks;
        hooks.installViewErrorHandler = [&] { order << "view errors"; };
        hooks.enterFullScreen = [&]() -> QCoro::Task<> {
            order << (service<ToolsStorage>().isReady() ? "full screen after storage" : "full screen before storage");
            co_return;
        };
        hooks.runApp = [&]() -> QCoro::Task<> {
            order << "run";
            co_return;
        };
        QCoro::waitFor(App::start(config(), {}, hooks));
        QCOMPARE(order, (QStringList{"view errors", "full screen after storage", "run"}));
    }

    void debugSwitchedOnLastInInit()
    {
        ScopedRegistry reg;
        bool guardedEarlier = false;
        bool enabledWhenRunning = false;
        AppShellHooks hooks;
        hooks.enterFullScreen = [&]() -> QCoro::Task<> {
            // A flag stored by an earlier run does not count while start-up holds the guard.
            service<ToolsStorage>().putBool(ServiceVarnelDebug::keyDebugEnabled, true);
            guardedEarlier = !service<ServiceVarnelDebug>().isDebugEnabled();
            service<ToolsStorage>().putBool(ServiceVarnelDebug::keyDebugEnabled, false);
            co_return;
        };
        hooks.runApp = [&]() -> QCoro::Task<> {
            enabledWhenRunning = service<ServiceVarnelDebug>().isDebugEnabled();
            co_return;
        };
        QCoro::waitFor(App::start(config(), {}, hooks));
        QVERIFY(guardedEarlier);
        QVERIFY(enabledWhenRunning);
        QVERIFY(!service<ServiceVarnelDebug>().isStartupGuard);
        QVERIFY(service<ToolsStorage>().getBool(ServiceVarnelDebug::keyDebugEnabled));
        // The home screen switches it off again.
        service<ServiceVarnelDebug>().setDebugEnabled(false);
        QVERIFY(!service<ServiceVarnelDebug>().isDebugEnabled());
    }

    void escapedAsyncErrorIsLoggedAndTheLoopGoesOn()
    {
        ScopedRegistry reg;
        registerLogger(false);
        auto failing = []() -> QCoro::Task<> {
            QTimer t;
            t.setSingleShot(true);
            t.start(1);
            co_await t;
            throw std::runtime_error("boom in a task");
        };
        runDetached(failing(), QStringLiteral("test task"));
        QTRY_VERIFY(history().join('\n').contains("Unhandled error: boom in a task\ntest task"));
        bool stillRunning = false;
        QTimer::singleShot(1, [&] { stillRunning = true; });
        QTRY_VERIFY(stillRunning);
    }

    void payloadRecordsTextEqualityAndRoundTrip()
    {
        const Json json = Json::parse(QStringLiteral(R"({"seconds_left":12.9,"payload":%1})").arg(payloadJson).toStdString());
        const RootPayload root = RootPayload::fromJson(json);
        QCOMPARE(root.secondsLeft, 12LL); // any number, truncated
        const RootPayload again = RootPayload::fromJson(Json::parse(root.toJsonString().toStdString()));
        QVERIFY(root == again);
        QCOMPARE(again.toJsonString(), root.toJsonString());
        QVERIFY(root.toString().startsWith(R"(RootPayload: {"seconds_left":12,"payload":{"connection":{"terminal_id":"T-1")"));
        RootPayload other = again;
        other.payload.terminalInfo.restaurant.address = "Тверь";
        QVERIFY(!(root == other));
        try {
            Json broken = json;
            broken["payload"]["terminal_info"]["terminal_group"].erase("name");
            RootPayload::fromJson(broken);
            QFAIL("a missing key must fail");
        } catch (const JsonDecodeError &e) {
            QCOMPARE(QString::fromStdString(e.path()), QStringLiteral("payload.terminal_info.terminal_group.name"));
        }
    }

    void appBuilderExceptionFrame()
    {
        const QString bang(62, QLatin1Char('!'));
        try {
            AppBuilderException::throwError("Inner failure", std::make_exception_ptr(std::runtime_error("disk full")), "#0 inner");
        } catch (const AppBuilderException &inner) {
            try {
                AppBuilderException::throwError("Outer failure", std::current_exception());
            } catch (const AppBuilderException &outer) {
                QCOMPARE(outer.exception, QStringLiteral("disk full"));
                QCOMPARE(outer.stackTrace, QStringLiteral("#0 inner"));
                QCOMPARE(outer.toString(), "[VARNEL SDK]\n" + bang + "\n" + bang + "\nOuter failure\nException:\ndisk full\n" + bang + "\n" + bang + "\n");
                QCOMPARE(outer.toString().count("[VARNEL SDK]"), 1);
            }
        }
    }

    void settingsFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("authUrl");
        QTest::addColumn<QString>("pin");
        QTest::newRow("missing") << QByteArray() << "Файл настроек не найден" << "" << "";
        QTest::newRow("valid") << QByteArray("auth_base_url=https://auth.test\noauth_password=s3cr3t-pass\ndefault_settings_pin=0042\n")
                               << "Файл настроек прочитан" << "https://auth.test" << "0042";
        QTest::newRow("garbage") << QByteArray("\x01\x02\xff[[[\nauth_base_url=https://auth.test\n=\n") << "path[" << "https://auth.test"
                                 << "";
        QTest::newRow("empty base address") << QByteArray("auth_base_url=\n") << "Не задан адрес сервиса auth_base_url" << "" << "";
        QTest::newRow("plain http refused") << QByteArray("auth_base_url=http://auth.test\n")
                                            << "Неверный адрес сервиса auth_base_url: нужен https-адрес" << "" << "";
        QTest::newRow("not a URL") << QByteArray("auth_base_url=auth.test\n") << "Неверный адрес сервиса auth_base_url" << "" << "";
        QTest::newRow("credentials in the address") << QByteArray("auth_base_url=https://user:s3cr3t-pass@auth.test\n")
                                                    << "Неверный адрес сервиса auth_base_url" << "" << "";
        QTest::newRow("trailing slash dropped") << QByteArray("auth_base_url=https://auth.test//\n") << "Файл настроек прочитан"
                                                << "https://auth.test" << "";
        QTest::newRow("plain http on this machine") << QByteArray("auth_base_url=http://127.0.0.1:8443/\n") << "Файл настроек прочитан"
                                                    << "http://127.0.0.1:8443" << "";
        QTest::newRow("plain http on localhost") << QByteArray("auth_base_url=http://localhost:8443\n") << "Файл настроек прочитан"
                                                 << "http://localhost:8443" << "";
        QTest::newRow("PIN of five digits") << QByteArray("auth_base_url=https://auth.test\ndefault_settings_pin=73915\n")
                                            << "Настройка default_settings_pin не из 4 цифр и не применена" << "https://auth.test" << "";
        QTest::newRow("PIN not digits") << QByteArray("auth_base_url=https://auth.test\ndefault_settings_pin=73a1\n")
                                        << "Настройка default_settings_pin не из 4 цифр и не применена" << "https://auth.test" << "";
    }
    void settingsFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, logged);
        QFETCH(QString, authUrl);
        QFETCH(QString, pin);
        const QString path = _dir.filePath(QStringLiteral("settings-%1.ini").arg(QTest::currentDataTag()));
        if (!content.isEmpty())
            writeFile(path, content);
        ScopedRegistry reg;
        auto cfg = std::make_shared<ConfigProduct>(path);
        QCOMPARE(cfg->authBaseUrl(), authUrl);
        QCOMPARE(cfg->defaultSettingsPin(), pin);
        QCOMPARE(cfg->oauthRealm(), QStringLiteral("master"));
        QCOMPARE(cfg->componentKey(), QStringLiteral("dalvi-app"));
        QCoro::waitFor(App::start(cfg, {}));
        const QString log = history().join('\n');
        QVERIFY2(log.contains(logged), qPrintable(log));
        QVERIFY(!log.contains("s3cr3t-pass"));
        QVERIFY(!containsNumber(log, "73915") && !log.contains("73a1"));
    }

    void environmentOverridesTheFile()
    {
        const QString path = writeFile(_dir.filePath("env.ini"), "auth_base_url=https://from.file\n");
        qputenv("DALVI_AUTH_BASE_URL", "https://from.env");
        ConfigProduct cfg(path);
        qunsetenv("DALVI_AUTH_BASE_URL");
        QCOMPARE(cfg.authBaseUrl(), QStringLiteral("https://from.env"));
    }
};

QTEST_GUILESS_MAIN(TestAppStart)
#include "test_app_start.moc"
