// Pairing by code through the real program (in this process, offscreen, on
// its own window) against the simulator and the shared broker, driven by key
// and mouse events: an unpaired start opens the connect dialog that cannot
// be dismissed; a wrong code shows the error under the field; a payloads
// failure other than 404 shows the runner's alert; declining the
// confirmation stores nothing; accepting pairs, connects, subscribes, shows
// the status dialog, and orders arrive. Then the service menu: the settings
// PIN, the status dialog and unlinking.
//
// DALVI_MEASURE_STALLS=1 prints the longest main-loop stall of the flow, from
// its first picture on (bench/connect_flow_stall.sh); nothing is asserted about time.
#include <QElapsedTimer>
#include <QQuickItem>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

#include "app/config/config_product.h"
#include "app/services/service_app_context.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/tools/tools_progress_indicator.h"
#include "support/e2e_stack.h"
#include "support/main_loop.h"
#include "support/quick_items.h"
#include "support/screen_capture.h"
#include "support/stall_stacks.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_host.h"
#include "ui/service/dialog_connect_model.h"
#include "ui/service/dialog_settings_pin_model.h"
#include "ui/service/service_menu.h"
#include "ui/shell/widget_alert_model.h"

Q_IMPORT_QML_PLUGIN(DalviPlugin)

namespace {
using Json = nlohmann::ordered_json;

// The longest gap between two turns of the main loop while it runs.
class StallProbe : public QObject {
public:
    StallProbe()
    {
        // DALVI_STALL_STACKS=<ms>: the main thread's stack in every stall that long.
        stallstacks::install();
        stallstacks::arm(true);
        _timer.setInterval(1);
        connect(&_timer, &QTimer::timeout, this, [this] {
            stallstacks::tick();
            if (_clock.isValid()) {
                const double gap = _clock.nsecsElapsed() / 1000000.0;
                _longest = std::max(_longest, gap);
                // DALVI_STALL_TRACE=1: every gap over a frame, with the step it fell in.
                if (gap > 16 && qEnvironmentVariableIsSet("DALVI_STALL_TRACE"))
                    std::fprintf(stderr, "STALL %.1f ms in %s at %s\n", gap, QTest::currentTestFunction() ? QTest::currentTestFunction() : "-",
                                 qPrintable(QTime::currentTime().toString("hh:mm:ss.zzz")));
            }
            _clock.restart();
        });
        _timer.start();
    }
    double longestMs() const { return _longest; }
    // The test's own blocking work (pictures) is no stall of the program.
    void skip()
    {
        _clock.restart();
        stallstacks::tick();
    }

private:
    QTimer _timer;
    QElapsedTimer _clock;
    double _longest = 0;
};
} // namespace

namespace {
// Key presses for each character; a window has no keyClicks of its own.
void typeInto(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}
} // namespace

class TestE2eConnectFlow : public QObject {
    Q_OBJECT
    E2eStack _stack;
    QTemporaryDir _home;
    std::unique_ptr<ScopedRegistry> _registry;
    std::unique_ptr<AppShell> _shell;
    std::unique_ptr<StallProbe> _probe;

