#include <QtTest>

#include "branding/services/event_design_update.h"
#include "branding/services/service_varnel_debug.h"
#include "branding/services/service_varnel_design.h"
#include "support/branding_test_env.h"
#include "support/tools/tools_event_bus.h"
#include "support/utils/log_value_text.h"

#include "support/json_test_type.h"

namespace {
// "key=value" of the design in force, or "basic|classic|modern.slot[.inner]=value" of the resolved record
// that views read; values in their log text form ("null" when absent).
void verifyChecks(const QStringList &checks)
{
    const ServiceVarnelDesign &d = service<ServiceVarnelDesign>();
    const Json design = d.designConfig().toJson();
    // All three presets are resolved whichever is active, so a row can also check that a setting
    // did not reach the inactive ones.
    const Json resolved{{"basic", d.resolvedBasic().toJson()}, {"classic", d.resolvedClassic().toJson()},
                        {"modern", d.resolvedModern().toJson()}};
    for (const QString &check : checks) {
        // Splits at the first "=": "basic.small.size=30.0" gives the path basic.small.size and the
        // expected text 30.0. Anything after the first "=" belongs to the value.
        const QString path = check.section('=', 0, 0), expected = check.section('=', 1);
        // A dot sends the path to the resolved records; a plain key such as "preset" is read from
        // the design itself.
        const bool section = path.contains('.');
        const Json *node = section ? &resolved : &design;
        for (const QString &part : path.split('.')) {
            const std::string key = part.toStdString();
            // The key must be tested first, because operator[] on a const Json may not be used
            // with an absent key. A path that breaks off anywhere ends as "null", the same text as
            // a slot that is present but null.
            if (!node->is_object() || !node->contains(key)) {
                node = nullptr;
                break;
            }
            node = &(*node)[key];
        }
        const QString actual = node ? mapText(*node) : QStringLiteral("null");
        // A failed check returns from this helper and not from the calling test, so callers should
        // use it as their last step.
        QVERIFY2(actual == expected, qPrintable(check + " but was " + actual));
    }
}

QString activePreset()
{
    // Goes through configSwitch as views do, so it reports the branch a view would take, also for
    // an unknown preset, where isBasic() is false.
    return configSwitch([](const DesignConfigBasic &) { return QStringLiteral("basic"); },
                        [](const DesignConfigClassic &) { return QStringLiteral("classic"); },
                        [](const DesignConfigModern &) { return QStringLiteral("modern"); });
}

Json parse(const char *text) { return Json::parse(text); }
} // namespace

