/*
 * Checks how LoyaltyCardsModel turns the loyalty part of the app context and the active design
 * into two cards, one for a known client and one for an anonymous guest. Each test builds a
 * CardsRig, which registers the services and sets the design, then creates the model, feeds it a
 * context as JSON and compares the getters. The data tables pair that JSON with the expected
 * visibility, texts, sizes and image sources. Expected colours are read from the design service
 * itself, so the checks hold for several presets and themes.
 */
#include <QSignalSpy>
#include <QtTest>

#include "app/services/service_app_context.h"
#include "app/services/service_display_scale.h"
#include "branding/services/service_varnel_build_config.h"
#include "branding/services/service_varnel_design.h"
#include "support/branding_test_env.h"
#include "support/tools/tools_event_bus.h"
#include "ui/design/view_look.h"
#include "ui/loyalty/loyalty_cards_model.h"
#include "ui/controls/vector_image_provider.h"

using ViewLook::contrastRatio;
using ViewLook::minimumContrast;
using ViewLook::readableOn;

namespace {
// Holds the services the model works with. Tests declare it before the model, so the model is
// destroyed first, while the services still exist.
struct CardsRig {
    // With no arguments the design is the plain basic preset. The settings go on to the branding
    // environment; the avatar test uses them to set the debug host.
    explicit CardsRig(const Json &design = Json{{"preset", "basic"}}, BuildConfigSettings settings = {})
        : branding(settings)
    {
        branding.env.reg().registerLazySingleton<ToolsEventBus>([] { return std::make_shared<ToolsEventBus>(); });
        branding.env.reg().registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(); });
        branding.setGeneralDesign(design);
    }
    // Takes the whole context as JSON text, so a test spells out the order, client and loyalty
    // parts just as it needs them.
    void setContext(const char *json) { service<ServiceAppContext>().setContext(AppContext::fromJson(Json::parse(json))); }
    BrandingTestEnv branding;
};

// Wraps a loyalty object and a client object into a full context. For example, "{}" alone gives an
// order with the client Анна and an empty loyalty part.
const char *withClient(const char *loyalty, const char *client = R"({"name": "Анна"})")
{
    // Static, so the returned pointer outlives the call. The next call overwrites the text, so a
    // caller must use or copy the result before calling again.
    static std::string text;
    text = std::string(R"({"order": {"client": )") + client + R"(, "loyalty": )" + loyalty + "}}";
    return text.c_str();
}
} // namespace

