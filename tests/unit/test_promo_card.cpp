/*
 * Drives PromoCardModel against a test branding environment and checks what the card would show:
 * label texts and colours, the stub picture, the bottom gap and the handling of a broken picture.
 * Each test builds a PromoRig from a design JSON first and creates the card after it, so the
 * services are registered and the design is set by then. Expected colours are read back from the
 * resolved preset configurations of the design service, so a palette change needs no edit here.
 * The broken picture test also runs the event loop, because one of the two error paths reports
 * later.
 */
#include <QSignalSpy>
#include <QtTest>

#include "app/services/service_app_context.h"
#include "branding/services/service_varnel_build_config.h"
#include "branding/services/service_varnel_design.h"
#include "support/branding_test_env.h"
#include "support/tools/tools_event_bus.h"
#include "ui/design/view_look.h"
#include "ui/promo/promo_card_model.h"
#include "ui/controls/vector_image_provider.h"

namespace {
// Registers the two extra services, applies the design and counts context events. The event
// handler captures this, so a rig has to stay where it was built; the tests keep it as a local
// variable.
struct PromoRig {
    explicit PromoRig(const Json &design, BuildConfigSettings settings = {}) : branding(settings)
    {
        // Both registrations are lazy: the object is made on first use. The bus must be registered
        // before the subscription below asks for it.
        branding.env.reg().registerLazySingleton<ToolsEventBus>([] { return std::make_shared<ToolsEventBus>(); });
        branding.env.reg().registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(); });
        branding.setGeneralDesign(design);
        // Subscribing comes after the design is set, so events posted during that setup are not
        // counted.
        posted = EventSubscription(service<ToolsEventBus>().subscribe<EventAppContextChanged>(
            [this](const EventAppContextChanged &) { ++events; }));
    }
    // Declared first and so destroyed last: the subscription goes away while the environment
    // holding the bus still exists.
    BrandingTestEnv branding;
    EventSubscription posted;
    int events = 0;
};
} // namespace

