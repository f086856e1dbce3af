// What a recommendation card shows in each preset: texts, colours, shared name size, placeholder.
#include <QGuiApplication>
#include <QTest>
#include <QFontMetricsF>
#include <QTextLayout>

#include "app/services/service_dish_images.h"
#include "branding/services/service_varnel_design.h"
#include "support/branding_test_env.h"
#include "ui/controls/cached_image_provider.h"
#include "ui/recommendation/recommendation_card_model.h"
#include "ui/controls/text_size_group.h"
#include "ui/controls/vector_image_provider.h"

namespace {
// Keeps a number and its unit, or a price and its currency sign, on one line.
const QChar nbsp(0x00A0);

// Price and weight are given as text and parsed to Decimal. Without a url the dish has no picture
// address, which is what brings up the placeholder.
Recommendation dish(const QString &name, const char *price, const char *weight, const QString &type,
                    const QString &url = QString())
{
    Recommendation r;
    r.name = name;
    r.price = Decimal::parse(price);
    r.weight = Decimal::parse(weight);
    r.weightType = type;
    r.imageUrl = url;
    return r;
}
} // namespace

// Each test sets the design it needs in the environment first and only then builds its card
// models, which are locals and so are destroyed before cleanup() drops the environment.
class TestRecommendationCard : public QObject {
    Q_OBJECT
    std::unique_ptr<BrandingTestEnv> _env;

private slots:
    // QtTest calls this before each test function and again before each data row, so every row
    // starts with a new environment.
    void init() { _env = std::make_unique<BrandingTestEnv>(); }
    // Runs after a failed test too, so the environment does not stay behind for the next one.
    void cleanup() { _env.reset(); }

    void sizeAndPriceTexts_data()
    {
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("size");
        // A weight of 0 drops the number but keeps the non-breaking space in front of the unit.
        QTest::newRow("weight 0 with g: only the unit") << "0" << "g" << QString(nbsp) + QStringLiteral("g");
        QTest::newRow("weight 0 without a unit: hidden") << "0" << "" << "";
        QTest::newRow("weight with unit") << "250" << "г" << QStringLiteral("250") + nbsp + QStringLiteral("г");
        QTest::newRow("grouped weight") << "1500" << "мл" << QStringLiteral("1 500") + nbsp + QStringLiteral("мл");
        // A fraction is filled up to two decimals, 0.5 to "0.50", while the whole 250 above gets
        // none.
        QTest::newRow("weight without unit") << "0.5" << "" << "0.50";
    }
    void sizeAndPriceTexts()
    {
        QFETCH(QString, weight);
        QFETCH(QString, type);
        QFETCH(QString, size);
        RecommendationCardModel card;
        // The bytes from toUtf8() live until the end of this statement, long enough for dish() to
        // parse them.
        card.setRecommendation(dish(QStringLiteral("Суп"), "1500", weight.toUtf8().constData(), type));
        QCOMPARE(card.sizeText(), size);
        QCOMPARE(card.sizeVisible(), !size.isEmpty());
        // The gap belongs to the size text: 5 when there is one, 0 when it is hidden, so no empty
        // space remains.
        QCOMPARE(card.sizeGap(), size.isEmpty() ? 0.0 : 5.0);
        QCOMPARE(card.priceText(), QStringLiteral("1 500"));
        // The currency text brings its own leading non-breaking space, so the price text ends with
        // its last digit.
        QCOMPARE(card.currencyText(), QString(nbsp) + QStringLiteral("₽"));
    }

    void pricesInNamesNeverBreak()
    {
        // The card's name text, upper-cased or not as the design says.
        RecommendationCardModel card;
        // Two prices in one name, one grouped and one not, to show that each of them is joined to
        // its sign.
        card.setRecommendation(dish(QStringLiteral("Сет за 1 500 ₽ и морс 300 ₽"), "1500", "0", QString()));
        const QString prepared = card.nameText();
        // Both sides are upper-cased, so the check holds whichever case the design asks for. The
        // blanks around the words stay ordinary, and the name can still wrap there.
        QCOMPARE(prepared.toUpper(), (QStringLiteral("Сет за 1") + nbsp + QStringLiteral("500") + nbsp + QStringLiteral("₽ и морс 300") + nbsp
                     + QStringLiteral("₽")).toUpper());
        // Whichever width the box has, "1 500 ₽" moves to the next line whole.
        QFont font(QStringLiteral("Roboto"));
        font.setPixelSize(12);
        for (int width : {50, 70, 90, 110, 130, 150}) {
            QTextLayout layout(prepared, font);
            QTextOption option;
            // This mode may also split inside a word when a line is too narrow, so the price has
            // to fit whole even at 50 pixels.
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            // Position of the "1". The price takes seven characters: 1, space, 5, 0, 0, space, ₽,
            // so the sign stands at offset 6, which is used below.
            const int at = int(prepared.indexOf(QStringLiteral("1") + nbsp + QStringLiteral("500")));
            int lineOfStart = -1, lineOfEnd = -1;
            for (int n = 0;; ++n) {
                // Returns an invalid line once the text is used up, which ends the loop.
                QTextLine line = layout.createLine();
                if (!line.isValid())
                    break;
                // The width has to be set before the start and length are read, because setting it
                // is what fills the line with text.
                line.setLineWidth(width);
                if (at >= line.textStart() && at < line.textStart() + line.textLength())
                    lineOfStart = n;
                if (at + 6 >= line.textStart() && at + 6 < line.textStart() + line.textLength())
                    lineOfEnd = n;
            }
            layout.endLayout();
            // The first and last characters of the price must have landed on the same line.
            QCOMPARE(lineOfStart, lineOfEnd);
        }
    }