class TestLoyaltyCards : public QObject {
    Q_OBJECT
private slots:
    // Height follows the message: rows with a message expect 416, visible rows without one 200,
    // and the hidden card 0. Points show just in the rows that set bonusEarnEnabled.
    void clientCard_data()
    {
        QTest::addColumn<QString>("loyalty");
        QTest::addColumn<bool>("withClient");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("points");
        QTest::addColumn<QString>("message");
        const QString rec = R"({"name": "Суп"})";
        const QString promo = R"({"name": "Акция", "imageUrl": "https://img/1.png"})";
        QTest::newRow("greeting message") << R"({"clientGreetingMessage": "Рады видеть", "bonusEarnEnabled": true})" << true << true
                                          << 416.0 << true << "РАДЫ ВИДЕТЬ";
        QTest::newRow("recommendations, no promotions")
            << QString(R"({"recommendations": [%1], "bonusEarnEnabled": true})").arg(rec) << true << true << 416.0 << true
            << "РЕКОМЕНДУЕМ\nПОПРОБОВАТЬ";
        // A promotion silences the recommendation text, and with no greeting to show instead the
        // card stays low.
        QTest::newRow("recommendations and a promotion")
            << QString(R"({"recommendations": [%1], "promotions": [%2]})").arg(rec, promo) << true << true << 200.0 << false << "";
        // With both present and no promotions, the recommendation text is shown and the greeting
        // message is dropped.
        QTest::newRow("recommendations win over the message")
            << QString(R"({"recommendations": [%1], "clientGreetingMessage": "Привет"})").arg(rec) << true << true << 416.0
            << false << "РЕКОМЕНДУЕМ\nПОПРОБОВАТЬ";
        // A promotion does not silence the greeting message, unlike the recommendation text.
        QTest::newRow("message with promotions") << QString(R"({"promotions": [%1], "clientGreetingMessage": "Привет"})").arg(promo)
                                                 << true << true << 416.0 << false << "ПРИВЕТ";
        QTest::newRow("nothing to say") << "{}" << true << true << 200.0 << false << "";
        // The anonymous text is ignored once there is a client, and does not raise the card.
        QTest::newRow("client beside anonymous texts") << R"({"anonymousGreetingText": "Копите баллы"})" << true << true << 200.0
                                                       << false << "";
        // A greeting message without a client must not bring up the client card.
        QTest::newRow("no client") << R"({"clientGreetingMessage": "Привет"})" << false << false << 0.0 << false << "";
    }
    void clientCard()
    {
        QFETCH(QString, loyalty);
        QFETCH(bool, withClient);
        QFETCH(bool, visible);
        QFETCH(double, height);
        QFETCH(bool, points);
        QFETCH(QString, message);
        CardsRig rig;
        // The model is created before the context arrives, so nothing it shows may be fixed at
        // construction.
        LoyaltyCardsModel cards;
        // The leading :: is needed because the fetched bool withClient hides the function of that
        // name. The result is copied into a std::string, so it no longer depends on the function's
        // static buffer.
        const std::string json = withClient ? ::withClient(loyalty.toUtf8().constData())
                                            : "{\"order\": {\"loyalty\": " + loyalty.toStdString() + "}}";
        rig.setContext(json.c_str());
        QCOMPARE(cards.clientVisible(), visible);
        // The client card takes the panel's place whenever there is a client.
        QCOMPARE(cards.panel() == QStringLiteral("client"), visible);
        QCOMPARE(cards.clientHeight(), height);
        QCOMPARE(cards.showPoints(), points);
        QCOMPARE(cards.message(), message);
        // The flag and the text must agree, or the view would reserve room for an empty message or
        // hide a real one.
        QCOMPARE(cards.showMessage(), !message.isEmpty());
        if (visible) {
            QCOMPARE(cards.greeting(), QStringLiteral("Привет,")); // never upper-cased
            // The JSON says "Анна": names are upper-cased unless the design turns caps off. The
            // points label in the next check keeps its case.
            QCOMPARE(cards.clientName(), QStringLiteral("АННА"));
            QCOMPARE(cards.pointsLabel(), QStringLiteral("Баллов"));
        }
    }

