/*
 * Checks the colours and text styles of the basic, classic and modern presets and the way partial
 * sections are laid over them. The Optional records hold slots that may be unset; fromOptional()
 * turns such a record into a full one by taking each unset slot from a base record. Most tests
 * build a section, resolve or override it, and compare single slots or the whole written JSON.
 * Language tables are the exception to the filling of gaps and have tests of their own.
 */
#include <QtTest>
#include "support/json_test_type.h"

#include "branding/models/design_config.h"

namespace {
// Gives the eight-digit text with alpha, so a failed comparison shows a readable colour.
QString hex(const QColor &c) { return ColorConverterNullable::text(c); }
} // namespace

class TestDesignPresets : public QObject {
    Q_OBJECT
private slots:
    // One row per theme: a slot whose light, dark and own values all differ, and a shared one.
    void themeDefaults_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("basicPlain1");
        QTest::addColumn<QString>("basicGeneral");
        QTest::addColumn<QString>("classicGeneral");
        QTest::addColumn<QString>("classicProcess");
        QTest::addColumn<QString>("modernProcess");
        QTest::addColumn<QString>("modernGreen");
        // Read the rows downwards: the general basic colour is shared by light and own, the
        // general classic colour by dark and own, and the modern green by all three. Only slots
        // with three different values can expose a mix-up of any two sets.
        QTest::newRow("light") << "light" << "#fffefefe" << "#ffff1e1e" << "#ff977c2c" << "#ffcd9800" << "#ffd8b845" << "#ff00740c";
        QTest::newRow("dark") << "dark" << "#ff000000" << "#ffff4040" << "#ffd1b155" << "#ffffdc60" << "#ffab900a" << "#ff00740c";
        QTest::newRow("own") << "own" << "#ffffffff" << "#ffff1e1e" << "#ffd1b155" << "#ffffdc60" << "#ff5f4e11" << "#ff00740c";
    }
    void themeDefaults()
    {
        QFETCH(QString, theme);
        // Any theme text other than "light" and "dark" selects the own set.
        const PresetDefaults which = theme == "light" ? PresetDefaults::light : theme == "dark" ? PresetDefaults::dark : PresetDefaults::own;
        const auto basic = DesignConfigBasicOptional::defaults(which);
        const auto classic = DesignConfigClassicOptional::defaults(which);
        const auto modern = DesignConfigModernOptional::defaults(which);
        QTEST(hex(*basic.plain1), "basicPlain1");
        QTEST(hex(*basic.general), "basicGeneral");
        QTEST(hex(*classic.general), "classicGeneral");
        QTEST(hex(*classic.process), "classicProcess");
        QTEST(hex(*modern.process), "modernProcess");
        QTEST(hex(*modern.green), "modernGreen");
        // The defaults bring no language styles; these can come only from a configuration.
        QVERIFY(!basic.languages && !classic.languages);
        // The named constructors give the same sets.
        if (which == PresetDefaults::light)
            QCOMPARE(DesignConfigClassicOptional::lightDefaults().toJsonString(), classic.toJsonString());
        if (which == PresetDefaults::dark)
            QCOMPARE(DesignConfigModernOptional::darkDefaults().toJsonString(), modern.toJsonString());
    }

    void resolvedRecordsFromNothing()
    {
        const DesignConfigBasic basic;
        QCOMPARE(hex(basic.colorPlainFFFFFF()), QStringLiteral("#ffffffff"));
        QCOMPARE(hex(basic.colorHint()), QStringLiteral("#fffff1dc"));
        // The height is a factor of the font size, not a length: 17 / 14 is about 1.214.
        QCOMPARE(basic.styleSmall14().height.value(), 17.0 / 14);
        QCOMPARE(basic.styleSmall14().letterSpacing().value(), 0.24);
        QCOMPARE(basic.styleSmall14().fontFamilyFallback, QStringList{"Pragmatica"});
        const DesignConfigClassic classic;
        QCOMPARE(classic.styleBasic60().fontSize.value(), 50.0); // named for 60, sized 50
        QCOMPARE(classic.styleName50().fontFamily, QStringLiteral("Helsa Display"));
        // Unset axes must stay without a value instead of being filled with a usual weight or
        // width.
        QVERIFY(!classic.styleName50().weight() && !classic.styleBig110().width());
        QCOMPARE(classic.styleTitle70().weight().value(), 400.0);
        const DesignConfigModern modern;
        QVERIFY(!modern.styleName42().letterSpacing());
        QCOMPARE(modern.styleBig100().width().value(), 55.0);
        QVERIFY(basic.languageTable().empty());
    }

    void classicDarkEqualsClassicOwn()
    {
        // The own values serve as the base here, so any dark slot that was set to a different
        // value would show up in the comparison.
        const DesignConfigClassic resolved =
            DesignConfigClassic::fromOptional(DesignConfigClassicOptional::darkDefaults(), DesignConfigClassic());
        QCOMPARE(resolved.toJsonString(), DesignConfigClassic().toJsonString());
    }

    void sectionResolvesOverTheLightDefaults()
    {
        // Only one slot is set, so every other colour has to come from the base.
        const auto section = DesignConfigBasicOptional::fromJson(Json{{"general", "#00ff00"}});
        // The light set is itself resolved first, over the own values, because fromOptional()
        // needs a full record as its base.
        const DesignConfigBasic light = DesignConfigBasic::fromOptional(DesignConfigBasicOptional::lightDefaults(), DesignConfigBasic());
        const DesignConfigBasic resolved = DesignConfigBasic::fromOptional(section, light);
        // The light value fefefe proves that the gap was filled from the light base; the own
        // default would give ffffffff. The general colour 00ff00 comes from the section and gains
        // the alpha ff.
        QCOMPARE(hex(resolved.colorPlainFFFFFF()), QStringLiteral("#fffefefe"));
        QCOMPARE(hex(resolved.colorGeneralFF1E1E()), QStringLiteral("#ff00ff00"));
    }

    void languagesComeFromTheSectionNeverTheBase()
    {
        const Json ru = Json{{"ru", {{"name", {{"font_family", "Pragmatica"}, {"size", 44}}}}}};
        const auto withLanguages = DesignConfigClassicOptional::fromJson(Json{{"languages", ru}});
        const DesignConfigClassic base = DesignConfigClassic::fromOptional(withLanguages, DesignConfigClassic());
        QCOMPARE(base.languageTable().size(), size_t(1));
        // An empty section takes its colours and styles from the base but not the base's
        // languages, so the one entry counted above must be gone.
        const DesignConfigClassic over = DesignConfigClassic::fromOptional(DesignConfigClassicOptional(), base);
        QVERIFY(over.languageTable().empty());
    }

    void crossPresetColourOverride_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("changes");
        QTest::newRow("basic has no dark_2") << "basic" << false;
        QTest::newRow("classic has dark_2") << "classic" << true;
        QTest::newRow("modern has no dark_2") << "modern" << false;
    }
    void crossPresetColourOverride()
    {
        QFETCH(QString, preset);
        QFETCH(bool, changes);
        // The same override is applied to all three presets, and a preset without such a slot must
        // ignore it silently.
        const auto styles = ColorStyles::fromJson(Json{{"dark_2", "#ff00ff00"}});
        QString before, after;
        if (preset == "basic") {
            const auto s = DesignConfigBasicOptional::lightDefaults();
            before = s.toJsonString();
            after = s.copyWithColorStyle(styles).toJsonString();
        } else if (preset == "classic") {
            const auto s = DesignConfigClassicOptional::darkDefaults();
            before = s.toJsonString();
            after = s.copyWithColorStyle(styles).toJsonString();
            // A changed text alone would not show which slot was touched, so the classic branch
            // also checks the colour itself.
            QCOMPARE(hex(*s.copyWithColorStyle(styles).dark2), QStringLiteral("#ff00ff00"));
        } else {
            const auto s = DesignConfigModernOptional::lightDefaults();
            before = s.toJsonString();
            after = s.copyWithColorStyle(styles).toJsonString();
        }
        QCOMPARE(before != after, changes);
    }

    void titleFontReachesOnlyClassic()
    {
        // Only classic has a title slot; in the other two the style must vanish without a trace in
        // the JSON.
        const auto fonts = FontStyles::fromJson(Json{{"title", {{"font_family", "Roboto"}, {"size", 80}}}});
        const auto basic = DesignConfigBasicOptional::lightDefaults();
        const auto modern = DesignConfigModernOptional::lightDefaults();
        const auto classic = DesignConfigClassicOptional::darkDefaults();
        QCOMPARE(basic.copyWithFontStyle(fonts).toJsonString(), basic.toJsonString());
        QCOMPARE(modern.copyWithFontStyle(fonts).toJsonString(), modern.toJsonString());
        QCOMPARE(classic.copyWithFontStyle(fonts).title->fontSize.value(), 80.0);
        // No colour styles at all is a valid argument and leaves the section as it was.
        QCOMPARE(classic.copyWithColorStyle(std::nullopt).toJsonString(), classic.toJsonString());
    }

    void nullLanguageStyleRoundTrips()
    {
        const Json json = Json{{"languages", {{"ru", {{"name", nullptr}}}}}};
        const auto section = DesignConfigBasicOptional::fromJson(json);
        // The name is present in the table but carries no style. Dropping it on reading would lose
        // the null, and the written text would no longer match.
        QVERIFY(!section.languages->find("ru")->find("name")->has_value());
        QCOMPARE(section.toJson().dump(), json.dump());
    }

    void resolvedJsonHasEverySlot_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<int>("slotCount");
        // The counts leave out the language table: 7 + 17 = 24 slots here, and the test adds 1 for
        // "languages", so 25 keys are expected. A new slot in a preset has to be counted here too.
        QTest::newRow("basic: 7 styles, 17 colours") << "basic" << 24;
        QTest::newRow("classic: 7 styles, 14 colours") << "classic" << 21;
        QTest::newRow("modern: 6 styles, 13 colours") << "modern" << 19;
    }
    void resolvedJsonHasEverySlot()
    {
        QFETCH(QString, preset);
        QFETCH(int, slotCount);
        const Json json = preset == "basic" ? DesignConfigBasic().toJson()
            : preset == "classic"           ? DesignConfigClassic().toJson()
                                            : DesignConfigModern().toJson();
        QCOMPARE(int(json.size()), slotCount + 1); // and "languages"
        // A resolved record has no gaps, so a null under any key, "languages" included, is a
        // failure; the message names the key.
        for (auto it = json.begin(); it != json.end(); ++it)
            QVERIFY2(!it->is_null(), it.key().c_str());
        // The slot is written in per cent of the font size, and this holds for all three presets.
        QCOMPARE(json["small"]["letter_spacing"], Json(4.0));
        // Read back it is a plain section whose every slot is set.
        QCOMPARE(DesignConfigBasicOptional::fromJson(DesignConfigBasic().toJson()).toJsonString(), DesignConfigBasic().toJsonString());
    }
};

QTEST_GUILESS_MAIN(TestDesignPresets)
#include "test_design_presets.moc"
