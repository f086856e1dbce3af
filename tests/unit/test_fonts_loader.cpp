/*
 * Follows design fonts from the JSON that names them to their registration with Qt. Static helpers
 * collect the family names, build links and derive file names; download fetches the files from a
 * local TLS server into the documents folder, and loadFonts then looks for each family in the
 * manifest, the assets and that folder. waitTask runs a coroutine to its end and lets its
 * exceptions through, so failures are caught around it. The registered families are read through
 * the class, not through a loader object.
 */
#include <QtTest>

#include <QFontDatabase>

#include "branding/app_builder_exception.h"
#include "branding/tools/fonts_loader.h"
#include "support/branding_test_env.h"
#include "support/task_wait.h"
#include "support/local_tls_server.h"

#include "support/json_test_type.h"

namespace {
// A real face to register under design names (fonts-roboto is installed with the build dependencies).
QByteArray condensedFont()
{
    // This face calls itself "Roboto Condensed", unlike the design names it is registered under,
    // so the tests can see which name led to which face.
    QFile file(QStringLiteral("/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Regular.ttf"));
    // A missing font package aborts the whole run here, as it is a fault of the machine and not of
    // the loader.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fonts-roboto is missing");
    return file.readAll();
}

// The folder must already exist. The file is closed on return, so the bytes are on disk for the
// loader. A failed open marks the test as failed but leaves only this helper, not the calling
// test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

Json style(const char *family) { return Json{{"font_family", family}, {"size", 20}}; }
} // namespace

class TestFontsLoader : public QObject {
    Q_OBJECT
private slots:
    // A is found in an object and B several levels down. C is skipped because it sits in a list,
    // the 5 because it is not a string, and the second A because the family is already collected.
    void collectingFamiliesWalksObjectsNotLists()
    {
        const Json section = Json::parse(R"({"small":{"font_family":"A"},"languages":{"ru":{"name":{"font_family":"B"}}},)"
                                         R"("list":[{"font_family":"C"}],"font_family":5,"big":{"font_family":"A"}})");
        QStringList families;
        FontsLoader::collectFamilies(section, families);
        QCOMPARE(families, (QStringList{"A", "B"}));
    }

