// Frame times of the order layout's left panel, software renderer offscreen in
// a 1920x1080 window, pictures from a local server on 127.0.0.1. A frame's
// time is the main thread's work for it: from the start of the scene sync to
// the swap. Prints p50 and p99 per phase; asserts nothing.
//
// - cards: the context changes every 200 ms (the points go up) and a busy
//   indicator turns, with both loyalty cards and a promotion card on screen,
//   beside the same window without them, in the same run;
// - carousel: page turns of the carousel with pictures (a page of four dishes,
//   a page of one, three promotions) beside the frames of the same window
//   while the carousel stands still.
//
//   QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software build/bench/bench_left_panel_frames [seconds per phase]
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>
#include <cstdio>

#include "app/services/service_app_context.h"
#include "app/services/service_dish_images.h"
#include "app/services/service_display_scale.h"
#include "frame_stats.h"
#include "branding/services/service_varnel_design.h"
#include "support/branding_test_env.h"
#include "support/fake_http_server.h"
#include "support/images/image_cache.h"
#include "support/tools/tools_event_bus.h"
#include "ui/shell/view_engine.h"

Q_IMPORT_QML_PLUGIN(DalviPlugin)

namespace {
QByteArray picture(int n)
{
    QImage image(800, 600, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), QColor::fromHsv((n * 67) % 360, 80, 220));
    p.setBrush(QColor(250, 250, 246));
    p.drawEllipse(QPointF(400, 310), 260, 220);
    p.setBrush(QColor::fromHsv((n * 67 + 40) % 360, 200, 190));
    p.drawEllipse(QPointF(400, 310), 160, 130);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

QString dish(int n, const QString &base)
{
    return QStringLiteral(R"({"name": "Блюдо дня номер %1 с соусом", "price": %2, "weight": 250, "weightType": "г", "imageUrl": "%3/d%1.jpg"})")
        .arg(n)
        .arg(300 + 10 * n)
        .arg(base);
}

QString context(int points, const QString &base, bool carousel)
{
    QStringList promos;
    for (int i = 0; i < 3; ++i)
        promos << QStringLiteral(R"({"name": "!code!SALE%1!code! Скидка @GENERAL@%1%@GENERAL@ на второе блюдо", "tags": ["Акция"], "imageUrl": "%2/p%1.jpg"})")
                      .arg(10 + i)
                      .arg(base);
    QStringList dishes;
    if (carousel)
        for (int i = 0; i < 5; ++i)
            dishes << dish(i, base);
    return QStringLiteral(R"({"order": {"client": {"name": "Анна Петрова", "imageUrl": "%1/avatar.jpg"}, "loyalty": {)"
                          R"("clientGreetingMessage": "Рады видеть вас снова!", "clientPointsTotal": %2, "bonusEarnEnabled": true,)"
                          R"("anonymousGreetingText": "Копите баллы", "anonymousLoyaltyText": "5% с каждого заказа и 300 в подарок",)"
                          R"("anonymousQrData": "https://join.example/42", "promotions": [%3], "recommendations": [%4]}}})")
        .arg(base)
        .arg(points)
        .arg(promos.join(','), dishes.join(','));
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    const int phaseMs = 1000 * (argc > 1 ? std::max(1, std::atoi(argv[1])) : 10);

    BrandingTestEnv branding;
    auto &reg = branding.env.reg();
    reg.registerLazySingleton<ServiceDisplayScale>([] { return std::make_shared<ServiceDisplayScale>(); });
    reg.registerLazySingleton<ToolsEventBus>([] { return std::make_shared<ToolsEventBus>(); });
    reg.registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(); });
    const QString folder = branding.env.folder() + QStringLiteral("/images");
    reg.registerLazySingleton<ImageCache>([folder] { return std::make_shared<ImageCache>(ImageCacheSettings{.folder = folder}); });
    reg.registerLazySingleton<ServiceDishImages>([] { return std::make_shared<ServiceDishImages>(); });
    branding.setGeneralDesign(Json{{"preset", "basic"}});
    const DisplayMetrics metrics{1920, 1080, 1};
    service<ServiceDisplayScale>().init(&metrics);

    FakeHttpServer server;
    QHash<QString, QByteArray> files;
    files.insert("/avatar.jpg", picture(99));
    for (int i = 0; i < 5; ++i)
        files.insert(QStringLiteral("/d%1.jpg").arg(i), picture(i));
    for (int i = 0; i < 3; ++i)
        files.insert(QStringLiteral("/p%1.jpg").arg(10 + i), picture(20 + i));
    server.handler = [files](const RecordedRequest &r) {
        FakeAnswer a;
        a.contentType = "image/jpeg";
        a.body = files.value(r.path);
        a.status = a.body.isEmpty() ? 404 : 200;
        return a;
    };
    const QString base = server.baseUrl();

