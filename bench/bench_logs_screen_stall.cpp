// The longest main-loop stall while the logs screen opens over a full log
// history and a full log file: the real view (ScreenLogs.qml) at 1920x1080 on
// the software renderer, offscreen. A 1 ms timer notes the longest gap between
// two of its ticks from just before the view is created until the lines are
// parsed and the list has drawn; the same probe over the idle window gives the
// frame cost for comparison. Prints the figures; asserts nothing.
//
//   build/bench/bench_logs_screen_stall [openings]
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "ui/debug/screen_logs_model.h"
#include "ui/shell/view_engine.h"

Q_IMPORT_QML_PLUGIN(DalviPlugin)

namespace {
QString body()
{
    QString b = QStringLiteral("{\"terminalId\":\"b3f1\",\"order\":{\"orderItems\":[");
    // Two lines: small enough that 1000 records stay within the history's character bound.
    for (int i = 0; i < 2; ++i)
        b += QStringLiteral("{\"itemType\":1,\"primary\":{\"name\":\"Блюдо %1\",\"quantity\":\"1\",\"price\":\"120.50\",\"modifiers\":[]}},").arg(i);
    return b + QStringLiteral("{}]}}");
}

// A busy run's mix: a third request and answer lines carrying order contexts, the rest plain lines.
void fill(Logger &logger, int count)
{
    const QString b = body();
    for (int i = 0; i < count; ++i) {
        switch (i % 6) {
        case 0:
            logger.info(QStringLiteral("Request"), QStringLiteral("=> [POST https://terminals.example.invalid/api/v1/terminals/b3f1/tasks] headers[{Authorization: *****, content-type: application/json}] data[%1]").arg(b));
            break;
        case 1:
            logger.info(QStringLiteral("Request"), QStringLiteral("<= [POST https://terminals.example.invalid/api/v1/terminals/b3f1/tasks] code[200] headers[{content-type: application/json}] data[%1]").arg(b));
            break;
        case 2:
            logger.error(QStringLiteral("Request"), QStringLiteral("<= [GET https://payloads.example.invalid/api/v1/payload/42] ERROR 404 headers[{Authorization: *****}] [GET https://payloads.example.invalid/api/v1/payload/42] code[404] data[{\"detail\":\"Not found\"}]"));
            break;
        case 3: logger.info(QStringLiteral("ToolsStorage"), QStringLiteral("getString[ServiceTerminals.keyTerminalId][b3f1-77aa]")); break;
        case 4: logger.log(LogLevel::warning, QStringLiteral("[ServiceRabbit._onMessage] Принимаем слегка несортированное сообщение deltaMs[1200]")); break;
        default: logger.info(QStringLiteral("ServiceConnectionHealth"), QStringLiteral("Сводка соединения rabbitMessages[120] subscribeOk[4]")); break;
        }
    }
}

struct GapProbe {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    GapProbe()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
    }
    void start()
    {
        clock.start();
        last = 0;
        longest = 0;
        timer.start();
    }
    // The gap still open counts too.
    double stopMs()
    {
        longest = std::max(longest, clock.nsecsElapsed() - last);
        timer.stop();
        return double(longest) / 1e6;
    }
};

void runFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (qgetenv("QT_QUICK_BACKEND").isEmpty())
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int openings = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    ScopedRegistry reg;
    registerLogger(true);
    Logger &logger = *registry().get<Logger>();
    fill(logger, 1500); // more than the history and the file keep: both full
    const int historyLines = int(ScreenLogsState::currentHistoryLines().size());
    const auto fileLines = ScreenLogsState::currentFileLines();

    QQmlEngine engine;
    prepareViewEngine(engine);
    QQuickView view(&engine, nullptr);
    view.resize(1920, 1080);
    view.setColor(Qt::black);
    view.show();
    runFor(300);

    // The logs screen opens from the debug screen: the running app has the
    // controls and layouts modules and the debug screen's own controls loaded.
    {
        QQmlComponent warm(&engine);
        warm.setData("import QtQuick\nimport QtQuick.Controls.Basic\nimport QtQuick.Layouts\nimport Dalvi\n"
                     "Item { ScrollBar {} RowLayout {} DebugBackButton {} DebugFlatButton {} DebugChip {} DebugText {} DebugField {} DebugSwitch {} DebugSection {} }",
                     QUrl());
        std::unique_ptr<QObject> object(warm.create());
        if (!object)
            std::fprintf(stderr, "warm-up: %s\n", qPrintable(warm.errorString()));
    }

    GapProbe probe;
    std::vector<double> idle, opening, creation, ready;
    for (int i = 0; i < openings; ++i) {
        probe.start();
        runFor(400);
        idle.push_back(probe.stopMs());

        probe.start();
        QElapsedTimer creating;
        creating.start();
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Dalvi/debug/ScreenLogs.qml")));
        creation.push_back(double(creating.nsecsElapsed()) / 1e6);
        auto *model = view.rootObject() ? view.rootObject()->property("logsModel").value<ScreenLogsModel *>() : nullptr;
        if (!model) {
            std::fprintf(stderr, "ScreenLogs did not load\n");
            return 1;
        }
        QElapsedTimer waited;
        waited.start();
        // Until the lines are parsed and the list (made asynchronously) holds them.
        auto listReady = [&] {
            auto *list = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("logsList"));
            return list && list->property("count").toInt() > 0;
        };
        while ((model->loading() || model->totalCount() == 0 || !listReady()) && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ready.push_back(double(waited.elapsed()));
        runFor(300); // the list draws its first rows
        opening.push_back(probe.stopMs());
        if (i == 0)
            std::printf("history lines %d, file lines %lld, items %d, shown with the default filter %d\n", historyLines,
                        fileLines ? (long long)fileLines->size() : -1LL, model->totalCount(), model->rowCount());
        view.setSource(QUrl());
        runFor(100);
    }
    std::printf("creating the view (setSource) per opening:");
    for (double v : creation)
        std::printf(" %.1f", v);
    std::printf(" ms\n");
    std::printf("list filled after (wall time) per opening:");
    for (double v : ready)
        std::printf(" %.0f", v);
    std::printf(" ms\n");
    std::printf("longest main-loop gap per opening:");
    for (double v : opening)
        std::printf(" %.1f", v);
    std::printf(" ms\n");
    // The first opening also compiles the screen's QML; later ones are what a developer meets again.
    std::printf("longest main-loop gap, %d openings at 1920x1080 (software renderer)\n", openings);
    std::printf("  idle window        p50 %6.2f ms  max %6.2f ms\n", percentile(idle, 0.5), *std::max_element(idle.begin(), idle.end()));
    std::printf("  opening the screen p50 %6.2f ms  max %6.2f ms  (first %6.2f ms, max of the others %6.2f ms)\n", percentile(opening, 0.5),
                *std::max_element(opening.begin(), opening.end()), opening.front(),
                opening.size() > 1 ? *std::max_element(opening.begin() + 1, opening.end()) : 0.0);
    return 0;
}
