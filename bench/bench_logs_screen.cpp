// Opening the logs screen with a full history (1000 records) and a full log
// file (500 rows): parsing every line with the request lines taken apart (on a
// worker thread), and what the main loop still does (reading the lines, taking
// the parsed items, the list model's reset).
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <QStandardPaths>

#include "support/di/service_registry.h"
#include "support/libs/debug/screen_logs_state.h"
#include "support/libs/logger/logger.h"
#include "ui/debug/screen_logs_model.h"

namespace {
QString stamp(int i) { return QStringLiteral("2026-12-15 16:%1:%2.%3").arg(i / 60 % 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')).arg(123456 + i); }

// A mix close to a busy run: a third are request and answer lines with bodies of
// about 1.5 KB (order contexts), the rest plain lines of every level.
QStringList lines(int count, int seed)
{
    QString body = QStringLiteral("{\"terminalId\":\"b3f1\",\"order\":{\"orderItems\":[");
    for (int i = 0; i < 12; ++i)
        body += QStringLiteral("{\"itemType\":1,\"primary\":{\"name\":\"Блюдо %1\",\"quantity\":\"1\",\"price\":\"120.50\",\"cost\":\"120.50\",\"modifiers\":[]}},").arg(i);
    body += QStringLiteral("{}]}}");
    QStringList out;
    for (int i = 0; i < count; ++i) {
        const int k = (i + seed) % 6;
        const QString t = stamp(i);
        if (k == 0)
            out << t + QStringLiteral(" [I] Request => [POST https://terminals.example.invalid/api/v1/terminals/b3f1/tasks] headers[{Authorization: *****, content-type: application/json}] data[%1]").arg(body);
        else if (k == 1)
            out << t + QStringLiteral(" [I] Request <= [POST https://terminals.example.invalid/api/v1/terminals/b3f1/tasks] code[200] headers[{content-type: application/json, content-length: 1532}] data[%1]").arg(body);
        else if (k == 2)
            out << t + QStringLiteral(" [E] Request <= [GET https://payloads.example.invalid/api/v1/payload/42] ERROR 404 headers[{Authorization: *****}] [GET https://payloads.example.invalid/api/v1/payload/42] code[404] data[{\"detail\":\"Not found\"}]");
        else if (k == 3)
            out << t + QStringLiteral(" [D] [ToolsStorage.getString] getString[ServiceTerminals.keyTerminalId][b3f1-77aa-4c1e-9a55-0e2b1c3d4e5f]");
        else if (k == 4)
            out << t + QStringLiteral(" [W] [ServiceRabbit._onMessage] Принимаем слегка несортированное сообщение deltaMs[1200]");
        else
            out << t + QStringLiteral(" [I] [ServiceConnectionHealth._summary] Сводка соединения rabbitMessages[120] subscribeOk[4] subscribeFailed[0]");
    }
    return out;
}

void BM_ParseFullHistoryAndFile(benchmark::State &state)
{
    const QStringList history = lines(1000, 0);
    const QStringList file = lines(500, 3);
    for (auto _ : state) {
        ScreenLogsState logs;
        logs.build(history, file);
        benchmark::DoNotOptimize(logs.displayed.size());
    }
}
BENCHMARK(BM_ParseFullHistoryAndFile)->Unit(benchmark::kMillisecond);

// What stays on the main loop when the parse runs on a worker: taking the
// parsed items, the default filter and the list model's reset.
void BM_ApplyOnMainLoop(benchmark::State &state)
{
    const QStringList history = lines(1000, 0);
    const QStringList file = lines(500, 3);
    for (auto _ : state) {
        state.PauseTiming();
        ParsedLogs parsed = ScreenLogsState::parse(history, file);
        ScreenLogsModel model;
        state.ResumeTiming();
        ScreenLogsState logs;
        logs.apply(std::move(parsed));
        benchmark::DoNotOptimize(logs.displayed.size());
    }
}
BENCHMARK(BM_ApplyOnMainLoop)->Unit(benchmark::kMillisecond);

// Reading the lines on the main loop before the worker starts: the history's
// 1000 records and the 500-row file.
void BM_ReadHistoryAndFile(benchmark::State &state)
{
    ScopedRegistry reg;
    registerLogger(true);
    Logger &logger = *registry().get<Logger>();
    for (const QString &line : lines(1000, 0))
        logger.log(LogLevel::info, line.mid(31));
    for (auto _ : state) {
        QStringList history = ScreenLogsState::currentHistoryLines();
        std::optional<QStringList> file = ScreenLogsState::currentFileLines();
        benchmark::DoNotOptimize(history.size() + (file ? file->size() : 0));
    }
}
BENCHMARK(BM_ReadHistoryAndFile)->Unit(benchmark::kMillisecond);

void BM_OpenLogsModelOnOneThread(benchmark::State &state)
{
    const QStringList history = lines(1000, 0);
    const QStringList file = lines(500, 3);
    for (auto _ : state) {
        ScreenLogsModel model;
        model.loadLines(history, file);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_OpenLogsModelOnOneThread)->Unit(benchmark::kMillisecond);

void BM_SearchOverAll(benchmark::State &state)
{
    ScreenLogsState logs;
    logs.build(lines(1000, 0), lines(500, 3));
    logs.included.clear();
    for (auto _ : state) {
        logs.setSearch(QStringLiteral("payload"));
        benchmark::DoNotOptimize(logs.displayed.size());
    }
}
BENCHMARK(BM_SearchOverAll)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true); // the log file goes to the test documents folder
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
