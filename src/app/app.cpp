/*
 * Wires the program together and takes it through start-up and shutdown. Start-up registers the
 * configuration, then the service factories, initialises the services one after another, stores a
 * payload found on the command line and finally hands the user interface hook to the error
 * reporter. The services share one registry and find each other through it, so the configuration
 * must be registered before a factory that reads it runs. Shutdown stops the services that need an
 * orderly end, and expects the registry to be still filled.
 */
#include "app/app.h"

#include "app/api/auth_rest_client.h"
#include "app/api/payloads_rest_client.h"
#include "app/api/terminals_rest_client.h"
#include "app/services/amqp/service_rabbit.h"
#include "app/services/error_reporter.h"
#include "app/services/log_sender_output.h"
#include "app/services/service_app_context.h"
#include "app/services/service_auth.h"
#include "app/services/service_connection_health.h"
#include "app/services/service_device.h"
#include "app/services/service_dish_images.h"
#include "app/services/service_display_scale.h"
#include "app/services/service_log_sender.h"
#include "app/services/service_pairing.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "app/tools/tools_mapper_decimal.h"
#include "branding/services/service_assets.h"
#include "branding/services/service_varnel_base_url.h"
#include "branding/services/service_varnel_build_config.h"
#include "branding/services/service_varnel_debug.h"
#include "branding/services/service_varnel_design.h"
#include "support/app/setup_support_di.h"
#include "support/async/run_detached.h"
#include "support/di/service_registry.h"
#include "support/libs/figma/tools_figma.h"
#include "support/libs/logger/logger.h"
#include "support/libs/translator/translate.h"
#include "support/tools/tools_device.h"
#include "support/tools/tools_flushbar.h"
#include "support/tools/tools_progress_indicator.h"
#include "support/utils/log_value_text.h"

// Returns a reference to storage held by ServicePayloads, so an assignment through this function
// changes the value there.
std::optional<PayloadData> &App::startPayloadData() { return ServicePayloads::startPayloadData(); }

