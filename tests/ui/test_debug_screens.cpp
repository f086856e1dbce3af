/*
 * Starts the whole application shell in a window and drives its debug screens, the overlay icon
 * and the mock-up overlay, checking items found by object name and saving pictures. Each test
 * builds its own ScopedRegistry and AppShell and calls startShell to get past the connect dialog.
 * A pushed screen is held as a pending route, so the tests pop it first and only then wait for
 * that route to finish. The cleanup slot removes the application data folder after each test, so
 * what one test stored there does not reach the next.
 */
#include <QBuffer>
#include <QPainter>
#include <QQuickItem>
#include <QtTest>
#include <QtQml/QQmlExtensionPlugin>

#include "app/config/config_product.h"
#include "branding/services/service_varnel_debug.h"
#include "branding/services/service_varnel_design.h"
#include "support/di/service_registry.h"
#include "support/fake_http_server.h"
#include "support/libs/debug/debug_payload.h"
#include "support/libs/figma/tools_figma.h"
#include "support/libs/logger/logger.h"
#include "support/quick_items.h"
#include "support/screen_capture.h"
#include "support/task_wait.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_navigator.h"
#include "support/tools/tools_storage.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_host.h"
#include "ui/debug/debug_data_model.h"
#include "ui/debug/screen_logs_model.h"

// Pulls in the statically linked QML module; without the import the engine would not find the
// types of that module.
Q_IMPORT_QML_PLUGIN(DalviPlugin)

namespace {
// A mock-up frame as the design service would render it: a phone-width screen with blocks.
QByteArray mockupPng()
{
    QImage image(430, 932, QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, so the background is filled before anything is
    // painted on it.
    image.fill(QColor(0xF5, 0xF5, 0xF5));
    QPainter p(&image);
    p.fillRect(0, 0, 430, 90, QColor(0x1E, 0x88, 0xE5));
    // Six blocks with tops at 120, 230 and so on to 670; the last ends at 760, inside the 932
    // pixel height. Their alpha of 140 blends them with the grey below, while the image itself
    // stays opaque.
    for (int i = 0; i < 6; ++i)
        p.fillRect(20, 120 + i * 110, 390, 90, QColor(0xFF, 0xB3, 0x00, 140));
    // The painter has to let go of the image before it is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file suffix to tell the format from, so PNG is named here.
    image.save(&buffer, "PNG");
    return bytes;
}

// One entry of each shape: a plain string, a flat object, an object with a list nested inside, and
// a null, which is what a default Json holds.
DebugPayload samplePayload()
{
    DebugPayload payload(QStringLiteral("ScreenHome"));
    payload.put(QStringLiteral("terminalId"), QStringLiteral("b3f1c2d4-77aa-4c1e-9a55-0e2b1c3d4e5f"));
    payload.put(QStringLiteral("config"), Json{{"session_timeout", 240}, {"settings_pin", "*****"}});
    payload.put(QStringLiteral("context"),
                Json{{"terminalId", "b3f1"},
                     {"order", {{"number", 17}, {"orderItems", Json::array({{{"name", "Борщ"}, {"price", "390.00"}}, {{"name", "Капучино"}, {"price", "240.00"}}})}}}});
    payload.put(QStringLiteral("startPayloadData"), Json());
    return payload;
}

// Gives null while the screen is absent, so callers can poll it with QTRY_VERIFY.
QQuickItem *topScreen(QQuickWindow *window, const char *name)
{
    return findQuickItem(window->contentItem(), QString::fromLatin1(name));
}

// Scene coordinates are what the QTest mouse calls take for a window. The point is computed at the
// moment of the call, so it must be asked for again once the item has moved.
QPoint centre(QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }

// The debug icon of the topmost overlay that shows one.
QQuickItem *shownIcon(QQuickWindow *window)
{
    QList<QQuickItem *> icons;
    findQuickItems(window->contentItem(), QStringLiteral("debugIcon"), icons);
    // Screens lying under the top one can have an icon of the same name, so the list is walked
    // from its end and hidden icons are passed over.
    for (auto it = icons.crbegin(); it != icons.crend(); ++it)
        if ((*it)->isVisible())
            return *it;
    return nullptr;
}
} // namespace

class TestDebugScreens : public QObject {
    Q_OBJECT
    QTemporaryDir _dir;

