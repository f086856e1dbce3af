/*
 * Starts a fresh application shell for each case and checks pairing, dialogs, the progress
 * overlay, rescaling, navigation and the logging of view errors. A test makes a ScopedRegistry,
 * then an AppShell, awaits App::start and from there reaches the running services through
 * service<>(). The cases share only files on disk, and cleanup removes the application data after
 * each test. Polling macros wait for what the event loop brings about, while plain checks straight
 * after a call demand that the effect is immediate.
 */
#include <QtTest>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QtQml/QQmlExtensionPlugin>
#include <cstdio>
#include <unistd.h>

#include "app/config/config_product.h"
#include "app/services/service_display_scale.h"
#include "app/services/service_payloads.h"
#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/main_loop.h"
#include "support/quick_items.h"
#include "support/screen_capture.h"
#include "support/tools/tools_navigator.h"
#include "support/tools/tools_progress_indicator.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_host.h"
#include "ui/home/home_view_model.h"

Q_IMPORT_QML_PLUGIN(DalviPlugin)

namespace {
// Joins the log into one text, so a search can match a record that itself contains a line break.
QString history()
{
    QStringList lines;
    for (const auto &r : service<LimitedConsoleOutput>().getCash())
        lines << r.text();
    return lines.join('\n');
}
} // namespace

class TestHomeWindow : public QObject {
    Q_OBJECT
    QTemporaryDir _dir;

