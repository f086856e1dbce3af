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
#include "support/async/run_detached.h"
#include "support/branding_test_env.h"
#include "ui/dialog_host.h"
#include "ui/view_engine.h"
#include "ui/widget_alert_model.h"

// Links the static QML plugin into the program, which "import Dalvi" in the stage below depends
// on. The macro has to stand outside any namespace.
Q_IMPORT_QML_PLUGIN(DalviPlugin)

namespace {
struct FrameClock {
    QElapsedTimer clock;
    // Negative means that no sync has been seen since the last swap.
    qint64 syncStart = -1;
    // The list that receives frame times. It is not owned, and frames are dropped while it is
    // null.
    std::vector<double> *sink = nullptr;
};

// Takes the list by value because it sorts it, which leaves the caller's samples in the order they
// came.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank, rounded. With 50 samples p = 0.5 gives int(24.5 + 0.5) = 25 and p = 0.99 gives
    // int(48.51 + 0.5) = 49, the largest sample. The min keeps the index inside the list.
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// Keeps the event loop turning for the given time, so that animations and frames go on while main
// waits.
void runFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void report(const char *what, const std::vector<double> &frames)
{
    // An empty list prints zeros, since max_element has no element to point at there.
    std::printf("%-28s frames %4zu  p50 %6.2f ms  p99 %6.2f ms  max %6.2f ms\n", what, frames.size(), percentile(frames, 0.5),
                percentile(frames, 0.99), frames.empty() ? 0.0 : *std::max_element(frames.begin(), frames.end()));
}
} // namespace

int main(int argc, char **argv)
{
    // Both variables must be set before QGuiApplication is built, which picks the platform then. A
    // platform chosen by the caller is kept, while the software backend is forced.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    // atoi gives 0 for text that is no number, and max turns that into one open.
    const int opens = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;

    BrandingTestEnv branding;
    branding.env.reg().registerLazySingleton<ServiceDisplayScale>([] { return std::make_shared<ServiceDisplayScale>(); });
    branding.writeAsset(ServiceVarnelBuildConfig::assetPath, WrapperAssetBundle().load(ServiceVarnelBuildConfig::assetPath));
    QCoro::waitFor(service<ServiceVarnelBuildConfig>().init());
    // main keeps this pointer for the whole run, because the detached coroutine below receives
    // only the raw one.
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
    auto *root = qobject_cast<QQuickItem *>(component.create());
    // Null when the QML has errors or its root is not an item.
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    // Sets the visual parent only. Ownership stays with main, which is why root is deleted at the
    // end.
    root->setParentItem(view.contentItem());
    view.resize(1920, 1080);
    view.show();

    std::vector<double> idle, opening, closing;
    FrameClock frame;
    frame.clock.start();
    // A direct connection runs the handler inside the signal, so the time is taken at the event
    // and not when a queue is served.
    QObject::connect(&view, &QQuickWindow::beforeSynchronizing, &view, [&frame] { frame.syncStart = frame.clock.nsecsElapsed(); }, Qt::DirectConnection);
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&frame] {
        // Nanoseconds become milliseconds: 4200000 / 1e6 = 4.2. A swap without a recorded sync is
        // left out.
        if (frame.sink && frame.syncStart >= 0)
            frame.sink->push_back((frame.clock.nsecsElapsed() - frame.syncStart) / 1e6);
        frame.syncStart = -1;
    }, Qt::DirectConnection);

    runFor(500); // first frames, caches
    AlertRequest alert;
    alert.title = QStringLiteral("Что-то пошло не так");
    alert.message = QStringLiteral("Не удалось подключиться к интернету");
    alert.debugMessage = QStringLiteral("RequestException: status[500]");
    for (int i = 0; i < opens; ++i) {
        // The sink is switched before each phase begins, so the first frame of a transition lands
        // in its own list.
        frame.sink = &idle;
        runFor(150);
        frame.sink = &opening;
        // The host and the request are passed as parameters because those live in the coroutine's
        // own frame. Captures would live in the lambda, which is gone after this statement.
        // Running it detached lets the loop go on while the dialog is open.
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
