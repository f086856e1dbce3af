// Laying out and fitting one promotion name, as the card does on every layout
// pass: the simulator scenario's names and 200 generated ones, in each preset,
// in a card-sized space at 1920x1080. Reports the median and 95th percentile
// of one name's time (wall clock, and this thread's processor time, which a
// loaded machine does not inflate) and the layout passes the binary search makes.
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <qcoro/qcorotask.h>

#include "branding/services/service_varnel_base_url.h"
#include "branding/services/service_varnel_build_config.h"
#include "branding/services/service_varnel_debug.h"
#include "branding/services/service_varnel_design.h"
#include "support/app/setup_support_di.h"
#include "support/di/service_registry.h"
#include "support/tools/tools_storage.h"
#include "ui/promo/widget_promo_name.h"

namespace {
// Walks the whole JSON tree depth first, so a "promotions" array is found at any depth. The
// entries of such an array are read for their names but not searched further; a "promotions" value
// that is not an array goes through the ordinary recursion instead. Entries without a string name
// are skipped.
void collectNames(const Json &node, QStringList &names)
{
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (it.key() == "promotions" && it->is_array()) {
                for (const Json &p : *it)
                    if (p.contains("name") && p["name"].is_string())
                        names.append(QString::fromStdString(p["name"].get<std::string>()));
            } else {
                collectNames(*it, names);
            }
        }
    } else if (node.is_array()) {
        for (const Json &child : node)
            collectNames(child, names);
    }
}

QStringList scenarioNames()
{
    // Built from the path this source had when compiled, so the source tree must still be there at
    // run time; directory_iterator throws if the folder is missing.
    const std::filesystem::path dir = std::filesystem::path(__FILE__).parent_path().parent_path() / "tools/posim/scenarios";
    QStringList names;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        QFile file(QString::fromStdString(entry.path().string()));
        if (entry.path().extension() == ".json" && file.open(QIODevice::ReadOnly))
            collectNames(Json::parse(file.readAll().toStdString()), names);
    }
    // A name shared by several scenarios is timed as one entry, so repeats do not weight the
    // figures.
    names.removeDuplicates();
    return names;
}

// Names of the shapes the POS sends: words, a price, sometimes a code, a highlight or an escaped break.
QStringList generatedNames(int count)
{
    const QStringList words{"Пицца", "Маргарита", "в подарок", "скидка", "два", "по цене", "одного", "десерт", "кофе",
                            "Бизнес-ланч", "каждый", "день", "до", "18:00", "для", "гостей", "программы", "лояльности",
                            "комбо", "бургер", "картофель", "напиток", "Supreme", "XXL"};
    // The fixed seed gives the same names on every run, which keeps runs comparable. An added,
    // removed or reordered draw below changes the names that follow it.
    QRandomGenerator rng(13);
    QStringList out;
    for (int i = 0; i < count; ++i) {
        // bounded(12) yields 0 to 11, so a name starts with 2 to 13 words.
        const int n = 2 + int(rng.bounded(12));
        QStringList parts;
        for (int k = 0; k < n; ++k)
            parts.append(words[int(rng.bounded(words.size()))]);
        // The insert position is below parts.size(), so the highlight lands before some word and
        // not at the very end.
        if (rng.bounded(3) == 0)
            parts.insert(int(rng.bounded(parts.size())), QStringLiteral("@GENERAL@%1@GENERAL@").arg(words[int(rng.bounded(words.size()))]));
        if (rng.bounded(4) == 0)
            parts.prepend(QStringLiteral("!code!SALE%1!code!").arg(rng.bounded(100)));
        // Inserts a backslash and the letter n, two characters, not a real line break. Position 0
        // is possible, which puts it ahead of a code prepended above.
        if (rng.bounded(4) == 0)
            parts.insert(int(rng.bounded(parts.size())), QStringLiteral("\\n"));
        if (rng.bounded(3) == 0)
            parts.append(QStringLiteral("%1 ₽").arg(99 + rng.bounded(2000)));
        out.append(parts.join(QLatin1Char(' ')));
    }
    return out;
}