    QQuickView view;
    prepareViewEngine(*view.engine());
    QQmlComponent component(view.engine());
    // The left panel at its share of a 1920 wide screen; the order panel's place holds a turning indicator.
    component.setData(QString::fromUtf8(R"(
import QtQuick
import Dalvi
Item {
    id: root
    width: 1920; height: 1080
    property bool cards: true
    property bool carousel: false
    property alias bar: bar
    Rectangle {
        id: left
        width: 1012; height: parent.height
        color: Design.configSwitch(Design.basic.basic_1, Design.classic.basic_1, Design.modern.basic_1)
        Column {
            id: top
            x: Units.w(20); y: Units.h(20)
            width: parent.width - Units.w(40)
            spacing: Units.h(20)
            visible: root.cards
            LoyaltyCardsModel { id: cardsModel }
            WidgetClient { width: parent.width; model: cardsModel }
            WidgetAnonym { width: parent.width; model: cardsModel }
        }
        WidgetPromo {
            visible: root.cards && !root.carousel
            x: Units.w(20); y: top.y + top.height + Units.h(20)
            width: parent.width - Units.w(40); height: parent.height - y - Units.h(20)
            name: "!code!SALE10!code! Скидка @GENERAL@10%@GENERAL@ на второе блюдо"
            tags: ["Акция", "Новинка"]
            imageUrl: "BASE/p10.jpg"
        }
        WidgetPromoBar {
            id: bar
            visible: root.carousel
            x: Units.w(20); y: Units.h(20)
            width: parent.width - Units.w(40); height: parent.height - Units.h(40)
            followContext: true
            backdrop: left.color
        }
    }
    WidgetAppProgressIndicator { x: 1400; y: 500 }
})").replace("BASE", base)
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/bench/LeftPanel.qml")));
    QQuickItem *root = showFullHd(view, component);
    if (!root)
        return 1;

    FrameRecorder frames(view);
    std::vector<double> *&sink = frames.sink;

    auto &holder = service<ServiceAppContext>();
    int points = 1000;
    auto update = [&](bool carousel) {
        holder.setContext(AppContext::fromJson(Json::parse(context(points++, base, carousel).toStdString())));
    };
    // Context updates every 200 ms for the given time, frames into the sink.
    auto updating = [&](std::vector<double> &frames, bool carousel) {
        sink = &frames;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < phaseMs) {
            update(carousel);
            runFor(200);
        }
        sink = nullptr;
    };

    update(false);
    runFor(1500); // pictures arrive, caches warm
    std::vector<double> withCards, withoutCards;
    for (int round = 0; round < 2; ++round) {
        root->setProperty("cards", false);
        runFor(200);
        std::vector<double> off;
        updating(off, false);
        withoutCards.insert(withoutCards.end(), off.begin(), off.end());
        root->setProperty("cards", true);
        runFor(200);
        std::vector<double> on;
        updating(on, false);
        withCards.insert(withCards.end(), on.begin(), on.end());
    }

    // The carousel: the same window, the cards' place taken by the bar.
    root->setProperty("cards", false);
    root->setProperty("carousel", true);
    update(true);
    runFor(2000); // every picture preloaded
    auto *bar = root->property("bar").value<QObject *>();
    auto *barModel = bar->property("model").value<QObject *>();
    std::vector<double> still, turning, firstRound;
    // One round through every page first: its pages are built for the first time (reported apart).
    const int items = barModel->property("count").toInt();
    for (int i = 0; i < items; ++i) {
        sink = &firstRound;
        QMetaObject::invokeMethod(barModel, "tick");
        runFor(600);
        sink = nullptr;
        QMetaObject::invokeMethod(barModel, "startAutoScroll");
        runFor(200);
    }
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 2 * phaseMs) {
        sink = &still;
        QMetaObject::invokeMethod(barModel, "startAutoScroll"); // no turn of its own while measured
        runFor(400);
        sink = &turning;
        QMetaObject::invokeMethod(barModel, "tick");
        runFor(600); // the 500 ms turn and its last frame
        sink = nullptr;
    }

    std::printf("left panel, software renderer, 1920x1080 window, %d s per phase\n", phaseMs / 1000);
    report("context updates, no cards", withoutCards, 40);
    report("context updates, loyalty cards + promo", withCards, 40);
    report("carousel standing (indicator turns)", still, 40);
    report("carousel turns, first round", firstRound, 40);
    report("carousel page turn with pictures", turning, 40);
    delete root;
    return 0;
}