    void pointsTextAndColours_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        // Three presets times two themes give six rows, named like "classic dark".
        for (const char *preset : {"basic", "classic", "modern"})
            for (const char *theme : {"light", "dark"})
                QTest::addRow("%s %s", preset, theme) << preset << theme;
    }
    void pointsTextAndColours()
    {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        CardsRig rig(Json{{"preset", preset.toStdString()}, {"color_theme", theme.toStdString()}, {"caps", false}});
        LoyaltyCardsModel cards;
        rig.setContext(withClient(R"({"clientPointsTotal": 12345, "bonusEarnEnabled": true})"));
        // The total is grouped by thousands: 12345 becomes "12 345".
        QCOMPARE(cards.points(), QStringLiteral("12 345"));
        QCOMPARE(cards.clientName(), QStringLiteral("Анна")); // caps off
        const ServiceVarnelDesign &d = service<ServiceVarnelDesign>();
        // Card and small text use different slots in each preset. Taking them from the design
        // instead of writing colour values lets the same lines serve the light and the dark theme.
        const QColor card = preset == "basic" ? d.resolvedBasic().colorPlainFFFFFF()
            : preset == "classic"             ? d.resolvedClassic().colorPlain000000()
                                              : d.resolvedModern().colorPlain000000();
        const QColor small = preset == "basic" ? d.resolvedBasic().color101010()
            : preset == "classic"              ? d.resolvedClassic().colorBasicF8F8F8()
                                               : d.resolvedModern().colorBasic202020();
        // The name is the one text whose size depends on the preset; the small and message sizes
        // checked below are 12 and 20 in all three.
        const double nameSize = preset == "basic" ? 40 : preset == "classic" ? 50 : 42;
        QCOMPARE(cards.cardColor(), card);
        // The design's slot when it stands out on the card (always in basic), else a readable tone.
        QCOMPARE(cards.smallColor(), readableOn(small, card));
        QCOMPARE(cards.nameColor(), cards.smallColor());
        // The comparison with readableOn() would also pass if the colour had been replaced; this
        // one proves that basic keeps its slot untouched.
        if (preset == "basic")
            QCOMPARE(cards.smallColor(), small);
        // Measured directly on the result, so it holds whatever readableOn() picks as its
        // replacement tone.
        QVERIFY(contrastRatio(cards.smallColor(), card) >= minimumContrast);
        QVERIFY(contrastRatio(cards.messageColor(), card) >= minimumContrast);
        QCOMPARE(cards.nameStyle().value("pixelSize").toDouble(), nameSize);
        QCOMPARE(cards.smallStyle().value("pixelSize").toDouble(), 12.0);
        QCOMPARE(cards.messageStyle().value("pixelSize").toDouble(), 20.0);
    }

    void anonymCard_data()
    {
        QTest::addColumn<QString>("context"); // "" for none
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("greeting");
        QTest::addColumn<QStringList>("runs"); // text, with digit runs in brackets
        QTest::addColumn<bool>("qr");
        QTest::newRow("no context") << "" << false << "" << QStringList{} << false;
        QTest::newRow("context without an order") << "{}" << false << "" << QStringList{} << false;
        // Text and numbers alternate: "5" and "100" split the sentence into five runs. The text
        // around them is upper-cased, and "%" belongs to the text, not to the number.
        QTest::newRow("two numbers")
            << R"({"order": {"loyalty": {"anonymousGreetingText": "Присоединяйтесь", "anonymousLoyaltyText": "Копите 5% и 100 баллов за отзыв", "anonymousQrData": "https://join"}}})"
            << true << "ПРИСОЕДИНЯЙТЕСЬ" << QStringList{"КОПИТЕ ", "[5]", "% И ", "[100]", " БАЛЛОВ ЗА ОТЗЫВ"} << true;
        // A number at the very start or end leaves no empty run beside it: three runs, not five.
        QTest::newRow("digits at both ends")
            << R"({"order": {"loyalty": {"anonymousLoyaltyText": "1 из 2"}}})" << true << "" << QStringList{"[1]", " ИЗ ", "[2]"} << false;
        // The greeting alone is enough to show the card; the list of runs is then empty.
        QTest::newRow("only the greeting, no qr")
            << R"({"order": {"loyalty": {"anonymousGreetingText": "Привет"}}})" << true << "ПРИВЕТ" << QStringList{} << false;
        // QR data alone does not bring up the card, and showQr() stays false with it.
        QTest::newRow("qr data but no texts")
            << R"({"order": {"loyalty": {"anonymousQrData": "x"}}})" << false << "" << QStringList{} << false;
    }
    void anonymCard()
    {
        QFETCH(QString, context);
        QFETCH(bool, visible);
        QFETCH(QString, greeting);
        QFETCH(QStringList, runs);
        QFETCH(bool, qr);
        CardsRig rig(Json{{"preset", "classic"}});
        LoyaltyCardsModel cards;
        // The first row leaves the context unset, which is a different case from the "{}" of the
        // second.
        if (!context.isEmpty())
            rig.setContext(context.toUtf8().constData());
        QCOMPARE(cards.anonymVisible(), visible);
        // With no client in these contexts, the panel is either the anonymous card or empty.
        QCOMPARE(cards.panel(), visible ? QStringLiteral("anonym") : QString());
        QCOMPARE(cards.anonymGreeting(), greeting);
        QCOMPARE(cards.showQr(), qr);
        // Digit runs take the brand colour of the classic preset, the one this test's rig is built
        // with.
        const QColor brand = service<ServiceVarnelDesign>().resolvedClassic().colorGeneralD1B155();
        // Classic's plain slot is the card's own colour; the text between numbers stays readable.
        const QColor plain = cards.messageColor();
        QVERIFY(contrastRatio(plain, cards.cardColor()) >= minimumContrast);
        QStringList got;
        for (const QVariant &v : cards.anonymRuns()) {
            const QVariantMap run = v.toMap();
            const bool digits = run.value("digits").toBool();
            QCOMPARE(run.value("color").value<QColor>(), digits ? brand : plain);
            // Folds the digits flag into the text, so a plain string list can check both: a run
            // "5" with the flag set becomes "[5]".
            got.append(digits ? "[" + run.value("text").toString() + "]" : run.value("text").toString());
        }
        QCOMPARE(got, runs);
        QVERIFY(runs.size() <= 5);
    }

    void styledTextIsEscaped()
    {
        // Static, so it needs no rig. Markup is treated as plain characters: "<b>", "1" and "</b>"
        // make the three runs.
        const QVariantList runs = LoyaltyCardsModel::digitRuns("<b>1</b>", Qt::black, Qt::red);
        QCOMPARE(runs.size(), 3);
        CardsRig rig;
        LoyaltyCardsModel cards;
        rig.setContext(R"({"order": {"loyalty": {"anonymousLoyaltyText": "<img src=x> 7"}}})");
        QVERIFY(!cards.anonymStyledText().contains("<img"));
        // Upper-casing has to come before escaping. The other way round the entities would turn
        // into "&LT;" and "&GT;", while here they keep their lower case.
        QVERIFY(cards.anonymStyledText().contains("&lt;IMG SRC=X&gt;"));
    }

    void avatar_data()
    {
        QTest::addColumn<QString>("imageUrl");
        QTest::addColumn<QString>("design"); // extra design keys as JSON
        QTest::addColumn<bool>("debugHost");
        QTest::addColumn<QString>("network");
        QTest::addColumn<QString>("asset");
        QTest::addColumn<QString>("placeholderNetwork");
        QTest::addColumn<bool>("tinted");
        // The placeholder is filled in even when there is a picture, so it is at hand if the
        // picture cannot be shown.
        QTest::newRow("picture") << "https://cdn/a.jpg" << "{}" << false << "https://cdn/a.jpg" << "assets/images/profile_male.svg" << ""
                                 << true;
        // A link that is not http is dropped, and the client gets the placeholder as if no picture
        // had been set.
        QTest::newRow("not http") << "file:///etc/passwd" << "{}" << false << "" << "assets/images/profile_male.svg" << "" << true;
        // The design's path keeps its file name and moves to the bundle's image folder:
        // "/img/guest.png" becomes "assets/images/guest.png". A picture of the design's own is not
        // tinted.
        QTest::newRow("neutral placeholder asset")
            << "" << R"({"avatar_placeholder_neutral": "/img/guest.png"})" << false << "" << "assets/images/guest.png" << "" << false;
        // The male key alone leaves the default asset in place, yet it still turns the tint off.
        QTest::newRow("only male set")
            << "" << R"({"avatar_placeholder_male": "/img/m.svg"})" << false << "" << "assets/images/profile_male.svg" << "" << false;
        // The leading slash drops the path of debugUrl and keeps its host, so the link points at
        // "/img/guest.svg" directly under that host.
        QTest::newRow("debug host resolves the neutral link")
            << "" << R"({"avatar_placeholder_neutral": "/img/guest.svg"})" << true << "" << "assets/images/guest.svg"
            << "https://config.example/img/guest.svg" << false;
        QTest::newRow("debug host, raster placeholder")
            << "" << R"({"avatar_placeholder_neutral": "/img/guest.png"})" << true << "" << "assets/images/guest.png"
            << "https://config.example/img/guest.png" << false;
    }
    void avatar()
    {
        QFETCH(QString, imageUrl);
        QFETCH(QString, design);
        QFETCH(bool, debugHost);
        QFETCH(QString, network);
        QFETCH(QString, asset);
        QFETCH(QString, placeholderNetwork);
        QFETCH(bool, tinted);
        Json config = Json::parse(design.toStdString());
        // Added after parsing, so the table rows list nothing but their avatar keys.
        config["preset"] = "modern";
        BuildConfigSettings settings;
        settings.debugUrl = "https://config.example/api/v01/config-app/1/";
        CardsRig rig(config, settings);
        // The service belongs to the rig's environment, so the flag is set after the rig is built
        // and before the model exists.
        service<ServiceVarnelBuildConfig>().isDebugBuildConfig = debugHost;
        LoyaltyCardsModel cards;
        // Rows with an empty imageUrl stand for a client without a picture.
        const QString client = QString(R"({"name": "A", "imageUrl": "%1"})").arg(imageUrl);
        rig.setContext(withClient("{}", client.toUtf8().constData()));
        QCOMPARE(cards.avatarUrl(), network);
        QCOMPARE(cards.placeholderAsset(), asset);
        QCOMPARE(cards.placeholderNetworkUrl(), placeholderNetwork);
        // An invalid colour means no tint, so the image is drawn in its own colours.
        QCOMPARE(cards.placeholderTint().isValid(), tinted);
        // The debug host's vector placeholder is drawn from that host, not from the bundle's asset;
        // a raster one goes through the cached network view, and the Image keeps the asset.
        if (placeholderNetwork.endsWith(QStringLiteral(".svg")))
            QCOMPARE(cards.placeholderSource(), VectorImageProvider::source(placeholderNetwork));
        else if (!tinted)
            QCOMPARE(cards.placeholderSource(), QStringLiteral("qrc:/") + asset);
        const DesignConfigModern &m = service<ServiceVarnelDesign>().resolvedModern();
        // The same slot has two roles: it colours the tinted default figure, but lies behind a
        // placeholder that the design supplied.
        if (tinted) {
            QCOMPARE(cards.placeholderTint(), m.colorBasicF0F0F0());
            QCOMPARE(cards.placeholderBackground(), m.colorGeneralFF6060());
        } else {
            QCOMPARE(cards.placeholderBackground(), m.colorBasicF0F0F0());
        }
    }

    // The cards restyle on whatever changes their texts' sizes or looks: the context, the design and the
    // display scale (the styles are scaled by the font factor).
    void followsContextDesignAndScale_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<double>("nameSize");
        QTest::newRow("context") << "context" << 40.0;
        // 50 is the classic preset's name size; the rig starts in basic, where it is 40.
        QTest::newRow("design") << "design" << 50.0;
        // The basic size times the font factor expected for this screen: 40 * 1.40625 = 56.25.
        QTest::newRow("scale 1920x1080") << "scale" << 40 * 1.40625;
    }
    void followsContextDesignAndScale()
    {
        QFETCH(QString, change);
        QFETCH(double, nameSize);
        CardsRig rig;
        auto &reg = rig.branding.env.reg();
        // Registered here because the rig leaves it out, and the context, colour and avatar tests
        // do without it.
        reg.registerLazySingleton<ServiceDisplayScale>([] { return std::make_shared<ServiceDisplayScale>(); });
        // The factor is looked up when the source is called, not when it is set, so the init()
        // further down still takes effect.
        service<ServiceVarnelDesign>().setFontFactorSource([] { return service<ServiceDisplayScale>().fontFactor(); });
        rig.setContext(withClient("{}"));
        LoyaltyCardsModel cards;
        // Created after the first context is set, so the spy counts nothing but the one change
        // made below.
        QSignalSpy changed(&cards, &LoyaltyCardsModel::changed);
        if (change == u"context") {
            rig.setContext(withClient(R"({"clientPointsTotal": 5})"));
            QCOMPARE(cards.points(), QStringLiteral("5"));
        } else if (change == u"design") {
            service<ServiceVarnelDesign>().setDesignConfigType(QStringLiteral("classic"));
        } else {
            const DisplayMetrics metrics{1920, 1080, 1};
            service<ServiceDisplayScale>().init(&metrics);
        }
        // Exactly one signal: none would leave the cards stale, and several would restyle them
        // more than once for a single change.
        QCOMPARE(changed.count(), 1);
        QVERIFY(cards.clientVisible());
        QCOMPARE(cards.nameStyle().value("pixelSize").toDouble(), nameSize);
    }
};

// Runs the tests under an application object with GUI support, unlike a guiless main.
QTEST_MAIN(TestLoyaltyCards)
#include "test_loyalty_cards.moc"
