// The gallery: every designed control and every dialog in each preset and
// theme at 1920x1080, saved under <build>/screens/gallery-*.png for a person
// to look at; and the facts a person would check, read from the pixels and
// the items: barrier and panel colours, disabled fills and modern's tint,
// divider thickness, the configured button radius.
#include <QtTest>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQmlComponent>
#include <QQmlContext>
#include <QtQml/QQmlExtensionPlugin>
#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotimer.h>

#include "app/services/service_display_scale.h"
#include "app/services/service_payloads.h"
#include "branding/services/service_varnel_design.h"
#include "support/async/run_detached.h"
#include "support/branding_test_env.h"
#include "support/quick_items.h"
#include "support/screen_capture.h"
#include "ui/design/design_model.h"
#include "ui/shell/dialog_host.h"
#include "ui/service/dialog_connect_model.h"
#include "ui/service/dialog_settings_pin_model.h"
#include "ui/service/service_menu.h"
#include "ui/shell/view_engine.h"
#include "ui/shell/widget_alert_model.h"

// Pulls in the statically linked QML module, whose controls and Design singleton the tests load by
// name.
Q_IMPORT_QML_PLUGIN(DalviPlugin)

namespace {
// Blends a translucent colour onto a background the way the renderer does, channel by channel. The
// background is taken as opaque, its own alpha is ignored, and the result is opaque too, so it can
// be compared with a grabbed pixel.
QColor over(const QColor &top, const QColor &bottom)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a), top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}

// Each channel is compared by itself and alpha is left out. The default of 3 absorbs rounding in
// the blending; callers pass a larger number for softened edges, or negate the result to demand
// contrast.
bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Alpha is printed too, though near does not compare it, so an unexpectedly translucent colour
// shows up in the message.
QString describe(const QColor &actual, const QColor &expected)
{
    return QStringLiteral("actual %1, expected %2").arg(actual.name(QColor::HexArgb), expected.name(QColor::HexArgb));
}

// A view-model action that takes a while, counting how often it ran.
class SlowAction : public QObject {
    Q_OBJECT
public:
    // Raised when a run starts, not when it ends, so a test can see a second start while the first
    // is still going.
    int runs = 0;
    Q_INVOKABLE QCoro::QmlTask run()
    {
        ++runs;
        // The pointer is passed as a parameter because a coroutine keeps copies of its parameters,
        // whereas captures would go away with the temporary lambda. The one-second sleep leaves
        // room for a second tap while the action is running.
        return [](QPointer<SlowAction>) -> QCoro::Task<> { co_await QCoro::sleepFor(std::chrono::milliseconds(1000)); }(this);
    }
};

// Sets just the text and the error flag; the button fields keep their defaults, and a caller that
// wants a confirmation fills them in afterwards.
AlertRequest alertOf(const QString &title, const QString &message, bool isError, const QString &debug = {})
{
    AlertRequest a;
    a.title = title;
    a.message = message;
    a.isError = isError;
    a.debugMessage = debug;
    return a;
}
} // namespace

// Renders one stage window and compares its pixels and items with the colours the design model
// gives. The environment, the dialog host and the view are built once and shared by all the tests,
// so a test that opens a dialog or changes the general design has to undo that before it ends.
// Expected values mostly come from the Design singleton for the preset in force, so the same
// checks run for every preset and theme.
class TestDesignedGallery : public QObject {
    Q_OBJECT
    std::unique_ptr<BrandingTestEnv> _branding;
    std::shared_ptr<DialogHost> _host;
    // Its engine holds singletons that stand on the registered services, so it has to go before
    // them.
    std::unique_ptr<QQuickView> _view;