    QQuickWindow *window() const { return _shell->window(); }
    DialogHost &host() const { return service<DialogHost>(); }
    // A dialog's view is built across frames after it opens: a person waits
    // for it to show too.
    QQuickItem *find(const QString &name) const
    {
        waitUntil([&] { return topBuilt(); }, 5000);
        QQuickItem *found = nullptr;
        waitUntil([&] { return (found = findNow(name)) != nullptr; }, 5000);
        return found;
    }
    bool topBuilt() const
    {
        if (!host().top())
            return true;
        QList<QQuickItem *> dialogs;
        findQuickItems(window()->contentItem(), QStringLiteral("WidgetGeneralDialog_") + host().top()->name(), dialogs);
        return !dialogs.isEmpty() && dialogs.last()->property("built").toBool();
    }
    QQuickItem *findNow(const QString &name) const
    {
        // The newest dialog's items first: an older one may hold the same names.
        QList<QQuickItem *> dialogs;
        if (host().top())
            findQuickItems(window()->contentItem(), QStringLiteral("WidgetGeneralDialog_") + host().top()->name(), dialogs);
        for (auto it = dialogs.crbegin(); it != dialogs.crend(); ++it)
            if (QQuickItem *found = findQuickItem(*it, name))
                return found;
        return findQuickItem(window()->contentItem(), name);
    }
    void click(QQuickItem *item, QPointF at = {-1, -1})
    {
        QVERIFY(item);
        // The progress overlay holds taps until 100 ms after the work; a person waits for it too.
        SPIN_VERIFY(!service<ToolsProgressIndicator>().overlayShown());
        const QPointF local = at.x() < 0 ? QPointF(item->width() / 2, item->height() / 2) : at;
        QTest::mouseClick(window(), Qt::LeftButton, {}, item->mapToScene(local).toPoint());
    }
    void screenshot(const QString &name)
    {
        // The overlay fades out for 500 ms after the work ends: the picture shows the screen under it.
        if (const QQuickItem *overlay = findQuickItem(window()->contentItem(), QStringLiteral("progressOverlay")))
            SPIN_VERIFY(overlay->opacity() == 0 || service<ToolsProgressIndicator>().overlayShown());
        saveScreen(window(), name);
        if (_probe)
            _probe->skip();
    }
    bool topIs(const QString &name) const { return host().top() && host().top()->name() == name; }
    WidgetAlertModel *topAlert() const { return host().top() ? qobject_cast<WidgetAlertModel *>(host().top()->model()) : nullptr; }
    void typeCode(const QString &code)
    {
        QQuickItem *input = find(QStringLiteral("fieldInput"));
        QVERIFY(input);
        SPIN_VERIFY(input->hasActiveFocus());
        typeInto(window(), code);
    }
    void clearCode()
    {
        QQuickItem *input = find(QStringLiteral("fieldInput"));
        QVERIFY(input);
        input->forceActiveFocus();
        QTest::keySequence(window(), QKeySequence::SelectAll);
        QTest::keyClick(window(), Qt::Key_Backspace);
    }

private slots:
    void initTestCase()
    {
        if (!BrokerNode::enabled())
            QSKIP("no broker: run through scripts/test (or export `scripts/broker env`)");
        QStandardPaths::setTestModeEnabled(true);
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        QString error;
        QVERIFY2(_stack.start(false, {QStringLiteral("--token-ttl"), QStringLiteral("3600")}, &error), qPrintable(error));
        _registry = std::make_unique<ScopedRegistry>();
        _shell = std::make_unique<AppShell>();
        _shell->setWindowed(true);
        QCoro::waitFor(App::start(std::make_shared<ConfigProduct>(_stack.settingsFile()), {},
                                  _shell->hooks()));
        QVERIFY(window());
        window()->resize(1920, 1080);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        // The flow starts at the first picture; the start-up before it has figures of its own.
        QSignalSpy swapped(window(), &QQuickWindow::frameSwapped);
        swapped.wait(5000);
        if (qEnvironmentVariableIsSet("DALVI_MEASURE_STALLS"))
            _probe = std::make_unique<StallProbe>();
    }
    void cleanupTestCase()
    {
        if (_probe)
            // Straight to the console: the program routes Qt's messages into its own log.
            std::printf("FIGURE longest main-loop stall during the connect flow: %.1f ms\n", _probe->longestMs());
        if (_shell) {
            QCoro::waitFor(App::dispose());
            _shell.reset();
        }
        _registry.reset();
    }

    void cleanup()
    {
        // A failed step shows what the program said last.
        if (!QTest::currentTestFailed() || !ServiceRegistry::instance().isRegistered<LimitedConsoleOutput>())
            return;
        const auto records = ServiceRegistry::instance().get<LimitedConsoleOutput>()->getCash();
        for (size_t i = records.size() > 40 ? records.size() - 40 : 0; i < records.size(); ++i)
            std::fprintf(stderr, "  log: %s\n", qPrintable(records[i].text().left(400)));
    }

    void unpairedStartOpensTheConnectDialog()
    {
        SPIN_VERIFY(topIs(QStringLiteral("connect")));
        QVERIFY(!host().top()->isCancelable());
        spinFor(300); // the opening transition
        screenshot(QStringLiteral("connect-flow-1-unpaired"));
        QQuickItem *close = find(QStringLiteral("WidgetGeneralDialog_Close"));
        QVERIFY(close && !close->isVisible());
        // A tap outside the panel does nothing.
        click(find(QStringLiteral("WidgetGeneralDialog_background")), QPointF(5, 5));
        spinFor(50);
        QVERIFY(topIs(QStringLiteral("connect")));
        QCOMPARE(host().openCount(), 1);
        // Nothing typed: the accept button is off.
        QVERIFY(!find(QStringLiteral("connectAccept"))->property("isEnabled").toBool());
    }