class TestServiceVarnelDesign : public QObject {
    Q_OBJECT
private slots:
    void precedence_data()
    {
        QTest::addColumn<Json>("config"); // null: no build configuration at all
        QTest::addColumn<QString>("debugPreset");
        QTest::addColumn<bool>("useDefault");
        QTest::addColumn<bool>("basic");
        QTest::addColumn<bool>("modern");
        QTest::addColumn<QString>("active");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<double>("divider");
        QTest::addColumn<QStringList>("checks");

        // Without a configuration basic.plain_1 is #ffffffff, while the rows with one expect
        // #fffefefe.
        QTest::newRow("no build configuration") << Json() << "" << false << true << false << "basic" << false << 1.0
                                                << QStringList{"basic.plain_1=#ffffffff", "preset=basic"};
        // The dark fallback belongs to classic alone: modern.general is #ffff6060 here but
        // #ff490606 in the row that asks for the dark theme.
        QTest::newRow("classic without theme is dark")
            << parse(R"({"preset":"classic"})") << "" << false << false << false << "classic" << true << 1.5
            << QStringList{"classic.general=#ffd1b155", "basic.plain_1=#fffefefe", "modern.general=#ffff6060"};
        // An explicit theme beats classic's dark fallback and turns general from #ffd1b155 into
        // #ff977c2c.
        QTest::newRow("classic light") << parse(R"({"preset":"classic","color_theme":"light"})") << "" << false << false << false
                                       << "classic" << false << 1.5 << QStringList{"classic.general=#ff977c2c"};
        // A configured theme reaches inactive presets too, as the modern colour shows.
        QTest::newRow("dark theme for all")
            << parse(R"({"preset":"basic","color_theme":"dark"})") << "" << false << true << false << "basic" << true << 1.0
            << QStringList{"basic.general=#ffff4040", "modern.general=#ff490606"};
        // The debug choice is written into the design, so "preset" itself reads modern and not the
        // configured classic. No theme is given, and modern stays light.
        QTest::newRow("debug preset over the configured one")
            << parse(R"({"preset":"classic"})") << "modern" << false << false << true << "modern" << false << 2.0
            << QStringList{"preset=modern"};
        // The size 30 arrives in basic, the active preset, while classic and modern keep their 12.
        QTest::newRow("font_styles only for the active preset")
            << parse(R"({"preset":"basic","font_styles":{"small":{"font_family":"Roboto","size":30}}})") << "" << false << true
            << false << "basic" << false << 1.0
            << QStringList{"basic.small.size=30.0", "basic.small.font_family=Roboto", "classic.small.size=12.0", "modern.small.size=12.0"};
        // Basic is active but its dark_2 stays null, and classic keeps its own colour because it
        // is not the active preset.
        QTest::newRow("color_styles dark_2 has no effect on basic")
            << parse(R"({"preset":"basic","color_styles":{"dark_2":"00ff00"}})") << "" << false << true << false << "basic" << false
            << 1.0 << QStringList{"basic.dark_2=null", "classic.dark_2=#ff686868"};
        // Six digits get full opacity: 00ff00 becomes #ff00ff00.
        QTest::newRow("color_styles dark_2 under classic")
            << parse(R"({"preset":"classic","color_styles":{"dark_2":"00ff00"}})") << "" << false << false << false << "classic"
            << true << 1.5 << QStringList{"classic.dark_2=#ff00ff00"};
        // An unknown preset takes basic's branch and divider, yet isBasic() is false and the
        // cross-preset styles are ignored: small stays 12 and general stays #ffff1e1e.
        QTest::newRow("unknown preset retro")
            << parse(R"({"preset":"retro","font_styles":{"small":{"font_family":"Roboto","size":30}},"color_styles":{"general":"00ff00"}})")
            << "" << false << false << false << "basic" << false << 1.0
            << QStringList{"basic.small.size=12.0", "basic.general=#ffff1e1e"};
        // With the default configuration switched on the configured classic is disregarded, so
        // basic is active.
        QTest::newRow("default configuration only") << parse(R"({"preset":"classic"})") << "" << true << true << false << "basic"
                                                    << false << 1.0 << QStringList{"basic.plain_1=#fffefefe"};
        // Just the slot named in the section changes; plain_1 still comes from the theme.
        QTest::newRow("section slot beats the theme")
            << parse(R"({"preset":"basic","design_config_basic":{"general":"010203"}})") << "" << false << true << false << "basic"
            << false << 1.0 << QStringList{"basic.general=#ff010203", "basic.plain_1=#fffefefe"};
        // The ru entry gives no letter spacing, so the result is null: slots are replaced as a
        // whole and not filled up from the style below.
        QTest::newRow("ru override replaces the whole slot")
            << parse(R"({"preset":"classic","design_config_classic":{"languages":{"ru":{"name":{"font_family":"Pragmatica","size":44}}}}})")
            << "" << false << false << false << "classic" << true << 1.5
            << QStringList{"classic.name.size=44.0", "classic.name.letter_spacing=null", "classic.name.font_family=Pragmatica"};
        // Two sources set the same slot, 60 from font_styles and 44 from the ru override, and 60
        // wins.
        QTest::newRow("cross-preset style beats the ru override")
            << parse(R"({"preset":"classic","font_styles":{"name":{"font_family":"Roboto","size":60}},)"
                     R"("design_config_classic":{"languages":{"ru":{"name":{"font_family":"Pragmatica","size":44}}}}})")
            << "" << false << false << false << "classic" << true << 1.5 << QStringList{"classic.name.size=60.0"};
    }
    void precedence()
    {
        QFETCH(Json, config);
        QFETCH(QString, debugPreset);
        QFETCH(bool, useDefault);
        BrandingTestEnv branding;
        auto &design = service<ServiceVarnelDesign>();
        // Set before the configuration, so the flag is already in place when the configuration
        // triggers the rebuild.
        service<ServiceVarnelDebug>().setUseDefaultConfig(useDefault);
        if (!config.is_null())
            branding.setGeneralDesign(config);
        // An empty text means no debug choice, so the configured preset stays in charge.
        if (!debugPreset.isEmpty())
            design.setDesignConfigType(debugPreset);
        QTEST(isBasic(), "basic");
        QTEST(isModern(), "modern");
        QTEST(activePreset(), "active");
        QTEST(isDark(), "dark");
        QCOMPARE(isLight(), !isDark());
        QTEST(dividerSize(), "divider");
        QFETCH(QStringList, checks);
        verifyChecks(checks);
    }

