// The left panel of the order layout (loyalty card and carousel) in its main
// states, in every preset, theme and screen size, saved under
// <build>/screens/left-*.png for a person to look at; and what a person would
// check on them: the client's long name stays on one line and gives way to the
// whole points total, the QR code and the barcode scan, a dish without a
// picture shows the placeholder.
#define ZX_USE_UTF8
#include <QBuffer>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>
#include <ZXing/ReadBarcode.h>

#include "app/services/service_app_context.h"
#include "app/services/service_dish_images.h"
#include "app/services/service_display_scale.h"
#include "branding/services/service_varnel_design.h"
#include "support/branding_test_env.h"
#include "support/fake_http_server.h"
#include "support/images/image_cache.h"
#include "support/screen_capture.h"
#include "support/tools/tools_event_bus.h"
#include "ui/shell/view_engine.h"

Q_IMPORT_QML_PLUGIN(DalviPlugin)

namespace {
const QString joinUrl = QStringLiteral("https:") + QStringLiteral("//join.example/card?id=42");
const QString cardNumber = QStringLiteral("4600000123456");

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray resourceBytes(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A dish on a plate: a tinted backdrop, the plate and the food, different for every n.
QByteArray dishPicture(int n)
{
    QImage image(480, 360, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, 360);
    back.setColorAt(0, QColor::fromHsv((n * 67) % 360, 60, 235));
    back.setColorAt(1, QColor::fromHsv((n * 67) % 360, 90, 170));
    p.fillRect(image.rect(), back);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 246));
    p.drawEllipse(QPointF(240, 185), 150, 130);
    p.setBrush(QColor::fromHsv((n * 67 + 20) % 360, 200, 200));
    p.drawEllipse(QPointF(240, 185), 95, 80);
    p.setBrush(QColor::fromHsv((n * 67 + 90) % 360, 180, 150));
    p.drawEllipse(QPointF(215, 165), 30, 24);
    p.drawEllipse(QPointF(270, 205), 26, 20);
    p.end();
    return png(image);
}

QByteArray avatarPicture()
{
    QImage image(200, 200, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), QColor(120, 170, 210));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 200, 170));
    p.drawEllipse(QPointF(100, 85), 45, 50);
    p.setBrush(QColor(60, 70, 90));
    p.drawEllipse(QPointF(100, 230), 85, 80);
    p.end();
    return png(image);
}

ZXing::Result decode(const QImage &image, ZXing::BarcodeFormat format)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setTryHarder(true);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    return ZXing::ReadBarcode(view, hints);
}

// Repeater and ListView delegates are visual children only, so search the item tree.
void collect(QQuickItem *root, QList<QQuickItem *> &out)
{
    out.append(root);
    for (QQuickItem *child : root->childItems())
        collect(child, out);
}

// No picture is still on its way (network pictures and provider images alike).
bool picturesSettled(QQuickItem *root)
{
    QList<QQuickItem *> items;
    collect(root, items);
    for (QQuickItem *item : items) {
        if (!item->isVisible())
            continue;
        const QByteArray cls = item->metaObject()->className();
        const int status = item->property("status").toInt();
        if (cls == "WidgetNetworkImage" && status == 1) // Loading
            return false;
        if (item->inherits("QQuickImage") && status == 2) // Image.Loading
            return false;
    }
    return true;
}

// What a test asked the panel to show: the window's size, the card of the state, and the
// card's name style at the preset's size times the scale's font factor.
struct AskedState {
    QSize size;
    QString panel;   // "client" or "anonym"
    double nameSize; // pixels
};

// A text of a designed style shows the style's size, rounded to whole pixels as fonts take them;
// the first one that does not, else nothing.
QString textBehindItsStyle(const QList<QQuickItem *> &items)
{
    for (QQuickItem *item : items) {
        if (!item->isVisible() || !item->inherits("QQuickText"))
            continue;
        const QVariantMap style = item->property("textStyle").toMap();
        if (!style.contains(QStringLiteral("pixelSize")))
            continue;
        const QFont font = item->property("font").value<QFont>();
        const int wanted = std::max(1, int(std::lround(style.value(QStringLiteral("pixelSize")).toDouble())));
        if (font.pixelSize() != wanted)
            return QStringLiteral("\"%1\" at %2 px, its style %3 px").arg(item->property("text").toString()).arg(font.pixelSize()).arg(wanted);
    }
    return {};
}

