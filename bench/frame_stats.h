#pragma once
// Shared by the frame-time benchmarks: run the loop for a while, record each
// frame's main-thread work (from the start of the scene sync to the swap)
// into whichever list is current, and print percentiles.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <algorithm>
#include <cstdio>
#include <vector>

inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

inline void runFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline void report(const char *what, const std::vector<double> &frames, int labelWidth = 28)
{
    std::printf("%-*s frames %4zu  p50 %6.2f ms  p99 %6.2f ms  max %6.2f ms\n", labelWidth, what, frames.size(),
                percentile(frames, 0.5), percentile(frames, 0.99),
                frames.empty() ? 0.0 : *std::max_element(frames.begin(), frames.end()));
}

// Frames of a window go to `sink` while it is set.
struct FrameRecorder {
    QElapsedTimer clock;
    qint64 syncStart = -1;
    std::vector<double> *sink = nullptr;

    explicit FrameRecorder(QQuickWindow &window)
    {
        clock.start();
        QObject::connect(&window, &QQuickWindow::beforeSynchronizing, &window, [this] { syncStart = clock.nsecsElapsed(); },
                         Qt::DirectConnection);
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] {
            if (sink && syncStart >= 0)
                sink->push_back((clock.nsecsElapsed() - syncStart) / 1e6);
            syncStart = -1;
        }, Qt::DirectConnection);
    }
};

// The component's item shown in the view at 1920x1080; nullptr (the error printed) when it cannot be made.
inline QQuickItem *showFullHd(QQuickView &view, QQmlComponent &component)
{
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return nullptr;
    }
    root->setParentItem(view.contentItem());
    view.resize(1920, 1080);
    view.show();
    return root;
}