    void ruOverrideLogsItsReplacement()
    {
        BrandingTestEnv branding;
        // The basic slot is set to 40 in the section and to 44 under ru, so there is one
        // replacement with a known old and new value.
        branding.setGeneralDesign(parse(
            R"({"preset":"classic","design_config_classic":{"basic":{"font_family":"Pragmatica","size":40},)"
            R"("languages":{"ru":{"basic":{"font_family":"Pragmatica","size":44}}}}})"));
        const QStringList replacements = branding.env.logLines().filter("Замена key[");
        QCOMPARE(replacements.size(), 1);
        // Compares the end of the line, so whatever the log puts before the tag does not matter.
        QVERIFY2(replacements.first().endsWith(
                     "[ServiceVarnelDesign.createDesignConfig] Замена key[basic]     "
                     "[{size: 40.0, height: null, font_family: Pragmatica, letter_spacing: null}] -> "
                     "[{size: 44.0, height: null, font_family: Pragmatica, letter_spacing: null}]"),
                 qPrintable(replacements.first()));
        QVERIFY(branding.env.logContains("[ServiceVarnelDesign.createDesignConfig] languageCode[ru]"));
        QVERIFY(branding.env.logContains("[ServiceVarnelDesign.createDesignConfig] overrides[{basic: {size: 44.0, height: null, font_family: Pragmatica, letter_spacing: null}}]"));
        QVERIFY(branding.env.logContains("[ServiceVarnelDesign.onBuildConfigUpdate] результат {"));
        // Shows that the override reached the record views read, and not just the log.
        QCOMPARE(service<ServiceVarnelDesign>().resolvedClassic().styleBasic60().fontSize.value(), 44.0);
    }

    void debugChoicesRebuildAndAnnounce()
    {
        BrandingTestEnv branding;
        auto &design = service<ServiceVarnelDesign>();
        int events = 0;
        // Counts the posted events, while the spy below counts the Qt signal. The two differ: a
        // new build configuration raises the signal but posts no event.
        EventSubscription sub(service<ToolsEventBus>().subscribe<EventDesignUpdate>([&](const EventDesignUpdate &) { ++events; }));
        QSignalSpy changed(&design, &ServiceVarnelDesign::designConfigChanged);
        branding.setGeneralDesign(parse(R"({"preset":"classic"})"));
        QCOMPARE(events, 0); // setting a build configuration posts nothing
        QCOMPARE(changed.size(), 1);
        design.setDesignConfigType(QStringLiteral("modern"));
        QVERIFY(isModern());
        // Removing the debug choice brings back the configured classic.
        design.setDesignConfigType(std::nullopt);
        QCOMPARE(activePreset(), QStringLiteral("classic"));
        design.setDesignConfigColor(QStringLiteral("light"));
        QVERIFY(isLight());
        // The accessor carries D1B155 in its name but returns the colour in force, here the light
        // one.
        QCOMPARE(ColorConverterNullable::text(design.resolvedClassic().colorGeneralD1B155()), QStringLiteral("#ff977c2c"));
        // Three debug calls give three events. The signal count is one higher, 4, because of the
        // configuration set at the start.
        QCOMPARE(events, 3);
        QCOMPARE(changed.size(), 4);
    }