    void namesInOneGroupShareOneSize()
    {
        // Declared before the cards, so it is destroyed after them and their pointers to it stay
        // valid.
        TextSizeGroup group;
        RecommendationCardModel shortName, longName;
        shortName.setRecommendation(dish(QStringLiteral("Суп"), "100", "0", QString()));
        longName.setRecommendation(dish(QStringLiteral("Большой сливочный суп с лесными грибами, гренками и зеленью"), "100", "0", QString()));
        // Both cards get the same box, so a difference in fitted size can only come from the
        // length of the name.
        for (RecommendationCardModel *card : {&shortName, &longName}) {
            card->setSizeGroup(&group);
            card->setCardWidth(176);
            card->setNameWidth(144);
            card->setNameHeight(28);
        }
        // fittedNameSize() is what the card's own name would allow; the short name fits at the
        // full 12.
        QCOMPARE(shortName.fittedNameSize(), 12.0);
        QVERIFY(longName.fittedNameSize() < 12.0);
        // 10 is the lower limit: a long name is not shrunk below it.
        QVERIFY(longName.fittedNameSize() >= 10.0);
        // The font actually used is the group's, so the short name is drawn at the long one's
        // smaller size.
        QCOMPARE(shortName.nameFont().pixelSize(), longName.nameFont().pixelSize());
        QCOMPARE(group.size(), longName.fittedNameSize());
        // A card that goes away no longer holds the others down.
        longName.setSizeGroup(nullptr);
        QCOMPARE(shortName.nameFont().pixelSize(), 12);
    }

    // The name as drawn: the lines the box holds, the last one cut with "…" when the rest does not fit.
    void nameCutToTheLinesOfTheBox_data()
    {
        // lines is the expected number of drawn lines, and cut says whether the last one ends with
        // the ellipsis.
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("cut");
        QTest::newRow("fits on one line") << "ТОМ ЯМ" << 200.0 << 2 << 1 << false;
        QTest::newRow("two lines, both shown") << "ТОМ ЯМ С КРЕВЕТКАМИ" << 80.0 << 2 << 2 << false;
        // Same name and width as the row above; one line less is what causes the cut.
        QTest::newRow("room for one line: cut with the ellipsis") << "ТОМ ЯМ С КРЕВЕТКАМИ" << 80.0 << 1 << 1 << true;
        QTest::newRow("three lines into two") << "ПАСТА КАРБОНАРА С БЕКОНОМ И ПАРМЕЗАНОМ" << 90.0 << 2 << 2 << true;
        // With no blank to wrap at, the word itself has to be split between the lines.
        QTest::newRow("one long word") << "ЖАРЕННОЕНАУГЛЯХМЯСОСОВОЩАМИ" << 60.0 << 2 << 2 << true;
    }
    void nameCutToTheLinesOfTheBox()
    {
        QFETCH(QString, name);
        QFETCH(double, width);
        QFETCH(int, maxLines);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        QFont font(QStringLiteral("Roboto Condensed"));
        font.setPixelSize(12);
        const QString shown = RecommendationCardModel::cutToLines(name, font, width, maxLines);
        // The line breaks are part of the returned text, so the drawn lines can be counted and
        // measured one by one.
        const QStringList drawn = shown.split(QLatin1Char('\n'));
        QCOMPARE(drawn.size(), lines);
        QCOMPARE(drawn.last().endsWith(QChar(0x2026)), cut);
        const QFontMetricsF metrics(font);
        // Half a pixel is allowed for rounding in the text measurement.
        for (const QString &line : drawn)
            QVERIFY2(metrics.horizontalAdvance(line) <= width + 0.5, qPrintable(line));
        // Uncut names wrap at blanks, so joining the lines with blanks gives the name back. For a
        // cut name the ellipsis is chopped off and just the first piece is compared, because
        // joining also puts a blank where a long word was split.
        if (!cut)
            QCOMPARE(drawn.join(QLatin1Char(' ')), name);
        else // what is drawn is the name's beginning
            QVERIFY(name.startsWith(drawn.join(QLatin1Char(' ')).chopped(1).trimmed().section(QLatin1Char(' '), 0, 0)));
    }

