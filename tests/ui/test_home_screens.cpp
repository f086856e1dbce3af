/*
 * Drives one application shell through the states of the home screen and saves pictures of them.
 * initTestCase starts the shell, closes the start-up dialog and sets up two slides for serving.
 * The tests then run in the order they are declared; those that need a context push it as JSON,
 * check the view model and the items found by name, and mostly end in render. Shell, context,
 * window size and design carry over from test to test, so emptyOrder has to run before any context
 * is set.
 */
#include <QtTest>
#include <QLinearGradient>
#include <QPainter>
#include <QQuickItem>
#include <QtQml/QQmlExtensionPlugin>

#include "app/config/config_product.h"
#include "app/services/service_app_context.h"
#include "app/services/service_display_scale.h"
#include "branding/services/service_varnel_design.h"
#include "support/di/service_registry.h"
#include "support/fake_http_server.h"
#include "support/libs/logger/logger.h"
#include "support/quick_items.h"
#include "support/screen_capture.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_host.h"
#include "ui/home/home_view_model.h"
#include "ui/controls/widget_network_image.h"

// A statically linked QML plugin has to be imported by name, or the linker may drop it and its
// types stay unregistered.
Q_IMPORT_QML_PLUGIN(DalviPlugin)

namespace {
// A greeting slide of our own: a gradient with a plate, saved as a file the test's server sends.
void drawSlide(const QString &path, QColor from, QColor to)
{
    QImage image(1200, 900, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 1200, 900);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(image.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawEllipse(QPointF(600, 450), 260, 260);
    // For #e0613a the largest channel is 224, and 224 * 1.3 passes 255, so Qt caps the value and
    // lowers the saturation instead.
    p.setBrush(to.lighter(130));
    p.drawEllipse(QPointF(600, 450), 190, 190);
    // The painter ends here because its destructor would run only after the image is saved.
    p.end();
    image.save(path);
}

// The restaurant's sample order: modifiers, a compound line, halves, a client with points.
QString orderJson()
{
    QFile file(QStringLiteral(DALVI_TEST_DATA "/home_order.json"));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// Keeps the cells that are shown and have a width. isVisible() also takes the parents into
// account, and a hidden or zero-width cell would spoil the comparison of edges in order().
QList<QQuickItem *> visibleCells(QQuickItem *root)
{
    QList<QQuickItem *> all, cells;
    findQuickItems(root, QStringLiteral("priceCell"), all);
    for (QQuickItem *item : all)
        if (item->isVisible() && item->width() > 0)
            cells << item;
    return cells;
}

// Errors of our own views (a binding to nothing, an unknown name) reach the log; they fail the run.
QStringList viewErrors()
{
    // Nothing clears the log between tests, so a record fails the cleanup of later tests too for
    // as long as it stays in the cache. Errors during start-up surface after the first test.
    QStringList found;
    for (const auto &record : service<LimitedConsoleOutput>().getCash())
        if (record.text().contains(QLatin1String("qrc:/qt/qml/Dalvi/")))
            found << record.text();
    return found;
}

void collectAll(QQuickItem *item, QList<QQuickItem *> &out)
{
    out << item;
    for (QQuickItem *child : item->childItems())
        collectAll(child, out);
}
} // namespace

class TestHomeScreens : public QObject {
    Q_OBJECT
    QTemporaryDir _dir;
    // The registry is created before the shell and released after it, both in cleanupTestCase and
    // by member order, so the shell lives wholly within its lifetime.
    std::unique_ptr<ScopedRegistry> _reg;
    std::unique_ptr<AppShell> _shell;
    // Pictures come from http(s) addresses only: the slides are served on 127.0.0.1.
    FakeHttpServer _pictures;
    QStringList _slides;

    QQuickItem *root() { return _shell->window()->contentItem(); }
    // The counting numbers jump to their values, so a picture shows what the guest ends up seeing.
    void stillCounters()
    {
        // Counters are recognised by having both properties, since property() returns an invalid
        // value for an unknown name. The tree is walked anew each time because a context or design
        // change can create new items.
        QList<QQuickItem *> all;
        collectAll(root(), all);
        for (QQuickItem *o : all)
            if (o->property("started").isValid() && o->property("shown").isValid())
                o->setProperty("started", false);
    }
    void setContext(const QString &json)
    {
        // Counters already on screen are stilled before the new values reach them. Those the new
        // context creates are not in the tree yet, so render stills them again before each
        // picture.
        stillCounters();
        service<ServiceAppContext>().setContext(AppContext::fromJson(Json::parse(json.toStdString())));
        QTest::qWait(30);
    }
    void render(const QString &state)
    {
        // Three presets, two themes and three sizes give 18 pictures per state, such as
        // home-paid-basic-light-1920x1080. The window is left at 1080x1080 in the dark modern
        // design.
        const QList<QSize> sizes{{1920, 1080}, {1024, 768}, {1080, 1080}};
        for (const QString preset : {"basic", "classic", "modern"}) {
            for (const QString theme : {"light", "dark"}) {
                service<ServiceVarnelDesign>().setDesignConfigType(preset);
                service<ServiceVarnelDesign>().setDesignConfigColor(theme);
                for (const QSize &size : sizes) {
                    _shell->window()->resize(size);
                    // A resize takes effect through the event loop. On a timeout the macro returns
                    // from render alone, and the remaining pictures are not saved.
                    QTRY_COMPARE(root()->width(), qreal(size.width()));
                    stillCounters();
                    QTest::qWait(140); // layout, the price column and the scroll to the end
                    saveScreen(_shell->window(), QStringLiteral("home-%1-%2-%3-%4x%5")
                                                     .arg(state, preset, theme).arg(size.width()).arg(size.height()));
                }
            }
        }
    }

private slots:
    void initTestCase()
    {
        // Must come before the start and before any use of writableLocation: cleanupTestCase
        // deletes that directory whole, and test mode keeps it apart from the user's real data.
        QStandardPaths::setTestModeEnabled(true);
        _reg = std::make_unique<ScopedRegistry>();
        _shell = std::make_unique<AppShell>();
        _shell->setWindowed(true);
        QCoro::waitFor(App::start(std::make_shared<ConfigProduct>(_dir.filePath("none.ini")), {}, _shell->hooks()));
        QVERIFY(_shell->window());
        QVERIFY(QTest::qWaitForWindowExposed(_shell->window()));
        // Unpaired, the connect dialog opens first; the pictures are of the screen behind it.
        QTRY_COMPARE(service<DialogHost>().openCount(), 1);
        service<DialogHost>().animated = false;
        service<DialogHost>().clearBackStack();
        // A closed dialog leaves openCount() at once but stays in routes() until it has faded out,
        // so the wait is on routes().
        QTRY_COMPARE(service<DialogHost>().routes().size(), 0);
        drawSlide(_dir.filePath("slide1.png"), QColor("#7a1f1f"), QColor("#e0613a"));
        drawSlide(_dir.filePath("slide2.png"), QColor("#1f4a7a"), QColor("#3ab0e0"));
        _pictures.handler = [this](const RecordedRequest &r) {
            // The path "/slide1.png" loses its leading slash and becomes a file name in the
            // temporary directory.
            QFile file(_dir.filePath(r.path.mid(1)));
            if (!file.open(QIODevice::ReadOnly))
                return FakeAnswer::text(404, "no");
            FakeAnswer a;
            a.contentType = "image/png";
            a.body = file.readAll();
            return a;
        };
        _slides << _pictures.baseUrl() + "/slide1.png" << _pictures.baseUrl() + "/slide2.png";
    }
    void cleanup() { QVERIFY2(viewErrors().isEmpty(), qPrintable(viewErrors().join('\n'))); }
    void cleanupTestCase()
    {
        _shell.reset();
        _reg.reset();
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    }

    void emptyOrder()
    {
        QVERIFY(!_shell->home()->showIdle());
        render("empty");
    }

    void idle()
    {
        setContext(QStringLiteral("{\"greetingPromoImages\": [\"%1\", \"%2\"]}").arg(_slides[0], _slides[1]));
        QVERIFY(_shell->home()->showIdle());
        auto *indicator = findQuickItem(root(), "indicatorDots");
        QVERIFY(indicator);
        QTRY_VERIFY(indicator->isVisible());
        // The pictures arrive from the server before the pictures are taken.
        QTRY_VERIFY([this] {
            // The macro calls this lambda again on each poll, so pages created late are found. An
            // empty list counts as not ready, otherwise the check would pass before any page
            // exists.
            QList<QQuickItem *> pages;
            findQuickItems(root(), "idlePage", pages);
            for (QQuickItem *page : pages)
                if (qobject_cast<WidgetNetworkImage *>(page)->status() != WidgetNetworkImage::Ready)
                    return false;
            return !pages.isEmpty();
        }());
        render("idle");
    }

    void order()
    {
        setContext(orderJson());
        QVERIFY(!_shell->home()->showIdle());
        auto *title = findQuickItem(root(), "orderTitle");
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), "ЗАКАЗ 128");
        // Once measured, every price of the lines on screen ends at one edge and shares the column's width.
        _shell->window()->resize(1920, 1080);
        QTRY_COMPARE(root()->width(), 1920.0);
        QTest::qWait(100); // a new scale starts a new measuring round
        // Asked right after the resize, isComplete() could still answer for the previous measuring
        // round, hence the fixed wait before it.
        QTRY_VERIFY(_shell->home()->order()->priceWidth()->isComplete());
        QTest::qWait(50);
        const QList<QQuickItem *> cells = visibleCells(root());
        // Guards the loop below, which would prove nothing with a single cell, and first(), which
        // needs a non-empty list.
        QVERIFY(cells.size() >= 5);
        // The right edge is taken in scene coordinates because cells under different parents have
        // unrelated local positions.
        const QPointF edge = cells.first()->mapToScene(QPointF(cells.first()->width(), 0));
        for (QQuickItem *cell : cells) {
            QCOMPARE(cell->mapToScene(QPointF(cell->width(), 0)).x(), edge.x());
            QCOMPARE(cell->width(), _shell->home()->order()->priceWidth()->maxWidth());
        }
        render("order");
    }