    // Leaves the shell exposed and with no connect dialog, the state every test here starts from.
    void startShell(AppShell &shell)
    {
        shell.setWindowed(true);
        // Nothing creates none.ini in the temporary folder, so the application starts without a
        // configuration file. waitFor runs the event loop until the start has finished.
        QCoro::waitFor(App::start(std::make_shared<ConfigProduct>(_dir.filePath("none.ini")), {}, shell.hooks()));
        QVERIFY(shell.window());
        QVERIFY(QTest::qWaitForWindowExposed(shell.window()));
        // Unpaired, the connect dialog opens over everything: these pictures are of the screens below it.
        QTRY_COMPARE(service<DialogHost>().openCount(), 1);
        // Clearing before the dialog was counted as open would let it come up later, over the
        // pictures.
        service<DialogHost>().clearBackStack();
        QTRY_VERIFY(!findQuickItem(shell.window()->contentItem(), QStringLiteral("WidgetGeneralDialog_connect")));
    }

    // Takes a wide, a 4:3 and a square picture, named for instance debug-logs-1024x768. The window
    // keeps the last size, 1080x1080, so a caller that needs another one resizes afterwards.
    void shoot(AppShell &shell, const QString &name)
    {
        for (const QSize size : {QSize(1920, 1080), QSize(1024, 768), QSize(1080, 1080)}) {
            shell.window()->resize(size);
            // Gives the layout time to follow the new size before the picture is taken.
            QTest::qWait(80);
            saveScreen(shell.window(), QStringLiteral("debug-%1-%2x%3").arg(name).arg(size.width()).arg(size.height()));
        }
    }

private slots:
    // Test mode moves the standard paths away from the user's own folders. It must be on before
    // any test runs, because cleanup deletes the application data folder.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanup() { QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively(); }

    void debugScreen()
    {
        // Declared before the shell, so it is destroyed after it and the services outlive the
        // window that uses them.
        ScopedRegistry reg;
        AppShell shell;
        startShell(shell);
        // Both values are stored before the screen is pushed, so its fields come up filled with
        // them.
        service<ToolsStorage>().putString(ServiceVarnelDebug::keyDebugUrl, QStringLiteral("https://config.example.invalid/api/v01/config-app/7/"));
        service<ToolsStorage>().putString(ServiceVarnelDebug::keyDebugSecret, QStringLiteral("Api-Key hidden-secret"));
        service<ServiceVarnelDesign>().setDesignConfigType(QStringLiteral("classic"));
        auto route = service<ToolsNavigator>().pushCupertino(QStringLiteral("ScreenDebug"));
        QTRY_VERIFY(topScreen(shell.window(), "ScreenDebug"));
        QTest::qWait(400); // the slide
        shoot(shell, QStringLiteral("screen"));
        // The lower sections, scrolled to the end.
        shell.window()->resize(1024, 768);
        // The scroll range below depends on the new size, so the layout has to settle first.
        QTest::qWait(80);
        QQuickItem *scroll = findQuickItem(topScreen(shell.window(), "ScreenDebug"), QStringLiteral("debugScroll"));
        QVERIFY(scroll);
        // The furthest offset is the content height less the visible height: 1500 in a view of 700
        // gives 800. Content shorter than the view would give a negative number, so 0 is the
        // floor.
        scroll->setProperty("contentY", std::max(0.0, scroll->property("contentHeight").toDouble() - scroll->height()));
        QTest::qWait(80);
        saveScreen(shell.window(), QStringLiteral("debug-screen-end-1024x768"));
        // The secret field shows no clear text.
        for (QQuickItem *input : topScreen(shell.window(), "ScreenDebug")->findChildren<QQuickItem *>("input")) {
            // Echo mode 0 is plain text. In the other modes text still holds the real value, and
            // only displayText shows what is drawn.
            if (input->property("echoMode").toInt() != 0) {
                QCOMPARE(input->property("text").toString(), QStringLiteral("Api-Key hidden-secret"));
                QVERIFY(!input->property("displayText").toString().contains("hidden"));
            }
        }
        // The pop lets the route finish; waiting for it first would block, as nothing else closes
        // the screen.
        service<ToolsNavigator>().pop();
        QCoro::waitFor(std::move(route));
    }

