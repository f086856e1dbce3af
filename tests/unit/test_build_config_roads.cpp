/*
 * Runs the build configuration service against a local TLS server and checks which road the
 * configuration takes: the asset file, the backend, or the built-in test configuration. A test
 * first creates a BrandingTestEnv whose settings point at the server, then puts the asset or the
 * canned answer in place, and only then starts the service, which reads them as it runs. Results
 * are read from three places: the configuration the service holds, the requests the server
 * recorded, and the captured log. Separate tests cover the time-out of a request, the upgrade of
 * addresses to https and the masking of secrets in logged text.
 */
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include "support/json_test_type.h"

#include "branding/services/service_varnel_build_config.h"
#include "branding/services/service_varnel_design.h"
#include "branding/tools/config_log_mask.h"
#include "branding/tools/varnel_http.h"
#include "support/branding_test_env.h"
#include "support/task_wait.h"
#include "support/local_tls_server.h"

namespace {
// Serves both as the address in the settings and as the key for canned answers. It also tells
// configuration requests from font requests when the authorization is checked.
const QString configPath = QStringLiteral("/api/v01/config-app/app-1/");
// The whole expected authorization value, prefix included. The log checks look only for the part
// after the prefix, so a log line that drops "Api-Key " but keeps the token still fails.
const QString secret = QStringLiteral("Api-Key test-token-123");

// A bare literal streamed into a test row is stored as a QString, which does not match a
// QByteArray column, so the rows have to build the byte array explicitly.
QByteArray text(const char *t) { return QByteArray(t); }
} // namespace

class TestBuildConfigRoads : public QObject {
    Q_OBJECT
    std::unique_ptr<LocalTlsServer> _server;

    // Reads _server, so it may be called only between init() and cleanup(). The last value is the
    // site address that testConfigurationShape() finds again in the test configuration.
    BuildConfigSettings settings(const QString &scheme = QStringLiteral("https")) const
    {
        return BuildConfigSettings{_server->url(configPath, scheme), secret, QStringLiteral("https://site.example.invalid")};
    }

private slots:
    // Qt Test calls this before every test function and every data row, so the request list and
    // the canned answers start empty each time. If the check fails, the row itself is not run.
    void init()
    {
        _server = std::make_unique<LocalTlsServer>();
        QVERIFY2(_server->start(), qPrintable(_server->error()));
    }
    void cleanup() { _server.reset(); }

    void roads_data()
    {
        QTest::addColumn<QByteArray>("asset");   // empty: no asset file
        QTest::addColumn<QByteArray>("backend"); // empty: the backend answers 404
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("preset");     // of the general design configuration in force
        QTest::addColumn<bool>("testConfig");
        QTest::addColumn<QString>("logged");

        const QByteArray modern = text(R"({"general_config":{"config":{"preset":"modern"}},"brands":[]})");
        // Asset and backend name different presets on purpose: "classic" in the result proves that
        // the asset won, and zero requests prove that the backend was not even asked.
        QTest::newRow("valid asset: no network") << text(R"({"general_config":{"config":{"preset":"classic"}}})") << modern << 0
                                                 << "classic" << false << "[ServiceVarnelBuildConfig.initFromFile] завершен";
        // The asset is valid JSON but cannot be read as a configuration, because a font style
        // needs its font_family. That is enough to reject the whole asset, and the backend's
        // "modern" comes into force.
        QTest::newRow("asset style without font_family: backend road")
            << text(R"({"general_config":{"config":{"font_styles":{"small":{"size":12}}}}})") << modern << 2 << "modern" << false
            << "[ServiceVarnelBuildConfig.initFromFile] Ошибка";
        QTest::newRow("asset not JSON: backend road") << text("{not json") << modern << 2 << "modern" << false
                                                      << "[ServiceVarnelBuildConfig._initFromBackEnd] завершен";
        // A refused configuration ends the road after one request, while the rows with a usable
        // answer expect two. The test configuration has no preset, hence the empty text.
        QTest::newRow("no asset, backend 404: test configuration")
            << QByteArray() << QByteArray() << 1 << "" << true
            << "[ServiceVarnelBuildConfig.initDev] Ошибка загрузки, подстановка тестового конфига (in ServiceVarnelBuildConfig.fetchFromBackEnd)";
        // The answer itself can be read, but its preset "modern" must not survive: when the later
        // font step fails, the service drops the answer and takes the test configuration as a
        // whole.
        QTest::newRow("backend answer without brands: the font step fails")
            << QByteArray() << text(R"({"general_config":{"config":{"preset":"modern"}}})") << 2 << "" << true
            << "подстановка тестового конфига (in ServiceVarnelBuildConfig.setupFonts)";
        // No answer is registered for the font path, so fetching it fails. The count is one higher
        // than in the row above because the font file is requested too.
        QTest::newRow("font file missing: test configuration")
            << QByteArray()
            << text(R"({"general_config":{"config":{"preset":"modern","design_config_basic":{"small":{"font_family":"media/fonts/Missing.ttf"}}}},"brands":[]})")
            << 3 << "" << true << "(in ServiceVarnelBuildConfig.setupFonts)";
    }
    void roads()
    {
        QFETCH(QByteArray, asset);
        QFETCH(QByteArray, backend);
        QFETCH(QString, preset);
        QFETCH(bool, testConfig);
        QFETCH(QString, logged);
        BrandingTestEnv branding(settings());
        // An empty value means that nothing is written, which is how a row asks for a missing
        // asset file.
        if (!asset.isEmpty())
            branding.writeAsset(ServiceVarnelBuildConfig::assetPath, asset);
        if (!backend.isEmpty())
            _server->reply(configPath, {200, backend});
        auto &build = service<ServiceVarnelBuildConfig>();
        waitTask(build.init());
        // QTEST fetches the "requests" column itself, so there is no QFETCH for it. The cast is
        // needed because both sides must have the column's type, int.
        QTEST(int(_server->requests().size()), "requests");
        QVERIFY(build.getBuildConfig());
        const DesignConfig &general = build.getBuildConfig()->generalConfig.designConfig;
        // An absent preset is turned into an empty text, so one column covers both a named preset
        // and none.
        QCOMPARE(general.preset.value_or(QString()), preset);
        if (testConfig) {
            // Comparing the whole written configuration shows that nothing from a rejected asset
            // or backend answer was mixed into the test configuration.
            QCOMPARE(build.getBuildConfig()->toJsonString(), build.debugConfig().toJsonString());
            QCOMPARE(general.codeType.value(), QStringLiteral("qr"));
            QVERIFY(isBasic() && isLight()); // the default basic light design
        }
        QVERIFY2(branding.env.logContains(logged), qPrintable(branding.env.logText()));
        // The configuration requests carry the key; font files are fetched without it.
        for (const LocalRequest &r : _server->requests())
            QCOMPARE(r.authorization, r.path == configPath ? secret.toUtf8() : QByteArray());
        QVERIFY(!branding.env.logContains("test-token-123"));
    }