    void serviceButtons()
    {
        _shell->home()->onDoubleTap();
        auto *buttons = findQuickItem(root(), "serviceButtons");
        QVERIFY(buttons);
        QTRY_VERIFY(buttons->isVisible());
        saveScreen(_shell->window(), "home-service-buttons");
        // The second double tap toggles the buttons off again, so they do not appear in the
        // pictures of later tests.
        _shell->home()->onDoubleTap();
        QTRY_VERIFY(!buttons->isVisible());
    }

    void longOrderScrollsToTheEnd()
    {
        QStringList lines;
        // The second arg() fills both places of %2: for i = 3 the line is "Блюдо 3" with price and
        // cost 30.
        for (int i = 1; i <= 30; ++i)
            lines << QStringLiteral("{\"primary\": {\"name\": \"Блюдо %1\", \"quantity\": 1, \"price\": %2, \"cost\": %2}}").arg(i).arg(i * 10);
        setContext(QStringLiteral("{\"orderOpened\": true, \"order\": {\"orderItems\": [%1]}}").arg(lines.join(',')));
        auto *list = findQuickItem(root(), "orderLines");
        QVERIFY(list);
        // atYEnd is also true for a list that fits its view, so the order needs enough lines to
        // overflow it.
        QTRY_VERIFY(list->property("atYEnd").toBool());
        saveScreen(_shell->window(), "home-long-order");
    }