    void logsScreen()
    {
        ScopedRegistry reg;
        AppShell shell;
        startShell(shell);
        Logger &logger = service<Logger>();
        logger.info(QStringLiteral("Request"), QStringLiteral("=> [POST https://terminals.example.invalid/api/v1/terminals/b3f1/tasks] headers[{Authorization: *****, content-type: application/json}] data[{\"method\":\"subscribe\"}]"));
        logger.info(QStringLiteral("Request"), QStringLiteral("<= [POST https://terminals.example.invalid/api/v1/terminals/b3f1/tasks] code[200] headers[{content-type: application/json}] data[{\"result\":{\"terminalId\":\"b3f1\"}}]"));
        logger.info(QStringLiteral("Request"), QStringLiteral("<= [GET https://payloads.example.invalid/api/v1/payload/42] code[404] headers[{content-type: text/plain}] data[not found]"));
        auto route = service<ToolsNavigator>().pushCupertino(QStringLiteral("ScreenLogs"), {{QStringLiteral("filters"), QStringList{"Request", "ToolsStorage", ""}}});
        QTRY_VERIFY(topScreen(shell.window(), "ScreenLogs"));
        // The cast gives null if the property holds another type, which the next check catches.
        auto *logs = topScreen(shell.window(), "ScreenLogs")->property("logsModel").value<ScreenLogsModel *>();
        QVERIFY(logs);
        // More than the three entries logged above must be there, otherwise the count of 3 below
        // would not show that the filter hides anything.
        QTRY_VERIFY(logs->totalCount() > 3);
        QCOMPARE(logs->rowCount(), 3); // the default filter shows the requests
        logs->toggle(1); // the 200 answer, with its tree
        QTest::qWait(400);
        shoot(shell, QStringLiteral("logs"));
        logs->tapChip(0);
        // Of the three entries logged above, just the 404 answer contains this word.
        logs->setSearch(QStringLiteral("payload"));
        QTest::qWait(100);
        saveScreen(shell.window(), QStringLiteral("debug-logs-search"));

        // The file the save dialog chose is written where the dialog said, however its folder is named.
        auto *dialogLoader = findQuickItem(shell.window()->contentItem(), QStringLiteral("logsSaveDialog"));
        QVERIFY(dialogLoader);
        // Activating the loader creates the dialog, which is then read from its item property.
        dialogLoader->setProperty("active", true);
        auto *dialog = dialogLoader->property("item").value<QObject *>();
        QVERIFY(dialog);
        // Cyrillic letters, a space, # and % are all encoded in a file URL, so the path comes out
        // right only if the URL is properly decoded.
        const QString folder = QDir::homePath() + QStringLiteral("/логи #1 100%");
        QVERIFY(QDir().mkpath(folder));
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(folder + QStringLiteral("/logs.txt")));
        // What a chosen file does, without a dialog window (none opens offscreen).
        QVERIFY(QMetaObject::invokeMethod(dialog, "accepted"));
        // Checked without waiting, so the file has to be written within the accepted handler
        // itself.
        QVERIFY(QFile::exists(folder + QStringLiteral("/logs.txt")));
        QDir(folder).removeRecursively();
        dialogLoader->setProperty("active", false);

        service<ToolsNavigator>().pop();
        QCoro::waitFor(std::move(route));
    }

    void dataViewer()
    {
        ScopedRegistry reg;
        AppShell shell;
        startShell(shell);
        // The screen gets a bare pointer to this local model, so the screen must be popped and its
        // route finished before the function returns.
        DebugDataModel model(samplePayload());
        auto route = service<ToolsNavigator>().pushCupertino(QStringLiteral("ScreenDebugData"),
                                                             {{QStringLiteral("model"), QVariant::fromValue<QObject *>(&model)}});
        QTRY_VERIFY(topScreen(shell.window(), "ScreenDebugData"));
        QTest::qWait(400);
        for (size_t row = 0; row < model.rows().size(); ++row) {
            if (model.rows()[row].kind == QLatin1String("list")) {
                // Toggling changes the rows being walked, so the loop stops right after it.
                model.toggle(int(row)); // the order, opened
                break;
            }
        }
        shoot(shell, QStringLiteral("data"));
        // A lower-case piece of Капучино, the name of the second order item, which lies deep
        // inside the context entry.
        model.setSearch(QStringLiteral("капу"));
        QTest::qWait(100);
        saveScreen(shell.window(), QStringLiteral("debug-data-search"));
        service<ToolsNavigator>().pop();
        QCoro::waitFor(std::move(route));
    }