    // The time-out covers the whole request: a server that trickles one byte
    // every 50 ms never lets a transfer time-out of 400 ms run out.
    void tricklingAnswerEndsAtTheTimeOut()
    {
        // The test plays the server by hand over plain TCP, since it needs control over when each
        // byte leaves.
        QTcpServer trickler;
        QVERIFY(trickler.listen(QHostAddress::LocalHost, 0));
        // These pointers do not own the sockets: a QTcpServer is the parent of the connections it
        // hands out.
        QList<QTcpSocket *> sockets;
        QTimer drip;
        int sent = 0;
        QObject::connect(&trickler, &QTcpServer::newConnection, [&] {
            QTcpSocket *socket = trickler.nextPendingConnection();
            sockets << socket;
            // The header promises 100 bytes, so the client has to keep waiting for the body. At
            // one byte every 50 ms a full body would take about 5 seconds, far beyond the 400 ms
            // allowed.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n");
            drip.start(50);
        });
        QObject::connect(&drip, &QTimer::timeout, [&] {
            for (QTcpSocket *socket : sockets) {
                // The limit keeps the body from growing past the announced length. The counter is
                // shared by all connections.
                if (socket->state() == QAbstractSocket::ConnectedState && sent < 100) {
                    socket->write(" ");
                    ++sent;
                }
            }
        });
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/config").arg(trickler.serverPort()));
        const VarnelHttpResponse response = waitTask(varnelGet(url, {}, 400));
        QVERIFY2(!response.networkError.isEmpty(), qPrintable(QStringLiteral("status %1, %2 bytes").arg(response.status).arg(response.body.size())));
        // At 400 ms only about 8 bytes should have gone out. Reaching 100 would mean that the
        // request was left to run until the body was complete.
        QVERIFY2(sent < 100, qPrintable(QString::number(sent)));
    }

    void httpAddressIsUpgradedToHttps()
    {
        BrandingTestEnv branding(settings(QStringLiteral("http")));
        _server->reply(configPath, {200, text(R"({"general_config":{"config":{"preset":"classic"}},"brands":[]})")});
        waitTask(service<ServiceVarnelBuildConfig>().init());
        QCOMPARE(_server->requests().size(), 2); // reached the TLS server: the request went out as https
        QCOMPARE(service<ServiceVarnelBuildConfig>().getBuildConfig()->generalConfig.designConfig.preset.value(), QStringLiteral("classic"));
        QVERIFY(branding.env.logContains("[ServiceVarnelBuildConfig._initFromBackEnd] завершен"));
    }