    void brandSectionReplacesTheGeneralOne()
    {
        BrandingTestEnv branding;
        branding.setGeneralDesign(parse(R"({"design_config_basic":{"plain_1":"000001","general":"654321"},"code_type":"qr"})"));
        // The brand section names just general, while the general design's section also sets
        // plain_1.
        const DesignConfig brand = DesignConfig::fromJson(parse(R"({"design_config_basic":{"general":"123456"}})"));
        const DesignConfig result = service<ServiceVarnelDesign>().createDesignConfig(brand);
        QCOMPARE(ColorConverterNullable::text(*(*result.designConfigBasic)->general), QStringLiteral("#ff123456"));
        // The value is the theme's and not 000001, so the brand's section displaces the whole
        // general section instead of being merged with it slot by slot.
        QCOMPARE(ColorConverterNullable::text(*(*result.designConfigBasic)->plain1), QStringLiteral("#fffefefe"));
        QCOMPARE(result.codeType.value(), QStringLiteral("qr")); // other keys still come from the general one
    }

    void readingErrorKeepsTheDesign()
    {
        BrandingTestEnv branding;
        branding.setGeneralDesign(parse(R"({"preset":"modern"})"));
        const QString before = service<ServiceVarnelDesign>().designConfig().toJsonString();
        // The style has a size but no font_family, and reading it throws. The preset next to it is
        // readable, so a design still on modern shows that nothing of the rejected configuration
        // was applied.
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError,
                                 branding.setGeneralDesign(parse(R"({"preset":"classic","design_config_classic":{"small":{"size":1}}})")));
        QCOMPARE(service<ServiceVarnelDesign>().designConfig().toJsonString(), before);
        QVERIFY(isModern());
    }

    void textSwitchScalesBySize()
    {
        BrandingTestEnv branding;
        auto &design = service<ServiceVarnelDesign>();
        design.setFontFactorSource([] { return 1.5; });
        // The style names a font but no size, to reach the fallback size.
        branding.setGeneralDesign(parse(R"({"preset":"basic","font_styles":{"small":{"font_family":"Roboto"}}})"));
        // The explicit return type keeps this a reference to the record's style; plain auto would
        // return a copy. Being generic, one lambda serves all three presets.
        auto small = [](const auto &r) -> const TextStyle & { return r.styleSmall12(); };
        const TextStyle sizeless = textSwitch(small, small, small);
        // A style without a size counts as 14, not as the 12 of the slot it replaced, so the
        // result is 14 * 1.5 = 21.
        QCOMPARE(sizeless.fontSize.value(), 14 * 1.5);
        QCOMPARE(sizeless.fontFamily, QStringLiteral("Roboto"));
        design.setDesignConfigType(QStringLiteral("classic"));
        const TextStyle title = textSwitch([](const DesignConfigBasic &r) -> const TextStyle & { return r.styleBig100(); },
                                           [](const DesignConfigClassic &r) -> const TextStyle & { return r.styleTitle70(); },
                                           [](const DesignConfigModern &r) -> const TextStyle & { return r.styleBig100(); });
        // The classic branch is taken: 70 * 1.5 = 105.
        QCOMPARE(title.fontSize.value(), 70 * 1.5);
        QCOMPARE(title.letterSpacing().value(), -1.4); // only the size scales
    }

    void onlyBasicAndOnlyModern()
    {
        BrandingTestEnv branding;
        auto view = [] { return QStringLiteral("view"); };
        QCOMPARE(onlyBasic(view), QStringLiteral("view"));
        // When the preset does not match, the function is not run and a default-constructed value,
        // here an empty QString, comes back.
        QCOMPARE(onlyModern(view), QString());
        branding.setGeneralDesign(parse(R"({"preset":"modern"})"));
        QCOMPARE(onlyBasic(view), QString());
        QCOMPARE(onlyModern(view), QStringLiteral("view"));
        // An unknown preset counts as basic here, although isBasic() is false for it. A view that
        // tests isBasic() therefore behaves differently from one wrapped in onlyBasic.
        branding.setGeneralDesign(parse(R"({"preset":"retro"})"));
        QCOMPARE(onlyBasic(view), QStringLiteral("view"));
    }

    void secretsAreMaskedInLoggedJson()
    {
        BrandingTestEnv branding;
        branding.setGeneralDesign(parse(R"({"app_metrica_key":"metrica-secret-1","click_house_password":"clickhouse-secret-2",)"
                                        R"("maps":{"api_key":"maps-secret-3","yandex_web_api_key":"yandex-secret-4"}})"));
        const QString log = branding.env.logText();
        // The key stays in the logged JSON and just its value is replaced.
        QVERIFY(log.contains("\"app_metrica_key\":\"*****\""));
        // The maps keys are nested one level down, so masking has to reach inner objects as well.
        // The message names the value that was found.
        for (const char *secret : {"metrica-secret-1", "clickhouse-secret-2", "maps-secret-3", "yandex-secret-4"})
            QVERIFY2(!log.contains(secret), secret);
        // The design itself keeps the values.
        QCOMPARE(service<ServiceVarnelDesign>().designConfig().maps->apiKey, QStringLiteral("maps-secret-3"));
    }

    void mergeMaps_data()
    {
        QTest::addColumn<Json>("maps");
        QTest::addColumn<Json>("merged");
        // Earlier maps win: a stays 1, and b is taken from the second map because the first has
        // none.
        QTest::newRow("first wins") << parse(R"([{"a":1},{"a":2,"b":3}])") << parse(R"({"a":1,"b":3})");
        // s keeps {"x":1} as a whole and y is dropped, while t is added even though it is empty.
        QTest::newRow("shallow: nested objects are not merged")
            << parse(R"([{"s":{"x":1}},{"s":{"y":2},"t":{}}])") << parse(R"({"s":{"x":1},"t":{}})");
        QTest::newRow("empty maps in between") << parse(R"([{},{"p":"basic"},{}])") << parse(R"({"p":"basic"})");
    }
    void mergeMaps()
    {
        QFETCH(Json, maps);
        QFETCH(Json, merged);
        std::vector<Json> list(maps.begin(), maps.end());
        QCOMPARE(ServiceVarnelDesign::_mergeMaps(list).dump(), merged.dump());
    }

    void defaultDesignConfigForm()
    {
        // The whole text is compared, so a key added to the defaults, such as a colour theme,
        // would also fail here.
        QCOMPARE(ServiceVarnelDesign::defaultDesignConfig().toJsonString(),
                 QStringLiteral(R"({"design_config_basic":{},"design_config_classic":{},"design_config_modern":{},"preset":"basic"})"));
    }

    void getColorThemeFollowsThePresetWithoutATheme()
    {
        BrandingTestEnv branding;
        // No configuration is set yet, which gives light.
        QVERIFY(getColorTheme() == ColorTheme::light);
        branding.setGeneralDesign(parse(R"({"preset":"classic"})"));
        // Classic without a theme answers dark, in step with isDark(); the explicit theme below
        // overrides that.
        QVERIFY(getColorTheme() == ColorTheme::dark);
        branding.setGeneralDesign(parse(R"({"preset":"classic","color_theme":"light"})"));
        QVERIFY(getColorTheme() == ColorTheme::light);
    }
};

QTEST_GUILESS_MAIN(TestServiceVarnelDesign)
#include "test_service_varnel_design.moc"
