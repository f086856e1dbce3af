/*
 * Finds the text for a key in layers: the branded build configuration first, then the translation
 * table, then the text built into the program. A layer whose service is not registered is passed
 * over, so a lookup still gives a text before the services are set up. Upper-casing and the plural
 * forms build on that lookup.
 */
#include "branding/translate/app_translates.h"

#include <QList>

#include "branding/services/service_varnel_build_config.h"
#include "branding/services/service_varnel_design.h"
#include "support/di/service_registry.h"
#include "support/libs/translator/translate.h"
#include "support/tools/tools_mapper.h"

namespace {
struct Entry {
    const char16_t *name;
    const char16_t *text;
};

#define DALVI_APP_TRANSLATES_ENTRY(value, text) {u## #value, text},
// Each row holds the enumerator's own name as a UTF-16 literal, which is also the lookup key, and
// its built-in text. Renaming an enumerator therefore changes the key.
const Entry entries[] = {DALVI_APP_TRANSLATES(DALVI_APP_TRANSLATES_ENTRY)};
#undef DALVI_APP_TRANSLATES_ENTRY

// The enumerator is used as an index without a range check, so its values must count from 0 in the
// order of the list.
const Entry &entry(AppTranslates value) { return entries[static_cast<int>(value)]; }

std::optional<QString> fromBuildConfig(const QString &key)
{
    auto &reg = registry();
    if (!reg.isRegistered<ServiceVarnelBuildConfig>())
        return std::nullopt;
    const auto &config = reg.get<ServiceVarnelBuildConfig>()->getBuildConfig();
    if (!config)
        return std::nullopt;
    try {
        auto text = config->getTranslate(key);
        // An empty branded text counts as none. The table layer has no such check, so an empty
        // text found there is used.
        if (text && text->isEmpty())
            return std::nullopt;
        return text;
    } catch (const std::exception &) {
        // A branded text of the wrong type is no text: the next layer speaks.
        return std::nullopt;
    }
}

std::optional<QString> fromTable(const QString &key)
{
    auto &reg = registry();
    if (!reg.isRegistered<Translate>())
        return std::nullopt;
    return reg.get<Translate>()->getTranslate(key);
}
} // namespace

const QList<AppTranslates> &allAppTranslates()
{
#define DALVI_APP_TRANSLATES_LIST(value, text) AppTranslates::value,
    static const QList<AppTranslates> all{DALVI_APP_TRANSLATES(DALVI_APP_TRANSLATES_LIST)};
#undef DALVI_APP_TRANSLATES_LIST
    return all;
}

QString name(AppTranslates value) { return QString::fromUtf16(entry(value).name); }

QString builtInText(AppTranslates value) { return QString::fromUtf16(entry(value).text); }

QString toString(AppTranslates value)
{
    const QString key = name(value);
    if (auto text = fromBuildConfig(key))
        return *text;
    if (auto text = fromTable(key))
        return *text;
    return builtInText(value);
}

QString toUpperCaseIfDefault(AppTranslates value) { return toUpperCaseIfDefault(toString(value)); }

QString toUpperCaseIfDefault(const QString &text)
{
    auto &reg = registry();
    if (reg.isRegistered<ServiceVarnelDesign>()) {
        const auto &caps = reg.get<ServiceVarnelDesign>()->designConfig().caps;
        // Only a caps value that reads as false keeps the text as written; without a design
        // service or a caps value it is upper-cased.
        if (caps && asBool(*caps) == false)
            return text;
    }
    return text.toUpper();
}

QString plural(qint64 count, const QString &zero, const QString &one, const QString &two, const QString &few,
               const QString &many, const QString &other)
{
    // Exactly 0, 1 and 2 have forms of their own; other counts go by their last digits: 21 gives
    // one, 22 few, 11 and 12 many.
    if (count == 0)
        return zero;
    if (count == 1)
        return one;
    if (count == 2)
        return two;
    // Negative counts miss the exact checks above: -2 gives few, not two.
    const qint64 n = count < 0 ? -count : count;
    const qint64 mod10 = n % 10, mod100 = n % 100;
    if (mod10 == 1 && mod100 != 11)
        return one;
    if (mod10 >= 2 && mod10 <= 4 && !(mod100 >= 12 && mod100 <= 14))
        return few;
    if (mod10 == 0 || (mod10 >= 5 && mod10 <= 9) || (mod100 >= 11 && mod100 <= 14))
        return many;
    return other;
}

QString pluralBonus(qint64 count)
{
    // All six texts are looked up on each call, before the count picks one.
    return plural(count, toString(AppTranslates::pluralBonusZero), toString(AppTranslates::pluralBonusOne),
                  toString(AppTranslates::pluralBonusTwo), toString(AppTranslates::pluralBonusFew),
                  toString(AppTranslates::pluralBonusMany), toString(AppTranslates::pluralBonusOther));
}