    void useGlobalLinkIfNeed_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url");
        QTest::newRow("relative") << "media/a.ttf" << "https://h/" << "https://h/media/a.ttf";
        QTest::newRow("absolute http kept") << "HTTP://other/a.ttf" << "https://h/" << "HTTP://other/a.ttf";
        QTest::newRow("triple slash folded") << "/a.ttf" << "https://h//" << "https://h//a.ttf";
        // An empty path stays empty and does not turn into the bare host address.
        QTest::newRow("empty path") << "" << "https://h/" << "";
    }
    void useGlobalLinkIfNeed()
    {
        QFETCH(QString, path);
        QFETCH(QString, base);
        QTEST(FontsLoader::useGlobalLinkIfNeed(path, base), "url");
    }

    // File names come from the network: a saved font stays inside the documents folder.
    void savedFileName_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("name"); // empty: refused
        QTest::newRow("backend path") << "media/fonts/Helsa Display.ttf" << "Helsa Display.ttf";
        QTest::newRow("leading slash") << "/media/fonts/X.otf" << "X.otf";
        QTest::newRow("parent segments") << "../../x.ttf" << "";
        // The last segment alone would be a usable name, but a parent segment anywhere in the path
        // is enough to refuse it.
        QTest::newRow("parent in the middle") << "media/../../x.ttf" << "";
        // Split at forward slashes alone, everything after "fonts/" would pass as one file name.
        // Some systems read the back slash as a separator too.
        QTest::newRow("back slashes") << "fonts/..\\..\\evil.ttf" << "";
        QTest::newRow("drive letter") << "fonts/C:evil.ttf" << "";
        QTest::newRow("no file name") << "fonts/.ttf/" << "";
    }
    void savedFileName()
    {
        QFETCH(QString, family);
        QFETCH(QString, name);
        // Refusal is an exception and not an empty result. The row "name leaving the documents
        // folder" of downloadFailures shows how it reaches the caller of download.
        if (name.isEmpty())
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, FontsLoader::savedFileName(family));
        else
            QCOMPARE(FontsLoader::savedFileName(family), name);
    }

    void downloadSavesPathFamiliesFromTheBackendHost()
    {
        LocalTlsServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        // The path contains a space, and the server is expected to report the request with that
        // space, not in its percent-encoded form.
        server.reply("/media/fonts/Helsa Display.ttf", {200, "HELSA"});
        server.reply("/brand/B.otf", {200, "BRAND"});
        server.reply("/loc/L.ttf", {200, "LOCAL"});
        BrandingTestEnv branding;
        Json general;
        general["config"]["design_config_classic"] = Json{{"name", style("media/fonts/Helsa Display.ttf")}, {"small", style("Roboto")}};
        Json localization;
        localization["config"]["design_config_modern"]["languages"]["ru"]["name"] = style("loc/L.ttf");
        Json brand;
        brand["config"]["design_config_basic"]["big"] = style("/brand/B.otf");
        // The empty localization has no config and is passed over, whereas a brand without a
        // config is an error, as downloadFailures shows.
        brand["localizations"] = Json::array({localization, Json::object()});
        const Json response{{"general_config", general}, {"brands", Json::array({brand})}};
        FontsLoader loader(branding.bundle(), branding.documentsDir());
        waitTask(loader.download(server.host(), response));
        QStringList paths;
        for (const LocalRequest &r : server.requests())
            paths << r.path;
        // The order shows the walk: the general config, then the brand's own config, then its
        // localizations.
        QCOMPARE(paths, (QStringList{"/media/fonts/Helsa Display.ttf", "/brand/B.otf", "/loc/L.ttf"})); // "Roboto" is no path
        // Only the last segment of the path is kept, so the file lies directly in the documents
        // folder.
        QFile saved(branding.documentsDir() + "/Helsa Display.ttf");
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("HELSA"));
        QVERIFY(QFile::exists(branding.documentsDir() + "/B.otf"));
    }

    // Two kinds of failure share the table. A font that cannot be fetched or saved gives an
    // AppBuilderException with the family as configured in its message. A malformed response gives
    // a JsonDecodeError, and then the cause column holds the path of the missing key.
    void downloadFailures_data()
    {
        QTest::addColumn<Json>("response");
        QTest::addColumn<QString>("message"); // empty: a reading error, not a font failure
        QTest::addColumn<QString>("cause");
        QTest::newRow("file answers 404")
            << Json{{"general_config", {{"config", {{"design_config_basic", {{"small", style("media/Missing.ttf")}}}}}}}, {"brands", Json::array()}}
            << "Failed load font: [media/Missing.ttf]" << "/media/Missing.ttf - 404";
        QTest::newRow("name leaving the documents folder")
            << Json{{"general_config", {{"config", {{"design_config_basic", {{"small", style("../../x.ttf")}}}}}}}, {"brands", Json::array()}}
            << "Failed load font: [../../x.ttf]" << "must stay inside the documents folder";
        QTest::newRow("no brands") << Json{{"general_config", Json::object()}} << "" << "brands";
        QTest::newRow("brand without config") << Json{{"brands", Json::array({{{"localizations", Json::array()}}})}} << ""
                                              << "brands[0].config";
        QTest::newRow("brand without localizations") << Json{{"brands", Json::array({{{"config", Json::object()}}})}} << ""
                                                     << "brands[0].localizations";
    }
    void downloadFailures()
    {
        QFETCH(Json, response);
        QFETCH(QString, message);
        QFETCH(QString, cause);
        LocalTlsServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        BrandingTestEnv branding;
        FontsLoader loader(branding.bundle(), branding.documentsDir());
        try {
            waitTask(loader.download(server.host(), response));
            QFAIL("download should fail");
        } catch (const AppBuilderException &e) {
            QCOMPARE(e.message, message);
            // Only a part is compared, because the full text also contains the address of the
            // local server.
            QVERIFY2(e.exception.contains(cause), qPrintable(e.exception));
            QVERIFY(e.toString().startsWith("[VARNEL SDK]\n"));
        } catch (const JsonDecodeError &e) {
            // An empty message marks the rows that belong in this branch. If a font failure ended
            // up here, or a reading error in the branch above, the check of the message would
            // fail.
            QVERIFY(message.isEmpty());
            QCOMPARE(QString::fromStdString(e.path()), cause);
        }
        // A failed download must leave nothing behind, not even an empty file.
        QVERIFY(QDir(branding.documentsDir()).entryList(QDir::Files).isEmpty());
        QVERIFY(!QFile::exists(branding.env.folder() + "/x.ttf"));
    }

    void loadFileNamesTheAddressOnFailure()
    {
        LocalTlsServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        // The slash at the end is needed: the address in the expected message is the base followed
        // directly by the path.
        const QString base = "https://" + server.host() + "/";
        try {
            waitTask(FontsLoader::loadFile(base, "nothing.ttf"));
            QFAIL("loadFile should fail");
        } catch (const AppBuilderException &e) {
            QCOMPARE(e.message, "CAN NOT LOAD FILE WITH URL[" + base + "nothing.ttf]. PLEASE CHECK URL GETTING");
            QCOMPARE(e.exception, base + "nothing.ttf - 404 Not Found");
        }
    }

    void loadFontsFindsEachFamily()
    {
        BrandingTestEnv branding;
        const QByteArray face = condensedFont();
        branding.writeAsset("FontManifest.json", R"([{"family":"Pragmatica"},{"family":"packages/some_package/Roboto"}])");
        branding.writeAsset("assets/fonts/Pragmatica-Regular.otf", face);     // declared: skipped anyway
        // The family is configured as a path ending in "Helsa Display.ttf", while the asset has a
        // "-Regular" suffix and another extension. The match therefore has to go by the bare
        // family name.
        branding.writeAsset("assets/fonts/Helsa Display-Regular.otf", face);  // found among the assets
        writeFile(branding.documentsDir() + "/Test Face.ttf", face);         // found among the local files
        // The second dot in the name rules this file out, and the upper-case extension rules out
        // the next one. Both still count towards the 3 files reported for the folder.
        writeFile(branding.documentsDir() + "/Other.Bold.ttf", face);        // not a local font
        writeFile(branding.documentsDir() + "/Upper.TTF", face);             // not a local font
        Json json;
        json["general_config"]["config"]["design_config_basic"] = Json{{"small", style("Pragmatica")}, {"big", style("Roboto")}};
        json["general_config"]["config"]["design_config_classic"]["name"] = style("assets/fonts/Helsa Display.ttf");
        Json brand;
        brand["config"]["design_config_modern"] = Json{{"small", style("Test Face")}, {"big", style("Absent")}};
        Json localization;
        localization["brands"] = Json::array({brand});
        // Here the brands sit inside a localization, while the response given to download has the
        // localizations inside a brand.
        json["localizations"] = Json::array({localization});
        const BuildConfig config = BuildConfig::fromJson(json);
        FontsLoader loader(branding.bundle(), branding.documentsDir());
        waitTask(loader.loadFonts(config));
        const QString log = branding.env.logText();
        // The general config comes before the brands of the localizations, and small before big
        // within a design.
        QVERIFY(log.contains("[FontsLoader.loadFonts] Founded fonts {Pragmatica, Roboto, Helsa Display, Test Face, Absent}"));
        QVERIFY(log.contains("Skip font family Pragmatica from FontManifest"));
        QVERIFY(log.contains("Skip font family Roboto from FontManifest")); // substring of a package path
        QVERIFY(log.contains("Found 3 files in local dir"));
        QVERIFY(log.contains("Found font Test Face.ttf files in local dir"));
        QVERIFY(!log.contains("Found font Other.Bold.ttf") && !log.contains("Found font Upper.TTF"));
        QVERIFY(log.contains("Not found asset for font family Test Face trying load in local"));
        QVERIFY(log.contains("Found local file for font family Test Face.ttf"));
        QVERIFY(log.contains("Not found asset for font family Absent trying load in local"));
        QVERIFY(!log.contains("Not found asset for font family Helsa Display"));
        // The key is the design's name for the family and the value is the name the face itself
        // reports.
        QCOMPARE(FontsLoader::registeredFamilies().value("Helsa Display"), QStringLiteral("Roboto Condensed"));
        QCOMPARE(FontsLoader::registeredFamilies().value("Test Face"), QStringLiteral("Roboto Condensed"));
        QVERIFY(!FontsLoader::registeredFamilies().contains("Pragmatica"));
        // A family found nowhere is only logged: loadFonts still completes, and the family is left
        // out of the map.
        QVERIFY(!FontsLoader::registeredFamilies().contains("Absent"));
        // The substitution lets a QFont asked for the design name use the registered face. Lower
        // case on both sides makes the check independent of how Qt spells the stored name.
        QCOMPARE(QFont::substitute("Test Face").toLower(), QStringLiteral("roboto condensed"));
    }

    // The config names no family at all, so the failure comes from the manifest, which has to be
    // there even when nothing needs loading.
    void loadFontsWithoutAManifestFails()
    {
        BrandingTestEnv branding;
        FontsLoader loader(branding.bundle(), branding.documentsDir());
        QVERIFY_THROWS_EXCEPTION(std::exception, waitTask(loader.loadFonts(BuildConfig())));
    }
};

// Registering fonts with Qt needs a GUI application object, so the variant without a GUI would not
// do here.
QTEST_MAIN(TestFontsLoader)
#include "test_fonts_loader.moc"
