// The design's costs: building the design in force from a rich build
// configuration (merge, language overrides, themes, overrides, logging), and
// what a view pays per configSwitch/textSwitch call afterwards.
#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <qcoro/qcorotask.h>

#include "branding/services/service_varnel_base_url.h"
#include "branding/services/service_varnel_build_config.h"
#include "branding/services/service_varnel_debug.h"
#include "branding/services/service_varnel_design.h"
#include "support/app/setup_support_di.h"
#include "support/di/service_registry.h"
#include "support/tools/tools_storage.h"

namespace {
// The fixture of the configuration tests; the source path may be relative to the build folder.
BuildConfig richConfig()
{
    const QString relative = QStringLiteral("tests/data/rich_build_config.json");
    // The first path goes two levels up from this source file. The second goes two levels up from
    // the program's folder, which reaches the project root from a place like build/bench, and it
    // helps when __FILE__ is relative and the working directory differs.
    const QString candidates[] = {
        QString::fromStdString((std::filesystem::path(__FILE__).parent_path().parent_path() / relative.toStdString()).string()),
        QCoreApplication::applicationDirPath() + QStringLiteral("/../../") + relative};
    // The first candidate that opens wins.
    for (const QString &path : candidates) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return BuildConfig::fromJson(Json::parse(file.readAll().toStdString()));
    }
    // qFatal ends the program, so the function needs no return value for a missing fixture.
    qFatal("missing %s", qPrintable(relative));
}

// The registry the start-up builds for the design, with storage in a private folder.
struct DesignRegistry {
    // Declared before reg, and so destroyed after it: the folder stays on disk until the registry
    // has gone.
    QTemporaryDir dir;
    ScopedRegistry reg;
    DesignRegistry()
    {
        // A constructor cannot co_await, so waitFor runs an event loop until the task is done.
        // This needs the application object that main creates first.
        QCoro::waitFor(setupSupportDI({}));
        // The path is captured by value because the factory runs later, when the storage is first
        // asked for.
        reg->registerLazySingleton<ToolsStorage>([d = dir.path()] { return std::make_shared<ToolsStorage>(d); });
        QCoro::waitFor(service<ToolsStorage>().init());
        reg->registerLazySingleton<ServiceVarnelBuildConfig>([] { return std::make_shared<ServiceVarnelBuildConfig>(); });
        reg->registerLazySingleton<ServiceVarnelDesign>([] { return std::make_shared<ServiceVarnelDesign>(); });
        reg->registerLazySingleton<ServiceVarnelDebug>([] { return std::make_shared<ServiceVarnelDebug>(); });
        reg->registerLazySingleton<ServiceVarnelBaseUrl>([] { return std::make_shared<ServiceVarnelBaseUrl>(); });
        // Comes last, once the four branding services above can be resolved from the registry.
        service<ServiceVarnelBuildConfig>().setBuildConfig(richConfig());
    }
};
} // namespace

static void BM_createDesignConfig(benchmark::State &state)
{
    // Set up outside the timed loop, and kept alive through it because service() looks the
    // services up in this registry.
    DesignRegistry env;
    // Looked up once, so the loop times createDesignConfig and not the lookup.
    auto &design = service<ServiceVarnelDesign>();
    for (auto _ : state) {
        DesignConfig config = design.createDesignConfig(std::nullopt);
        benchmark::DoNotOptimize(config);
    }
}
BENCHMARK(BM_createDesignConfig)->Unit(benchmark::kMicrosecond);

static void BM_configSwitch(benchmark::State &state)
{
    DesignRegistry env;
    for (auto _ : state) {
        // One function for each of the three design kinds. The return type is spelled out because
        // a lambda would otherwise return the colour by value and add a copy to the time.
        const QColor &color = configSwitch([](const DesignConfigBasic &r) -> const QColor & { return r.colorPlainFFFFFF(); },
                                           [](const DesignConfigClassic &r) -> const QColor & { return r.colorBasic080808(); },
                                           [](const DesignConfigModern &r) -> const QColor & { return r.colorGeneralFF6060(); });
        // The address is enough to mark the result as used without copying the colour.
        benchmark::DoNotOptimize(&color);
    }
}
BENCHMARK(BM_configSwitch);

static void BM_textSwitch(benchmark::State &state)
{
    DesignRegistry env;
    for (auto _ : state) {
        // Here the result is held by value, so creating and destroying a TextStyle is part of each
        // iteration.
        TextStyle style = textSwitch([](const DesignConfigBasic &r) -> const TextStyle & { return r.styleName40(); },
                                     [](const DesignConfigClassic &r) -> const TextStyle & { return r.styleName50(); },
                                     [](const DesignConfigModern &r) -> const TextStyle & { return r.styleName42(); });
        benchmark::DoNotOptimize(style);
    }
}
BENCHMARK(BM_textSwitch);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Sends the standard locations to test folders, away from the user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    // Takes the benchmark library's own flags out of argv, such as a filter.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
