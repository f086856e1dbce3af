// Preloaded into the display by bench/soak.py --diagnostic: every
// DALVI_MEMORY_PROBE_MS it forces a garbage collection of the QML engine (the
// statistics reach the log with qt.qml.gc.statistics on) and appends one line
// with the malloc heap and the font and pixmap figures to DALVI_MEMORY_PROBE_FILE.
// Nothing of this is linked into the program itself.
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPixmapCache>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
void sampleOnMainThread(FILE *out, std::chrono::steady_clock::time_point t0)
{
    int windows = 0;
    for (QWindow *w : QGuiApplication::topLevelWindows()) {
        if (auto *quick = qobject_cast<QQuickWindow *>(w)) {
            ++windows;
            if (QQmlEngine *engine = qmlEngine(quick))
                engine->collectGarbage();
        }
    }
    const struct mallinfo2 m = mallinfo2();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - t0).count();
    std::fprintf(out, "%lld heap_in_use=%zu heap_free=%zu arena=%zu mmapped=%zu windows=%d font_families=%lld pixmap_cache_limit_kb=%d\n",
                 (long long)seconds, m.uordblks, m.fordblks, m.arena, m.hblkhd, windows,
                 (long long)QFontDatabase::families().size(), QPixmapCache::cacheLimit());
    std::fflush(out);
}

void probe()
{
    const char *path = std::getenv("DALVI_MEMORY_PROBE_FILE");
    const char *every = std::getenv("DALVI_MEMORY_PROBE_MS");
    if (!path)
        return;
    FILE *out = std::fopen(path, "a");
    if (!out)
        return;
    const int ms = every ? std::atoi(every) : 30000;
    const auto t0 = std::chrono::steady_clock::now();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        QCoreApplication *app = QCoreApplication::instance();
        if (!app || QCoreApplication::closingDown())
            continue;
        QMetaObject::invokeMethod(app, [out, t0] { sampleOnMainThread(out, t0); }, Qt::QueuedConnection);
    }
}

struct Start {
    Start() { std::thread(probe).detach(); }
} start;
} // namespace
