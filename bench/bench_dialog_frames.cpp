// Frame times of the modal dialog's open and close transitions (p50 and p99
// over 50 opens), software renderer offscreen at 1920x1080, beside the frame
// time of the same window with no dialog, measured in the same run. A frame's
// time is the main thread's work for it: from the start of the scene sync to
// the swap. Prints the figures; asserts nothing.
//
//   QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software build/bench/bench_dialog_frames [opens]
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>
#include <cstdio>

#include "app/services/service_display_scale.h"
#include "frame_stats.h"
#include "support/async/run_detached.h"
#include "support/branding_test_env.h"
#include "ui/shell/dialog_host.h"
#include "ui/shell/view_engine.h"
#include "ui/shell/widget_alert_model.h"

// Links the static QML plugin into the program, which "import Dalvi" in the stage below depends
// on. The macro has to stand outside any namespace.
Q_IMPORT_QML_PLUGIN(DalviPlugin)


int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    const int opens = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;

    BrandingTestEnv branding;
    branding.env.reg().registerLazySingleton<ServiceDisplayScale>([] { return std::make_shared<ServiceDisplayScale>(); });
    branding.writeAsset(ServiceVarnelBuildConfig::assetPath, WrapperAssetBundle().load(ServiceVarnelBuildConfig::assetPath));
    QCoro::waitFor(service<ServiceVarnelBuildConfig>().init());
    auto host = DialogHost::registerIn(branding.env.reg());
    const DisplayMetrics metrics{1920, 1080, 1};
    service<ServiceDisplayScale>().init(&metrics);

    QQuickView view;
    prepareViewEngine(*view.engine());
    QQmlComponent component(view.engine());
    // A page like the home screen's: scaffold, texts, a running indicator; the dialog layer above.
    component.setData(R"(
import QtQuick
import Dalvi
Item {
    width: 1920; height: 1080
    WidgetAppScaffold {
        anchors.fill: parent
        Column {
            anchors.centerIn: parent
            spacing: Units.h(20)
            DesignText { text: Texts.caps.orderTitle; color: Design.basic.basic_3; textStyle: Design.textSwitch(Design.basic.big, Design.classic.big, Design.modern.big) }
            DesignText { text: Texts.plain.orderSummaryTotal; color: Design.basic.basic_3; textStyle: Design.textSwitch(Design.basic.name, Design.classic.name, Design.modern.name) }
            WidgetAppProgressIndicator {}
        }
    }
    DialogLayer { anchors.fill: parent }
})",
                      QUrl(QStringLiteral("qrc:/bench/Stage.qml")));
    QQuickItem *root = showFullHd(view, component);
    if (!root)
        return 1;

    std::vector<double> idle, opening, closing;
    FrameRecorder frame(view);

    runFor(500); // first frames, caches
    AlertRequest alert;
    alert.title = QStringLiteral("Что-то пошло не так");
    alert.message = QStringLiteral("Не удалось подключиться к интернету");
    alert.debugMessage = QStringLiteral("RequestException: status[500]");
    for (int i = 0; i < opens; ++i) {
        frame.sink = &idle;
        runFor(150);
        frame.sink = &opening;
        runDetached([](DialogHost *h, AlertRequest a) -> QCoro::Task<> { co_await h->showAlert(std::move(a)); }(host.get(), alert));
        runFor(250); // the 200 ms transition and its last frame
        frame.sink = &closing;
        host->clearBackStack();
        runFor(250);
        frame.sink = nullptr;
    }
    std::printf("dialog transitions, software renderer, 1920x1080, %d opens\n", opens);
    report("no dialog (same window)", idle);
    report("open transition", opening);
    report("close transition", closing);
    delete root;
    return 0;
}