// Registers factories rather than finished objects. A factory may therefore name a service
// registered further down, as long as nobody asks for the object before this coroutine has
// completed.
QCoro::Task<> setupDI()
{
    auto &r = registry();
    // First: the logger built below holds an output that forwards to it.
    r.registerLazySingleton<ServiceLogSender>([] {
        // The settings are read when the sender is first requested, so Config must be in the
        // registry by then.
        const Config &config = service<Config>();
        // The interval built into LogSenderSettings stays in force unless the variable holds a
        // positive number; 250, for example, gives 250 ms, while 0 or plain text changes nothing.
        LogSenderSettings settings{config.logStoreUrl(), config.logStoreCredential()};
        // An operations switch (the end-to-end tests use a short one).
        if (const int ms = qEnvironmentVariableIntValue("DALVI_LOG_SEND_INTERVAL_MS"); ms > 0)
            settings.interval = std::chrono::milliseconds(ms);
        return std::make_shared<ServiceLogSender>(settings);
    });
    std::vector<std::shared_ptr<LogOutput>> outputs{std::make_shared<LogSenderOutput>()};
    // Only the presence of the variable counts: even DALVI_LOG_STDOUT=0 turns the output on.
    if (qEnvironmentVariableIsSet("DALVI_LOG_STDOUT"))
        outputs.push_back(std::make_shared<StdoutLogOutput>());
    co_await setupSupportDI(outputs);
    r.registerLazySingleton<Translate>([] { return std::make_shared<Translate>(service<Config>().defaultLanguage()); });
    r.registerLazySingleton<ServiceVarnelBuildConfig>([] {
        const Config &config = service<Config>();
        return std::make_shared<ServiceVarnelBuildConfig>(
            BuildConfigSettings{config.configBackendUrl(), config.configBackendKey(), config.siteUrl()});
    });
    r.registerLazySingleton<ServiceVarnelDesign>([] {
        auto design = std::make_shared<ServiceVarnelDesign>();
        // The factor is handed over as a function, not a number, so each call asks for the current
        // value. It also puts off the lookup of ServiceDisplayScale, which is registered only
        // later in this function.
        design->setFontFactorSource([] { return service<ServiceDisplayScale>().fontFactor(); });
        return design;
    });
    r.registerLazySingleton<ServiceVarnelDebug>([] { return std::make_shared<ServiceVarnelDebug>(); });
    r.registerLazySingleton<ServiceVarnelBaseUrl>([] { return std::make_shared<ServiceVarnelBaseUrl>(); });
    r.registerLazySingleton<ImageCache>([] { return std::make_shared<ImageCache>(service<Config>().imageCacheSettings()); });
    r.registerLazySingleton<ServiceAssets>([] { return std::make_shared<ServiceAssets>(); });
    r.registerLazySingleton<ServiceDishImages>([] { return std::make_shared<ServiceDishImages>(); });
    r.registerLazySingleton<ServiceAuth>([] { return std::make_shared<ServiceAuth>(); });
    r.registerLazySingleton<ServicePayloads>([] { return std::make_shared<ServicePayloads>(); });
    r.registerLazySingleton<ServiceTerminals>([] { return std::make_shared<ServiceTerminals>(); });
    r.registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(); });
    r.registerLazySingleton<ServiceConnectionHealth>([] { return std::make_shared<ServiceConnectionHealth>(); });
    // Resolves to the registered ServiceConnectionHealth instead of making an object of its own.
    // Creating one here would split the marks and the monitor initialised at start-up between two
    // instances.
    r.registerLazySingleton<SubscribeHealthMarks>([] { return registry().get<ServiceConnectionHealth>(); });
    r.registerLazySingleton<ServiceDevice>([] { return std::make_shared<ServiceDevice>(); });
    r.registerLazySingleton<ServiceRabbit>([] { return std::make_shared<ServiceRabbit>(); });
    // The same sharing: whoever asks for a ConsumerStarter gets the ServiceRabbit instance that
    // App::dispose later stops.
    r.registerLazySingleton<ConsumerStarter>([] { return registry().get<ServiceRabbit>(); });
    r.registerLazySingleton<ServicePairing>([] { return std::make_shared<ServicePairing>(); });
    // The address is taken from Config when the client is built, on first request; the two clients
    // below work the same way.
    r.registerLazySingleton<AuthRestClient>([] { return std::make_shared<AuthRestClient>(registry().get<Config>()->authBaseUrl()); });
    r.registerLazySingleton<PayloadsRestClient>(
        [] { return std::make_shared<PayloadsRestClient>(registry().get<Config>()->payloadsBaseUrl()); });
    r.registerLazySingleton<TerminalsRestClient>(
        [] { return std::make_shared<TerminalsRestClient>(registry().get<Config>()->terminalsBaseUrl()); });
    r.registerLazySingleton<ServiceDisplayScale>([] { return std::make_shared<ServiceDisplayScale>(); });
    r.registerLazySingleton<ToolsMapperDecimal>([] { return std::make_shared<ToolsMapperDecimal>(); });
    // The error reporter stays off until App.start starts it.
    r.registerLazySingleton<ErrorReporter>([] { return std::make_shared<ErrorReporter>(); });
    co_return;
}

// The order of the steps matters: each one may use what the earlier ones registered or loaded.
// Both parameters are held by value, so they stay valid across the suspensions.
QCoro::Task<> App::init(std::shared_ptr<Config> config, AppShellHooks hooks)
{
    AppSupport::messageColor() = QColor(0x8F, 0xC0, 0x56);
    // Must come before setupDI, whose factories look Config up in the registry.
    registry().registerSingleton<Config>(config);
    co_await setupDI();
    // The configuration was loaded before any logger was registered, so its findings are kept as
    // lines and written only now.
    for (const QString &line : config->loadReport())
        logI(line);

    // Errors raised while building or painting views.
    installQtMessageRouting();
    // Hooks default to empty functions, and calling an empty std::function throws, hence the test
    // here and before enterFullScreen.
    if (hooks.installViewErrorHandler)
        hooks.installViewErrorHandler();
    // Uncaught asynchronous errors go through runDetached, which logs them the same way.

    service<ToolsDevice>().lockScreenLandscape();
    service<ToolsDevice>().setStatusBarDark();

    co_await AppSupportInit::init(); // storage: nothing before this reads it

    // Awaited, so the remaining initialisation does not begin until the hook has completed.
    if (hooks.enterFullScreen)
        co_await hooks.enterFullScreen();

    service<ToolsProgressIndicator>().setBuilder(QStringLiteral("AppProgressDialog"));

    co_await service<Translate>().init();
    co_await service<ServiceVarnelBuildConfig>().init();
    co_await service<ServiceAssets>().init(); // reads the build configuration loaded above
    service<ToolsFigma>().init(config->figmaToken(), config->figmaApiUrl());
    service<ServiceAuth>().init();
    service<ServiceDevice>().init();
    co_await service<ServiceDevice>().getDeviceName();
    service<ServicePayloads>().init();
    service<ServiceTerminals>().init();
    service<ServiceAppContext>(); // the context holder exists before the first view asks for it
    service<ServiceConnectionHealth>().init();
    service<ServiceVarnelDebug>().enableAtStartup(); // the home screen switches it off again
    service<ImageCache>(); // the one cache every network picture of the program goes through
    co_return;
}