    // Searches the whole window and gives null when there is no such item; names must therefore be
    // unique on the stage at the time of the call.
    QQuickItem *item(const QString &name) const { return findQuickItem(_view->contentItem(), name); }
    // Renders the current state into an image. The tests use scene coordinates directly as pixel
    // positions, which needs a device pixel ratio of 1.
    QImage grab() { return _view->grabWindow(); }
    // The offset is counted from the middle in the item's own coordinates: for a width of 300, an
    // x offset of -150 + 6 lands 6 pixels inside the left edge.
    QPoint centre(QQuickItem *it, QPointF offset = {}) const
    {
        return it->mapToScene(QPointF(it->width() / 2, it->height() / 2) + offset).toPoint();
    }
    // Changes the services, not the QML side; the views follow through the Design singleton.
    void setDesign(const QString &preset, const QString &theme)
    {
        service<ServiceVarnelDesign>().setDesignConfigType(preset);
        service<ServiceVarnelDesign>().setDesignConfigColor(theme);
    }
    // Looked up in the view's own engine, so this is the very instance the QML on the stage is
    // bound to.
    DesignModel *design() const { return _view->engine()->singletonInstance<DesignModel *>(qmlTypeId("Dalvi", 1, 0, "Design")); }
    void open(const QString &name, const QString &view, QObject *model, bool cancelable = true)
    {
        // The show task lasts as long as the dialog is open, so it is started and not waited for.
        // Name, view, model and flag travel as parameters, which the coroutine copies, and so they
        // stay valid after open has returned.
        runDetached([](DialogHost *h, QString n, QString v, QObject *m, bool c) -> QCoro::Task<> {
            co_await h->show(n, v, m, c);
        }(_host.get(), name, view, model, cancelable));
        // Lets the dialog begin to build before the caller looks for it.
        QCoreApplication::processEvents();
    }
    void closeAll()
    {
        _host->clearBackStack();
        // The routes may leave the list only after the event loop has turned, hence the polling.
        QTRY_COMPARE(_host->routes().size(), 0);
    }

private slots:
    void initTestCase()
    {
        _branding = std::make_unique<BrandingTestEnv>();
        auto &reg = _branding->env.reg();
        reg.registerLazySingleton<ServiceDisplayScale>([] { return std::make_shared<ServiceDisplayScale>(); });
        reg.registerLazySingleton<ServicePayloads>([] { return std::make_shared<ServicePayloads>(); });
        // The shipped build configuration is copied into the test environment before init reads
        // it, so the gallery shows the presets as they are delivered.
        _branding->writeAsset(ServiceVarnelBuildConfig::assetPath, WrapperAssetBundle().load(ServiceVarnelBuildConfig::assetPath));
        QCoro::waitFor(service<ServiceVarnelBuildConfig>().init());
        // The first request for the service creates it from the factory above; it then gets a
        // payload with terminal, group and restaurant names.
        service<ServicePayloads>().setData(RootPayload::fromJson(Json::parse(
            R"({"seconds_left":60,"payload":{"connection":{"terminal_id":"T-1","component_name":"plugin"},"terminal_info":{"terminal":{"id":"7","name":"Касса 1"},"terminal_group":{"id":"g","name":"Зал"},"restaurant":{"name":"Белый сад","company_name":"ООО","address":"Москва"}}}})")));
        _host = DialogHost::registerIn(reg);
        // With no animation and no closing time, a grab shows the final colours and a closed
        // dialog does not linger into the next picture.
        _host->animated = false;
        _host->closeDuration = std::chrono::milliseconds(0);
        // Fixed numbers equal to the view's size make the display scale independent of the screen
        // the test runs on.
        const DisplayMetrics metrics{1920, 1080, 1};
        service<ServiceDisplayScale>().init(&metrics);

        _view = std::make_unique<QQuickView>();
        // The stage uses the module's singletons, so the engine must be prepared before the source
        // is loaded.
        prepareViewEngine(*_view->engine());
        _view->setSource(QUrl::fromLocalFile(QStringLiteral(DALVI_SOURCE_DIR "/tests/ui/gallery/Stage.qml")));
        // Loading errors would otherwise appear later as missing items; the first of them is put
        // into the failure message.
        QVERIFY2(_view->status() == QQuickView::Ready, qPrintable(_view->errors().isEmpty() ? QString() : _view->errors().first().toString()));
        _view->resize(1920, 1080);
        _view->show();
        QVERIFY(QTest::qWaitForWindowExposed(_view.get()));
    }
    void cleanupTestCase()
    {
        // Taken down in the reverse order of creation: the view uses the host and the services,
        // and the host is registered in the environment's registry.
        _view.reset();
        _host.reset();
        _branding.reset();
    }