    // Colours are written as 0xAARRGGBB, here with full opacity.
    void coloursPerPreset_data()
    {
        QTest::addColumn<QString>("design"); // JSON of the design configuration
        QTest::addColumn<QRgb>("background");
        QTest::addColumn<QRgb>("price");
        QTest::addColumn<QRgb>("currency");
        QTest::addColumn<QRgb>("name");
        QTest::newRow("basic light") << R"({"preset":"basic","color_theme":"light"})" << 0xFFFEFEFEu << 0xFFFF1E1Eu << 0xFF606060u << 0xFF101010u;
        QTest::newRow("basic dark") << R"({"preset":"basic","color_theme":"dark"})" << 0xFF000000u << 0xFFFF4040u << 0xFF606060u << 0xFFF8F8F8u;
        // A configured price colour changes the price alone; the other three columns equal those
        // of "basic light".
        QTest::newRow("basic with its own price colour")
            << R"({"preset":"basic","color_theme":"light","product_list_price_text_color":"#FF00AA00"})" << 0xFFFEFEFEu << 0xFF00AA00u
            << 0xFF606060u << 0xFF101010u;
        // When the background follows the picture, the configured price colour is ignored: price
        // and currency both take the name's colour.
        QTest::newRow("basic over picture colours")
            << R"({"preset":"basic","color_theme":"light","background_dish":"color_left","product_list_price_text_color":"#FF00AA00"})"
            << 0xFFFEFEFEu << 0xFF101010u << 0xFF101010u << 0xFF101010u;
        QTest::newRow("classic dark") << R"({"preset":"classic","color_theme":"dark"})" << 0xFF000000u << 0xFFD1B155u << 0xFF808080u << 0xFFD8D8D8u;
        QTest::newRow("classic light") << R"({"preset":"classic","color_theme":"light"})" << 0xFFFFFFFFu << 0xFF977C2Cu << 0xFF808080u << 0xFF303030u;
        QTest::newRow("modern light") << R"({"preset":"modern","color_theme":"light"})" << 0xFF000000u << 0xFFFFDC60u << 0xFFD0D0D0u << 0xFFF0F0F0u;
        // Modern's dark theme has a white card: name, price and currency stay readable on it.
        QTest::newRow("modern dark") << R"({"preset":"modern","color_theme":"dark"})" << 0xFFFFFFFFu << 0xFFCB552Au << 0xFF202020u << 0xFF202020u;
        // A colour value replaces the card's background but leaves the text colours of "modern
        // light".
        QTest::newRow("modern tinted by a colour value")
            << R"({"preset":"modern","color_theme":"light","background_dish":"#FF112233"})" << 0xFF112233u << 0xFFFFDC60u << 0xFFD0D0D0u
            << 0xFFF0F0F0u;
    }
    void coloursPerPreset()
    {
        QFETCH(QString, design);
        QFETCH(QRgb, background);
        QFETCH(QRgb, price);
        QFETCH(QRgb, currency);
        QFETCH(QRgb, name);
        // Registered before the card is made; being lazy, the service is created when first asked
        // for.
        _env->env.reg().registerLazySingleton<ServiceDishImages>([] { return std::make_shared<ServiceDishImages>(); });
        _env->setGeneralDesign(Json::parse(design.toStdString()));
        RecommendationCardModel card;
        // Has a picture address, so the background modes that depend on the picture have one to
        // work with.
        card.setRecommendation(dish(QStringLiteral("Суп"), "100", "0", QString(), QStringLiteral("https://cdn.example/soup.png")));
        QCOMPARE(card.backgroundColor().rgba(), background);
        QCOMPARE(card.priceColor().rgba(), price);
        QCOMPARE(card.currencyColor().rgba(), currency);
        // Drawn as one text: the price in its colour, then the currency in its own.
        const QString styled = card.priceStyledText();
        const qsizetype at = styled.indexOf(QColor::fromRgba(price).name(QColor::HexArgb));
        QVERIFY(at >= 0);
        // The search starts after the price's match. In the row over picture colours both are
        // 0xFF101010, and without the + 1 the price's own colour would be found again.
        QVERIFY(styled.indexOf(QColor::fromRgba(currency).name(QColor::HexArgb), at + 1) > at);
        // The styled text is markup, so the price is looked for in its escaped form.
        QVERIFY(styled.contains(card.priceText().toHtmlEscaped()));
        QCOMPARE(card.nameColor().rgba(), name);
    }