// Returns a payload only when the arguments form a JSON object that PayloadData can decode.
// Anything else is logged and gives an empty result, so bad arguments do not stop the start-up.
std::optional<PayloadData> App::tryParsePayloadData(const QStringList &arguments)
{
    logI(QStringLiteral("tryParsePayloadData in args [") + arguments.join(QStringLiteral(", ")) + QLatin1Char(']'));
    if (arguments.isEmpty()) {
        logI(QStringLiteral("Args is empty skip"));
        return std::nullopt;
    }
    try {
        // The shell may have split the JSON at its spaces, so the pieces are joined again: the
        // arguments {"a": and 1} become {"a": 1}. A run of several unquoted spaces comes back as a
        // single one.
        const Json json = Json::parse(arguments.join(QLatin1Char(' ')).toStdString());
        // Valid JSON such as 5 or [1] parses without error, so other kinds of value are refused
        // here; the throw ends in the catch below, and the log then names the type found.
        if (!json.is_object())
            throw std::runtime_error(std::string("expected a JSON object, got ") + json.type_name());
        logI(QStringLiteral("step1 json ") + mapText(json));
        PayloadData payload = PayloadData::fromJson(json);
        // Reached only when decoding succeeded, so a log with step1 but no step2 points to a
        // failure in PayloadData::fromJson.
        logI(QStringLiteral("step2 payload ") + mapText(json));
        return payload;
    } catch (const std::exception &e) {
        // Parser errors, decoding errors and the refusal above all derive from std::exception and
        // end up here.
        logE(QStringLiteral("Error parse args"), QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

// Completes only after the error reporter's start has completed. The arguments are taken by value
// because they are read after the first suspension, when the caller's list may be gone.
QCoro::Task<> App::start(std::shared_ptr<Config> config, QStringList arguments, AppShellHooks hooks)
{
    co_await init(config, hooks);
    // Must follow init, because the storage is reached through ServicePayloads. The assignment
    // also clears an earlier payload when the arguments hold none.
    startPayloadData() = tryParsePayloadData(arguments);
    if (startPayloadData()) {
        // The command-line payload is wrapped in a RootPayload and passed to setData before the
        // user interface hook is handed over below.
        RootPayload root;
        root.secondsLeft = 1;
        root.payload = *startPayloadData();
        service<ServicePayloads>().setData(root);
    }
    ErrorReporterOptions options;
    options.dsn = config->sentryDsn();
    options.debug = false;
    options.sampleRate = 1.0;
    options.tracesSampleRate = 1.0;
    options.release = QStringLiteral("dalvi-display@") + QStringLiteral(DALVI_VERSION);
    // The hook is handed to the reporter instead of being called here, which leaves the start of
    // the user interface to the reporter.
    co_await service<ErrorReporter>().start(options, hooks.runApp);
}

QCoro::Task<> App::dispose()
{
    // The registration checks cover an exit that comes before setupDI has filled the registry; the
    // service is then skipped instead of looked up.
    if (registry().isRegistered<ServiceRabbit>()) {
        auto stopping = service<ServiceRabbit>().onDispose();
        // The consumer's stop is the only awaited step, so the two calls below wait for it. The
        // caller limits how long it waits for the whole coroutine.
        co_await std::move(stopping);
    }
    if (registry().isRegistered<ServiceTerminals>())
        service<ServiceTerminals>().onDispose();
    if (registry().isRegistered<ServiceConnectionHealth>())
        service<ServiceConnectionHealth>().onDispose();
}
