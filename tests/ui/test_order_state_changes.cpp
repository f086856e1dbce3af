// The home screen driven through changes of state, as a guest meets them:
// one guest's order, the idle slideshow, the next guest's order; a window
// resized under every guest-facing state; the order panel's details that only
// show on a real screen (the settings icon, compound lines, the total's edge).
// Each picture of the other ui tests is one state rendered fresh; these check
// the road between states.
#include <QtTest>
#include <QPainter>
#include <QQuickItem>
#include <QSvgRenderer>
#include <QtQml/QQmlExtensionPlugin>

#include "app/config/config_product.h"
#include "app/services/service_app_context.h"
#include "app/services/service_display_scale.h"
#include "branding/services/service_varnel_design.h"
#include "support/di/service_registry.h"
#include "support/fake_http_server.h"
#include "support/main_loop.h"
#include "support/quick_items.h"
#include "support/screen_capture.h"
#include "still_frames.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_host.h"
#include "ui/home/home_view_model.h"

Q_IMPORT_QML_PLUGIN(DalviPlugin)

namespace {
// Split: moc would take the two slashes inside a raw string for a comment.
const QString joinUrl = QStringLiteral("https:") + QStringLiteral("//join.example/card");

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray picture(QColor colour)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(colour);
    return png(image);
}