// The size of every visible item, and where the card's items stand: equal twice in a row, the
// layout has come to rest. (The carousel's pages and loading bands move by themselves.)
QString layoutPrint(const QList<QQuickItem *> &items, QQuickItem *card)
{
    QString print;
    for (QQuickItem *item : items) {
        if (!item->isVisible())
            continue;
        print += QStringLiteral("%1x%2").arg(item->width()).arg(item->height());
        if (card && (item == card || card->isAncestorOf(item)))
            print += QStringLiteral("@%1,%2").arg(item->x()).arg(item->y());
        print += QLatin1Char(';');
    }
    return print;
}

// What still differs from the state asked for; empty once it is reached.
QString stateMissing(QQuickItem *root, const AskedState &asked)
{
    if (root->size() != QSizeF(asked.size))
        return QStringLiteral("window %1x%2").arg(root->width()).arg(root->height());
    auto *panel = root->findChild<QObject *>(QStringLiteral("loyaltyPanel"));
    QObject *cards = panel ? panel->property("cards").value<QObject *>() : nullptr;
    if (!cards || cards->property("panel").toString() != asked.panel)
        return QStringLiteral("panel %1").arg(cards ? cards->property("panel").toString() : QStringLiteral("none"));
    const double nameSize = cards->property("nameStyle").toMap().value(QStringLiteral("pixelSize")).toDouble();
    if (std::abs(nameSize - asked.nameSize) > 1e-9)
        return QStringLiteral("name style %1 px").arg(nameSize);
    QList<QQuickItem *> items;
    collect(root, items);
    if (const QString text = textBehindItsStyle(items); !text.isEmpty())
        return text;
    return picturesSettled(root) ? QString() : QStringLiteral("pictures loading");
}

// Runs the loop in short steps until the panel shows the state asked for: the window at its size,
// the state's card in the preset's styles at the screen's scale, every picture in, and the layout
// at rest (what the last change dropped is gone). What was still missing when time ran out, else "".
QString settle(QQuickItem *root, const AskedState &asked)
{
    QElapsedTimer clock;
    clock.start();
    QString last, missing;
    do {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        missing = stateMissing(root, asked);
        if (missing.isEmpty()) {
            QList<QQuickItem *> items;
            collect(root, items);
            auto *card = root->findChild<QQuickItem *>(QStringLiteral("loyaltyPanel"));
            const QString print = layoutPrint(items, card);
            if (print == last)
                return {};
            last = print;
            missing = QStringLiteral("layout moving");
        } else {
            last.clear();
        }
        QTest::qWait(5);
    } while (clock.elapsed() < 5000);
    return missing;
}

QString dish(const QString &name, const QString &price, const QString &weight, const QString &type, const QString &url)
{
    return QStringLiteral(R"({"name": "%1", "price": %2, "weight": %3, "weightType": "%4", "imageUrl": "%5"})")
        .arg(name, price, weight, type, url);
}

QString promo(const QString &name, const QString &tags, const QString &url)
{
    return QStringLiteral(R"({"name": "%1", "tags": [%2], "imageUrl": "%3"})").arg(name, tags, url);
}
} // namespace

class TestLoyaltyCardsRender : public QObject {
    Q_OBJECT
    std::unique_ptr<BrandingTestEnv> _branding;
    std::unique_ptr<FakeHttpServer> _server;
    std::unique_ptr<QQuickView> _view;
    QHash<QString, QString> _states; // name -> context JSON
    QStringList _order;

    QQuickItem *item(const QString &name) const
    {
        QList<QQuickItem *> items;
        collect(_view->rootObject(), items);
        for (QQuickItem *i : items)
            if (i->objectName() == name && i->isVisible())
                return i;
        return nullptr;
    }
    QString url(const QString &path) const { return _server->baseUrl() + path; }

    void addState(const QString &name, const QString &json)
    {
        _states.insert(name, json);
        _order.append(name);
    }

