/*
 * Checks the home screen's logic without showing a window: JSON contexts go into
 * ServiceAppContext, and the tests read back which layout HomeViewModel picks, what its order
 * model counts and what it logs. The payment dialog, the idle image pager and the slider indicator
 * are tested on their own objects, without a HomeViewModel. State shared through the service
 * registry is built anew for each test row, so the order of calls matters only inside a test.
 * Several effects arrive through the event loop, which is why some checks follow a wait and others
 * come straight after the call.
 */
#include <QSignalSpy>
#include <QtTest>

#include "app/services/service_app_context.h"
#include "app/services/service_display_scale.h"
#include "app/services/service_payloads.h"
#include "branding/services/service_varnel_design.h"
#include "support/branding_test_env.h"
#include "ui/home/dialog_payment_view.h"
#include "ui/home/widget_idle_model.h"
#include "ui/home/widget_slider_indicator.h"
#include "ui/home/home_view_model.h"

namespace {
// Turns a row's JSON into a context. An empty string gives nullopt, which lets a row say that no
// context was ever set; callers that dereference the result directly must pass non-empty JSON.
// toStdString() yields UTF-8, so the Cyrillic names in the rows survive the trip.
std::optional<AppContext> contextOf(const QString &json)
{
    if (json.isEmpty())
        return std::nullopt;
    return AppContext::fromJson(Json::parse(json.toStdString()));
}
// Has images and no "orderOpened" key, which is enough for the idle layout, so other tests use it
// as their idle context.
const QString twoImages = QStringLiteral("{\"greetingPromoImages\": [\"http://127.0.0.1/a.png\", \"http://127.0.0.1/b.png\"]}");
} // namespace