// Members are destroyed in reverse order, so the registry goes before the temporary directory its
// storage was given.
struct Registry {
    QTemporaryDir dir;
    ScopedRegistry reg;
    Registry()
    {
        QCoro::waitFor(setupSupportDI({}));
        reg->registerLazySingleton<ToolsStorage>([d = dir.path()] { return std::make_shared<ToolsStorage>(d); });
        // The storage has to be registered before this line can look it up, and waitFor blocks
        // until its initialisation has finished.
        QCoro::waitFor(service<ToolsStorage>().init());
        reg->registerLazySingleton<ServiceVarnelBuildConfig>([] { return std::make_shared<ServiceVarnelBuildConfig>(); });
        reg->registerLazySingleton<ServiceVarnelDesign>([] { return std::make_shared<ServiceVarnelDesign>(); });
        reg->registerLazySingleton<ServiceVarnelDebug>([] { return std::make_shared<ServiceVarnelDebug>(); });
        reg->registerLazySingleton<ServiceVarnelBaseUrl>([] { return std::make_shared<ServiceVarnelBaseUrl>(); });
        service<ServiceVarnelBuildConfig>().setBuildConfig(BuildConfig::fromJson(Json::object()));
        // 1920x1080 against the 1024x768 design: the font factor the display uses there.
        service<ServiceVarnelDesign>().setFontFactorSource([] { return 1080.0 / 768; });
    }
};

// The time this thread ran, so a loaded machine's waiting is not counted.
double threadMicros()
{
    // The value means something only as the difference of two calls on the same thread. 2 s and
    // 500 ns become 2000000.5 microseconds.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// Nearest rank, without interpolation. For 2320 values and p = 0.95, 0.95 * 2319 + 0.5 = 2203.55,
// so element 2203 of the sorted copy is returned. The vector must not be empty; taking it by value
// leaves the caller's order alone.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}
} // namespace

// state.range(0): 0 basic, 1 classic, 2 modern.
static void BM_fitPromotionName(benchmark::State &state)
{
    // Has to come first and live to the end: the service lookups below depend on its
    // registrations.
    Registry env;
    const char *presets[] = {"basic", "classic", "modern"};
    service<ServiceVarnelDesign>().setDesignConfigType(QString::fromLatin1(presets[state.range(0)]));
    QStringList names = scenarioNames();
    const qsizetype fromScenario = names.size();
    names += generatedNames(200);
    const int limit = state.range(0) == 2 ? 2 : 3;
    // The card's name area at 1920x1080: about 470 by 300 pixels.
    const QSizeF space(470, 300);

    std::vector<double> micros, cpuMicros;
    std::vector<double> passes;
    qsizetype i = 0;
    for (auto _ : state) {
        // Cycles through the list, so names are timed equally often only when their number divides
        // the iteration count.
        const QString &name = names[i++ % names.size()];
        const auto start = std::chrono::steady_clock::now();
        // Read inside the wall-clock span, and read again before that span ends, so the wall
        // figure also includes the cost of the processor-time readings.
        const double cpuStart = threadMicros();
        NameLayoutInput in = WidgetPromoName::inputFor(name, limit);
        in.space = space;
        // A new layout for each iteration, so no result of the previous name can shorten the work.
        FittedNameLayout layout;
        layout.update(in);
        // Uses the result, so the compiler cannot drop the layout as dead code.
        benchmark::DoNotOptimize(layout.pixelSize());
        cpuMicros.push_back(threadMicros() - cpuStart);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        passes.push_back(layout.layoutPasses());
    }
    state.counters["names"] = double(names.size());
    state.counters["scenario_names"] = double(fromScenario);
    state.counters["median_us"] = percentile(micros, 0.5);
    state.counters["p95_us"] = percentile(micros, 0.95);
    state.counters["cpu_median_us"] = percentile(cpuMicros, 0.5);
    state.counters["cpu_p95_us"] = percentile(cpuMicros, 0.95);
    state.counters["passes_median"] = percentile(passes, 0.5);
    // With p = 1.0 the rank is the last sorted element, the maximum.
    state.counters["passes_max"] = percentile(passes, 1.0);
    double sum = 0;
    for (double p : passes)
        sum += p;
    state.counters["passes_mean"] = sum / double(passes.size());
}
// The fixed count stops the library from choosing its own, so each preset's percentiles rest on
// 2320 samples.
BENCHMARK(BM_fitPromotionName)->Arg(0)->Arg(1)->Arg(2)->Iterations(2320)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Must precede the QGuiApplication, which picks its platform plugin on construction; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