QString sampleOrder()
{
    QFile file(QStringLiteral(DALVI_TEST_DATA "/home_order.json"));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// One guest's order: a line worth `cost`, a discount, points spent and points to earn.
QString guestOrder(int cost, int discount, int pointsEarned, const QString &client = QString(), bool pointsCard = true)
{
    return QString::fromUtf8(R"({"orderOpened": true, "order": {%5"discountAmount": %2, "orderItems": [{"primary": {"name": "Стейк", "quantity": 1, "cost": %1}}],)"
                          R"("loyalty": {"loyaltyEnabled": true, "bonusEarnEnabled": %6, "orderPointsEarned": %3, "orderPointsSpent": %4}}})")
        .arg(cost)
        .arg(discount)
        .arg(pointsEarned)
        .arg(10)
        .arg(client.isEmpty() ? QString() : QString::fromUtf8(R"("client": {"name": "%1"}, )").arg(client))
        .arg(pointsCard ? QStringLiteral("true") : QStringLiteral("false"));
}

void collect(QQuickItem *item, QList<QQuickItem *> &out)
{
    out << item;
    for (QQuickItem *child : item->childItems())
        collect(child, out);
}

bool hasAncestorNamed(QQuickItem *item, const QStringList &names)
{
    for (QQuickItem *p = item; p; p = p->parentItem())
        if (names.contains(p->objectName()) || names.contains(QString::fromLatin1(p->metaObject()->className())))
            return true;
    return false;
}

// Where a text sits and what it says, so the same text is found again after a resize.
QString textKey(QQuickItem *item)
{
    QStringList path;
    for (QQuickItem *p = item; p; p = p->parentItem())
        if (!p->objectName().isEmpty())
            path.prepend(p->objectName());
    return path.join('/') + QLatin1Char('|') + item->property("text").toString();
}

double pixelSizeOf(QQuickItem *text)
{
    const QFont font = text->property("font").value<QFont>();
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

// Every text the guest sees, with its pixel size. Texts whose size is fitted to their room (the
// promotion names, the dish cards' names, auto-sized texts) follow their room, not the style alone.
QMultiHash<QString, double> visibleTexts(QQuickItem *root)
{
    QList<QQuickItem *> items;
    collect(root, items);
    QMultiHash<QString, double> texts;
    for (QQuickItem *item : std::as_const(items)) {
        if (!item->inherits("QQuickText") || !item->isVisible() || item->opacity() == 0 || item->width() <= 0)
            continue;
        if (item->property("text").toString().trimmed().isEmpty() || item->property("fontSizeMode").toInt() != 0)
            continue;
        if (hasAncestorNamed(item, {QStringLiteral("WidgetRecommendation"), QStringLiteral("DebugOverlay")}))
            continue;
        texts.insert(textKey(item), pixelSizeOf(item));
    }
    return texts;
}
} // namespace

class TestOrderStateChanges : public QObject {
    Q_OBJECT
    QTemporaryDir _dir;
    std::unique_ptr<ScopedRegistry> _reg;
    std::unique_ptr<AppShell> _shell;
    std::unique_ptr<FakeHttpServer> _server;

    QQuickItem *root() { return _shell->window()->contentItem(); }
    QQuickItem *visibleItem(const QString &name)
    {
        QList<QQuickItem *> found;
        findQuickItems(root(), name, found);
        for (QQuickItem *item : std::as_const(found))
            if (item->isVisible())
                return item;
        return nullptr;
    }
    QString textOf(const QString &name)
    {
        QQuickItem *item = visibleItem(name);
        return item ? item->property("text").toString() : QStringLiteral("<%1 not shown>").arg(name);
    }
    void setContext(const QString &json)
    {
        service<ServiceAppContext>().setContext(AppContext::fromJson(Json::parse(json.toStdString())));
    }
    QString url(const QString &path) const { return _server->baseUrl() + path; }
    QStringList *_noted = nullptr;
    bool resize(QSize size)
    {
        _shell->window()->resize(size);
        if (!waitUntil([&] { return root()->size() == QSizeF(size); }, 5000))
            return false;
        // The layout, the price column's round and the scroll to the end.
        waitForStillFrames(_shell->window());
        return true;
    }

    // What is wrong with where the order list stands, else "": its last line must be in sight, and no
    // lines may hide above it while an empty band lies below the last one.
    QString listPastItsEnd()
    {
        QQuickItem *list = visibleItem(QStringLiteral("orderLines"));
        if (!list)
            return QStringLiteral("no list");
        QList<QQuickItem *> rows;
        findQuickItems(root(), QStringLiteral("productRow"), rows);
        double lastBottom = 0;
        for (QQuickItem *row : std::as_const(rows))
            if (row->isVisible())
                lastBottom = std::max(lastBottom, row->mapToScene(QPointF(0, row->height())).y());
        const double listBottom = list->mapToScene(QPointF(0, list->height())).y();
        const bool hiddenAbove = list->property("contentY").toDouble() > list->property("originY").toDouble() + 1;
        if (lastBottom <= listBottom + 1 && (!hiddenAbove || lastBottom >= listBottom - 1))
            return {};
        return QStringLiteral("last line ends at %1, the list at %2 (contentY %3, contentHeight %4, originY %5)")
            .arg(lastBottom).arg(listBottom).arg(list->property("contentY").toDouble())
            .arg(list->property("contentHeight").toDouble()).arg(list->property("originY").toDouble());
    }

private slots:
    void noteTotal()
    {
        if (_noted)
            *_noted << qobject_cast<QQuickItem *>(sender())->property("text").toString();
    }
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        _server = std::make_unique<FakeHttpServer>();
        _server->handler = [](const RecordedRequest &r) {
            static const QHash<QString, QColor> colours{{"/slide1.png", QColor("#b03a2e")}, {"/slide2.png", QColor("#2e6fb0")},
                                                        {"/promo.png", QColor("#3a8a3a")}, {"/dish.png", QColor("#c08a30")}};
            if (!colours.contains(r.path))
                return FakeAnswer::text(404, "no");
            FakeAnswer a;
            a.contentType = "image/png";
            a.body = picture(colours.value(r.path));
            return a;
        };
        _reg = std::make_unique<ScopedRegistry>();
        _shell = std::make_unique<AppShell>();
        _shell->setWindowed(true);
        QCoro::waitFor(App::start(std::make_shared<ConfigProduct>(_dir.filePath("none.ini")), {}, _shell->hooks()));
        QVERIFY(_shell->window());
        QVERIFY(QTest::qWaitForWindowExposed(_shell->window()));
        // Unpaired, the connect dialog opens first; these checks are of the screen behind it.
        QTRY_COMPARE(service<DialogHost>().openCount(), 1);
        service<DialogHost>().animated = false;
        service<DialogHost>().clearBackStack();
        QTRY_COMPARE(service<DialogHost>().routes().size(), 0);
    }
    void init()
    {
        service<ServiceVarnelDesign>().setDesignConfigType(QStringLiteral("basic"));
        service<ServiceVarnelDesign>().setDesignConfigColor(QStringLiteral("light"));
        QVERIFY(resize({1024, 768}));
    }
    void cleanupTestCase()
    {
        _shell.reset();
        _reg.reset();
        _server.reset();
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    }

    // Guest A pays, the slideshow runs, guest B orders: B's amounts are on screen at once, not
    // counted from A's; between two orders without the slideshow the amounts still count.
    void nextGuestAfterIdleSeesTheirAmountsAtOnce()
    {
        const QString total = QStringLiteral("totalNumber"), discount = QStringLiteral("discountNumber"), points = QStringLiteral("pointsNumber");
        setContext(guestOrder(2414, 100, 48, QStringLiteral("Анна")));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(total), QStringLiteral("2.304 ₽"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(points), QStringLiteral("+ 48"), 5000);

        setContext(QStringLiteral(R"({"greetingPromoImages": ["%1", "%2"]})").arg(url("/slide1.png"), url("/slide2.png")));
        QVERIFY(_shell->home()->showIdle());
        QTRY_VERIFY(visibleItem(QStringLiteral("idleView")));
        QTest::qWait(100);

        setContext(guestOrder(1564, 50, 15));
        QVERIFY(!_shell->home()->showIdle());
        // Over the first frames (a count would be well under way), the frame shows B's amounts.
        for (int sample = 0; sample < 6; ++sample) {
            QTest::qWait(50);
            const QImage frame = _shell->window()->grabWindow();
            QVERIFY(!frame.isNull());
            QCOMPARE(textOf(total), QStringLiteral("1.504 ₽"));
            QCOMPARE(textOf(discount), QStringLiteral("—50"));
            QCOMPARE(textOf(points), QStringLiteral("+ 15"));
        }
        saveScreen(_shell->window(), QStringLiteral("state-order-after-idle"));

        // Without the slideshow in between, the next order counts from what was shown.
        // Every value the total takes on its way, so a count is seen however the frames fall.
        QQuickItem *totalItem = visibleItem(total);
        QVERIFY(totalItem);
        QStringList passed;
        const QMetaProperty text = totalItem->metaObject()->property(totalItem->metaObject()->indexOfProperty("text"));
        const QMetaObject::Connection watch =
            connect(totalItem, text.notifySignal(), this, metaObject()->method(metaObject()->indexOfSlot("noteTotal()")));
        QVERIFY(watch);
        _noted = &passed;
        setContext(guestOrder(3564, 50, 15));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(total), QStringLiteral("3.504 ₽"), 5000);
        disconnect(watch);
        _noted = nullptr;
        passed.removeAll(QStringLiteral("1.504 ₽"));
        passed.removeAll(QStringLiteral("3.504 ₽"));
        QVERIFY2(!passed.isEmpty(), "the total jumped to its new value instead of counting");

        // A points card that appears shows its points at once, not counted up from what it held hidden.
        setContext(guestOrder(3564, 50, 0, QString(), false));
        QTRY_VERIFY(!visibleItem(points));
        setContext(guestOrder(3564, 50, 240));
        for (int sample = 0; sample < 4; ++sample) {
            QTest::qWait(50);
            QCOMPARE(textOf(points), QStringLiteral("+ 240"));
        }
    }

    // Every guest-facing state laid out at 1024x768 (font factor 1: each text's pixel size is its
    // style's size), then resized: every text's pixel size is its style's size times the new factor.
    void textsFollowTheScale_data()
    {
        QTest::addColumn<QString>("context");
        const QString promo = QString::fromUtf8(R"({"name": "Кофе дня", "tags": ["Утро"], "imageUrl": "%1"})").arg(url("/promo.png"));
        const QString dish = QString::fromUtf8(R"({"name": "Борщ", "price": 390, "weight": 350, "weightType": "г", "imageUrl": "%1"})").arg(url("/dish.png"));
        QString client = sampleOrder();
        client.replace(QString::fromUtf8(R"("bonusEarnEnabled": true,)"),
                       QString::fromUtf8(R"("bonusEarnEnabled": true, "clientPointsTotal": 12450, "clientGreetingMessage": "Рады видеть вас снова!", "promotions": [%1],)").arg(promo));
        QTest::newRow("empty order") << QString::fromUtf8(R"({"orderOpened": true})");
        QTest::newRow("client with points, a message and a promotion") << client;
        QTest::newRow("client, recommendations")
            << QString::fromUtf8(R"({"orderOpened": true, "order": {"client": {"name": "Анна"}, "orderItems": [{"primary": {"name": "Суп", "quantity": 2, "cost": 300}}],)"
                              R"("loyalty": {"loyaltyEnabled": true, "recommendations": [%1]}}})")
                   .arg(dish);
        QTest::newRow("anonymous with a QR code, promotions and dishes")
            << QString::fromUtf8(R"({"orderOpened": true, "order": {"discountAmount": 20, "orderItems": [{"primary": {"name": "Чай", "quantity": 1, "cost": 120}}],)"
                              R"("loyalty": {"loyaltyEnabled": true, "bonusEarnEnabled": true, "orderPointsEarned": 12,)"
                              R"("anonymousGreetingText": "Копите баллы", "anonymousLoyaltyText": "5% баллами с каждого заказа и 300 в подарок",)"
                              R"("anonymousQrData": "%3", "promotions": [%1], "recommendations": [%2, %2]}}})")
                   .arg(promo, dish, joinUrl);
        QString paying = sampleOrder();
        paying.replace(QStringLiteral("\"orderOpened\": true"), QStringLiteral("\"orderOpened\": true, \"currentIikoScreen\": \"OrderPayScreen\""));
        QTest::newRow("payment") << paying;
        QString paid = sampleOrder();
        paid.replace(QStringLiteral("\"status\": \"New\""), QStringLiteral("\"status\": \"Closed\""));
        QTest::newRow("paid") << paid;
    }
    void textsFollowTheScale()
    {
        QFETCH(QString, context);
        // The amounts jump to their values here, so the pictures show where the counts end.
        QList<QQuickItem *> items;
        collect(root(), items);
        for (QQuickItem *item : std::as_const(items))
            if (item->property("counter").isValid() && item->property("started").isValid())
                item->setProperty("started", false);
        setContext(context);
        waitForStillFrames(_shell->window()); // pictures, the price column
        QCOMPARE(service<ServiceDisplayScale>().fontFactor(), 1.0);
        const QMultiHash<QString, double> designed = visibleTexts(root());
        QVERIFY(designed.size() >= 5);

        for (const QSize size : {QSize(1920, 1080), QSize(1080, 1080)}) {
            QVERIFY(resize(size));
            const double factor = service<ServiceDisplayScale>().fontFactor();
            QCOMPARE(factor, 1.40625);
            const QMultiHash<QString, double> shown = visibleTexts(root());
            QStringList wrong;
            int matched = 0;
            for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
                if (!designed.contains(it.key()))
                    continue; // a text that only this size shows
                ++matched;
                // Fonts take whole pixels.
                const double expected = designed.value(it.key()) * factor;
                if (std::abs(it.value() - expected) > 1.0)
                    wrong << QStringLiteral("%1: %2 px, expected %3").arg(it.key()).arg(it.value()).arg(expected);
            }
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1x%2\n").arg(size.width()).arg(size.height()) + wrong.join('\n')));
            QVERIFY(matched >= designed.size() / 2);
            saveScreen(_shell->window(), QStringLiteral("state-rescaled-%1-%2x%3")
                                             .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').replace(',', QString()))
                                             .arg(size.width()).arg(size.height()));
        }
    }

    // The list shows its last line whatever happened since the order came, and it never stands past its
    // end: no lines hidden above it while an empty band lies below the last one.
    void listStaysAtItsEnd_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("order at 1080x1080") << "context";
        QTest::newRow("design changed") << "design";
        QTest::newRow("resized from 1024x768") << "resize";
        QTest::newRow("resized to 1920x1080, 1024x768, 1080x1080") << "resizes";
        QTest::newRow("service buttons shown") << "flag";
        QTest::newRow("after idle: presets, themes and sizes in turn") << "turns";
    }
    void listStaysAtItsEnd()
    {
        QFETCH(QString, road);
        if (road != u"resize")
            QVERIFY(resize({1080, 1080}));
        if (road == u"turns") {
            // From the slideshow: the lines arrive while the order layout is hidden.
            setContext(QStringLiteral(R"({"greetingPromoImages": ["%1"]})").arg(url("/slide1.png")));
            waitForStillFrames(_shell->window());
        }
        setContext(sampleOrder());
        waitForStillFrames(_shell->window());
        if (road == u"design") {
            service<ServiceVarnelDesign>().setDesignConfigType(QStringLiteral("modern"));
        } else if (road == u"resize") {
            QVERIFY(resize({1080, 1080}));
        } else if (road == u"resizes") {
            for (QSize size : {QSize(1920, 1080), QSize(1024, 768), QSize(1080, 1080)})
                QVERIFY(resize(size));
        } else if (road == u"flag") {
            _shell->home()->onDoubleTap();
        }
        waitForStillFrames(_shell->window());
        if (road == u"turns") {
            // As the pictures go: every preset and theme, each at every size.
            for (const char *preset : {"basic", "classic", "modern"})
                for (const char *theme : {"light", "dark"}) {
                    service<ServiceVarnelDesign>().setDesignConfigType(preset);
                    service<ServiceVarnelDesign>().setDesignConfigColor(theme);
                    for (QSize size : {QSize(1920, 1080), QSize(1024, 768), QSize(1080, 1080)}) {
                        QVERIFY(resize(size));
                        const QString wrong = listPastItsEnd();
                        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 %2 %3x%4: ").arg(preset, theme).arg(size.width()).arg(size.height()) + wrong));
                    }
                }
            return;
        }
        saveScreen(_shell->window(), QStringLiteral("state-list-end-%1").arg(road));
        const QString wrong = listPastItsEnd();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        if (road == u"flag")
            _shell->home()->onDoubleTap();
    }

    // The settings button is the designed icon: the settings asset tinted in the bar's icon colour.
    void settingsButtonIsTheDesignedIcon_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::newRow("basic") << "basic";
        QTest::newRow("classic") << "classic";
        QTest::newRow("modern") << "modern";
    }
    void settingsButtonIsTheDesignedIcon()
    {
        QFETCH(QString, preset);
        service<ServiceVarnelDesign>().setDesignConfigType(preset);
        setContext(sampleOrder());
        _shell->home()->onDoubleTap();
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = visibleItem(QStringLiteral("settingsButton"))));
        waitForStillFrames(_shell->window());
        const double side = 32 * service<ServiceDisplayScale>().widthFactor();
        QCOMPARE(button->width(), side);
        const QImage shot = _shell->window()->grabWindow();
        const QPoint origin = button->mapToScene(QPointF(0, 0)).toPoint();
        saveScreen(_shell->window(), QStringLiteral("state-service-buttons-%1").arg(preset));
        _shell->home()->onDoubleTap();

        // The asset's own shape: where it is drawn the bar shows the icon colour, elsewhere the bar's.
        const QVariantMap look = _shell->home()->order()->look();
        const QColor icon = look.value("iconColor").value<QColor>(), bar = look.value("barColor").value<QColor>();
        QImage mask{int(side), int(side), QImage::Format_ARGB32_Premultiplied};
        mask.fill(Qt::transparent);
        QSvgRenderer svg(QStringLiteral(":/assets/icons/settings.32.svg"));
        QVERIFY(svg.isValid());
        QPainter p(&mask);
        svg.render(&p, QRectF(0, 0, side, side));
        p.end();
        auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
        };
        int inked = 0, mismatched = 0;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x) {
                const int alpha = qAlpha(mask.pixel(x, y));
                if (alpha > 50 && alpha < 205)
                    continue; // the antialiased edge
                const QColor seen = shot.pixelColor(origin + QPoint(x, y));
                const bool ink = alpha >= 205;
                inked += ink;
                if (!near(seen, ink ? icon : bar))
                    ++mismatched;
            }
        QVERIFY(inked > side * side / 10);
        QVERIFY2(mismatched <= mask.width() * mask.height() / 20, qPrintable(QStringLiteral("%1 of %2 pixels").arg(mismatched).arg(mask.width() * mask.height())));
    }

    // Product rows below the first line start 12.h lower, the rows of a compound line's products too;
    // the summary's rows stop 5.w short of the panel's edge, the total runs to it.
    void orderPanelSpacing()
    {
        setContext(sampleOrder());
        waitForStillFrames(_shell->window());
        const double h = service<ServiceDisplayScale>().heightFactor(), w = service<ServiceDisplayScale>().widthFactor();
        QList<QQuickItem *> rows;
        findQuickItems(root(), QStringLiteral("productRow"), rows);
        // Line 1: one row; line 2 (compound): the name row, the primary's and the secondary's rows; lines 3 and 4.
        QList<QQuickItem *> shown;
        for (QQuickItem *row : std::as_const(rows))
            if (row->isVisible())
                shown << row;
        std::sort(shown.begin(), shown.end(), [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y(); });
        QCOMPARE(shown.size(), 6);
        for (int i = 0; i < shown.size(); ++i) {
            QQuickItem *name = findQuickItem(shown[i], QStringLiteral("productName"));
            QVERIFY(name);
            QCOMPARE(name->y(), i == 0 ? 0.0 : 12 * h);
        }

        QQuickItem *summary = visibleItem(QStringLiteral("orderSummary"));
        QQuickItem *amountRow = visibleItem(QStringLiteral("amountRow"));
        QQuickItem *totalRow = visibleItem(QStringLiteral("totalRow"));
        QVERIFY(summary && amountRow && totalRow);
        const double edge = summary->mapToScene(QPointF(summary->width(), 0)).x();
        QCOMPARE(amountRow->mapToScene(QPointF(amountRow->width(), 0)).x(), edge - 5 * w);
        QCOMPARE(totalRow->mapToScene(QPointF(totalRow->width(), 0)).x(), edge);
    }
};

QTEST_MAIN(TestOrderStateChanges)
#include "test_order_state_changes.moc"