// QtTest finds the private slots by name: init and cleanup wrap each run, and a slot with the
// suffix _data fills the table for the slot of the same name, which then runs once per row.
class TestHomeViewModel : public QObject {
    Q_OBJECT
    std::unique_ptr<BrandingTestEnv> _env;

private slots:
    // Runs before each data row, not just each test function, so a failed image URL or a design
    // preset set by one row can't leak into the next.
    void init()
    {
        _env = std::make_unique<BrandingTestEnv>();
        auto &r = _env->env.reg();
        // Lazy registration only stores the factory; the service is built at the first lookup,
        // when the other registrations are already in place.
        r.registerLazySingleton<ServicePayloads>([] { return std::make_shared<ServicePayloads>(); });
        r.registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(); });
        r.registerLazySingleton<ServiceDisplayScale>([] { return std::make_shared<ServiceDisplayScale>(); });
    }
    // The view models are locals of the test functions, so they are destroyed before the
    // environment and its services go.
    void cleanup() { _env.reset(); }

    // The rows pin the precedence: idle needs images that still load and no opened order; payment
    // needs an opened order plus either the pay screen or the status "Closed". When both flags are
    // false, the order layout is on screen.
    void layout_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QStringList>("failed");
        QTest::addColumn<bool>("idle");
        QTest::addColumn<bool>("payment");
        // A bare key and value without braces, so that a row can put further keys in front of it
        // and close the object itself.
        const QString images = R"("greetingPromoImages": ["http://127.0.0.1/a.png", "http://127.0.0.1/b.png"])";
        QTest::newRow("no context: empty order") << "" << QStringList() << false << false;
        QTest::newRow("orderOpened absent, two images") << "{" + images + "}" << QStringList() << true << false;
        QTest::newRow("orderOpened false, two images") << R"({"orderOpened": false, )" + images + "}" << QStringList() << true << false;
        QTest::newRow("orderOpened true with images") << R"({"orderOpened": true, )" + images + "}" << QStringList() << false << false;
        QTest::newRow("no images") << R"({"orderOpened": false})" << QStringList() << false << false;
        QTest::newRow("every image failed") << "{" + images + "}"
                                            << QStringList{"http://127.0.0.1/a.png", "http://127.0.0.1/b.png"} << false << false;
        // One of two images failed, so idle stays with a single picture; it takes the failure of
        // both, as in the row above, to leave idle.
        QTest::newRow("one image left") << "{" + images + "}" << QStringList{"http://127.0.0.1/a.png"} << true << false;
        QTest::newRow("pay screen") << R"({"orderOpened": true, "currentIikoScreen": "OrderPayScreen"})" << QStringList() << false << true;
        // The pay screen alone isn't enough: without an opened order the images win and the
        // payment dialog stays off.
        QTest::newRow("pay screen, no order, images") << R"({"currentIikoScreen": "OrderPayScreen", )" + images + "}"
                                                      << QStringList() << true << false;
        // No "currentIikoScreen" here, so the closed status alone brings up the payment dialog.
        QTest::newRow("closed order") << R"({"orderOpened": true, "order": {"status": "Closed"}})" << QStringList() << false << true;
        QTest::newRow("other screen") << R"({"orderOpened": true, "currentIikoScreen": "OrderEditScreen"})" << QStringList() << false << false;
    }
    void layout()
    {
        QFETCH(QString, context);
        QFETCH(QStringList, failed);
        // The failures are recorded before the context arrives, so the layout is decided with them
        // already known.
        for (const QString &url : failed)
            service<ServiceAppContext>().addFailedImageUrl(url);
        HomeViewModel home;
        // Skipped for the empty string, which leaves the view model in the state it starts with.
        if (auto c = contextOf(context))
            service<ServiceAppContext>().setContext(*c);
        QTEST(home.showIdle(), "idle");
        QTEST(home.showPayment(), "payment");
        // In idle rows the list must be the two images less the failed ones, for example 2 - 1 = 1
        // for "one image left".
        QCOMPARE(home.idleImages().size(), home.showIdle() ? 2 - failed.size() : home.idleImages().size());
    }

    // Follows two images through failure: what leaves the list at once, what leaves it later, and
    // when the layout itself reacts.
    void failedImagesDropOut()
    {
        HomeViewModel home;
        service<ServiceAppContext>().setContext(*contextOf(twoImages));
        QVERIFY(home.showIdle());
        // Each failure is one error line that carries its error.
        const auto loggedOnce = [this](const QString &line) {
            int found = 0;
            for (const QString &l : _env->env.logLines())
                found += l.endsWith(line) && l.contains(QStringLiteral(" [E] ")) ? 1 : 0;
            return found == 1;
        };
        // With false as the second argument the image is gone from the list when the call returns.
        home.imageFailed("http://127.0.0.1/a.png", false, "HTTP 404");
        QCOMPARE(home.idleImages(), QStringList{"http://127.0.0.1/b.png"});
        QVERIFY2(loggedOnce("[HomeViewModel.imageFailed] Failed show http://127.0.0.1/a.png  ERROR: HTTP 404"), qPrintable(_env->env.logText()));
        // Found while drawing: dropped after the current frame.
        home.imageFailed("http://127.0.0.1/b.png", true, "not a picture");
        QVERIFY2(loggedOnce("[HomeViewModel.imageFailed] errorWidget http://127.0.0.1/b.png  ERROR: not a picture"), qPrintable(_env->env.logText()));
        // Read before the event loop runs again: the image must still be listed here, since
        // changing the list in the middle of drawing is what the delay avoids.
        QCOMPARE(home.idleImages().size(), 1);
        // QTRY_VERIFY keeps processing events while it polls, which gives the delayed removal its
        // chance to run.
        QTRY_VERIFY(home.idleImages().isEmpty());
        // The layout is decided again at the next rebuild, for every later context too.
        QVERIFY(home.showIdle());
        // Sends the same two URLs again. The failures are kept in ServiceAppContext and not in the
        // context, so the new one finds no usable image and idle ends.
        service<ServiceAppContext>().setContext(*contextOf(twoImages));
        QVERIFY(!home.showIdle());
        QCOMPARE(service<ServiceAppContext>().failedImageUrls().size(), 2);
    }

    // The order layout's amounts count from what the guest saw, never from what a hidden layout held: a
    // context is a string of contexts applied in turn; "from" and "value" of each counter after the last.
    void counters_data()
    {
        QTest::addColumn<QStringList>("contexts");
        QTest::addColumn<double>("totalFrom");
        QTest::addColumn<double>("discountFrom");
        QTest::addColumn<double>("pointsFrom");
        // Builds an opened order with one item. The arg() calls fill the lowest remaining marker
        // each time, so they must stay in the order cost, discount, points, card flag, although %2
        // comes before %1 in the text.
        const auto order = [](int cost, int discount, int points, bool pointsCard = true) {
            return QStringLiteral(R"({"orderOpened": true, "order": {"discountAmount": %2, "orderItems": [{"primary": {"name": "Суп", "quantity": 1, "cost": %1}}],)"
                                  R"("loyalty": {"loyaltyEnabled": true, "bonusEarnEnabled": %4, "orderPointsEarned": %3}}})")
                .arg(cost)
                .arg(discount)
                .arg(points)
                .arg(pointsCard ? "true" : "false");
        };
        // The total shown is cost less discount: 2414 - 100 = 2314 for a, and 1564 - 50 = 1514 for
        // b.
        const QString a = order(2414, 100, 24), b = order(1564, 50, 15);
        // Without a context the empty order layout is on screen (its amounts 0, no promo block).
        QTest::newRow("first order after the empty layout") << QStringList{b} << 0.0 << 0.0 << 15.0;
        // Both orders are shown one after the other, so each amount starts from the one the guest
        // has just seen: 2314, 100 and 24.
        QTest::newRow("A then B: counts from A") << QStringList{a, b} << 2314.0 << 100.0 << 24.0;
        // The idle layout hid order A in between, so "from" equals "value" for all three and
        // nothing counts up or down.
        QTest::newRow("A, idle, B: at once") << QStringList{a, twoImages, b} << 1514.0 << 50.0 << 15.0;
        // Neither an order nor images: the order layout stays on screen but empty. Total and
        // discount therefore restart from 0, while the points block was not visible and begins at
        // its own value, 15.
        QTest::newRow("A, a closed order without images, B: counts from the empty layout")
            << QStringList{a, R"({"orderOpened": false})", b} << 0.0 << 0.0 << 15.0;
        // Only the points counter is new to the guest here. It starts at 15, while total and
        // discount still run from A's 2314 and 100.
        QTest::newRow("points card appears: at once") << QStringList{order(2414, 100, 24, false), b} << 2314.0 << 100.0 << 15.0;
    }
    void counters()
    {
        QFETCH(QStringList, contexts);
        HomeViewModel home;
        // The contexts follow each other without running the event loop, so the counters have to
        // take in each one during setContext itself.
        for (const QString &json : std::as_const(contexts))
            service<ServiceAppContext>().setContext(*contextOf(json));
        QVERIFY(!home.showIdle());
        WidgetOrderModel *order = home.order();
        // Every row ends with order b, so the end values are the same in all of them and only the
        // "from" side varies.
        QCOMPARE(order->totalCounter()->value(), 1514.0);
        QCOMPARE(order->discountCounter()->value(), 50.0);
        QCOMPARE(order->pointsCounter()->value(), 15.0);
        QTEST(order->totalCounter()->from(), "totalFrom");
        QTEST(order->discountCounter()->from(), "discountFrom");
        QTEST(order->pointsCounter()->from(), "pointsFrom");
        // The text uses a dot between thousands. Read straight after the last context, it is
        // already the final amount, also in the rows that count from 0 or 2314.
        QCOMPARE(order->totalCounter()->shownText(), QStringLiteral("1.514 ₽"));
    }

    void serviceButtons()
    {
        HomeViewModel home;
        // Set before the double tap, which starts the countdown; a short time keeps the wait below
        // brief.
        home.serviceButtonsTime = std::chrono::milliseconds(100);
        QSignalSpy changed(&home, &HomeViewModel::serviceButtonsChanged);
        home.onDoubleTap();
        QVERIFY(home.serviceButtons());
        QTRY_VERIFY(!home.serviceButtons()); // hidden when the time is up
        // One signal for showing and one for hiding by the timer.
        QCOMPARE(changed.count(), 2);

        // Long enough that the hiding checked next can only come from the second tap and not from
        // the timer.
        home.serviceButtonsTime = std::chrono::seconds(5);
        home.onDoubleTap();
        QVERIFY(home.serviceButtons());
        home.onDoubleTap(); // a second double tap hides them at once
        QVERIFY(!home.serviceButtons());
        // Gives the event loop time to run, so that a late event from either tap would show up as
        // buttons coming back.
        QTest::qWait(50);
        QVERIFY(!home.serviceButtons());

        QSignalSpy settings(&home, &HomeViewModel::settingsRequested);
        home.onTapSettings();
        QCOMPARE(settings.count(), 1);
    }

    // Every build of the home screen is a new parameter of the order panel (its price column measured
    // afresh, the list scrolled to its end; a resize keeps the list's place), and every build of the
    // order layout logs its line once.
    void rebuilds_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<int>("screenLines");
        QTest::newRow("context") << "context" << true << 1;
        QTest::newRow("design") << "design" << true << 1;
        // Two size changes in a row must end in one build of the layout, hence one line and not
        // two.
        QTest::newRow("resize: width, then height") << "resize" << false << 1;
        QTest::newRow("service buttons: only the order panel") << "flag" << true << 0;
        QTest::newRow("idle context: no order layout") << "idle" << true << 0;
    }
    void rebuilds()
    {
        QFETCH(QString, change);
        service<ServiceAppContext>().setContext(*contextOf(R"({"orderOpened": true, "order": {"orderItems": [{"primary": {"name": "Суп", "quantity": 1, "cost": 100}}]}})"));
        HomeViewModel home;
        // Lets the work of the first build finish, so that its log line and scroll request aren't
        // counted as results of the change.
        QTest::qWait(1);
        WidgetOrderItemPriceWidthController *column = home.order()->priceWidth();
        // Completes the measuring of the price column by hand. A rebuild has to undo this, which
        // is how the test notices that the panel got a new parameter.
        column->checkWidth(90);
        QVERIFY(column->isComplete());
        // The log is cleared and the spy attached only now, right before the change, so both
        // record just what it causes.
        _env->env.clearLog();
        QSignalSpy scrolled(home.order(), &WidgetOrderModel::scrollToEndRequested);
        if (change == u"context") {
            service<ServiceAppContext>().setContext(*contextOf(R"({"orderOpened": true, "order": {"number": "7"}})"));
        } else if (change == u"design") {
            service<ServiceVarnelDesign>().setDesignConfigType(QStringLiteral("classic"));
        } else if (change == u"resize") {
            const DisplayMetrics wider{1920, 768, 1}, taller{1920, 1080, 1};
            service<ServiceDisplayScale>().init(&wider);
            // Follows the first call with no event processing between them, so the build that
            // comes later sees only the final size.
            service<ServiceDisplayScale>().init(&taller);
        } else if (change == u"flag") {
            home.onDoubleTap();
        } else {
            service<ServiceAppContext>().setContext(*contextOf(twoImages));
        }
        // Rebuilding is deferred to the event loop; without this wait the checks below would read
        // the state before it.
        QTest::qWait(1);
        // The same controller object is kept across the rebuild and starts measuring again, so the
        // pointer taken earlier is still the right one to ask.
        QVERIFY(!column->isComplete());
        QFETCH(bool, scrolls);
        QCOMPARE(scrolled.count() > 0, scrolls);
        // The cast matches the int column, because QTEST compares values of the same type and the
        // list size is a wider integer.
        QTEST(int(_env->env.logLines().filter(QStringLiteral("ScreenParams isWideScreen[")).size()), "screenLines");
        // The logged height is 1080, not the 768 of the first call, which shows that the single
        // build used the last metrics.
        if (change == u"resize")
            QVERIFY(_env->env.logContains(QStringLiteral("ScreenParams isWideScreen[true] width[1920] height[1080]")));
    }

    void frameAfterContext()
    {
        HomeViewModel home;
        // Uses up a frame before the count is read, so that anything still pending from
        // construction doesn't fall into the measured part.
        home.noteFrameSwapped();
        const int before = home.contextsOnScreen();
        service<ServiceAppContext>().setContext(*contextOf(R"({"orderOpened": true})"));
        home.noteFrameSwapped();
        home.noteFrameSwapped(); // only the first frame after a context counts
        QCOMPARE(home.contextsOnScreen(), before + 1);
    }

    void pageLook_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<bool>("darkIcons");
        QTest::newRow("basic") << "basic" << "#fefefe" << "#f8f8f8" << true;
        QTest::newRow("classic") << "classic" << "#080808" << "#f8f8f8" << false;
        QTest::newRow("modern") << "modern" << "#ff6060" << "#f0f0f0" << true;
    }
    void pageLook()
    {
        QFETCH(QString, preset);
        service<ServiceVarnelDesign>().setDesignConfigType(preset);
        // Classic is checked on its dark theme, the other two on light; the expected colors hold
        // only for these pairs.
        service<ServiceVarnelDesign>().setDesignConfigColor(preset == "classic" ? "dark" : "light");
        HomeViewModel home;
        // name() without a format gives lowercase #rrggbb and drops the alpha, so the expected
        // strings must be written that way.
        QTEST(home.look().value("pageColor").value<QColor>().name(), "page");
        QTEST(home.look().value("leftPanelColor").value<QColor>().name(), "panel");
        QTEST(home.look().value("darkStatusIcons").toBool(), "darkIcons");
        QCOMPARE(home.look().value("leftShare").toInt(), 540);
        const DisplayMetrics square{1080, 1080, 1};
        service<ServiceDisplayScale>().init(&square);
        // The look follows the new metrics at once, with no wait: on a square screen the left
        // share falls from 540 to 384, equal to the right one.
        QCOMPARE(home.look().value("leftShare").toInt(), 384);
        QCOMPARE(home.look().value("rightShare").toInt(), 384);
    }

    // Points appear only for a paid order that has a client and more than 0 points; the two gaps
    // then change from 10 and 40 to 18 and 26.
    void payment_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("payed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("gapTitle");
        QTest::addColumn<int>("gapMessage");
        QTest::newRow("paying") << R"({"status": "New"})" << false << "ОПЛАТА ЗАКАЗА" << "Пожалуйста, оплатите заказ" << "" << "" << 10 << 40;
        QTest::newRow("no order at all") << "" << false << "ОПЛАТА ЗАКАЗА" << "Пожалуйста, оплатите заказ" << "" << "" << 10 << 40;
        QTest::newRow("paid, anonymous") << R"({"status": "Closed", "loyalty": {"orderPointsEarned": 25}})" << true
                                         << "ЗАКАЗ ОПЛАЧЕН" << "Спасибо за заказ!" << "" << "" << 10 << 40;
        // The name goes into the message exactly as received, so the trailing space in "Анна "
        // stays in front of the comma.
        QTest::newRow("paid, named client, 25 points")
            << R"({"status": "Closed", "client": {"name": "Анна "}, "loyalty": {"orderPointsEarned": 25}})" << true
            << "ЗАКАЗ ОПЛАЧЕН" << "Анна , вам начислено" << "+25" << "баллов" << 18 << 26;
        // A client with an empty name gets the anonymous thanks but still sees the points: the two
        // are decided separately.
        QTest::newRow("paid, client without a name, 5 points")
            << R"({"status": "Closed", "client": {"name": ""}, "loyalty": {"orderPointsEarned": 5}})" << true
            << "ЗАКАЗ ОПЛАЧЕН" << "Спасибо за заказ!" << "+5" << "баллов" << 18 << 26;
        // The word follows the Russian plural rule: 21 ends in 1 and takes the singular "балл",
        // while 5 and 25 take "баллов".
        QTest::newRow("paid, client, one point") << R"({"status": "Closed", "client": {"name": "Ян"}, "loyalty": {"orderPointsEarned": 21}})" << true
                                                 << "ЗАКАЗ ОПЛАЧЕН" << "Ян, вам начислено" << "+21" << "балл" << 18 << 26;
        // The reverse of the nameless client: the name is used, but with 0 points there is no
        // number, no word and no wider gaps.
        QTest::newRow("paid, client, 0 points") << R"({"status": "Closed", "client": {"name": "Ян"}})" << true
                                                << "ЗАКАЗ ОПЛАЧЕН" << "Ян, вам начислено" << "" << "" << 10 << 40;
    }
    void payment()
    {
        QFETCH(QString, order);
        // An empty string stands for a default Order, which must read as not yet paid.
        const Order o = order.isEmpty() ? Order() : Order::fromJson(Json::parse(order.toStdString()));
        const DialogPaymentView v = DialogPaymentView::from(o);
        QTEST(v.isPayed, "payed");
        QTEST(v.title, "title");
        QTEST(v.message, "message");
        QTEST(v.pointsText, "points");
        QCOMPARE(v.showPoints, !v.pointsText.isEmpty());
        QTEST(v.pointsWord, "word");
        QTEST(v.gapAfterTitle, "gapTitle");
        QTEST(v.gapAfterMessage, "gapMessage");
    }

    void paymentLook_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("barrier"); // #AARRGGBB
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("success");
        QTest::addColumn<QString>("points");
        QTest::newRow("basic") << "basic" << "light" << "#66000000" << "#fefefe" << "#101010" << "#42af00" << "#ff1e1e";
        QTest::newRow("classic") << "classic" << "dark" << "#cc303030" << "#080808" << "#d8d8d8" << "#51cf5e" << "#d1b155";
        // Classic's light green would vanish on the light-theme panel: the paid mark takes the text tone.
        QTest::newRow("classic light") << "classic" << "light" << "#ccd8d8d8" << "#f8f8f8" << "#303030" << "#080808" << "#977c2c";
        QTest::newRow("modern light") << "modern" << "light" << "#66000000" << "#202020" << "#f0f0f0" << "#027f00" << "#ff6060";
        // The dark theme's deep-red "general" would vanish on the panel.
        QTest::newRow("modern dark") << "modern" << "dark" << "#66ffffff" << "#202020" << "#f0f0f0" << "#037f00" << "#f0f0f0";
    }
    // The preset and theme have to be set first, since buildLook() is static and takes its colors
    // from the design service at the time of the call.
    void paymentLook()
    {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        service<ServiceVarnelDesign>().setDesignConfigType(preset);
        service<ServiceVarnelDesign>().setDesignConfigColor(theme);
        const QVariantMap look = DialogPaymentView::buildLook();
        // Compared with alpha, because the barrier lets the screen show through: 0x66 is 102 of
        // 255, or 40 %, and 0xcc is 80 %.
        QTEST(look.value("barrierColor").value<QColor>().name(QColor::HexArgb), "barrier");
        QTEST(look.value("panelColor").value<QColor>().name(), "panel");
        QTEST(look.value("title").toMap().value("color").value<QColor>().name(), "title");
        QTEST(look.value("successColor").value<QColor>().name(), "success");
        QTEST(look.value("points").toMap().value("color").value<QColor>().name(), "points");
        const double message = look.value("message").toMap().value("pixelSize").toDouble();
        // The points text is 1.2 times the message size, so 20 would give 24. The message size is
        // a double, which keeps the division from being cut to an integer.
        QCOMPARE(look.value("points").toMap().value("pixelSize").toDouble(), message * 24 / 20);
    }

    // The position is rounded to the nearest page and then taken modulo the count: 7.2 becomes 7,
    // and 7 % 3 = 1. An exact half goes down, and a count of 0 gives index 0 instead of a division
    // by zero.
    void idlePosition_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::newRow("start") << 0.0 << 2 << 0;
        QTest::newRow("half rounds down") << 2.5 << 5 << 2;
        QTest::newRow("past half rounds up") << 2.51 << 5 << 3;
        QTest::newRow("modulo") << 7.2 << 3 << 1;
        QTest::newRow("no images") << 3.0 << 0 << 0;
    }
    void idlePosition()
    {
        QFETCH(double, position);
        QFETCH(int, count);
        QTEST(WidgetIdleModel::indexForPosition(position, count), "index");
    }

    // A tick moves one page on from the whole part of the position: 1.7 goes to 2. Past the count
    // it first jumps back to the page modulo the count, and -1 means no jump. Page 7 of 3 images
    // jumps to 1, which shows the same picture, then animates to 2.
    void idleTick_data()
    {
        QTest::addColumn<double>("page");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("jump");
        QTest::addColumn<int>("target");
        QTest::newRow("first page") << 0.0 << 2 << -1 << 1;
        QTest::newRow("at the count: no jump") << 2.0 << 2 << -1 << 3;
        QTest::newRow("past the count jumps back") << 7.0 << 3 << 1 << 2;
        QTest::newRow("fraction dropped") << 1.7 << 3 << -1 << 2;
    }
    void idleTick()
    {
        QFETCH(double, page);
        QFETCH(int, count);
        const auto tick = WidgetIdleModel::tickFrom(page, count);
        QTEST(tick.jumpTo, "jump");
        QTEST(tick.animateTo, "target");
    }

    void idleTimer()
    {
        WidgetIdleModel idle;
        idle.setInterval(60);
        QSignalSpy scroll(&idle, &WidgetIdleModel::scrollRequested);
        // Longer than two intervals, so a timer that ticked without images would have been caught.
        QTest::qWait(150);
        QCOMPARE(scroll.count(), 0); // nothing to show
        idle.setImages({"http://127.0.0.1/a.png", "http://127.0.0.1/b.png"});
        QTRY_VERIFY(scroll.count() >= 1);
        // The second argument is the page to animate to: from the starting page 0 that is page 1.
        QCOMPARE(scroll.first().at(1).toInt(), 1);
        idle.setPosition(1.0);
        QCOMPARE(idle.currentIndex(), 1);
        // Page numbers run beyond the image count: 5 % 2 = 1 gives the second image, and the
        // model's data() must agree with imageAt().
        QCOMPARE(idle.imageAt(5), "http://127.0.0.1/b.png");
        QCOMPARE(idle.data(idle.index(5), WidgetIdleModel::UrlRole).toString(), "http://127.0.0.1/b.png");
        idle.setActive(false);
        // Cleared after the model is made inactive, so that ticks from before the stop don't
        // count.
        scroll.clear();
        QTest::qWait(150);
        QCOMPARE(scroll.count(), 0);
    }

    // The pages are rows: a new list changes what they show, never how many there are, so the pager keeps
    // its place; only becoming or stopping being empty adds or takes the rows. Page i shows image i modulo
    // the count, also for one image.
    void idlePages_data()
    {
        QTest::addColumn<QStringList>("from");
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QString>("signal"); // inserted, removed, changed, none
        QTest::addColumn<QStringList>("pages"); // what pages 0..3 show afterwards
        const QString a = "http://127.0.0.1/a.png", b = "http://127.0.0.1/b.png", c = "http://127.0.0.1/c.png";
        QTest::newRow("first list") << QStringList() << QStringList{a} << "inserted" << QStringList{a, a, a, a};
        QTest::newRow("replaced") << QStringList{a, b} << QStringList{c, a} << "changed" << QStringList{c, a, c, a};
        // Growing from one image to three keeps the rows and only changes their content; page 3
        // wraps round to the first image, as 3 % 3 = 0.
        QTest::newRow("grown") << QStringList{a} << QStringList{a, b, c} << "changed" << QStringList{a, b, c, a};
        QTest::newRow("emptied") << QStringList{a, b} << QStringList() << "removed" << QStringList{"", "", "", ""};
        QTest::newRow("the same") << QStringList{a, b} << QStringList{a, b} << "none" << QStringList{a, b, a, b};
    }
    void idlePages()
    {
        QFETCH(QStringList, from);
        QFETCH(QStringList, to);
        QFETCH(QString, signal);
        QFETCH(QStringList, pages);
        WidgetIdleModel idle;
        idle.setImages(from);
        // Attached after the first list is set, so only the step from one list to the other is
        // recorded.
        QSignalSpy inserted(&idle, &QAbstractItemModel::rowsInserted), removed(&idle, &QAbstractItemModel::rowsRemoved),
            changed(&idle, &QAbstractItemModel::dataChanged), reset(&idle, &QAbstractItemModel::modelReset);
        idle.setImages(to);
        // A model reset would make a view drop its position, so the change has to arrive through
        // the finer signals in every row.
        QCOMPARE(reset.count(), 0);
        QCOMPARE(inserted.count(), signal == "inserted" ? 1 : 0);
        QCOMPARE(removed.count(), signal == "removed" ? 1 : 0);
        QCOMPARE(changed.count(), signal == "changed" ? 1 : 0);
        QCOMPARE(idle.rowCount(), to.isEmpty() ? 0 : WidgetIdleModel::pageCount);
        for (int page = 0; page < pages.size(); ++page)
            QCOMPARE(idle.imageAt(page), pages[page]);
        // Checks the wrap at the far end as well. The guard is needed because an empty list has no
        // last row and would make the modulo divide by zero.
        if (!to.isEmpty())
            QCOMPARE(idle.data(idle.index(WidgetIdleModel::pageCount - 1), WidgetIdleModel::UrlRole).toString(),
                     to[(WidgetIdleModel::pageCount - 1) % to.size()]);
    }

    // A failed picture is reported once, and only while it belongs to the list the pages show.
    void idlePageFailures()
    {
        WidgetIdleModel idle;
        idle.setImages({"http://127.0.0.1/a.png", "http://127.0.0.1/b.png"});
        QSignalSpy failed(&idle, &WidgetIdleModel::imageFailed);
        // The argument order here is URL, error, flag, and the signal keeps it;
        // HomeViewModel::imageFailed takes the flag before the error.
        idle.pageFailed("http://127.0.0.1/a.png", "HTTP 404", false);
        idle.pageFailed("http://127.0.0.1/a.png", "HTTP 404", false); // another page of the same image
        idle.pageFailed("http://127.0.0.1/old.png", "HTTP 404", false); // a page of an earlier list
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first(), QVariantList({"http://127.0.0.1/a.png", "HTTP 404", false}));
    }

    // The form depends on the count: nothing for 0 or 1, dots from 2 to 5, text from 6 on. The
    // text counts from one, so index 2 of 12 reads "3 / 12".
    void sliderIndicator_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << 0 << "none" << "";
        QTest::newRow("one") << 1 << 0 << "none" << "";
        QTest::newRow("two dots") << 2 << 1 << "dots" << "";
        QTest::newRow("five dots") << 5 << 4 << "dots" << "";
        QTest::newRow("six as text") << 6 << 0 << "text" << "1 / 6";
        QTest::newRow("twelve") << 12 << 2 << "text" << "3 / 12";
    }
    void sliderIndicator()
    {
        WidgetSliderIndicatorModel indicator;
        QFETCH(int, count);
        QFETCH(int, index);
        indicator.setCount(count);
        indicator.setCurrentIndex(index);
        QTEST(indicator.form(), "form");
        QTEST(indicator.text(), "text");
    }

    // The fill of the other dots is compared with its alpha, since #00000000 means a hollow dot
    // that only its border makes visible.
    void sliderLook_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("box");
        QTest::addColumn<double>("radius");
        QTest::addColumn<QString>("current");
        QTest::addColumn<double>("otherSize");
        QTest::addColumn<QString>("otherFill");   // #AARRGGBB
        QTest::addColumn<QString>("otherBorder");
        QTest::addColumn<QString>("textColor");
        QTest::newRow("basic light") << "basic" << "light" << "#101010" << 12.0 << "#fec001" << 10.0 << "#00000000" << "#fec001" << "#fefefe";
        QTest::newRow("basic dark") << "basic" << "dark" << "#202020" << 12.0 << "#d4a000" << 10.0 << "#00000000" << "#d8d8d8" << "#d8d8d8";
        QTest::newRow("classic") << "classic" << "dark" << "#080808" << 0.0 << "#d1b155" << 10.0 << "#66d8d8d8" << "#000000" << "#f8f8f8";
        QTest::newRow("modern light") << "modern" << "light" << "#000000" << 0.0 << "#ffdc60" << 6.0 << "#00000000" << "#d0d0d0" << "#f0f0f0";
        QTest::newRow("modern dark") << "modern" << "dark" << "#202020" << 0.0 << "#cb552a" << 6.0 << "#00000000" << "#f0f0f0" << "#f0f0f0";
    }
    void sliderLook()
    {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        service<ServiceVarnelDesign>().setDesignConfigType(preset);
        service<ServiceVarnelDesign>().setDesignConfigColor(theme);
        WidgetSliderIndicatorModel indicator;
        const QVariantMap look = indicator.look();
        const QVariantMap box = look.value("box").toMap(), current = look.value("current").toMap(), other = look.value("other").toMap();
        QTEST(box.value("color").value<QColor>().name(), "box");
        QTEST(box.value("radius").toDouble(), "radius");
        QTEST(current.value("color").value<QColor>().name(), "current");
        QTEST(other.value("size").toDouble(), "otherSize");
        QTEST(other.value("color").value<QColor>().name(QColor::HexArgb), "otherFill");
        // The border color matters only when a border is drawn; with a width of 0 the row's value
        // is not compared.
        if (other.value("borderWidth").toDouble() > 0)
            QTEST(other.value("borderColor").value<QColor>().name(), "otherBorder");
        QTEST(look.value("text").toMap().value("color").value<QColor>().name(), "textColor");
    }
};

// Generates main() and runs the slots of the class. The moc include after it is required because a
// class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestHomeViewModel)
#include "test_home_view_model.moc"
