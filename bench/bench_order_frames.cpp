// The home screen's order panel with 100 lines, the real program's window
// (offscreen, software renderer, 1920x1080). Each round applies a context that
// changes one line's quantity (not the totals), then asks for a frame with nothing changed.
// For both it prints the frame time (scene sync to swap) and the time from the
// request (the context handed to the app, or the update asked for) to the
// frame on screen, p50/p99/max, and the ratio of the changed to the unchanged
// p50. Asserts nothing.
//
//   build/bench/bench_order_frames [rounds]
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>
#include <cstdio>

#include "app/config/config_product.h"
#include "app/services/service_app_context.h"
#include "frame_stats.h"
#include "support/async/run_detached.h"
#include "support/di/service_registry.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_host.h"

Q_IMPORT_QML_PLUGIN(DalviPlugin)

namespace {
QString orderWith(int changedQuantity)
{
    QStringList lines;
    for (int i = 1; i <= 100; ++i) {
        const int quantity = i == 100 ? changedQuantity : 1; // the last line is the one on screen
        lines << QStringLiteral(R"({"primary": {"name": "Блюдо дня %1", "quantity": %2, "price": %3, "cost": %4}})")
                     .arg(i)
                     .arg(quantity)
                     .arg(i * 10)
                     .arg(i * 10); // the cost stays: the total (and its counter) does not move
    }
    return QStringLiteral(R"({"orderOpened": true, "order": {"number": "77", "orderItems": [%1]}})").arg(lines.join(','));
}

// The time from a request to the next swapped frame, and that frame's own time.
struct Probe {
    QElapsedTimer clock;
    qint64 requested = -1;
    qint64 syncStart = -1;
    std::vector<double> *toPixels = nullptr;
    std::vector<double> *frames = nullptr;
    explicit Probe(QQuickWindow &window)
    {
        clock.start();
        QObject::connect(&window, &QQuickWindow::beforeSynchronizing, &window, [this] { syncStart = clock.nsecsElapsed(); },
                         Qt::DirectConnection);
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] {
            const qint64 now = clock.nsecsElapsed();
            if (requested >= 0 && toPixels && frames) {
                toPixels->push_back((now - requested) / 1e6);
                if (syncStart >= 0)
                    frames->push_back((now - syncStart) / 1e6);
            }
            requested = -1;
            syncStart = -1;
        }, Qt::DirectConnection);
    }
    void start(std::vector<double> &pixels, std::vector<double> &frame)
    {
        toPixels = &pixels;
        frames = &frame;
        requested = clock.nsecsElapsed();
    }
};
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;

    ScopedRegistry registry;
    AppShell shell;
    shell.setWindowed(true);
    QCoro::waitFor(App::start(std::make_shared<ConfigProduct>(dir.filePath("none.ini")), {}, shell.hooks()));
    QQuickWindow *window = shell.window();
    if (!window)
        return 1;
    window->resize(1920, 1080);
    runFor(1500);
    // Unpaired, the connect dialog opens first; the figures are of the order behind it.
    service<DialogHost>().animated = false;
    service<DialogHost>().clearBackStack();
    service<ServiceAppContext>().setContext(AppContext::fromJson(Json::parse(orderWith(1).toStdString())));
    runFor(1500); // first frames, the price column, caches

    Probe probe(*window);
    std::vector<double> changedPixels, changedFrames, samePixels, sameFrames;
    for (int i = 0; i < rounds; ++i) {
        const std::string json = orderWith(2 + i % 2).toStdString();
        probe.start(changedPixels, changedFrames);
        service<ServiceAppContext>().setContext(AppContext::fromJson(Json::parse(json)));
        runFor(250); // the 100 ms scroll and counters settle
        probe.start(samePixels, sameFrames);
        window->update();
        runFor(100);
    }
    std::printf("100-line order, software renderer, 1920x1080, %d rounds\n", rounds);
    report("one line changed: frame", changedFrames, 36);
    report("one line changed: to pixels", changedPixels, 36);
    report("nothing changed: frame", sameFrames, 36);
    report("nothing changed: to pixels", samePixels, 36);
    const double same = percentile(sameFrames, 0.5);
    if (same > 0)
        std::printf("frame p50 ratio changed/unchanged: %.2f\n", percentile(changedFrames, 0.5) / same);
    return 0;
}
