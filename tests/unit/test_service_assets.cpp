/*
 * Checks how the asset service finds out which bundled files can be used. Each test prepares a
 * branding environment, writes the asset list and files it needs, then looks up the service and
 * waits for init. Presence is then asked by listed name or by path, and the log shows which files
 * were tried and which failed. The last test also follows the preloader image, which comes from
 * the design and not from the list.
 */
#include <QtTest>

#include "branding/services/event_design_update.h"
#include "branding/services/service_assets.h"
#include "support/branding_test_env.h"
#include "support/task_wait.h"
#include "support/tools/tools_event_bus.h"

class TestServiceAssets : public QObject {
    Q_OBJECT

    static std::unique_ptr<BrandingTestEnv> environment()
    {
        auto branding = std::make_unique<BrandingTestEnv>();
        branding->writeAsset("FontManifest.json", "[]");
        // Registration is lazy, so the service is built at the first service<ServiceAssets>() call
        // and a test can still write files after environment() returns. The bundle and documents
        // directory are captured as values taken now.
        branding->env.reg().registerLazySingleton<ServiceAssets>(
            [b = branding->bundle(), d = branding->documentsDir()] { return std::make_shared<ServiceAssets>(b, d); });
        return branding;
    }

private slots:
    void listedAssetsAndTheirPresence()
    {
        auto branding = environment();
        // Two names are listed but just the logo gets a file, so one init covers both the loaded
        // and the failed case.
        branding->writeAsset("assets/build_assets.json", R"({"logo":"assets/images/logo.png","card":"assets/images/card.png"})");
        branding->writeAsset("assets/images/logo.png", "PNG");
        auto &assets = service<ServiceAssets>();
        waitTask(assets.init());
        QVERIFY(assets.isAssetExists("logo"));
        QVERIFY(assets.isAssetExists("assets/images/logo.png"));
        QVERIFY(!assets.isAssetExists("card")); // listed, but its file failed to load
        QVERIFY(!assets.isAssetExists("assets/images/card.png"));
        QVERIFY(!assets.isAssetExists("unknown"));
        const QString log = branding->env.logText();
        QVERIFY(log.contains("[ServiceAssets.loadAsset] Попытка загрузить файл: assets/images/logo.png"));
        QVERIFY(log.contains("Файл assets/images/logo.png успешно загружен"));
        QVERIFY(log.contains("Ошибка при загрузке файла: assets/images/card.png. Файл не существует или недоступен."));
        // A second init must still complete; it logs that it was skipped.
        waitTask(assets.init());
        QVERIFY(branding->env.logContains("Skip - already init"));
    }

    void brokenLists_data()
    {
        QTest::addColumn<QByteArray>("list"); // "-": no file
        QTest::addColumn<bool>("error");
        QTest::newRow("no file") << QByteArray("-") << true;
        QTest::newRow("not JSON") << QByteArray("{oops") << true;
        QTest::newRow("a value that is not a text") << QByteArray(R"({"logo":5})") << true;
        QTest::newRow("a list") << QByteArray(R"(["assets/images/logo.png"])") << true;
        // An empty file counts as a list without entries and logs no error, unlike a file that is
        // absent.
        QTest::newRow("empty file: no assets") << QByteArray("") << false;
    }
    void brokenLists()
    {
        QFETCH(QByteArray, list);
        QFETCH(bool, error);
        auto branding = environment();
        if (list != "-")
            branding->writeAsset("assets/build_assets.json", list);
        // The image exists in every row, so a negative answer for "logo" comes from the unusable
        // list and not from an absent file.
        branding->writeAsset("assets/images/logo.png", "PNG");
        auto &assets = service<ServiceAssets>();
        waitTask(assets.init()); // start-up goes on
        QCOMPARE(branding->env.logContains("[E] [ServiceAssets.loadAssetList] Failed load assets"), error);
        QVERIFY(!assets.isAssetExists("logo"));
    }

    void preloaderImageOfTheDesign()
    {
        auto branding = environment();
        branding->writeAsset("assets/build_assets.json", "{}");
        branding->writeAsset("assets/images/loader.gif", "GIF");
        // The last part of the URL is looked up under assets/images, so this one leads to
        // assets/images/loader.gif. The list is empty, so the file can be known through the design
        // alone.
        branding->setGeneralDesign(Json{{"preloader_file", "https://cdn.example.invalid/media/loader.gif"}});
        auto &assets = service<ServiceAssets>();
        waitTask(assets.init());
        QVERIFY(assets.isAssetExists("assets/images/loader.gif"));
        // A new design naming another preloader is loaded when the design update is announced.
        branding->setGeneralDesign(Json{{"preloader_file", "media/other.gif"}});
        // Setting the design posts no event by itself, so the test has to announce it.
        service<ToolsEventBus>().post(EventDesignUpdate{});
        // other.gif was not written, so the logged failure is the proof that loading was tried.
        // The check polls because the attempt may finish after post has returned.
        QTRY_VERIFY(branding->env.logContains("Ошибка при загрузке файла: assets/images/other.gif"));
        QVERIFY(!assets.isAssetExists("assets/images/other.gif"));
    }
};

QTEST_GUILESS_MAIN(TestServiceAssets)
#include "test_service_assets.moc"