    void wrongCodeShowsTheErrorUnderTheField()
    {
        typeCode(QStringLiteral("000 000"));
        QVERIFY(find(QStringLiteral("connectAccept"))->property("isEnabled").toBool());
        click(find(QStringLiteral("connectAccept")));
        auto *connect = qobject_cast<DialogConnectModel *>(host().top()->model());
        QVERIFY(connect);
        SPIN_VERIFY_WITH_TIMEOUT(connect->isCodeError(), 20000);
        QCOMPARE(host().openCount(), 1); // no alert
        SPIN_VERIFY(find(QStringLiteral("fieldError"))->opacity() > 0.99);
        screenshot(QStringLiteral("connect-flow-2-wrong-code"));
        // One more key hides it. The accept took the focus off the field (the
        // on-screen keyboard closes), so the user taps the field first.
        click(find(QStringLiteral("fieldInput")));
        SPIN_VERIFY(find(QStringLiteral("fieldInput"))->hasActiveFocus());
        QTest::keyClick(window(), Qt::Key_End);
        QTest::keyClick(window(), Qt::Key_1);
        SPIN_VERIFY(!connect->isCodeError());
        QCOMPARE(connect->code(), QStringLiteral("000 0001"));
        SPIN_VERIFY(!find(QStringLiteral("fieldError"))->isVisible());
    }

    void payloadsFailureShowsTheRunnersAlert()
    {
        // The payloads service refuses the token twice: once before the renewal, once after it.
        QCOMPARE(_stack.posim().control(QStringLiteral("fault"), Json{{"reject_token", {{"count", 2}, {"endpoint", "payload"}}}}).status, 200);
        clearCode();
        typeCode(QString::fromStdString(_stack.posim().ready()["code"].get<std::string>()));
        click(find(QStringLiteral("connectAccept")));
        SPIN_VERIFY_WITH_TIMEOUT(topIs(QStringLiteral("alert")), 20000);
        QVERIFY(topAlert()->isError());
        QVERIFY(!topAlert()->debugText().isEmpty());
        spinFor(300);
        screenshot(QStringLiteral("connect-flow-3-payloads-failure"));
        click(find(QStringLiteral("alertPrimary")));
        SPIN_VERIFY(topIs(QStringLiteral("connect")));
        QVERIFY(!service<ServicePayloads>().rootPayload());
        _stack.posim().control(QStringLiteral("reset"));
    }

    void declineStoresNothing()
    {
        click(find(QStringLiteral("connectAccept")));
        SPIN_VERIFY_WITH_TIMEOUT(topIs(QStringLiteral("alert")), 20000);
        const QString restaurant = QString::fromStdString(_stack.posim().ready()["payload"]["terminal_info"]["restaurant"]["name"].get<std::string>());
        QVERIFY2(topAlert()->message().contains(restaurant), qPrintable(topAlert()->message()));
        QVERIFY(topAlert()->hasSecondaryButton());
        spinFor(300);
        screenshot(QStringLiteral("connect-flow-4-confirmation"));
        click(find(QStringLiteral("alertSecondary")));
        SPIN_VERIFY(topIs(QStringLiteral("connect")));
        spinFor(100);
        QVERIFY(!service<ServicePayloads>().rootPayload());
        QCOMPARE(_stack.posim().state()["counters"].value("connect_ok", 0), 0);
    }