    void gallery_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        // Three presets times two themes give six rows, named basic-light to modern-dark; the same
        // pair goes into the picture names.
        for (const char *preset : {"basic", "classic", "modern"})
            for (const char *theme : {"light", "dark"})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(preset, theme))) << QString(preset) << QString(theme);
    }
    void gallery()
    {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        setDesign(preset, theme);
        const QString prefix = QStringLiteral("gallery-%1-%2-").arg(preset, theme);
        DesignModel &d = *design();
        // Shows that the singleton followed the services before any expected colour is read from
        // it.
        QCOMPARE(d.isClassic(), preset == QLatin1String("classic"));
        QCOMPARE(d.isDark(), theme == QLatin1String("dark"));

        // Controls.
        _view->rootObject()->setProperty("showControls", true);
        QTest::qWait(300); // the buttons fade to the new preset's colours in 200 ms
        // One grab serves both button checks below, so they see the same frame.
        QImage shot = grab();
        saveScreen(_view.get(), prefix + QStringLiteral("controls"));

        // Disabled fill per preset; modern lays a 10 % tint of its plain colour over it.
        const QColor disabled = d.configSwitch(d.basic().value("basic_1").value<QColor>(), d.classic().value("secondary").value<QColor>(),
                                               d.modern().value("dark_1").value<QColor>());
        // The plain colour is rebuilt with an alpha of 26/255, about 0.102, so each channel should
        // come out as 0.102 of plain_1 plus 0.898 of the disabled fill.
        const QColor expectedDisabled = d.isModern() ? over(QColor::fromRgbF(d.modern().value("plain_1").value<QColor>().redF(),
                                                                             d.modern().value("plain_1").value<QColor>().greenF(),
                                                                             d.modern().value("plain_1").value<QColor>().blueF(), 26 / 255.0),
                                                            disabled)
                                                     : disabled;
        QQuickItem *off = item("buttonDisabled");
        QVERIFY(off);
        // Sampled 6 pixels inside the left edge at half height, away from the label in the middle
        // and from the rounded corners.
        const QColor offPixel = shot.pixelColor(centre(off, QPointF(-off->width() / 2 + 6, 0)));
        QVERIFY2(near(offPixel, expectedDisabled), qPrintable(describe(offPixel, expectedDisabled)));
        // The tint item exists under every preset, so its visibility is what has to be compared.
        QCOMPARE(findQuickItem(off, "disabledTint")->isVisible(), d.isModern());
        const QColor enabled = d.configSwitch(d.basic().value("general").value<QColor>(), d.classic().value("general").value<QColor>(),
                                              d.modern().value("secondary").value<QColor>());
        QQuickItem *on = item("buttonEnabled");
        const QColor onPixel = shot.pixelColor(centre(on, QPointF(-on->width() / 2 + 6, 0)));
        QVERIFY2(near(onPixel, enabled), qPrintable(describe(onPixel, enabled)));
        QVERIFY(item("buttonBusy")->property("busy").toBool());

        // Divider thickness per preset, unscaled.
        const double thickness = d.configSwitch(1.0, 1.5, 2.0);
        QCOMPARE(item("dividerHorizontal")->height(), thickness);
        QCOMPARE(item("dividerVertical")->width(), thickness);

        // Dialogs over a white page: the barrier and the panel from the pixels.
        _view->rootObject()->setProperty("showControls", false);
        // With the controls hidden the page is white, so the translucent barrier is expected as
        // blended over white.
        const QColor barrier = over(d.dialogBarrierColor(), Qt::white);
        const QColor panel = d.dialogPanelColor();
        // The name becomes the end of the picture's file name and selects the extra checks in the
        // loop; open builds a fresh model each time it is called.
        struct Shown {
            QString name;
            std::function<void()> open;
        };
        // The lambda in the list below captures this request by reference, so it is completed
        // before the loop opens that dialog.
        AlertRequest confirm = alertOf(QStringLiteral("Подключение"), DialogConnectModel::confirmMessage(QStringLiteral("Белый сад")), false);
        confirm.buttonText = QStringLiteral("Да, подключить");
        confirm.onButtonTapResult = QStringLiteral("true");
        confirm.secondaryButtonText = QStringLiteral("Отмена");
        const QList<Shown> dialogs{
            {"alert-plain", [&] { open("alert", "WidgetAlert", new WidgetAlertModel(alertOf("Заказ оплачен", "Спасибо за заказ!", false))); }},
            {"alert-error", [&] { open("alert", "WidgetAlert", new WidgetAlertModel(alertOf("Не удалось подключиться к интернету", "", true))); }},
            {"alert-debug", [&] {
                 open("alert", "WidgetAlert",
                      new WidgetAlertModel(alertOf("Что-то пошло не так", "", true,
                                                   "RequestException: GET /api/v1/payload/123 status[500] body[{\"error\":\"internal\"}]")));
             }},
            {"alert-confirmation", [&] { open("alert", "WidgetAlert", new WidgetAlertModel(confirm)); }},
            {"connect", [&] { open("connect", "DialogConnect", new DialogConnectModel, false); }},
            {"connect-code-error", [&] {
                 // The code and the error are set before the dialog opens, so it comes up already
                 // in the failed state.
                 auto *m = new DialogConnectModel;
                 m->setCode(QStringLiteral("12345"));
                 m->setCodeError(true);
                 open("connect", "DialogConnect", m);
             }},
            {"pin-empty", [&] { open("settings_pin", "DialogSettingsPin", new DialogSettingsPinModel([] { return QStringLiteral("1234"); })); }},
            {"pin-two-digits", [&] {
                 auto *m = new DialogSettingsPinModel([] { return QStringLiteral("1234"); });
                 // Two of the four digits are entered, so the picture has both filled and empty
                 // places.
                 m->edit(QStringLiteral("12"));
                 open("settings_pin", "DialogSettingsPin", m);
             }},
            {"pin-error", [&] {
                 auto *m = new DialogSettingsPinModel([] { return QStringLiteral("1234"); });
                 m->edit(QStringLiteral("12"));
                 // Accepting 12 when the PIN is 1234 puts the model into its error state before it
                 // is shown.
                 m->accept();
                 open("settings_pin", "DialogSettingsPin", m);
             }},
            {"status", [&] { open("status", "WidgetAlert", new WidgetAlertModel(ServiceMenu::statusAlert())); }},
        };
        // Each dialog goes through the same steps: open, wait for the panel, save the picture,
        // compare barrier and panel pixels, close.
        for (const Shown &dialog : dialogs) {
            dialog.open();
            QTRY_VERIFY(item(QStringLiteral("WidgetGeneralDialog_panel")));
            QQuickItem *panelItem = item(QStringLiteral("WidgetGeneralDialog_panel"));
            // The panel item can exist before its contents are laid out, and the sampling point
            // below depends on its final height.
            QTRY_VERIFY(panelItem->height() > 100);
            // The field's error text fades in over 400 ms: the picture shows it in full.
            if (dialog.name == QLatin1String("connect-code-error")) {
                QTRY_COMPARE(findQuickItem(panelItem, QStringLiteral("fieldError"))->opacity(), 1.0);
                // The typed code stands out from the panel under every preset and theme.
                const QColor typed = findQuickItem(panelItem, QStringLiteral("connectField"))->property("textColor").value<QColor>();
                // Passes if at least one channel differs by more than 96 of 255, so the text
                // cannot nearly match the panel.
                QVERIFY2(!near(typed, panel, 96), qPrintable(describe(typed, panel)));
            }
            if (dialog.name == QLatin1String("pin-two-digits")) {
                const QColor digit = findQuickItem(panelItem, QStringLiteral("pinDigit0"))->property("color").value<QColor>();
                QVERIFY2(!near(digit, panel, 96), qPrintable(describe(digit, panel)));
            }
            // Leaves time for one more frame before the grab.
            QTest::qWait(20);
            shot = grab();
            saveScreen(_view.get(), prefix + dialog.name);
            // The corner of the window lies outside the panel, so just the page and the barrier
            // are seen there.
            const QColor barrierPixel = shot.pixelColor(8, 8);
            QVERIFY2(near(barrierPixel, barrier), qPrintable(dialog.name + ": barrier " + describe(barrierPixel, barrier)));
            // 8 pixels inside the left edge at half height falls into the panel's margin, clear of
            // its texts and buttons.
            const QPointF inside = panelItem->mapToScene(QPointF(8, panelItem->height() / 2));
            const QColor panelPixel = shot.pixelColor(inside.toPoint());
            QVERIFY2(near(panelPixel, panel), qPrintable(dialog.name + ": panel " + describe(panelPixel, panel)));
            // Not cancelable: no close icon.
            QCOMPARE(item(QStringLiteral("WidgetGeneralDialog_Close"))->isVisible(), _host->top()->isCancelable());
            // The next dialog uses the same object names, so this one must be gone or item would
            // find the old panel.
            closeAll();
        }
    }

    // Keeps one alert open through a change of preset, theme and capitals, so it proves that
    // bindings update and not merely that a new dialog is built correctly.
    void openAlertFollowsADesignChange()
    {
        setDesign(QStringLiteral("basic"), QStringLiteral("light"));
        _view->rootObject()->setProperty("showControls", false);
        open("alert", "WidgetAlert", new WidgetAlertModel(alertOf("Что-то пошло не так", "Повторите позже", true)));
        QTRY_VERIFY(item(QStringLiteral("WidgetGeneralDialog_panel")));
        QQuickItem *panelItem = item(QStringLiteral("WidgetGeneralDialog_panel"));
        // The same point is sampled again after the switch, so it must lie within the panel under
        // both presets.
        const QPoint inside = panelItem->mapToScene(QPointF(8, panelItem->height() / 2)).toPoint();
        QVERIFY(near(grab().pixelColor(inside), design()->dialogPanelColor()));
        QCOMPARE(item(QStringLiteral("alertTitle"))->property("text").toString(), QStringLiteral("ЧТО-ТО ПОШЛО НЕ ТАК"));
        // The debug screen switches the preset while the alert is open.
        setDesign(QStringLiteral("classic"), QStringLiteral("dark"));
        QTest::qWait(30);
        QImage shot = grab();
        QVERIFY2(near(shot.pixelColor(inside), QColor(0x080808)), qPrintable(describe(shot.pixelColor(inside), QColor(0x080808))));
        // Alpha 204 is 0.8, so each channel is 0.8 * 48 + 0.2 * 255, about 89.
        QVERIFY(near(shot.pixelColor(8, 8), over(QColor(0x30, 0x30, 0x30, 204), Qt::white)));
        // Classic puts the error label above the title.
        QVERIFY(item(QStringLiteral("alertErrorLabel"))->isVisible());
        // And the capitals follow the design.
        _branding->setGeneralDesign(Json{{"caps", false}});
        // Just the display changes: the model still holds the title as it was written, which is
        // why the small letters can come back.
        QTRY_COMPARE(item(QStringLiteral("alertTitle"))->property("text").toString(), QStringLiteral("Что-то пошло не так"));
        // An empty object drops the override, so the tests that follow start from the plain
        // design.
        _branding->setGeneralDesign(Json::object());
        closeAll();
    }

    void twoQuickTapsRunASlowActionOnce()
    {
        // Declared before the button, so it outlives the QML object that holds a pointer to it.
        SlowAction action;
        QQmlComponent component(_view->engine());
        component.setData("import QtQuick\nimport Dalvi\nWidgetAppButton { width: 300; text: \"ok\"; property var probe; action: function() { return probe.run() } }",
                          QUrl(QStringLiteral("qrc:/test/SlowButton.qml")));
        // The probe is given at creation, so it is already set when the button's own bindings are
        // first evaluated.
        std::unique_ptr<QObject> object(component.createWithInitialProperties({{"probe", QVariant::fromValue<QObject *>(&action)}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *button = qobject_cast<QQuickItem *>(object.get());
        // Gives the button a place in the scene so that it receives clicks; the unique_ptr still
        // owns it.
        button->setParentItem(_view->rootObject());
        button->setPosition(QPointF(600, 900));
        // The button is 300 wide, so 150 is its middle.
        const QPoint at = button->mapToScene(QPointF(150, button->height() / 2)).toPoint();
        QTest::mouseClick(_view.get(), Qt::LeftButton, {}, at);
        // Separates the two taps while staying well within the one-second action.
        QTest::qWait(120);
        QTest::mouseClick(_view.get(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(action.runs, 1);
        QVERIFY(button->property("busy").toBool());
        // The limit of 3000 ms leaves plenty of room for an action of 1000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(!button->property("busy").toBool(), 3000);
        // Compared again after the end, since a second tap that had been queued would start its
        // run only now.
        QCOMPARE(action.runs, 1);
        // Once the action ended, a tap runs it again.
        QTest::mouseClick(_view.get(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(action.runs, 2);
    }

    // The counter is created without being placed in the window; its state is read through its
    // properties alone.
    void counterShowsItsFirstValueAtOnceThenCounts()
    {
        QQmlComponent component(_view->engine());
        component.setData("import QtQuick\nimport Dalvi\nWidgetAnimatedCounter { value: 100; duration: 400; separator: \" \" }",
                          QUrl(QStringLiteral("qrc:/test/Counter.qml")));
        std::unique_ptr<QObject> counter(component.create());
        QVERIFY2(counter, qPrintable(component.errorString()));
        // No event loop has run since the creation, so the first value must be there without any
        // counting.
        QCOMPARE(counter->property("text").toString(), QStringLiteral("100"));
        counter->setProperty("value", 2500);
        // 150 ms into a 400 ms count, far enough from both ends for the number to be on its way.
        QTest::qWait(150);
        const double midway = counter->property("shown").toDouble();
        QVERIFY2(midway > 100 && midway < 2500, qPrintable(QString::number(midway)));
        // The final text also shows the separator, here a space between the thousands.
        QTRY_COMPARE(counter->property("text").toString(), QStringLiteral("2 500"));
    }

    void configuredRadiusRoundsBothButtons_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::newRow("basic") << "basic";
        QTest::newRow("classic") << "classic";
        QTest::newRow("modern") << "modern";
    }
    void configuredRadiusRoundsBothButtons()
    {
        QFETCH(QString, preset);
        // The radius is configured as text and has to arrive at the shapes as the number 12.
        _branding->setGeneralDesign(Json{{"button_border_radius", "12"}});
        setDesign(preset, QString());
        _view->rootObject()->setProperty("showControls", true);
        QTest::qWait(50);
        const QImage shot = grab();
        for (const char *name : {"buttonEnabled", "buttonSecondary"}) {
            // The radius is read from the inner shape that is drawn, not from the button item
            // around it.
            QQuickItem *shape = findQuickItem(item(name), "entrance");
            QCOMPARE(shape->property("radius").toDouble(), 12.0);
            // The very corner shows the page, a little inside shows the button.
            const QPointF corner = shape->mapToScene(QPointF(1, 1));
            const QColor page = design()->dialogPanelColor();
            // The wider tolerance of 24 allows for the smoothed edge of the arc.
            QVERIFY2(near(shot.pixelColor(corner.toPoint()), page, 24), qPrintable(QString(name) + " corner " + describe(shot.pixelColor(corner.toPoint()), page)));
        }
        // Removes the configured radius, as the environment is shared with the other rows and
        // tests.
        _branding->setGeneralDesign(Json::object());
    }
};

// Supplies main with an application object, which the view needs, and runs the private slots.
QTEST_MAIN(TestDesignedGallery)
#include "test_designed_gallery.moc"