class TestPromoCard : public QObject {
    Q_OBJECT
private slots:
    void labels_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("caps");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("limit");
        // Rows that keep the case expect the input back unchanged. The caps flag is true in the
        // basic and classic rows as well, which shows that it changes the text in modern only.
        const QStringList tags{"Акция", "Новинка", "Хит"};
        QTest::newRow("basic keeps case") << "basic" << true << tags << 3;
        QTest::newRow("classic keeps case") << "classic" << true << tags << 3;
        QTest::newRow("modern upper-cases") << "modern" << true << QStringList{"АКЦИЯ", "НОВИНКА", "ХИТ"} << 2;
        // The limit of 2 name lines belongs to the modern preset and does not depend on the caps
        // flag.
        QTest::newRow("modern, caps off") << "modern" << false << tags << 2;
    }
    void labels()
    {
        QFETCH(QString, preset);
        QFETCH(bool, caps);
        QFETCH(QStringList, texts);
        QFETCH(int, limit);
        PromoRig rig(Json{{"preset", preset.toStdString()}, {"caps", caps}});
        PromoCardModel card;
        card.setTags({"Акция", "Новинка", "Хит"});
        QCOMPARE(card.layout(), preset);
        QCOMPARE(card.nameLineLimit(), limit);
        // A failed QCOMPARE returns from the test, so a wrong count stops here and the loop below
        // cannot index past the end of the list.
        QCOMPARE(card.labels().size(), 3);
        const ServiceVarnelDesign &d = service<ServiceVarnelDesign>();
        for (int i = 0; i < 3; ++i) {
            const QVariantMap label = card.labels()[i].toMap();
            QCOMPARE(label.value("text").toString(), texts[i]);
            QCOMPARE(label.value("first").toBool(), i == 0);
            const QColor fill = label.value("fill").value<QColor>();
            // Only one of the two colours is compared per preset: the fill in basic and classic,
            // the border in modern.
            const QColor border = label.value("border").value<QColor>();
            // The first label has the marked look, the others the plain one.
            if (preset == "basic")
                QCOMPARE(fill, i == 0 ? d.resolvedBasic().colorGeneralFF1E1E() : d.resolvedBasic().color101010());
            else if (preset == "classic")
                QCOMPARE(fill, i == 0 ? d.resolvedClassic().colorGeneralD1B155() : d.resolvedClassic().colorBasic080808());
            else
                QCOMPARE(border, i == 0 ? d.resolvedModern().colorGeneralFF6060() : d.resolvedModern().colorSecondaryFFDC60());
        }
        // Modern is the one preset with an outlined label, 2 wide, and its text is 14 pixels
        // against 12 in the others.
        QCOMPARE(card.labelBorder(), preset == "modern" ? 2.0 : 0.0);
        QCOMPARE(card.labelStyle().value("pixelSize").toDouble(), preset == "modern" ? 14.0 : 12.0);
    }

    void classicLabelTextAndTone_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("labelColor"); // "" unset
        QTest::newRow("dark, own label colour") << "dark" << "";
        // Written as in the design JSON, without a leading "#". The test adds it, and QColor then
        // reads alpha first: ff is opaque, then red 11, green 22, blue 33.
        QTest::newRow("light, configured label colour") << "light" << "ff112233";
    }
    void classicLabelTextAndTone()
    {
        QFETCH(QString, theme);
        QFETCH(QString, labelColor);
        Json design{{"preset", "classic"}, {"color_theme", theme.toStdString()}};
        // An unset colour leaves the key out altogether instead of writing an empty string.
        if (!labelColor.isEmpty())
            design["banner_label_text_color"] = labelColor.toStdString();
        PromoRig rig(design);
        PromoCardModel card;
        card.setTags({"A", "B"});
        const DesignConfigClassic &c = service<ServiceVarnelDesign>().resolvedClassic();
        // With two tags the last label is a plain one and the first is the marked one, so one look
        // at each end covers both.
        const QColor text = card.labels().last().toMap().value("textColor").value<QColor>();
        QCOMPARE(text, labelColor.isEmpty() ? c.colorBasicD8D8D8() : QColor("#" + labelColor));
        // The dark theme's light grey would vanish on the first label's gold: it takes the dark tone there.
        const QColor first = card.labels().first().toMap().value("textColor").value<QColor>();
        // A configured colour wins on the marked label too: the light row expects 112233 on both
        // labels, while the dark row expects D8D8D8 on the last and 080808 on the first.
        QCOMPARE(first, !labelColor.isEmpty() ? QColor("#" + labelColor) : theme == "dark" ? c.colorBasic080808() : c.colorBasicD8D8D8());
        // In the light theme the tone is one flat colour; in the dark theme it runs between two
        // different blacks. The frame and the background below are the same in both themes.
        QCOMPARE(card.toneBase(), theme == "light" ? c.colorBasicF8F8F8() : c.colorPlain000000());
        QCOMPARE(card.toneGradient(), theme == "light" ? c.colorBasicF8F8F8() : c.colorBasic080808());
        QCOMPARE(card.frameColor(), c.colorSecondary625225());
        QCOMPARE(card.backgroundColor(), c.colorPlain000000());
    }

    // Every label's text reads on its own box under each preset and theme (modern's boxes are backed
    // by the tone's black, since the picture under them may be anything).
    void labelsStandOutOnTheirBoxes_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        // Three presets by two themes give six rows, each named after its pair, such as "modern
        // dark".
        for (const char *preset : {"basic", "classic", "modern"})
            for (const char *theme : {"light", "dark"})
                QTest::addRow("%s %s", preset, theme) << preset << theme;
    }
    void labelsStandOutOnTheirBoxes()
    {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        PromoRig rig(Json{{"preset", preset.toStdString()}, {"color_theme", theme.toStdString()}});
        PromoCardModel card;
        card.setTags({"Акция", "Новинка"});
        for (const QVariant &entry : card.labels()) {
            const QVariantMap label = entry.toMap();
            const QColor fill = label.value("fill").value<QColor>();
            const QColor text = label.value("textColor").value<QColor>();
            // The ratio below takes the fill as the whole background. With a translucent fill the
            // real contrast would depend on what lies beneath, so opacity is checked first.
            QCOMPARE(fill.alpha(), 255);
            const double ratio = ViewLook::contrastRatio(text, fill);
            QVERIFY2(ratio >= ViewLook::minimumContrast,
                     qPrintable(QStringLiteral("%1: %2 on %3, contrast %4").arg(label.value("text").toString(), text.name(), fill.name()).arg(ratio)));
            // In modern the outline shares the colour of the text, so the contrast just checked
            // holds for the outline as well.
            if (preset == "modern")
                QCOMPARE(label.value("border").value<QColor>(), text);
        }
    }

    void stub_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("placeholder"); // "" unset
        QTest::addColumn<bool>("debug");
        QTest::addColumn<QString>("asset");
        QTest::addColumn<QString>("network");
        QTest::addColumn<bool>("svg");
        QTest::addColumn<QString>("source"); // what the stub's Image shows
        // The same path appears in two forms: bare in the asset column and with the qrc scheme in
        // the source column, which is what an Image loads.
        QTest::newRow("basic own") << "basic" << "" << false << "assets/basic/image_promo.png" << "" << false
                                   << "qrc:/assets/basic/image_promo.png";
        QTest::newRow("classic own") << "classic" << "" << false << "assets/classic/image_promo.png" << "" << false
                                     << "qrc:/assets/classic/image_promo.png";
        QTest::newRow("modern own") << "modern" << "" << false << "assets/modern/image_promo.png" << "" << false
                                    << "qrc:/assets/modern/image_promo.png";
        // Only the file name of a configured path is kept, under assets/images, and the upper-case
        // extension still counts as SVG. Debug is off, so there is no network address.
        QTest::newRow("configured asset") << "basic" << "/img/promo.SVG" << false << "assets/images/promo.SVG" << "" << true
                                          << "qrc:/assets/images/promo.SVG";
        // The debug host's vector picture comes from that host, drawn at the card's size.
        QTest::newRow("debug host, one slash") << "basic" << "/img/promo.svg" << true << "assets/images/promo.svg"
                                              << "https://cfg.example/img/promo.svg" << true
                                              << VectorImageProvider::source("https://cfg.example/img/promo.svg");
        QTest::newRow("debug host, upper-case SVG") << "classic" << "/img/PROMO.SVG" << true << "assets/images/PROMO.SVG"
                                                   << "https://cfg.example/img/PROMO.SVG" << true
                                                   << VectorImageProvider::source("https://cfg.example/img/PROMO.SVG");
        // A raster one goes through the cache's network view, not the Image.
        QTest::newRow("debug host, absolute link") << "modern" << "https://cdn.example/p.png" << true << "assets/images/p.png"
                                                  << "https://cdn.example/p.png" << false << "";
    }
    void stub()
    {
        QFETCH(QString, preset);
        QFETCH(QString, placeholder);
        QFETCH(bool, debug);
        QFETCH(QString, asset);
        QFETCH(QString, network);
        QFETCH(bool, svg);
        QFETCH(QString, source);
        Json design{{"preset", preset.toStdString()}};
        if (!placeholder.isEmpty())
            design["promotion_banner_placeholder"] = placeholder.toStdString();
        BuildConfigSettings settings;
        // Set in every row, also where debug is off, so the flag alone decides whether a network
        // address appears. Only the scheme and host reach the expected addresses; the path is
        // replaced by that of the placeholder.
        settings.debugUrl = "https://cfg.example/api/v01/config-app/7/";
        PromoRig rig(design, settings);
        // Switched on the service itself, before the card is created and refreshed, so that
        // refresh() works with the row's value.
        service<ServiceVarnelBuildConfig>().isDebugBuildConfig = debug;
        PromoCardModel card;
        card.refresh();
        QCOMPARE(card.stubAsset(), asset);
        QCOMPARE(card.stubNetworkUrl(), network);
        QCOMPARE(card.stubIsSvg(), svg);
        QCOMPARE(card.stubSource(), source);
        // The preset's own stubs are part of the application.
        if (placeholder.isEmpty())
            QVERIFY(QFile::exists(":/" + asset));
    }

    void emptyImageShowsTheStub()
    {
        PromoRig rig(Json{{"preset", "basic"}});
        PromoCardModel card;
        // A null string counts as no picture.
        card.setImageUrl(QString());
        QVERIFY(!card.hasImage());
        card.setImageUrl("https://img.example/1.png");
        QVERIFY(card.hasImage());
        QCOMPARE(card.bottomGap(), 40.0);
        // The gap of 40 under the card disappears when it is the only one.
        card.setSingle(true);
        QCOMPARE(card.bottomGap(), 0.0);
    }

    // Both error paths report the same broken picture: recorded once, one event, and the promotion drops out.
    void brokenImageRecordedOnce_data()
    {
        QTest::addColumn<bool>("loadErrorFirst");
        QTest::newRow("load error, then error state") << true;
        QTest::newRow("error state, then load error") << false;
    }
    void brokenImageRecordedOnce()
    {
        QFETCH(bool, loadErrorFirst);
        PromoRig rig(Json{{"preset", "modern"}});
        ServiceAppContext &holder = service<ServiceAppContext>();
        const Json promotions = Json::array({Json{{"name", "A"}, {"imageUrl", "https://img.example/broken.png"}},
                                             Json{{"name", "B"}, {"imageUrl", "https://img.example/fine.png"}}});
        holder.setContext(AppContext::fromJson(Json{{"order", {{"loyalty", {{"promotions", promotions}}}}}}));
        // Drops whatever setContext posted, so that only the picture's failures are counted below.
        rig.events = 0;
        PromoCardModel card;
        // The address set on the card is the one in promotion A; B has a different picture and
        // must survive.
        card.setName("A");
        card.setImageUrl("https://img.example/broken.png");
        if (loadErrorFirst) {
            card.imageLoadFailed("404");
            QCOMPARE(rig.events, 1); // at once
            card.imageErrorShown("404");
        } else {
            card.imageErrorShown("404");
            QCOMPARE(rig.events, 0); // never during the build
            card.imageLoadFailed("404");
        }
        QTRY_COMPARE(rig.events, 1);
        // In the first order the count is already 1 and the check above passes at once. Running
        // the event loop for 20 ms gives a postponed second event the chance to arrive before the
        // count is checked again.
        QTest::qWait(20);
        QCOMPARE(rig.events, 1);
        QCOMPARE(holder.failedImageUrls(), QStringList{"https://img.example/broken.png"});
        // The picture is recorded once, but each error path still writes its own log line.
        QVERIFY(rig.branding.env.logContains("Failed show https://img.example/broken.png"));
        QVERIFY(rig.branding.env.logContains("errorWidget https://img.example/broken.png"));
        // The next rebuild reads the holder's promotions without it.
        QCOMPARE(holder.getPromotions().size(), 1);
        QCOMPARE(holder.getPromotions().first().name, QStringLiteral("B"));
    }
};

// The class with Q_OBJECT lives in this .cpp, so its generated moc code has to be included after
// it.
QTEST_MAIN(TestPromoCard)
#include "test_promo_card.moc"