    void frame_data()
    {
        QTest::addColumn<bool>("single");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("padding");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("picture");
        // Twice the grid card's width gives twice its picture height, 270 against 135. The ratio
        // is not taken from the 352, though: it is 427/548, about 0.779, against 176/225, about
        // 0.782, in the grid.
        QTest::newRow("single") << true << 352.0 << 427.0 / 548.0 << 40.0 << 14.0 << 270.0;
        QTest::newRow("in a grid") << false << 176.0 << 176.0 / 225.0 << 16.0 << 0.0 << 135.0;
    }
    void frame()
    {
        QFETCH(bool, single);
        QFETCH(double, width);
        QFETCH(double, ratio);
        QFETCH(double, padding);
        QFETCH(double, bottom);
        QFETCH(double, picture);
        RecommendationCardModel card;
        card.setSingle(single);
        card.setCardWidth(width);
        QCOMPARE(card.aspectRatio(), ratio);
        QCOMPARE(card.padding(), padding);
        // Doubles are compared by relative difference, which leaves no tolerance around 0, so the
        // grid's gap has to be exactly 0.
        QCOMPARE(card.bottomGap(), bottom);
        QCOMPARE(card.pictureHeight(), picture);
        QCOMPARE(card.radius(), 15.0);
    }

    void placeholder_data()
    {
        QTest::addColumn<QString>("value"); // null: absent
        QTest::addColumn<bool>("debug");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("fills");
        QTest::newRow("absent: the dish stub") << QString() << false << "qrc:/assets/images/dish_stub.svg" << false;
        // Only the last segment, plate.png, is kept and looked up among the built-in images; the
        // host and folders are dropped.
        QTest::newRow("set: the asset of its last segment")
            << "https://cdn.example/img/plate.png" << false << "qrc:/assets/images/plate.png" << true;
        // From the debug configuration's host: a vector picture drawn at the card's size, a raster one cached.
        QTest::newRow("debug configuration: vector from its host")
            << "/img/plate.svg" << true << VectorImageProvider::source(QStringLiteral("https://dev.example/img/plate.svg")) << true;
        // The upper-case ending is deliberate: anything but the vector ending goes to the cached
        // provider, with the address's case kept.
        QTest::newRow("debug configuration: raster from its host")
            << "/img/plate.PNG" << true
            << CachedImageProvider::source(CachedImageProvider::cachedName, QStringLiteral("https://dev.example/img/plate.PNG")) << true;
    }
    void placeholder()
    {
        QFETCH(QString, value);
        QFETCH(bool, debug);
        QFETCH(QString, source);
        QFETCH(bool, fills);
        Json design = Json::object();
        // A null text means that the key is left out of the design altogether, which differs from
        // an empty value.
        if (!value.isNull())
            design["dish_placeholder"] = value.toStdString();
        _env->setGeneralDesign(design);
        if (debug) {
            service<ServiceVarnelBuildConfig>().isDebugBuildConfig = true;
            // Only the scheme and host are used: port 8443 and the path do not appear in the
            // expected sources.
            service<ServiceVarnelBuildConfig>().debugUrl = QStringLiteral("https://dev.example:8443/api/v01/config-app/7/");
        }
        RecommendationCardModel card;
        card.setRecommendation(dish(QStringLiteral("Суп"), "100", "0", QString()));
        QVERIFY(card.showPlaceholder()); // no address: the placeholder at once
        QCOMPARE(card.imageSource(), QString());
        QCOMPARE(card.placeholderSource(), source);
        // The dish stub keeps its own size in the card, while a configured placeholder fills the
        // picture area.
        QCOMPARE(card.placeholderFills(), fills);
        card.setRecommendation(dish(QStringLiteral("Суп"), "100", "0", QString(), QStringLiteral("https://cdn.example/a.png")));
        // An address is enough to hide the placeholder at first, before any picture has been
        // loaded.
        QVERIFY(!card.showPlaceholder());
        QCOMPARE(CachedImageProvider::addressOf(card.imageSource().section(QLatin1Char('/'), 3)), QStringLiteral("https://cdn.example/a.png"));
    }
};

// Fonts and text layouts need a GUI application, which this macro creates before the tests run.
QTEST_MAIN(TestRecommendationCard)
#include "test_recommendation_card.moc"
