/*
 * Checks that the debug service's settings take effect as soon as they are set: the artificial
 * delay of chosen requests and the switch for writing logs to a file. The service keeps the text
 * as typed and passes a checked form to the static SlowRequests values, which the HTTP client
 * consults for each request. Because those values outlive the environment, they are cleared after
 * every test.
 */
#include <QElapsedTimer>
#include <QtTest>

#include "branding/services/service_varnel_debug.h"
#include "support/branding_test_env.h"
#include "support/fake_http_server.h"
#include "support/libs/logger/logger.h"
#include "support/libs/rest/compact_log_interceptor.h"
#include "support/task_wait.h"
#include "support/tools/tools_storage.h"

class TestDebugSettings : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        SlowRequests::url().clear();
        SlowRequests::ms() = 0;
    }

    // The delay applies only if it is switched on, the fragment is not empty and the text is a
    // whole number above zero. " 250 " becomes 250, whereas "1.5", "0" and "-20" leave both
    // applied values empty, the fragment included.
    void slowRequestSettings_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("ms");
        QTest::addColumn<QString>("appliedUrl");
        QTest::addColumn<int>("appliedMs");
        QTest::newRow("on with fragment and delay") << true << "/api/v1/terminals" << "500" << "/api/v1/terminals" << 500;
        QTest::newRow("blanks around the number") << true << "/tasks" << " 250 " << "/tasks" << 250;
        QTest::newRow("switched off") << false << "/api/v1/terminals" << "500" << "" << 0;
        QTest::newRow("no fragment") << true << "" << "500" << "" << 0;
        QTest::newRow("not a number") << true << "/x" << "1.5" << "" << 0;
        QTest::newRow("zero") << true << "/x" << "0" << "" << 0;
        QTest::newRow("negative") << true << "/x" << "-20" << "" << 0;
        QTest::newRow("cleared field") << true << "/x" << "" << "" << 0;
    }
    // The setters run one after another, and the applied values are checked after the last, when
    // all three settings are known.
    void slowRequestSettings()
    {
        QFETCH(bool, on);
        QFETCH(QString, url);
        QFETCH(QString, ms);
        BrandingTestEnv branding;
        auto &debug = service<ServiceVarnelDebug>();
        debug.setSlowRequests(on);
        debug.setSlowRequestsUrl(url);
        debug.setSlowRequestsMs(ms);
        QTEST(SlowRequests::url(), "appliedUrl");
        QTEST(SlowRequests::ms(), "appliedMs");
        // Stored as typed.
        QCOMPARE(debug.isSlowRequests(), on);
        QCOMPARE(debug.getSlowRequestsUrl(), url);
        QCOMPARE(debug.getSlowRequestsMs(), ms);
    }

    void slowRequestsDelayOnlyMatchingRequests()
    {
        BrandingTestEnv branding;
        FakeHttpServer server;
        server.handler = [](const RecordedRequest &) { return FakeAnswer::json(200, "{}"); };
        // Built before the settings are made, which shows that an existing client picks up later
        // changes.
        auto client = HttpClientBuilder::instanceClient(server.baseUrl(), {}, {});
        auto &debug = service<ServiceVarnelDebug>();
        debug.setSlowRequests(true);
        // Upper case on purpose: it must match /api/v1/terminals/t-1/tasks, so the fragment is
        // compared without regard to case and as a part of the address.
        debug.setSlowRequestsUrl(QStringLiteral("/API/V1/TERMINALS"));
        debug.setSlowRequestsMs(QStringLiteral("300"));

        QElapsedTimer timer;
        timer.start();
        QVERIFY(!awaitResult(client->fetch(client->options("POST", "/api/v1/terminals/t-1/tasks"))).failed());
        QVERIFY(timer.elapsed() >= 300); // a precise timer never fires early
        QCOMPARE(branding.env.logText().count(QStringLiteral("Запрос замедлен!")), 1);

        // Cleared so that the line from the delayed request cannot be mistaken for one from this
        // request.
        branding.env.clearLog();
        QVERIFY(!awaitResult(client->fetch(client->options("GET", "/api/v1/payload/42"))).failed());
        QVERIFY(!branding.env.logContains("Запрос замедлен!"));

        // Clearing the milliseconds stops it at once.
        debug.setSlowRequestsMs(QString());
        QVERIFY(!awaitResult(client->fetch(client->options("POST", "/api/v1/terminals/t-1/tasks"))).failed());
        QVERIFY(!branding.env.logContains("Запрос замедлен!"));
    }

    // Each call flips the setting. The stored flag and the registered file output must change
    // together, since the output is what receives the log lines.
    void logFileSwitch()
    {
        BrandingTestEnv branding;
        auto &debug = service<ServiceVarnelDebug>();
        QVERIFY(!debug.isSavedLogsInFile());
        QVERIFY(!registry().isRegistered<LimitedFileOutput>());
        debug.switchSavedLogsInFile();
        QVERIFY(debug.isSavedLogsInFile());
        QVERIFY(registry().isRegistered<LimitedFileOutput>());
        QCOMPARE(service<ToolsStorage>().getBool(ServiceVarnelDebug::keyCachedLogsInFile), true);
        debug.switchSavedLogsInFile();
        QVERIFY(!debug.isSavedLogsInFile());
        QVERIFY(!registry().isRegistered<LimitedFileOutput>());
    }
};

QTEST_GUILESS_MAIN(TestDebugSettings)
#include "test_debug_settings.moc"