    void secureUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("secure"); // empty: refused
        QTest::newRow("http becomes https") << "http://config.example.invalid/api/v01/config-app/1/"
                                            << "https://config.example.invalid/api/v01/config-app/1/";
        // The port has to be kept along with the rest of an address that is already https.
        QTest::newRow("https stays") << "https://config.example.invalid:8443/x" << "https://config.example.invalid:8443/x";
        QTest::newRow("other scheme refused") << "ftp://config.example.invalid/x" << "";
        QTest::newRow("no scheme refused") << "config.example.invalid/x" << "";
        QTest::newRow("empty refused") << "" << "";
        // The scheme is acceptable here, so this row fails only because the host is empty.
        QTest::newRow("no host refused") << "https:///x" << "";
    }
    void secureUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, secure);
        // The early return matters: a second call with a refused address would throw out of the
        // test function.
        if (secure.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ServiceVarnelBuildConfig::secureUrl(url));
            return;
        }
        QCOMPARE(ServiceVarnelBuildConfig::secureUrl(url).toString(), secure);
    }

    void loggedAnswerIsMasked()
    {
        BrandingTestEnv branding(settings());
        // The three secrets sit at different depths, directly in general_config, in config and
        // inside maps, so masking only one level would be noticed.
        _server->reply(configPath, {200, text(R"({"general_config":{"intercom_ios_api_key":"intercom-secret-1",)"
                                              R"("config":{"app_metrica_key":"metrica-secret-2","maps":{"api_key":"maps-secret-3"}}},"brands":[]})")});
        const BuildConfig config = waitTask(service<ServiceVarnelBuildConfig>().fetchFromBackEnd(secret, _server->url(configPath)));
        // Masking concerns the log alone; the configuration handed to the caller must keep the
        // real value.
        QCOMPARE(config.generalConfig.designConfig.appMetricaKey.value(), QStringLiteral("metrica-secret-2"));
        // Proves that the answer was logged at all. Without this check the loop below would also
        // pass on an empty log.
        QVERIFY(branding.env.logContains("[ServiceVarnelBuildConfig.fetchFromBackEnd] ответ[{"));
        for (const char *s : {"intercom-secret-1", "metrica-secret-2", "maps-secret-3", "test-token-123"})
            QVERIFY2(!branding.env.logContains(s), s);
    }

    void configMask_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::newRow("text value") << R"({"api_key":"s-1","preset":"basic"})" << R"({"api_key":"*****","preset":"basic"})";
        // The whole object is replaced, not just its members, so neither "id" nor "secret" is left
        // in the text.
        QTest::newRow("object value") << R"({"config":{"api_key":{"id":"s-1","secret":"s-2"}}})" << R"({"config":{"api_key":"*****"}})";
        QTest::newRow("list value") << R"({"app_metrica_key":["s-1","s-2"],"n":1})" << R"({"app_metrica_key":"*****","n":1})";
        QTest::newRow("number value") << R"({"click_house_password":12345})" << R"({"click_house_password":"*****"})";
        // The raw literal keeps the escape, which JSON reads as an underscore. A plain search for
        // "api_key" would miss this key, so the mask has to work on parsed keys.
        QTest::newRow("escaped key") << R"({"api\u005fkey":"s-1"})" << R"({"api_key":"*****"})";
        QTest::newRow("inside a list") << R"([{"yandex_web_api_key":null},{"x":"y"}])" << R"([{"yandex_web_api_key":"*****"},{"x":"y"}])";
        // Text that cannot be parsed falls back to a pattern, and the broken remainder stays as it
        // was.
        QTest::newRow("not JSON: scalars by pattern") << R"({"api_key":"s-1", broken)" << R"({"api_key":"*****", broken)";
    }
    void configMask()
    {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(maskConfigSecrets(text), masked);
    }

    void assetSecretsAreMaskedAndLocalizationsIgnored()
    {
        BrandingTestEnv branding(settings());
        // Both the localization and its brand ask for "modern" while the general configuration
        // says "classic", so the checks below show which of them the design follows.
        branding.writeAsset(ServiceVarnelBuildConfig::assetPath,
                            text(R"({"general_config":{"intercom_android_api_key":"intercom-secret-4","config":{"preset":"classic"}},)"
                                 R"("localizations":[{"config":{"preset":"modern"},"brands":[{"name":"solo","config":{"preset":"modern"}}]}]})"));
        waitTask(service<ServiceVarnelBuildConfig>().init());
        QVERIFY(!branding.env.logContains("intercom-secret-4"));
        QVERIFY(branding.env.logContains("текст файла["));
        // The localization the design reads is always the empty one.
        QVERIFY(!isModern());
        QVERIFY(isDark()); // classic in its usual theme
    }

    void testConfigurationShape()
    {
        BrandingTestEnv branding(settings());
        // The test configuration is available without init(), so no request or asset is involved
        // here.
        const Json json = service<ServiceVarnelBuildConfig>().debugConfig().toJson();
        QCOMPARE(json["general_config"]["deep_link_schema"], Json("varnel://"));
        QCOMPARE(json["general_config"]["config"].dump(), std::string(R"({"code_type":"qr"})"));
        // The site address from settings() was given without a final slash; the configuration adds
        // it.
        QCOMPARE(json["localizations"][0]["server_url"], Json("https://site.example.invalid/"));
        QCOMPARE(json["localizations"][0]["brands"][0]["name"], Json("alpha"));
        QCOMPARE(json["texts_model"].dump(), std::string("{}"));
    }
};

QTEST_GUILESS_MAIN(TestBuildConfigRoads)
#include "test_build_config_roads.moc"