    void payment()
    {
        QString json = orderJson();
        // The replacement is textual and depends on the exact spacing in home_order.json; without
        // a match the JSON stays as it was and showPayment() fails the test.
        json.replace(QStringLiteral("\"orderOpened\": true"), QStringLiteral("\"orderOpened\": true, \"currentIikoScreen\": \"OrderPayScreen\""));
        setContext(json);
        QVERIFY(_shell->home()->showPayment());
        QTRY_VERIFY(findQuickItem(root(), "paymentPanel"));
        render("payment");
    }

    void paid()
    {
        QString json = orderJson();
        // The unaltered order shows no panel, as the end of this test checks, so here the Closed
        // status alone has to bring it.
        json.replace(QStringLiteral("\"status\": \"New\""), QStringLiteral("\"status\": \"Closed\""));
        setContext(json);
        auto *panel = findQuickItem(root(), "paymentPanel");
        QVERIFY(panel);
        QTRY_VERIFY(findQuickItem(root(), "paymentPoints")->isVisible());
        render("paid");
        // A context neither on the payment screen nor paid takes the panel away.
        setContext(orderJson());
        // The lookup has to return null, so the panel must leave the item tree and not merely be
        // hidden.
        QTRY_VERIFY(!findQuickItem(root(), "paymentPanel"));
    }
};

QTEST_MAIN(TestHomeScreens)
#include "test_home_screens.moc"
