#include <QtTest>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QtQml/QQmlExtensionPlugin>

#include "app/config/config_product.h"
#include "app/services/service_display_scale.h"
#include "app/services/service_payloads.h"
#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/screen_capture.h"
#include "support/tools/tools_navigator.h"
#include "ui/app_shell.h"
#include "ui/dialog_host.h"
#include <QQuickItem>

Q_IMPORT_QML_PLUGIN(DalviPlugin)

namespace {
// Repeater delegates are visual children only, so search the item tree.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}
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

    void startShell(ScopedRegistry &, AppShell &shell, QStringList arguments = {})
    {
        shell.setWindowed(true);
        QCoro::waitFor(App::start(std::make_shared<ConfigProduct>(_dir.filePath("none.ini")), arguments, shell.hooks()));
        QVERIFY(shell.window());
        QVERIFY(QTest::qWaitForWindowExposed(shell.window()));
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanup() { QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively(); }

    void unpairedAndPaired()
    {
        {
            ScopedRegistry reg;
            AppShell shell;
            startShell(reg, shell);
            QVERIFY(!service<ServicePayloads>().rootPayload());
            // Unpaired, the connect dialog opens over the home screen and cannot be dismissed.
            QTRY_COMPARE(service<DialogHost>().openCount(), 1);
            QCOMPARE(service<DialogHost>().top()->name(), QStringLiteral("connect"));
            QQuickItem *dialog = nullptr;
            QTRY_VERIFY((dialog = findItem(shell.window()->contentItem(), "WidgetGeneralDialog_connect")));
            QTRY_VERIFY(dialog->isVisible() && dialog->opacity() == 1.0);
            auto *panel = findItem(dialog, "WidgetGeneralDialog_panel");
            QVERIFY(panel);
            QVERIFY(panel->width() > 100 && panel->height() > 100);
            saveScreen(shell.window(), "home-unpaired");
        }
        ScopedRegistry reg;
        AppShell shell;
        startShell(reg, shell,
                   {R"({"connection":{"terminal_id":"T-1","component_name":"plugin"},"terminal_info":{"terminal":{"id":"1","name":"Касса 1"},"terminal_group":{"id":"g","name":"Зал"},"restaurant":{"name":"Ресторан","company_name":"ООО","address":"Москва"}}})"});
        QVERIFY(service<ServicePayloads>().rootPayload());
        saveScreen(shell.window(), "home-paired");
    }

    void rescalesOnResize()
    {
        ScopedRegistry reg;
        AppShell shell;
        startShell(reg, shell);
        shell.window()->resize(1920, 1080);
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
        auto *stack = shell.window()->findChild<QObject *>("navigator");
        QVERIFY(stack);
        QCOMPARE(stack->property("depth").toInt(), 1);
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
        std::unique_ptr<QObject> item(broken.create());
        QVERIFY(item);
        QTRY_VERIFY(history().contains("Unhandled error: ReferenceError: notDefinedAnywhere is not defined\nqrc:/test/Broken.qml:2"));
        QVERIFY(shell.window()->isVisible());
    }
};

QTEST_MAIN(TestHomeWindow)
#include "test_home_window.moc"
