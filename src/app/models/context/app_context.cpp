/*
 * Converts AppContext to and from JSON with a slot table, adding a reader and a writer for
 * RoundingRule, and offers an entry point that starts from text.
 */
#include "app/models/context/app_context.h"

#include "support/libs/json_parse.h"
#include "support/libs/json_record.h"

// "roundingRule": absent or null reads as down; written by its name.
static void readSlot(jsonrecord::Defaulted, const Json &obj, const char *key, const JsonPath &path, RoundingRule &out)
{
    out = roundingRuleFromJson(obj, key, path);
}

static Json toJsonValue(RoundingRule rule) { return roundingRuleName(rule).toStdString(); }

#define DALVI_APP_CONTEXT_SLOTS(X)                                                                       \
    X("terminalId", terminalId, Optional) X("greetingText", greetingText, Optional)                      \
    X("greetingLogoImage", greetingLogoImage, Optional) X("roundingRule", roundingRule, Defaulted)       \
    X("greetingPromoImages", greetingPromoImages, Defaulted) X("currentIikoScreen", currentIikoScreen, Optional) \
    X("orderOpened", orderOpened, Optional) X("order", order, Optional)

DALVI_JSON_RECORD(AppContext, JsonPath, DALVI_APP_CONTEXT_SLOTS)

AppContext AppContext::fromJsonText(std::string_view text)
{
    Json json;
    try {
        json = parseJson(text);
    } catch (const Json::exception &e) {
        // Parser errors become JsonDecodeError, with an empty path since no key has been reached
        // yet.
        throw JsonDecodeError("", std::string("malformed JSON: ") + e.what());
    }
    // Outside the try, so errors raised while decoding the slots pass to the caller unchanged.
    return fromJson(json);
}
