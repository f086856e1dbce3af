/*
 * Drives the debug screen's model without its view: switching preset and theme, falling back to
 * the default design, loading a build configuration from a typed address, and resetting the
 * pairing. The configuration comes from a local TLS server that init starts afresh for each test.
 * Each test creates its environment before the model, since both the model and DesignUpdates rely
 * on registered services. Effects are checked through the current design, the number of design
 * update events, the stored settings and the log.
 */
#include <QElapsedTimer>
#include <QtTest>

#include "app/services/service_auth.h"
#include "app/services/service_payloads.h"
#include "branding/services/event_design_update.h"
#include "branding/services/service_varnel_build_config.h"
#include "branding/services/service_varnel_debug.h"
#include "branding/services/service_varnel_design.h"
#include "support/backend_test_env.h"
#include "support/branding_test_env.h"
#include "support/fake_http_server.h"
#include "support/libs/logger/logger.h"
#include "support/libs/rest/compact_log_interceptor.h"
#include "support/local_tls_server.h"
#include "support/task_wait.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_flushbar.h"
#include "support/tools/tools_progress_indicator.h"
#include "support/tools/tools_storage.h"
#include "ui/debug/debug_screen_model.h"

namespace {
const QString configPath = QStringLiteral("/api/v01/config-app/app-7/");
// The whole text is sent as the Authorization header, prefix included. The log and file checks
// search for the tail alone, so a secret written without its prefix is found as well.
const QString typedSecret = QStringLiteral("Api-Key typed-secret-77");

// Counts design updates for as long as it lives.
struct DesignUpdates {
    // Declared before sub because members are initialised in order and the callback writes to it.
    // The callback captures this, so an instance must stay where it was created.
    int count = 0;
    EventSubscription sub{service<ToolsEventBus>().subscribe<EventDesignUpdate>([this](const EventDesignUpdate &) { ++count; })};
};

} // namespace

// Holds the one thing the tests share, the TLS server. The environment is a local variable in each
// test, because resetUnpairsAtOnce needs a different kind.
class TestDebugScreenModel : public QObject {
    Q_OBJECT
    std::unique_ptr<LocalTlsServer> _tls;

private slots:
    void init()
    {
        _tls = std::make_unique<LocalTlsServer>();
        QVERIFY2(_tls->start(), qPrintable(_tls->error()));
        // The hook is static and outlives a test. loadConfigFromTypedAddress stores a lambda there
        // that refers to a local variable, so it is dropped before the next test runs.
        DebugScreenModel::closeApplication() = nullptr;
    }
    // The slow request values are static too; left set, they would delay matching requests in
    // later tests.
    void cleanup()
    {
        _tls.reset();
        SlowRequests::url().clear();
        SlowRequests::ms() = 0;
    }

    // The current preset is the one in force, the chosen preset is the override made on this
    // screen. They differ at the start, when classic is configured and nothing is chosen.
    void presetAndThemeChips()
    {
        BrandingTestEnv branding;
        branding.setGeneralDesign(Json{{"preset", "classic"}});
        DesignUpdates updates;
        int designChanges = 0;
        // Counted next to the bus events because the design service announces a change in two
        // ways, by signal and by EventDesignUpdate, and both must happen once per switch.
        connect(&service<ServiceVarnelDesign>(), &ServiceVarnelDesign::designConfigChanged, this, [&] { ++designChanges; });
        DebugScreenModel model;
        QCOMPARE(model.currentPreset(), QStringLiteral("classic"));
        QCOMPARE(model.chosenPreset(), QString());

        model.choosePreset(QStringLiteral("modern"));
        QVERIFY(isModern());
        QCOMPARE(model.currentPreset(), QStringLiteral("modern"));
        QCOMPARE(model.chosenPreset(), QStringLiteral("modern"));
        model.chooseTheme(QStringLiteral("light"));
        QVERIFY(isLight());
        QCOMPARE(model.currentTheme(), QStringLiteral("light"));
        QCOMPARE(model.chosenTheme(), QStringLiteral("light"));
        // Every switch rebuilds the design and tells every view (an open alert included).
        QCOMPARE(updates.count, 2);
        QCOMPARE(designChanges, 2);

        model.choosePreset(QString()); // "Default": back to the configured preset
        QCOMPARE(model.currentPreset(), QStringLiteral("classic"));
        QCOMPARE(model.chosenPreset(), QString());
        model.chooseTheme(QString());
        QCOMPARE(model.chosenTheme(), QString());
        // Going back to the default is a switch like any other: two choices and two resets give
        // four events.
        QCOMPARE(updates.count, 4);
    }

