/*
 * Checks how the branding models are read from JSON and written back, from single converters for
 * colours, numbers and text styles up to whole design and build configurations. Three outcomes are
 * kept apart throughout: a value, no value, and a JsonDecodeError that carries the path to the
 * offending key. The table-driven tests pair an input with its expected reading and often with its
 * expected written form. The round-trip test joins them by sending a large fixture through reading
 * and writing twice.
 */
#include <QtTest>

#include <QFile>

#include "branding/models/build_config.h"
#include "branding/models/design_config.h"

namespace {
Json parse(const char *text) { return Json::parse(text); }

// Loads the fixture that fills many kinds of key. DALVI_TEST_DATA must be a string literal set by
// the build, because it is joined to the file name at compile time.
Json richBuildConfig()
{
    QFile file(QStringLiteral(DALVI_TEST_DATA "/rich_build_config.json"));
    // QVERIFY cannot be used here, since it returns without a value and this function must return
    // one. A missing fixture therefore ends the whole test program.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture rich_build_config.json");
    return Json::parse(file.readAll().toStdString());
}
} // namespace

#include "support/json_test_type.h"

class TestDesignConfig : public QObject {
    Q_OBJECT
private slots:
    void colourTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<quint32>("argb");
        QTest::addColumn<QString>("written");
        // Six digits carry no alpha, so ff is put in front: FF0000 becomes ffff0000. The written
        // form has eight digits, which makes the alpha visible.
        QTest::newRow("#FF0000 opaque red") << "#FF0000" << true << 0xffff0000u << "#ffff0000";
        QTest::newRow("FF0000 without #") << "FF0000" << true << 0xffff0000u << "#ffff0000";
        QTest::newRow("80FF0000 own alpha") << "80FF0000" << true << 0x80ff0000u << "#80ff0000";
        // Three digits are not widened as in CSS. The text is read as the number 0xabc and gets no
        // alpha added, so the result is 00000abc, a fully transparent colour.
        QTest::newRow("#abc taken at face value") << "#abc" << true << 0x00000abcu << "#00000abc";
        QTest::newRow("#ffffffff") << "#ffffffff" << true << 0xffffffffu << "#ffffffff";
        QTest::newRow("not hexadecimal") << "#GG0000" << false << 0u << "";
        QTest::newRow("empty") << "" << false << 0u << "";
    }
    void colourTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(quint32, argb);
        QFETCH(QString, written);
        // The conversion to std::string is needed because the JSON type does not know QString.
        const Json json = text.toStdString();
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(JsonDecodeError, ColorConverterNullable::fromJson(json, "c"));
            return;
        }
        const auto color = ColorConverterNullable::fromJson(json);
        QVERIFY(color);
        // rgba() packs the colour as alpha, red, green, blue, the same order as the numbers in the
        // table.
        QCOMPARE(color->rgba(), argb);
        QCOMPARE(ColorConverterNullable::toJson(color), Json(written.toStdString()));
    }

    // Null means "no colour" in both directions, but a number is an error even where its value
    // could pass for a colour.
    void colourNullAndWrongType()
    {
        QVERIFY(!ColorConverterNullable::fromJson(nullptr));
        QVERIFY(ColorConverterNullable::toJson(std::nullopt).is_null());
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, ColorConverterNullable::fromJson(0xff0000));
    }

    void numbers_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<double>("expected");
        QTest::newRow("integer") << Json(14) << true << 14.0;
        QTest::newRow("real") << Json(2.5) << true << 2.5;
        QTest::newRow("text") << Json("14") << true << 14.0;
        QTest::newRow("text with blanks") << Json(" 14 ") << true << 14.0;
        // Blanks are removed inside the text as well as around it, so "1 000" reads as 1000.
        QTest::newRow("1 000 with a blank") << Json("1 000") << true << 1000.0;
        QTest::newRow("garbage") << Json("abc") << false << 0.0;
        // The comma is not taken as a decimal sign, and the text is not cut at it either: the
        // result is no value rather than 1 or 1.5.
        QTest::newRow("comma decimal") << Json("1,5") << false << 0.0;
        // A boolean must not slip through as 1, though it converts to a number easily in C++.
        QTest::newRow("boolean") << Json(true) << false << 0.0;
        QTest::newRow("null") << Json(nullptr) << false << 0.0;
    }
    void numbers()
    {
        QFETCH(Json, value);
        QFETCH(bool, hasValue);
        QFETCH(double, expected);
        const auto read = DoubleNullableStringConverter::fromJson(value);
        QCOMPARE(read.has_value(), hasValue);
        // An empty optional must not be dereferenced, so the number is compared only where one is
        // expected.
        if (hasValue)
            QCOMPARE(*read, expected);
        // The same reading on a design configuration key: garbage is no value, not an error.
        const DesignConfig config = DesignConfig::fromJson(Json{{"button_border_radius", value}});
        QCOMPARE(config.buttonBorderRadius.has_value(), hasValue);
    }

    void textStyles_data()
    {
        QTest::addColumn<Json>("json");
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("spacing"); // -1: none
        QTest::addColumn<Json>("written");
        // Letter spacing is given in per cent of the font size and turned into an absolute value:
        // 12 * 4 / 100 = 0.48. Writing gives back the 4 per cent, not 0.48.
        QTest::newRow("letter spacing 4 % of 12")
            << parse(R"({"font_family":"Pragmatica","size":12,"letter_spacing":4})") << "Pragmatica" << 12.0 << 0.48
            << parse(R"({"size":12.0,"height":null,"font_family":"Pragmatica","letter_spacing":4.0})");
        // The directory and the extension are cut off, leaving the bare file name as the family.
        // The path is therefore lost when the style is written.
        QTest::newRow("family as an asset path")
            << parse(R"({"font_family":"assets/fonts/Pragmatica-Regular.otf","size":20})") << "Pragmatica-Regular" << 20.0 << -1.0
            << parse(R"({"size":20.0,"height":null,"font_family":"Pragmatica-Regular","letter_spacing":null})");
        QTest::newRow("family as a backend path")
            << parse(R"({"font_family":"fonts/Helsa Display.ttf","size":"50","height":1.0})") << "Helsa Display" << 50.0 << -1.0
            << parse(R"({"size":50.0,"height":1.0,"font_family":"Helsa Display","letter_spacing":null})");
        // Text numbers are accepted for size, spacing and width: 14 * 3 / 100 = 0.42. The weight
        // and width keys appear in the written form only when set, unlike height, which is written
        // as null.
        QTest::newRow("axes and text numbers")
            << parse(R"({"font_family":"Pragmatica","size":" 14 ","letter_spacing":"3","weight":500,"width":"90"})") << "Pragmatica"
            << 14.0 << 0.42 << parse(R"({"size":14.0,"height":null,"font_family":"Pragmatica","letter_spacing":3.0,"weight":500.0,"width":90.0})");
        // A percentage of an unknown size gives nothing, so the spacing is dropped on reading and
        // written as null instead of 4.
        QTest::newRow("spacing without size")
            << parse(R"({"font_family":"Pragmatica","letter_spacing":4})") << "Pragmatica" << -1.0 << -1.0
            << parse(R"({"size":null,"height":null,"font_family":"Pragmatica","letter_spacing":null})");
    }
    void textStyles()
    {
        QFETCH(Json, json);
        QFETCH(QString, family);
        QFETCH(double, size);
        QFETCH(double, spacing);
        QFETCH(Json, written);
        const TextStyle style = TextStyleConverter::fromJson(json);
        QCOMPARE(style.fontFamily, family);
        QCOMPARE(style.fontFamilyFallback, QStringList{"Pragmatica"});
        // Here -1 stands for "no size", as it does for the spacing, since neither can be -1 in the
        // table's real values.
        QCOMPARE(style.fontSize.value_or(-1), size);
        // The spacing is the result of a multiplication and a division, so it is compared with a
        // tolerance and not bit by bit.
        QVERIFY(spacing < 0 ? !style.letterSpacing() : qFuzzyCompare(*style.letterSpacing(), spacing));
        // The dumps are compared as text, which also fixes the number format: 12 and 12.0 are
        // equal as JSON values but differ here.
        QCOMPARE(TextStyleConverter::toJson(style).dump(), written.dump());
        // Written and read again: the same numbers.
        QCOMPARE(TextStyleConverter::toJson(TextStyleConverter::fromJson(written)).dump(), written.dump());
    }

    // The style starts with 400 and a second "wght" entry of 700 is appended. The JSON has room
    // for one weight, and the later entry wins; an axis that was not set gets no key.
    void textStyleVariationsKeepTheLastAxisValue()
    {
        TextStyle style = TextStyle::make("Pragmatica", 12, std::nullopt, std::nullopt, 400, std::nullopt);
        style.fontVariations.append({"wght", 700});
        QCOMPARE(TextStyleConverter::toJson(style)["weight"], Json(700.0));
        QVERIFY(!TextStyleConverter::toJson(style).contains("width"));
    }

    // Each row holds one wrong value and the path the error must report. Keys are joined with dots
    // and list positions stand in brackets, counted from 0.
    void readingErrors_data()
    {
        QTest::addColumn<Json>("json");
        QTest::addColumn<QString>("path");
        QTest::newRow("number for a text") << parse(R"({"preset":5})") << "preset";
        // An empty object is not accepted in place of an empty list; the "schedule as a list" row
        // checks the opposite mix-up.
        QTest::newRow("object for a list") << parse(R"({"button_bar_settings":{}})") << "button_bar_settings";
        QTest::newRow("list of numbers for texts") << parse(R"({"service_products":[1]})") << "service_products[0]";
        QTest::newRow("onboarding text for a list") << parse(R"({"onboarding":{"a":"b"}})") << "onboarding.a";
        QTest::newRow("schedule as a list") << parse(R"({"category_schedule":[]})") << "category_schedule";
        // For a missing key the path names the key that should be there, not just the style that
        // lacks it.
        QTest::newRow("text style without family")
            << parse(R"({"design_config_basic":{"small":{"size":12}}})") << "design_config_basic.small.font_family";
        QTest::newRow("language style without family")
            << parse(R"({"design_config_classic":{"languages":{"ru":{"name":{"size":44}}}}})")
            << "design_config_classic.languages.ru.name.font_family";
        QTest::newRow("colour not hexadecimal") << parse(R"({"color_styles":{"general":"xyz"}})") << "color_styles.general";
        // The leniency of text style sizes does not extend to this key: a number in quotes is an
        // error here.
        QTest::newRow("tap bar order as text") << parse(R"({"tapbar_settings":[{"order":"2"}]})") << "tapbar_settings[0].order";
    }
    void readingErrors()
    {
        QFETCH(Json, json);
        QFETCH(QString, path);
        // A try block is used instead of the throwing macro because the path has to be read from
        // the caught exception.
        try {
            DesignConfig::fromJson(json);
            QFAIL("the reading should fail");
        } catch (const JsonDecodeError &e) {
            QCOMPARE(QString::fromStdString(e.path()), path);
        }
    }

    void lenientKeys()
    {
        const DesignConfig config = DesignConfig::fromJson(parse(R"({"color_theme":"sepia","caps":null,"maps":{"api_key":null}})"));
        QVERIFY(!config.colorTheme); // unknown theme: no value, no error
        QVERIFY(!config.caps);
        // The null api_key comes back as an empty text, and this record writes all five of its
        // keys even when they are empty.
        QCOMPARE(config.maps->toJson().dump(),
                 R"({"map_service":"","homescreen_map":"","map_style":"","api_key":"","yandex_web_api_key":""})");
        QVERIFY(DesignConfig::fromJson(parse(R"({"color_theme":"dark"})")).colorTheme == ColorTheme::dark);
        QCOMPARE(toString(ColorTheme::dark), QStringLiteral("ColorTheme.dark"));
    }

    // Upper case is the default, so only a recognised "no" switches it off: "off", 0 or false. An
    // absent key and a word like "maybe" both leave it on.
    void caps_data()
    {
        QTest::addColumn<Json>("json");
        QTest::addColumn<bool>("upper");
        QTest::newRow("absent") << parse("{}") << true;
        QTest::newRow("yes") << parse(R"({"caps":"yes"})") << true;
        QTest::newRow("TRUE") << parse(R"({"caps":"TRUE"})") << true;
        QTest::newRow("1") << parse(R"({"caps":1})") << true;
        QTest::newRow("unrecognisable counts as missing") << parse(R"({"caps":"maybe"})") << true;
        QTest::newRow("off") << parse(R"({"caps":"off"})") << false;
        QTest::newRow("0") << parse(R"({"caps":0})") << false;
        QTest::newRow("false") << parse(R"({"caps":false})") << false;
    }
    void caps()
    {
        QFETCH(Json, json);
        QFETCH(bool, upper);
        QCOMPARE(DesignConfig::fromJson(json).isDefaultUpperCase(), upper);
    }

    void presetAndShapeAreCaseSensitive()
    {
        const DesignConfig basic = DesignConfig::fromJson(parse(R"({"preset":"Basic","product_image_shape":"Rectangle"})"));
        // "Basic" with a capital letter matches no preset at all; it is not corrected to "basic".
        QVERIFY(!basic.isBasic() && !basic.isClassic() && !basic.isModern());
        // An unknown shape gives square, the same as an absent one, so a misspelt value raises no
        // error.
        QVERIFY(basic.getProductImageShape() == ProductImageShape::square);
        QVERIFY(DesignConfig::fromJson(parse(R"({"product_image_shape":"rectangle"})")).getProductImageShape()
                == ProductImageShape::rectangle);
        QVERIFY(DesignConfig().getProductImageShape() == ProductImageShape::square);
        QCOMPARE(toString(ProductImageShape::rectangle), QStringLiteral("ProductImageShape.rectangle"));
        QVERIFY(DesignConfig::fromJson(parse(R"({"preset":"modern"})")).isModern());
    }

    void copyWithReplacesOnlyTheGivenSections()
    {
        const DesignConfig source = DesignConfig::fromJson(Json{
            {"preset", "classic"}, {"design_config_basic", {{"plain_1", "#ff010101"}}}, {"design_config_classic", Json::object()}});
        auto modern = std::make_shared<const DesignConfigModernOptional>(DesignConfigModernOptional::darkDefaults());
        // The arguments stand for the basic, classic and modern sections in that order, and
        // nullopt means that the source's section is kept.
        const DesignConfig copy = source.copyWith(std::nullopt, std::nullopt, modern);
        // Comparing the addresses shows that both configurations point to the same section object,
        // so the copy is cheap and the sections must stay constant.
        QCOMPARE(copy.designConfigBasic->get(), source.designConfigBasic->get()); // shared, not copied
        QCOMPARE(copy.designConfigModern->get(), modern.get());
        QCOMPARE(copy.preset.value(), source.preset.value());
        QVERIFY(!source.designConfigModern);
    }

    void nullKeysAreNotWritten()
    {
        const DesignConfig config = DesignConfig::fromJson(parse(R"({"preset":null,"code_type":"qr","rounded_card":"x"})"));
        // The whole output is compared, so neither the null preset nor the rounded_card text may
        // leave a key behind.
        QCOMPARE(config.toJsonString(), QStringLiteral(R"({"code_type":"qr"})"));
    }

    // Every kind of key, nested records and language tables: read, written, read and written again.
    void richConfigurationRoundTrip()
    {
        const Json source = richBuildConfig();
        const BuildConfig first = BuildConfig::fromJson(source);
        const Json written = first.toJson();
        // This compares JSON values, where 12 equals 12.0. The second pass below compares dumps,
        // because by then the number format has settled.
        QCOMPARE(written, source); // every key that had a value comes back, with equal values
        const Json again = BuildConfig::fromJson(written).toJson();
        QCOMPARE(again.dump(), written.dump());
        const DesignConfig &design = first.generalConfig.designConfig;
        // 14 is the length of "DesignConfig: " including the colon and the blank.
        QCOMPARE(design.toString().left(14), QStringLiteral("DesignConfig: "));
        QVERIFY(design.isClassic());
        QCOMPARE((*design.designConfigClassic)->languages->find("ru")->find("name")->value().fontSize.value(), 44.0);
        // The entry must be found in the language table and yet hold no style: a language style
        // given as null is kept apart from one that is not listed.
        QVERIFY(!(*design.designConfigBasic)->languages->find("ru")->find("name")->has_value());
    }

    void buildConfigRecords()
    {
        // Three localizations cover an address without a final slash, one with it and none at all.
        // The results show that the slash is added once, not doubled, and that a missing address
        // becomes "/".
        const BuildConfig config = BuildConfig::fromJson(parse(
            R"({"localizations":[{"server_url":"https://a.example.invalid"},{"server_url":"https://b.example.invalid/"},{}],)"
            R"("texts_model":{"greeting":{"ru":"Привет","en":"Hello"},"plain":"Текст","noRu":{"en":"x"},"bad":{"ru":5}}})"));
        QCOMPARE(config.localizations[0].serverUrl, QStringLiteral("https://a.example.invalid/"));
        QCOMPARE(config.localizations[1].serverUrl, QStringLiteral("https://b.example.invalid/"));
        QCOMPARE(config.localizations[2].serverUrl, QStringLiteral("/"));
        QCOMPARE(config.getTranslate("greeting").value(), QStringLiteral("Привет"));
        // A plain text stands for itself, while an object is searched for its "ru" entry.
        QCOMPARE(config.getTranslate("plain").value(), QStringLiteral("Текст"));
        QVERIFY(!config.getTranslate("missing"));
        QVERIFY(!config.getTranslate("noRu"));
        // The wrong type under "bad" does not stop fromJson() above; it is noticed only when that
        // text is asked for.
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, config.getTranslate("bad"));
        // Only the thirteen texts and "config" are always written.
        const Json general = GeneralConfig().toJson();
        // 13 texts and "config" make 14 keys. An empty optional record such as firebase_config is
        // left out instead of being written as null.
        QCOMPARE(general.size(), size_t(14));
        QVERIFY(!general.contains("firebase_config"));
        QCOMPARE(config.localizations[0].copyWith("ru", std::nullopt).name, QStringLiteral("ru"));
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, BuildConfig::fromJson(parse(R"({"general_config":{"title":1}})")));
    }
};

QTEST_GUILESS_MAIN(TestDesignConfig)
#include "test_design_config.moc"