    void buildStates()
    {
        const QString client = QStringLiteral(R"("client": {"name": "Александра-Виктория Константинопольская", "imageUrl": "%1"})")
                                   .arg(url("/avatar.png"));
        const QString anonymTexts = QStringLiteral(R"("anonymousGreetingText": "Копите баллы",)"
                                                   R"("anonymousLoyaltyText": "5% баллами с каждого заказа и 300 в подарок",)");
        const QString longName = QStringLiteral("!code!MORS2!code! Второй морс — @GENERAL@в подарок@GENERAL@ к любому "
                                                "горячему блюду\\nтолько до конца недели");
        // The client with points and a message; promotions, one without a picture.
        addState("client-promotion",
                 QStringLiteral(R"({"order": {%1, "loyalty": {"clientGreetingMessage": "Рады видеть вас снова!",)"
                                R"("clientPointsTotal": 12450, "bonusEarnEnabled": true, "promotions": [%2, %3]}}})")
                     .arg(client, promo(longName, R"("Акция", "Новинка")", url("/promo-basic.png")),
                          promo("Скидка 10%\\nна @SECONDARY@десерты@SECONDARY@", R"("Выгодно")", "")));
        // The anonymous card with its QR code; five dishes (a page of four, a page of one) and a promotion.
        QStringList five;
        for (int i = 0; i < 5; ++i)
            five << dish(QStringList{"Борщ с пампушками", "Цезарь с курицей", "Сырники со сметаной",
                                     "Паста карбонара с беконом и пармезаном", "Морс клюквенный"}[i],
                         QStringList{"390", "1500", "320", "540", "150"}[i], QStringList{"350", "250", "0", "300", "0.5"}[i],
                         QStringList{"г", "г", "", "г", "л"}[i], i == 2 ? QString() : url(QStringLiteral("/dish%1.png").arg(i)));
        addState("anonym-qr-four-dishes",
                 QStringLiteral(R"({"order": {"loyalty": {%1 "anonymousQrData": "%2", "recommendations": [%3],)"
                                R"("promotions": [%4]}}})")
                     .arg(anonymTexts, joinUrl, five.join(','), promo("Кофе дня", R"("Утро")", url("/promo-classic.png"))));
        // The anonymous card with a barcode; one dish alone without a picture.
        addState("anonym-barcode-one-dish",
                 QStringLiteral(R"({"order": {"loyalty": {%1 "anonymousQrData": "%2", "recommendations": [%3]}}})")
                     .arg(anonymTexts, cardNumber, dish("Пельмени домашние по-сибирски 1 500 ₽", "1500", "0", "г", "")));
        // The client in recommendations mode without points; two dishes, one picture missing.
        addState("client-two-dishes",
                 QStringLiteral(R"({"order": {%1, "loyalty": {"recommendations": [%2, %3]}}})")
                     .arg(client, dish("Том ям с креветками", "690", "400", "мл", url("/dish5.png")),
                          dish("Чизкейк Нью-Йорк", "350", "120", "г", url("/missing.png"))));
        // Three dishes and five promotions: six pages and the "1 / 6" indicator.
        QStringList promotions;
        for (int i = 0; i < 5; ++i)
            promotions << promo(QStringLiteral("Предложение %1").arg(i + 1), R"("Акция")", url("/promo-modern.png"));
        addState("anonym-three-dishes-six-pages",
                 QStringLiteral(R"({"order": {"loyalty": {%1 "anonymousQrData": "%2", "recommendations": [%3, %4, %5],)"
                                R"("promotions": [%6]}}})")
                     .arg(anonymTexts, joinUrl, dish("Хачапури по-аджарски", "520", "350", "г", url("/dish6.png")),
                          dish("Лимонад", "250", "0", "", url("/dish7.png")),
                          dish("Блины с красной икрой", "790", "180", "г", url("/dish8.png")), promotions.join(',')));
        // One promotion alone: one page, no indicator.
        addState("anonym-single-promotion",
                 QStringLiteral(R"({"order": {"loyalty": {%1 "anonymousQrData": "%2", "promotions": [%3]}}})")
                     .arg(anonymTexts, joinUrl,
                          promo("Комбо за @GENERAL@499 ₽@GENERAL@: бургер, картофель и напиток", R"("Хит", "Выгодно")",
                                url("/promo-basic.png"))));
    }

private slots:
    void initTestCase()
    {
        _branding = std::make_unique<BrandingTestEnv>();
        auto &reg = _branding->env.reg();
        reg.registerLazySingleton<ServiceDisplayScale>([] { return std::make_shared<ServiceDisplayScale>(); });
        reg.registerLazySingleton<ToolsEventBus>([] { return std::make_shared<ToolsEventBus>(); });
        reg.registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(); });
        const QString folder = _branding->env.folder() + QStringLiteral("/images");
        reg.registerLazySingleton<ImageCache>([folder] { return std::make_shared<ImageCache>(ImageCacheSettings{.folder = folder}); });
        reg.registerLazySingleton<ServiceDishImages>([] { return std::make_shared<ServiceDishImages>(); });
        _branding->setGeneralDesign(Json{{"preset", "basic"}});
        // The styles scale with the screen as the application's do.
        service<ServiceVarnelDesign>().setFontFactorSource([] { return service<ServiceDisplayScale>().fontFactor(); });

        QHash<QString, QByteArray> files;
        files.insert("/avatar.png", avatarPicture());
        for (const char *preset : {"basic", "classic", "modern"})
            files.insert(QStringLiteral("/promo-%1.png").arg(preset),
                         resourceBytes(QStringLiteral(":/assets/%1/image_promo.png").arg(preset)));
        for (int i = 0; i < 9; ++i)
            files.insert(QStringLiteral("/dish%1.png").arg(i), dishPicture(i));
        _server = std::make_unique<FakeHttpServer>();
        _server->handler = [files](const RecordedRequest &r) {
            if (!files.contains(r.path))
                return FakeAnswer::text(404, "no");
            FakeAnswer a;
            a.contentType = "image/png";
            a.body = files.value(r.path);
            return a;
        };
        buildStates();

        _view = std::make_unique<QQuickView>();
        prepareViewEngine(*_view->engine());
        _view->setResizeMode(QQuickView::SizeRootObjectToView);
        _view->setSource(QUrl::fromLocalFile(QStringLiteral(DALVI_SOURCE_DIR "/tests/ui/loyalty/Stage.qml")));
        QVERIFY2(_view->status() == QQuickView::Ready,
                 qPrintable(_view->errors().isEmpty() ? QString() : _view->errors().first().toString()));
        _view->resize(540, 768);
        _view->show();
        QVERIFY(QTest::qWaitForWindowExposed(_view.get()));
    }
    void cleanupTestCase()
    {
        _view.reset();
        _server.reset();
        _branding.reset();
    }

    void render_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QSize>("size");
        for (const char *preset : {"basic", "classic", "modern"})
            for (const char *theme : {"light", "dark"})
                for (QSize size : {QSize(1920, 1080), QSize(1024, 768), QSize(1080, 1080)})
                    QTest::addRow("%s-%s-%dx%d", preset, theme, size.width(), size.height()) << preset << theme << size;
    }
    void render()
    {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        QFETCH(QSize, size);
        const DisplayMetrics metrics{double(size.width()), double(size.height()), 1};
        auto &scale = service<ServiceDisplayScale>();
        scale.init(&metrics);
        service<ServiceVarnelDesign>().setDesignConfigType(preset);
        service<ServiceVarnelDesign>().setDesignConfigColor(theme);
        // Only the left panel: its share of the screen's width, the screen's height.
        const double share = scale.isWideScreen() ? 540.0 / (540 + 484) : 0.5;
        const QSize panelSize(int(size.width() * share), size.height());
        _view->resize(panelSize);

        for (const QString &state : std::as_const(_order)) {
            _view->rootObject()->setProperty("symbology", state.contains("barcode") ? "code128" : "qr");
            service<ServiceAppContext>().setContext(AppContext::fromJson(Json::parse(_states.value(state).toStdString())));
            QMetaObject::invokeMethod(_view->rootObject(), "showPage", Q_ARG(QVariant, 0));
            const double nameSize = (preset == u"basic" ? 40 : preset == u"classic" ? 50 : 42) * scale.fontFactor();
            const AskedState asked{panelSize, state.startsWith(u"client") ? QStringLiteral("client") : QStringLiteral("anonym"), nameSize};
            const QString missing = settle(_view->rootObject(), asked);
            QVERIFY2(missing.isEmpty(), qPrintable(state + QStringLiteral(": ") + missing));
            const QString name = QStringLiteral("left-%1-%2-%3-%4x%5").arg(state, preset, theme).arg(size.width()).arg(size.height());
            const QImage shot = _view->grabWindow();
            QVERIFY(shot.save(QStringLiteral(DALVI_BINARY_DIR "/screens/") + name + QStringLiteral(".png")));

            if (state == u"client-promotion") {
                // The long name stays on one line, cut with an ellipsis.
                auto *clientName = item("clientName");
                QVERIFY(clientName);
                QCOMPARE(clientName->property("lineCount").toInt(), 1);
                QVERIFY(clientName->property("truncated").toBool());
                // The points total is cut last: the name gives way, the amount is shown whole.
                auto *points = item("clientPoints");
                QVERIFY(points);
                QCOMPARE(points->property("text").toString(), QStringLiteral("12 450"));
                QVERIFY(!points->property("truncated").toBool());
            }
            if (state == u"anonym-qr-four-dishes" || state == u"anonym-barcode-one-dish") {
                // The symbol scans from the picture.
                auto *qr = item("anonymQr");
                QVERIFY(qr);
                const QRectF box = qr->mapRectToScene(QRectF(0, 0, qr->width(), qr->height())).adjusted(-2, -2, 2, 2);
                const bool isQr = state.contains("qr");
                const ZXing::Result read = decode(shot.copy(box.toRect()), isQr ? ZXing::BarcodeFormat::QRCode : ZXing::BarcodeFormat::Code128);
                QCOMPARE(QString::fromStdString(read.text()), isQr ? joinUrl : cardNumber);
            }
            if (state == u"anonym-barcode-one-dish")
                QVERIFY(item("WidgetDishPlaceholder"));
        }
    }
};

QTEST_MAIN(TestLoyaltyCardsRender)
#include "test_loyalty_cards_render.moc"
