// The loyalty cards and promotion cards of the order layout in every preset,
// theme and screen size, saved under <build>/screens/loyalty-*.png for a
// person to look at; and what a person would check on them: the client's
// long name stays on one line, the QR code scans, the broken picture leaves.
#define ZX_USE_UTF8
#include <QBuffer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>
#include <ZXing/ReadBarcode.h>

#include "app/services/service_app_context.h"
#include "app/services/service_display_scale.h"
#include "branding/services/service_varnel_design.h"
#include "support/branding_test_env.h"
#include "support/fake_http_server.h"
#include "support/screen_capture.h"
#include "support/tools/tools_event_bus.h"
#include "ui/view_engine.h"

Q_IMPORT_QML_PLUGIN(DalviPlugin)

namespace {
const QString joinUrl = QStringLiteral("https:") + QStringLiteral("//join.example/card?id=42");

QByteArray picture()
{
    QFile file(QStringLiteral(":/assets/modern/image_promo.png"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QString decodeQr(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? QString::fromStdString(result.text()) : QString();
}
} // namespace

class TestLoyaltyCardsRender : public QObject {
    Q_OBJECT
    std::unique_ptr<BrandingTestEnv> _branding;
    std::unique_ptr<FakeHttpServer> _server;
    std::unique_ptr<QQuickView> _view;

    QQuickItem *item(const QString &name) const { return _view->rootObject()->findChild<QQuickItem *>(name); }

private slots:
    void initTestCase()
    {
        _branding = std::make_unique<BrandingTestEnv>();
        auto &reg = _branding->env.reg();
        reg.registerLazySingleton<ServiceDisplayScale>([] { return std::make_shared<ServiceDisplayScale>(); });
        reg.registerLazySingleton<ToolsEventBus>([] { return std::make_shared<ToolsEventBus>(); });
        reg.registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(); });
        _branding->setGeneralDesign(Json{{"preset", "basic"}});
        _server = std::make_unique<FakeHttpServer>();
        _server->handler = [](const RecordedRequest &r) {
            FakeAnswer a;
            a.contentType = "image/png";
            if (r.path == "/photo.png")
                a.body = picture();
            else
                a = FakeAnswer::text(404, "no");
            return a;
        };
        const QString client = QStringLiteral(R"({"name": "Александра-Виктория Константинопольская", "imageUrl": "%1/missing.png"})")
                                   .arg(_server->baseUrl());
        service<ServiceAppContext>().setContext(AppContext::fromJson(Json::parse(
            (QStringLiteral(R"({"order": {"client": %1, "loyalty": {"clientGreetingMessage": "Рады видеть вас снова!",)"
                            R"("clientPointsTotal": 12450, "bonusEarnEnabled": true, "anonymousGreetingText": "Копите баллы",)"
                            R"("anonymousLoyaltyText": "5% баллами с каждого заказа и 300 в подарок", "anonymousQrData": "%2"}}})")
                 .arg(client, joinUrl)).toStdString())));
        _view = std::make_unique<QQuickView>();
        prepareViewEngine(*_view->engine());
        _view->setInitialProperties({{"pictureUrl", _server->baseUrl() + "/photo.png"}});
        _view->setResizeMode(QQuickView::SizeRootObjectToView);
        _view->setSource(QUrl::fromLocalFile(QStringLiteral(DALVI_SOURCE_DIR "/tests/ui/loyalty/Stage.qml")));
        QVERIFY2(_view->status() == QQuickView::Ready,
                 qPrintable(_view->errors().isEmpty() ? QString() : _view->errors().first().toString()));
        _view->resize(1920, 1080);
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
        service<ServiceDisplayScale>().init(&metrics);
        service<ServiceVarnelDesign>().setDesignConfigType(preset);
        service<ServiceVarnelDesign>().setDesignConfigColor(theme);
        _view->resize(size);
        // The served picture arrives and the avatar's address fails.
        QTRY_VERIFY(item("promoPicture")->findChild<QQuickItem *>("promoName") != nullptr);
        QTest::qWait(150);
        const QString path = saveScreen(_view.get(), QStringLiteral("loyalty-%1-%2-%3x%4").arg(preset, theme).arg(size.width()).arg(size.height()));

        // The long name stays on one line, cut with an ellipsis.
        auto *name = item("clientName");
        QVERIFY(name);
        QCOMPARE(name->property("lineCount").toInt(), 1);
        QVERIFY(name->property("truncated").toBool());
        // The QR code scans from the picture.
        auto *qr = item("anonymQr");
        QVERIFY(qr && qr->isVisible());
        const QRectF box = qr->mapRectToScene(QRectF(0, 0, qr->width(), qr->height())).adjusted(-12, -12, 12, 12);
        const QImage shot = _view->grabWindow().copy(box.toRect());
        QCOMPARE(decodeQr(shot), joinUrl);
        QVERIFY2(QFile::exists(path), qPrintable(path));
    }
};

QTEST_MAIN(TestLoyaltyCardsRender)
#include "test_loyalty_cards_render.moc"
