/*
 * Converts the rounding rule to its text and back. Reading compares against the names that writing
 * produces, so both directions share one spelling.
 */
#include "app/models/context/rounding_rule.h"

QString roundingRuleName(RoundingRule rule)
{
    switch (rule) {
    case RoundingRule::none:
        return QStringLiteral("None");
    case RoundingRule::up:
        return QStringLiteral("Up");
    case RoundingRule::down:
        break;
    }
    // down leaves the switch and ends here, as would a value outside the enumerators.
    return QStringLiteral("Down");
}

RoundingRule roundingRuleFromJson(const Json &obj, const char *key, const JsonPath &path)
{
    const Json *v = jsondecode::find(obj, key);
    if (!v)
        return RoundingRule::down;
    const JsonPath p = path.key(key);
    const QString name = jsondecode::asText(*v, p);
    for (RoundingRule rule : {RoundingRule::none, RoundingRule::down, RoundingRule::up}) {
        // The comparison is exact and case-sensitive: "Up" gives up, while "up" matches nothing
        // and fails below.
        if (name == roundingRuleName(rule))
            return rule;
    }
    // The message reads exactly so, from its backtick; the key's path goes beside it.
    p.failWithPathAside("`" + name.toStdString() + "` is not one of the supported values: None, Down, Up");
}