    void overlayIcon()
    {
        ScopedRegistry reg;
        AppShell shell;
        startShell(shell);
        // The home screen switched debug mode off when it came up.
        QVERIFY(!service<ServiceVarnelDebug>().isDebugEnabled());
        QVERIFY(!shownIcon(shell.window()));
        // An overlay built while it is on shows the icon.
        service<ServiceVarnelDebug>().setDebugEnabled(true);
        auto home = service<ToolsNavigator>().push(QStringLiteral("ScreenHome"));
        QQuickItem *icon = nullptr;
        // The assignment sits inside the polled condition, so icon ends up holding the item that
        // made it true.
        QTRY_VERIFY((icon = shownIcon(shell.window())));
        QTest::qWait(400);
        saveScreen(shell.window(), QStringLiteral("debug-icon-home"));

        // Tap: the screen's debug data.
        QTest::mouseClick(shell.window(), Qt::LeftButton, {}, centre(icon));
        QTRY_COMPARE(service<ToolsNavigator>().routeNames().last(), QStringLiteral("ScreenDebugData"));
        QQuickItem *viewer = nullptr;
        QTRY_VERIFY((viewer = topScreen(shell.window(), "ScreenDebugData")));
        auto *data = viewer->property("model").value<DebugDataModel *>();
        QVERIFY(data);
        // The title names the screen under the icon, which shows whose data was opened.
        QCOMPARE(data->title(), QStringLiteral("ScreenHome"));
        QStringList names;
        for (const DebugItem &item : data->payload().getItems())
            names << item.name;
        QCOMPARE(names, (QStringList{"terminalId", "config", "context", "startPayloadData"}));
        service<ToolsNavigator>().pop();
        QTRY_COMPARE(service<ToolsNavigator>().routeNames().last(), QStringLiteral("ScreenHome"));
        // The icon has to be back in its place before its centre is computed for the next press.
        QTest::qWait(400);

        // Long press: the debug screen.
        QTest::mousePress(shell.window(), Qt::LeftButton, {}, centre(icon));
        // Holds the button for a full second so that the press counts as long before it is
        // released.
        QTest::qWait(1000);
        QTest::mouseRelease(shell.window(), Qt::LeftButton, {}, centre(icon));
        QTRY_COMPARE(service<ToolsNavigator>().routeNames().last(), QStringLiteral("ScreenDebug"));
        service<ToolsNavigator>().pop();
        QTRY_COMPARE(service<ToolsNavigator>().routeNames().last(), QStringLiteral("ScreenHome"));
        QTest::qWait(400);

        // A drag hides it for the life of this overlay.
        QVERIFY(icon->isVisible());
        // Taken once, so that every step of the drag is measured from the same starting point.
        const QPoint from = centre(icon);
        QTest::mousePress(shell.window(), Qt::LeftButton, {}, from);
        // The drag grows in two steps, 6 pixels and then 20 to the left and 4 up, with the button
        // held down.
        QTest::mouseMove(shell.window(), from + QPoint(-6, 0));
        QTest::mouseMove(shell.window(), from + QPoint(-20, -4));
        QTest::mouseRelease(shell.window(), Qt::LeftButton, {}, from + QPoint(-20, -4));
        QTRY_VERIFY(!icon->isVisible());
        QCOMPARE(service<ToolsNavigator>().routeNames().last(), QStringLiteral("ScreenHome")); // no tap came through
        // The earlier pops closed what the icon had opened; this one closes the home screen pushed
        // by the test.
        service<ToolsNavigator>().pop();
        QCoro::waitFor(std::move(home));
    }

    void overlayIconAndFigma()
    {
        ScopedRegistry reg;
        AppShell shell;
        startShell(shell);
        FakeHttpServer server;
        const QByteArray png = mockupPng();
        // Plays both steps of fetching a mock-up: an images request is answered with JSON that
        // maps node 1:2 to a picture address on this same server, and any other path gets the PNG.
        server.handler = [&](const RecordedRequest &r) {
            if (r.path.startsWith(QLatin1String("/v1/images/")))
                return FakeAnswer::json(200, QStringLiteral("{\"images\":{\"1:2\":\"%1/p.png\"}}").arg(server.baseUrl()).toUtf8());
            // The JSON helper is used to fill the status and the body; the content type is then
            // replaced, as the body is a picture.
            FakeAnswer a = FakeAnswer::json(200, png);
            a.contentType = "image/png";
            return a;
        };
        auto &figma = service<ToolsFigma>();
        // Points the tool at the fake server, so this has to come before the URL is set.
        figma.init(QStringLiteral("figd_render-test-token"), server.baseUrl());
        figma.setFigmaEnabled(true);
        // The link writes the node as 1-2, while the answer above keys it as 1:2. The task is
        // awaited so that the load is over before the update is posted.
        QVERIFY(waitTask(figma.setFigmaUrl(QStringLiteral("https://design.example.invalid/design/Key/Home?node-id=1-2"))));
        service<ToolsEventBus>().post(EventFigmaUpdate{});
        QTest::qWait(200);
        shoot(shell, QStringLiteral("figma"));
        figma.setFigmaEnabled(false);
        service<ToolsEventBus>().post(EventFigmaUpdate{});
    }
};

// Supplies main with an application object and runs the private slots; the moc output is included
// because the class is declared in this source file.
QTEST_MAIN(TestDebugScreens)
#include "test_debug_screens.moc"