    void acceptPairsAndShowsTheStatus()
    {
        click(find(QStringLiteral("connectAccept")));
        SPIN_VERIFY_WITH_TIMEOUT(topIs(QStringLiteral("alert")), 20000);
        click(find(QStringLiteral("alertPrimary")));
        SPIN_VERIFY_WITH_TIMEOUT(topIs(QStringLiteral("status")), 30000);
        QVERIFY(service<ServicePayloads>().rootPayload());
        const Json payload = _stack.posim().ready()["payload"];
        const QString message = topAlert()->message();
        QVERIFY2(message.contains(QString::fromStdString(payload["terminal_info"]["restaurant"]["name"].get<std::string>())), qPrintable(message));
        QVERIFY2(message.contains(QString::fromStdString(payload["terminal_info"]["terminal"]["id"].get<std::string>())), qPrintable(message));
        QCOMPARE(host().openCount(), 1); // the connect dialog went
        SPIN_VERIFY_WITH_TIMEOUT(_stack.posim().state()["counters"].value("subscribe_ok", 0) >= 1, 30000);
        spinFor(300);
        screenshot(QStringLiteral("connect-flow-5-status"));

        // An order published now reaches the display.
        const Json context{{"terminalId", "${terminal_id}"},
                           {"currentIikoScreen", "OrderEditScreen"},
                           {"orderOpened", true},
                           {"order", {{"orderItems", Json::array()}, {"id", "connect-flow-1"}, {"number", "1"}, {"loyalty", Json::object()},
                                      {"discountAmount", 0}, {"status", "New"}}}};
        SPIN_VERIFY_WITH_TIMEOUT(_stack.posim().control(QStringLiteral("context"), context).status == 200, 10000);
        SPIN_VERIFY_WITH_TIMEOUT(service<ServiceAppContext>().payload() && service<ServiceAppContext>().payload()->order
                                     && service<ServiceAppContext>().payload()->order->id == QStringLiteral("connect-flow-1"),
                                 30000);
        click(find(QStringLiteral("WidgetGeneralDialog_Close")));
        SPIN_COMPARE(host().openCount(), 0);
    }

    void settingsAskForThePinFirst()
    {
        QVERIFY(!service<ServiceTerminals>().getSettingsPin().isEmpty());
        ServiceMenu().openSettings();
        SPIN_VERIFY(topIs(QStringLiteral("settings_pin")));
        auto *pin = qobject_cast<DialogSettingsPinModel *>(host().top()->model());
        QVERIFY(pin);
        spinFor(300);
        // Letters do nothing; a short PIN shows the error and keeps the digits.
        typeInto(window(), QStringLiteral("1a2"));
        SPIN_COMPARE(pin->digits(), QStringLiteral("12"));
        click(find(QStringLiteral("pinAccept")));
        SPIN_VERIFY(!pin->errorText().isEmpty());
        QCOMPARE(pin->digits(), QStringLiteral("12"));
        screenshot(QStringLiteral("connect-flow-6-pin-error"));
        // Accepting took the focus off the field; a tap on the code area brings it back.
        QQuickItem *field = find(QStringLiteral("code_input"));
        QVERIFY(field);
        QVERIFY(!field->hasActiveFocus());
        click(find(QStringLiteral("pinDigit1")));
        SPIN_VERIFY(field->hasActiveFocus());
        // The right PIN opens the status dialog.
        QTest::keyClick(window(), Qt::Key_Backspace);
        QTest::keyClick(window(), Qt::Key_Backspace);
        typeInto(window(), _stack.settingsPin());
        SPIN_VERIFY(pin->errorText().isEmpty());
        click(find(QStringLiteral("pinAccept")));
        SPIN_VERIFY(topIs(QStringLiteral("status")));
    }

    void unlinkAsksThenReopensTheConnectDialog()
    {
        click(find(QStringLiteral("alertPrimary")));
        SPIN_VERIFY(topIs(QStringLiteral("alert"))); // the confirmation
        spinFor(300);
        screenshot(QStringLiteral("connect-flow-7-unlink-confirmation"));
        click(find(QStringLiteral("alertPrimary")));
        SPIN_VERIFY(topIs(QStringLiteral("connect")));
        QVERIFY(!host().top()->isCancelable());
        QVERIFY(!service<ServicePayloads>().rootPayload());
        QVERIFY(!service<ServiceTerminals>().connectData());
        QVERIFY(!service<ServiceAppContext>().payload());
        // Messages still arriving are ignored, and nothing breaks.
        const Json context{{"terminalId", "${terminal_id}"},
                           {"currentIikoScreen", "OrderEditScreen"},
                           {"orderOpened", true},
                           {"order", {{"orderItems", Json::array()}, {"id", "after-unlink"}, {"number", "2"}, {"loyalty", Json::object()},
                                      {"discountAmount", 0}, {"status", "New"}}}};
        QCOMPARE(_stack.posim().control(QStringLiteral("context"), context).status, 200);
        spinFor(2000);
        QVERIFY(!service<ServiceAppContext>().payload());
        QVERIFY(topIs(QStringLiteral("connect")));
        screenshot(QStringLiteral("connect-flow-8-unlinked"));
    }
};

QTEST_MAIN(TestE2eConnectFlow)
#include "test_e2e_connect_flow.moc"