    // The unnamed registry parameter obliges the caller to have one alive before the shell starts.
    // Declared before the shell, it is also destroyed after it. A failed check in here returns
    // from this helper only, not from the calling test.
    void startShell(ScopedRegistry &, AppShell &shell, QStringList arguments = {})
    {
        shell.setWindowed(true);
        QCoro::waitFor(App::start(std::make_shared<ConfigProduct>(_dir.filePath("none.ini")), arguments, shell.hooks()));
        QVERIFY(shell.window());
        QVERIFY(QTest::qWaitForWindowExposed(shell.window()));
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Removes what a test left in the application data, so that the next start does not find it.
    // Test mode, set in initTestCase, keeps this away from the user's real directory.
    void cleanup() { QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively(); }

    void unpairedAndPaired()
    {
        {
            // The inner block destroys the first shell and registry before the second pair is
            // made, so the two never overlap.
            ScopedRegistry reg;
            AppShell shell;
            startShell(reg, shell);
            QVERIFY(!service<ServicePayloads>().rootPayload());
            // Unpaired, the connect dialog opens over the home screen and cannot be dismissed.
            QTRY_COMPARE(service<DialogHost>().openCount(), 1);
            QCOMPARE(service<DialogHost>().top()->name(), QStringLiteral("connect"));
            QQuickItem *dialog = nullptr;
            // The assignment sits inside the polled condition: each round looks the dialog up
            // again and the last result is kept. The view can appear later than openCount()
            // changes.
            QTRY_VERIFY((dialog = findQuickItem(shell.window()->contentItem(), "WidgetGeneralDialog_connect")));
            QTRY_VERIFY(dialog->isVisible() && dialog->property("progress").toReal() == 1.0);
            auto *panel = findQuickItem(dialog, "WidgetGeneralDialog_panel");
            QVERIFY(panel);
            // Catches a panel that is present and visible but whose layout has collapsed.
            QVERIFY(panel->width() > 100 && panel->height() > 100);
            saveScreen(shell.window(), "home-unpaired");
        }
        ScopedRegistry reg;
        AppShell shell;
        // The pairing data is passed as the only start argument; with the empty list used above,
        // rootPayload() stays unset.
        startShell(reg, shell,
                   {R"({"connection":{"terminal_id":"T-1","component_name":"plugin"},"terminal_info":{"terminal":{"id":"1","name":"Касса 1"},"terminal_group":{"id":"g","name":"Зал"},"restaurant":{"name":"Ресторан","company_name":"ООО","address":"Москва"}}})"});
        QVERIFY(service<ServicePayloads>().rootPayload());
        saveScreen(shell.window(), "home-paired");
    }

    // The settings button of the home screen: the PIN first when one is set, then, unpaired, the connect dialog.
    void settingsButtonOpensTheMenu_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("firstDialog");
        QTest::newRow("with a PIN") << "4321" << "settings_pin";
        QTest::newRow("without a PIN") << "" << "connect";
    }
    void settingsButtonOpensTheMenu()
    {
        QFETCH(QString, pin);
        QFETCH(QString, firstDialog);
        // Both rows use the same file name. WriteOnly truncates the file, so the PIN of the first
        // row is gone when the second row writes nothing.
        QFile settings(_dir.filePath("menu.ini"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        if (!pin.isEmpty())
            settings.write("default_settings_pin=" + pin.toUtf8() + "\n");
        // Closing flushes the text to disk before ConfigProduct is given the file.
        settings.close();
        ScopedRegistry reg;
        AppShell shell;
        // startShell is not used here because it passes none.ini, while this test needs its own
        // settings file.
        shell.setWindowed(true);
        QCoro::waitFor(App::start(std::make_shared<ConfigProduct>(settings.fileName()), {}, shell.hooks()));
        QVERIFY(QTest::qWaitForWindowExposed(shell.window()));
        auto &dialogs = service<DialogHost>();
        QTRY_COMPARE(dialogs.openCount(), 1); // the start-up connect dialog
        // Without this the start-up dialog would still be on top, and the row without a PIN, which
        // also expects "connect", would pass even if the button did nothing.
        dialogs.clearBackStack();
        QTRY_COMPARE(dialogs.openCount(), 0);
        shell.home()->onTapSettings();
        QTRY_COMPARE(dialogs.openCount(), 1);
        QCOMPARE(dialogs.top()->name(), firstDialog);
        QTRY_VERIFY(findQuickItem(shell.window()->contentItem(), "WidgetGeneralDialog_" + firstDialog));
    }

    // The progress overlay holds taps while work runs; once the work is over the
    // view under it answers at once, not only after the overlay's fade-out.
    void progressOverlayHoldsTapsOnlyWhileShown()
    {
        ScopedRegistry reg;
        AppShell shell;
        startShell(reg, shell);
        QQuickItem *dialog = nullptr;
        QTRY_VERIFY((dialog = findQuickItem(shell.window()->contentItem(), "WidgetGeneralDialog_connect")));
        // The field's position is read only once the dialog has finished opening, so the later
        // clicks land where the field really is.
        QTRY_COMPARE(dialog->property("progress").toReal(), 1.0);
        QQuickItem *input = findQuickItem(dialog, "fieldInput");
        QVERIFY(input);
        const QPoint inputCentre = input->mapToScene(QPointF(input->width() / 2, input->height() / 2)).toPoint();
        auto &progress = service<ToolsProgressIndicator>();

        const QString key = progress.show();
        QTRY_VERIFY(progress.overlayShown());
        QTest::qWait(50);
        // With the focus taken away first, active focus after a click can come only from that
        // click.
        input->setFocus(false);
        QVERIFY(!input->hasActiveFocus());
        QTest::mouseClick(shell.window(), Qt::LeftButton, {}, inputCentre);
        // That nothing happens cannot be polled for, so the click gets a fixed time to take effect
        // before the check.
        QTest::qWait(20);
        QVERIFY(!input->hasActiveFocus()); // held by the overlay

        QCoro::waitFor(progress.hide(key));
        // Checked and clicked without a wait in between: polling here could let the fade-out pass
        // and no longer show that taps get through during it.
        QVERIFY(!progress.overlayShown());
        QTest::mouseClick(shell.window(), Qt::LeftButton, {}, inputCentre);
        QTRY_VERIFY(input->hasActiveFocus());
    }

    // An alert over the connect dialog leaves the dialog as it was (the same
    // field with what was typed), and once closed, while it only fades out,
    // takes no taps: the dialog under it answers at once.
    void alertOverTheConnectDialog()
    {
        ScopedRegistry reg;
        AppShell shell;
        startShell(reg, shell);
        auto &dialogs = service<DialogHost>();
        QQuickItem *connect = nullptr;
        QTRY_VERIFY((connect = findQuickItem(shell.window()->contentItem(), "WidgetGeneralDialog_connect")));
        QTRY_COMPARE(connect->property("progress").toReal(), 1.0);
        // A QPointer turns null when its object is deleted, so the later checks of input prove
        // that the field was not rebuilt under the alert.
        QPointer<QQuickItem> input = findQuickItem(connect, "fieldInput");
        QVERIFY(input);
        // The keys below go to whichever item has the active focus, so the dialog must have given
        // it to the field first.
        QTRY_VERIFY(input->hasActiveFocus());
        QTest::keyClick(shell.window(), Qt::Key_4);
        QTest::keyClick(shell.window(), Qt::Key_2);
        QCOMPARE(input->property("text").toString(), QStringLiteral("42"));
        const QPointF inputCentre = input->mapToScene(QPointF(input->width() / 2, input->height() / 2));

        AlertRequest request;
        request.title = QStringLiteral("Подключение");
        request.message = QStringLiteral("Длинное сообщение, чтобы окно закрыло поле под собой.\nВторая строка.\nТретья строка.");
        // The pending result is held while the alert is open and awaited only after it has been
        // closed.
        auto alert = dialogs.showAlert(request);
        QTRY_COMPARE(dialogs.openCount(), 2);
        QQuickItem *alertView = nullptr;
        QTRY_VERIFY((alertView = findQuickItem(shell.window()->contentItem(), "WidgetGeneralDialog_alert")));
        // On the software renderer the barrier is there at once; only the panel fades in.
        QQuickItem *barrier = findQuickItem(alertView, "WidgetGeneralDialog_barrier");
        QVERIFY(barrier);
        // The view has to be caught after it is built but before its fade-in ends, since the next
        // check needs progress below 1.0.
        QVERIFY(waitUntil([&] { return alertView->property("built").toBool(); }, 5000, 1));
        QVERIFY(alertView->property("progress").toReal() < 1.0);
        QCOMPARE(barrier->opacity(), 1.0);
        QTRY_COMPARE(alertView->property("progress").toReal(), 1.0);
        QVERIFY(input); // the same field, not a new one
        QCOMPARE(input->property("text").toString(), QStringLiteral("42"));
        QQuickItem *panel = findQuickItem(alertView, "WidgetGeneralDialog_panel");
        // If the panel did not cover this point, the click after closing would reach the field
        // anyway and prove nothing.
        QVERIFY(panel && panel->contains(panel->mapFromScene(inputCentre))); // the alert lies over the field
        input->setFocus(false);

        dialogs.top()->close();
        // A closed dialog stops counting as open at once, while its route remains until the
        // fade-out is over. That is why routes() is polled at the end and this is not.
        QCOMPARE(dialogs.openCount(), 1);
        QVERIFY(alertView->property("progress").toReal() > 0.5); // still fading out
        QCOMPARE(barrier->opacity(), 0.0); // the barrier went at once
        QTest::mouseClick(shell.window(), Qt::LeftButton, {}, inputCentre.toPoint());
        QTRY_VERIFY(input && input->hasActiveFocus());
        QCoro::waitFor(std::move(alert));
        QTRY_COMPARE(dialogs.routes().size(), 1);
        QVERIFY(input);
        QCOMPARE(input->property("text").toString(), QStringLiteral("42"));
    }

    void rescalesOnResize()
    {
        ScopedRegistry reg;
        AppShell shell;
        startShell(reg, shell);
        shell.window()->resize(1920, 1080);
        // The expected factor equals 1920 / 1024.
        QTRY_COMPARE(service<ServiceDisplayScale>().widthFactor(), 1.875);
        shell.window()->resize(1080, 1080);
        QTRY_VERIFY(!service<ServiceDisplayScale>().isWideScreen());
        saveScreen(shell.window(), "home-square");
    }

    void navigatorRoutesAreMirrored()
    {
        ScopedRegistry reg;
        AppShell shell;
        startShell(reg, shell);
        // findChild searches the QObject tree by object name, unlike the item lookups in the other
        // tests.
        auto *stack = shell.window()->findChild<QObject *>("navigator");
        QVERIFY(stack);
        QCOMPARE(stack->property("depth").toInt(), 1);
        // The pushed route is a pending result that finishes with the value given to pop(), here
        // "done".
        auto route = service<ToolsNavigator>().push("ScreenHome");
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        service<ToolsNavigator>().pop("done");
        QCOMPARE(QCoro::waitFor(std::move(route)).toString(), QStringLiteral("done"));
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
        service<ToolsNavigator>().pop(); // the first route never pops
        QTest::qWait(20);
        QCOMPARE(stack->property("depth").toInt(), 1);
    }

    void viewErrorsAreLoggedAndTheProgramGoesOn()
    {
        ScopedRegistry reg;
        AppShell shell;
        startShell(reg, shell);
        QQmlComponent broken(shell.engine());
        broken.setData("import QtQuick\nItem { Component.onCompleted: notDefinedAnywhere() }", QUrl("qrc:/test/Broken.qml"));
        // The console is read through a file standing in for stderr.
        QTemporaryFile console;
        QVERIFY(console.open());
        // Flushing before the switch sends text already buffered to the real stderr instead of the
        // file.
        std::fflush(stderr);
        // Keeps a second descriptor to the real stderr, the only way back once descriptor 2 points
        // at the file.
        const int savedStderr = ::dup(2);
        ::dup2(console.handle(), 2);
        std::unique_ptr<QObject> item(broken.create());
        QVERIFY(item);
        // The log puts the message first and the address on the next line; the console, checked
        // below, puts the address first.
        QTRY_VERIFY(history().contains("Unhandled error: ReferenceError: notDefinedAnywhere is not defined\nqrc:/test/Broken.qml:2"));
        std::fflush(stderr);
        ::dup2(savedStderr, 2);
        ::close(savedStderr);
        // The duplicated descriptor shares its file offset with the original, so after the writes
        // the position is at the end and must be set back before reading.
        console.seek(0);
        const QString printed = QString::fromUtf8(console.readAll());
        QVERIFY2(printed.contains("qrc:/test/Broken.qml:2: ReferenceError: notDefinedAnywhere is not defined"), qPrintable(printed));
        QVERIFY(shell.window()->isVisible());
    }
};

QTEST_MAIN(TestHomeWindow)
#include "test_home_window.moc"