    // Starts from modern so that the fall back to basic is visible. Switching off must bring
    // modern back without loading the configuration again.
    void useDefaultConfigSwitch()
    {
        BrandingTestEnv branding;
        branding.setGeneralDesign(Json{{"preset", "modern"}});
        DesignUpdates updates;
        DebugScreenModel model;
        QVERIFY(isModern());
        model.setUseDefaultConfig(true);
        QVERIFY(model.useDefaultConfig());
        QVERIFY(isBasic()); // only the built-in default design
        QCOMPARE(updates.count, 1);
        model.setUseDefaultConfig(false);
        QVERIFY(isModern());
        QCOMPARE(updates.count, 2);
    }

    // Follows one configuration through its life: loaded from the typed address, stored, shown by
    // a second model, and finally replaced by the built-in one.
    void loadConfigFromTypedAddress()
    {
        BrandingTestEnv branding;
        branding.setGeneralDesign(Json{{"preset", "basic"}});
        _tls->reply(configPath, {200, "{\"general_config\":{\"config\":{\"preset\":\"modern\"}},\"brands\":[]}"});
        DesignUpdates updates;
        DebugScreenModel model;
        QVERIFY(!model.canRestore());
        // The server speaks TLS, so the request can succeed only if the scheme is raised to https.
        model.setConfigUrl(_tls->url(configPath, QStringLiteral("http"))); // typed as http, sent as https
        model.setConfigSecret(typedSecret);
        waitTask(model.loadConfigTask());

        QCOMPARE(_tls->requests().size(), 1);
        QCOMPARE(_tls->requests().front().authorization, typedSecret.toUtf8());
        QVERIFY(isModern());
        QCOMPARE(updates.count, 1);
        QCOMPARE(service<ToolsFlushbar>().text(), QStringLiteral("Конфиг обновлен"));
        // The same service object is used until the end of the test, so isDebugBuildConfig is seen
        // turning on with the load and off again with the restore.
        auto &build = service<ServiceVarnelBuildConfig>();
        QVERIFY(build.isDebugBuildConfig);
        QCOMPARE(build.debugSecret, typedSecret);
        QCOMPARE(service<ToolsStorage>().getString(ServiceVarnelDebug::keyDebugUrl), model.configUrl());
        QCOMPARE(service<ToolsStorage>().getString(ServiceVarnelDebug::keyDebugSecret), typedSecret);
        QVERIFY(!service<ToolsProgressIndicator>().overlayShown() || !service<ToolsProgressIndicator>().pending().size());
        // The secret is sealed at rest and never logged.
        service<ToolsStorage>().flush();
        // A separate QSettings reads what is really in the file, past the storage service's own
        // decoding. That is why flush() has to come first.
        const QSettings stored(service<ToolsStorage>().filePath(), QSettings::IniFormat);
        QVERIFY(stored.contains(ServiceVarnelDebug::keyDebugSecret));
        QVERIFY(!stored.value(ServiceVarnelDebug::keyDebugSecret).toString().contains("typed-secret-77"));
        QVERIFY2(!branding.env.logContains("typed-secret-77"), qPrintable(branding.env.logText()));

        // A new screen shows the stored address and secret.
        DebugScreenModel reopened;
        QCOMPARE(reopened.configUrl(), model.configUrl());
        QCOMPARE(reopened.configSecret(), typedSecret);

        // Restore: the built-in configuration again, the fields emptied, the application closed.
        branding.writeAsset(ServiceVarnelBuildConfig::assetPath, "{\"general_config\":{\"config\":{\"preset\":\"classic\"}}}");
        QVERIFY(reopened.canRestore());
        int closed = 0;
        // Takes the place of closing the application, so that the test process goes on and the
        // call can be counted.
        DebugScreenModel::closeApplication() = [&] { ++closed; };
        reopened.restoreConfig();
        QCOMPARE(closed, 1);
        QVERIFY(!build.isDebugBuildConfig);
        QCOMPARE(reopened.configUrl(), QString());
        QCOMPARE(reopened.configSecret(), QString());
        QVERIFY(!service<ToolsStorage>().getStringNullable(ServiceVarnelDebug::keyDebugUrl));
        QVERIFY(!service<ToolsStorage>().getStringNullable(ServiceVarnelDebug::keyDebugSecret));
        // Polled, because the built-in configuration may not have been read yet when
        // restoreConfig() returns.
        QTRY_VERIFY(build.getBuildConfig()->generalConfig.designConfig.preset == QStringLiteral("classic"));
    }

