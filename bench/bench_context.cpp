// Cost of taking an order context off the wire: the plain JSON parse of the
// bytes against parse + decoding into records, and the order totals.
#include <benchmark/benchmark.h>

#include <string>

#include "app/models/context/app_context.h"
#include "app/tools/tools_mapper_decimal.h"

namespace {

// A busy but realistic order: 100 lines, each with product modifiers, every
// third with a secondary product and every fifth with a line modifier; a client,
// 10 promotions and 10 recommendations. Decimals come in all three JSON forms.
std::string realisticContext()
{
    // The object is filled step by step, because Json copies what is assigned to it: items, the
    // promotion lists and order itself must be complete before they are put into their parent, or
    // later additions would be missing from the text.
    Json order = Json::object();
    Json items = Json::array();
    for (int i = 0; i < 100; ++i) {
        // Cost is kept equal to price times quantity. For i = 5 the quantity is 5 % 4 + 1 = 2, the
        // price is the string "105.50" and the cost is the number 105 * 2 + 0.5 * 2 = 211.
        Json primary = {{"name", "Блюдо дня номер " + std::to_string(i)},
            {"quantity", i % 4 + 1},
            {"price", std::to_string(100 + i) + ".50"},
            {"cost", (100 + i) * (i % 4 + 1) + 0.5 * (i % 4 + 1)},
            {"modifiers", Json::array({{{"name", "Соус сырный"}, {"quantity", 1}, {"price", 35}, {"cost", 35}},
                              {{"name", "Без лука"}, {"quantity", 1}, {"price", 0}, {"cost", 0}}})}};
        Json item = {{"itemType", 1}, {"primary", primary}};
        if (i % 3 == 0)
            item["secondary"] = {{"name", "Хлеб ржаной"}, {"quantity", 1}, {"price", 15.9}, {"cost", "15.90"},
                {"modifiers", Json::array()}};
        // The key is set on all lines, with an empty array for the 80 lines whose index is not a
        // multiple of 5. The string "5" and the string "5.00" give the same value with a different
        // scale.
        item["modifiers"] = i % 5 == 0
            ? Json::array({{{"name", "С собой"}, {"quantity", 1}, {"price", "5"}, {"cost", "5.00"}}})
            : Json::array();
        items.push_back(item);
    }
    Json promotions = Json::array();
    Json recommendations = Json::array();
    // The index at the end of names and picture addresses keeps the entries distinct.
    for (int i = 0; i < 10; ++i) {
        promotions.push_back({{"name", "Скидка 20% на второй кофе " + std::to_string(i)},
            {"tags", Json::array({"new", "coffee"})},
            {"imageUrl", "https://cdn.example.invalid/promo/" + std::to_string(i) + ".png"}});
        recommendations.push_back({{"name", "Чизкейк Нью-Йорк " + std::to_string(i)},
            {"tags", Json::array({"dessert"})},
            {"imageUrl", "https://cdn.example.invalid/dish/" + std::to_string(i) + ".jpg"},
            {"price", "290.00"}, {"weight", 0.15}, {"weightType", "кг"}});
    }
    order["orderItems"] = items;
    order["id"] = "6f1c2b9e-3d4a-4b8e-9c1d-2e3f4a5b6c7d";
    order["number"] = "1542";
    order["loyalty"] = {{"recommendations", recommendations}, {"promotions", promotions},
        {"anonymousGreetingText", "Копите баллы с каждой покупки"}, {"anonymousLoyaltyText", "Сканируйте код"},
        {"anonymousQrData", "https://loyalty.example.invalid/join?t=123"},
        {"clientGreetingMessage", "Добрый вечер!"}, {"clientPointsTotal", 12500}, {"clientPointsAvailable", 12000.0},
        {"orderPointsSpent", 250.25}, {"orderPointsEarned", 640}, {"promotionsApplied", 2},
        {"bonusEarnEnabled", true}, {"loyaltyEnabled", true}};
    order["client"] = {{"name", "Анна"}, {"surname", "Смирнова"}, {"phoneNumber", "+79990000000"},
        {"cardNumber", "7700123456"}, {"imageUrl", "https://cdn.example.invalid/client/anna.jpg"}};
    order["discountAmount"] = "1500.50";
    order["status"] = "New";
    // order is copied in here, so a field added to it after this statement would not reach the
    // benchmark.
    Json context = {{"terminalId", "b6c9f3a0-1111-2222-3333-444455556666"}, {"greetingText", "Добро пожаловать"},
        {"greetingLogoImage", "https://cdn.example.invalid/logo.png"}, {"roundingRule", "Down"},
        {"greetingPromoImages", Json::array({"https://cdn.example.invalid/idle/1.png",
                                    "https://cdn.example.invalid/idle/2.png"})},
        {"currentIikoScreen", "OrderEditScreen"}, {"orderOpened", true}, {"order", order}};
    // Without an indent argument dump() writes compact text, so no time goes into skipping layout.
    return context.dump();
}

const std::string &bytes()
{
    // Built on the first call and kept until the program ends, so the benchmarks read identical
    // bytes and later calls cost only a reference.
    static const std::string text = realisticContext();
    return text;
}

void BM_PlainParse(benchmark::State &state)
{
    for (auto _ : state) {
        Json j = Json::parse(bytes());
        // Makes the compiler treat the parsed document as used, so that the parse cannot be
        // removed as dead work.
        benchmark::DoNotOptimize(j);
    }
    // Iterations times text size lets the library report a throughput in bytes per second beside
    // the time.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes().size()));
}
BENCHMARK(BM_PlainParse)->Unit(benchmark::kMicrosecond);

void BM_DecodeContext(benchmark::State &state)
{
    for (auto _ : state) {
        // Takes the same bytes as BM_PlainParse, so the difference between the two times is what
        // the records cost.
        AppContext c = AppContext::fromJsonText(bytes());
        benchmark::DoNotOptimize(c);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes().size()));
}
BENCHMARK(BM_DecodeContext)->Unit(benchmark::kMicrosecond);

// The records step alone, from an already parsed document.
void BM_RecordsFromParsed(benchmark::State &state)
{
    // Parsed once before the loop, which leaves only fromJson in the measured time.
    const Json j = Json::parse(bytes());
    for (auto _ : state) {
        AppContext c = AppContext::fromJson(j);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_RecordsFromParsed)->Unit(benchmark::kMicrosecond);

void BM_TotalAndPayable(benchmark::State &state)
{
    const AppContext c = AppContext::fromJsonText(bytes());
    // payableTotal is given the context as an optional. Making this copy before the loop keeps its
    // cost out of the figures.
    const std::optional<AppContext> context = c;
    for (auto _ : state) {
        // order is dereferenced without a check, which holds because realisticContext() always
        // writes an "order" object. Both totals are computed in each iteration, so the reported
        // time is their sum.
        Decimal total = c.order->getTotalPrice();
        Decimal payable = ToolsMapperDecimal::payableTotal(*c.order, context);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(payable);
    }
}
BENCHMARK(BM_TotalAndPayable)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