    // Covers a bad status, JSON of the wrong type, text that is not JSON and a refused scheme. The
    // ftp row has status 200 and a JSON object as its body, so neither of those can be what fails
    // it.
    void loadConfigFailures_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not found") << "https" << 404 << QByteArray("no");
        QTest::newRow("not a configuration") << "https" << 200 << QByteArray("[1,2]");
        QTest::newRow("not JSON") << "https" << 200 << QByteArray("<html>");
        QTest::newRow("other scheme refused") << "ftp" << 200 << QByteArray("{}");
    }
    // Every row must end alike: a message for the user, an error in the log and nothing changed.
    // The secret is stored after a successful load, so a failed one leaves no key behind.
    void loadConfigFailures()
    {
        QFETCH(QString, scheme);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        BrandingTestEnv branding;
        branding.setGeneralDesign(Json{{"preset", "classic"}});
        _tls->reply(configPath, {status, body});
        DesignUpdates updates;
        DebugScreenModel model;
        model.setConfigUrl(_tls->url(configPath, scheme));
        model.setConfigSecret(typedSecret);
        waitTask(model.loadConfigTask());

        QCOMPARE(service<ToolsFlushbar>().text(), QStringLiteral("Не удалось обновить build config. Ошибка в логах"));
        QVERIFY(branding.env.logContains("[E] [DebugScreenModel.loadConfigTask] Failed update build config  ERROR: "));
        // Classic is neither of the two. Basic here would mean that the failure had dropped the
        // design to the built-in default.
        QVERIFY(!isModern() && !isBasic()); // the previous configuration stays in force
        QVERIFY(!service<ServiceVarnelBuildConfig>().isDebugBuildConfig);
        QCOMPARE(updates.count, 0);
        QVERIFY(!service<ToolsStorage>().getStringNullable(ServiceVarnelDebug::keyDebugSecret));
        QVERIFY(!branding.env.logContains("typed-secret-77"));
    }

    void resetUnpairsAtOnce()
    {
        BackendTestEnv env;
        // Registered by hand because this test uses BackendTestEnv, while the others get the
        // service from BrandingTestEnv.
        env.reg().registerLazySingleton<ServiceVarnelDebug>([] { return std::make_shared<ServiceVarnelDebug>(); });
        env.signIn();
        env.pair();
        // Confirms that there is a token and a payload to lose; otherwise the checks after the
        // reset would prove nothing.
        QVERIFY(env.auth().isContainsToken());
        QVERIFY(env.payloads().rootPayload());
        DebugScreenModel model;
        model.resetPairing();
        QVERIFY(!env.auth().isContainsToken());
        QVERIFY(!env.payloads().rootPayload());
        // The stored payload must go as well as the one in memory, or the pairing could return at
        // the next start.
        QVERIFY(!service<ToolsStorage>().getStringNullable(ServicePayloads::keyPayload));
        QVERIFY(env.navigator->alerts.isEmpty()); // no confirmation asked
    }
};

// Creates a GUI application object, unlike a guiless main, for a model that belongs to the user
// interface.
QTEST_MAIN(TestDebugScreenModel)
#include "test_debug_screen_model.moc"
