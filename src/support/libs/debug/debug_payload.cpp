/*
 * Turns JSON values, records and plain strings into trees of named text values, and renders those
 * trees as text narrowed by a search. The put overloads build a tree through parseValue or
 * DebugValue::simple and hand it to putValue, which keeps the entries in insertion order. On
 * output the search is applied at the entry first and then again inside each value tree. The
 * debugtext helpers supply the matching used throughout and a rich text rendering with the hits
 * marked.
 */
#include "support/libs/debug/debug_payload.h"

#include "support/utils/log_value_text.h"

DebugValuePtr DebugValue::simple(QString name, QString value)
{
    // The constructor is private, so std::make_shared cannot reach it; a plain new inside this
    // member can.
    auto v = std::shared_ptr<DebugValue>(new DebugValue());
    v->_name = std::move(name);
    v->_value = std::move(value);
    return v;
}

DebugValuePtr DebugValue::list(QString name, std::vector<DebugValuePtr> children)
{
    auto v = std::shared_ptr<DebugValue>(new DebugValue());
    v->_isList = true;
    v->_name = std::move(name);
    v->_children = std::move(children);
    return v;
}

bool DebugValue::containsText(const QString &search) const
{
    if (debugtext::contains(_name, search))
        return true;
    if (!_isList)
        return debugtext::contains(_value, search);
    // Depth first, stopping at the first hit. A list therefore matches when its own name or
    // anything at any depth below it does.
    for (const DebugValuePtr &child : _children)
        if (child->containsText(search))
            return true;
    return false;
}

QString DebugValue::toFilteredText(const QString &search) const
{
    if (!_isList)
        return containsText(search) ? _name + QStringLiteral(": ") + _value : QString();
    if (_children.empty())
        return QString();
    QString text = _name + QLatin1Char(':');
    // Children that do not match still add their line break. With children "a_1: x" and "a_2: y",
    // searching "x" gives the list's name, then "a_1: x", then an empty line.
    for (const DebugValuePtr &child : _children)
        text += QLatin1Char('\n') + child->toFilteredText(search);
    return text;
}

std::vector<DebugValuePtr> DebugItem::getFilteredValues(const QString &search) const
{
    if (search.isEmpty() || debugtext::contains(name, search))
        return values;
    // Matching trees are shared, not copied or pruned: a list with one matching child is returned
    // whole.
    std::vector<DebugValuePtr> out;
    for (const DebugValuePtr &v : values)
        if (v->containsText(search))
            out.push_back(v);
    return out;
}

// Recurses through arrays and objects down to single values. An array "ids" of 7 and 9 becomes
// "ids  [ 2 ]" with the children "ids_1" and "ids_2"; the children build on the plain name,
// without the size label.
DebugValuePtr DebugPayload::parseValue(const QString &name, const Json &value)
{
    if (value.is_array()) {
        std::vector<DebugValuePtr> children;
        int index = 0;
        for (const Json &element : value)
            children.push_back(parseValue(name + QLatin1Char('_') + QString::number(++index), element));
        return DebugValue::list(name + QStringLiteral("  [ ") + QString::number(value.size()) + QStringLiteral(" ]"), std::move(children));
    }
    if (value.is_object()) {
        std::vector<DebugValuePtr> children;
        for (auto it = value.begin(); it != value.end(); ++it)
            children.push_back(parseValue(QString::fromStdString(it.key()), it.value()));
        return DebugValue::list(name + QStringLiteral("  { ") + QString::number(value.size()) + QStringLiteral(" }"), std::move(children));
    }
    return DebugValue::simple(name, mapText(value));
}

void DebugPayload::put(const QString &name, const Json &value) { putValue(name, parseValue(name, value)); }

void DebugPayload::put(const QString &name, const QString &value) { putValue(name, DebugValue::simple(name, value)); }

// A null record is stored as JSON null, so the entry still appears under its name.
void DebugPayload::put(const QString &name, const JsonSerializableModel *record) { put(name, record ? record->toJson() : Json()); }

void DebugPayload::putValue(const QString &name, const DebugValuePtr &value)
{
    // A list is unwrapped: its children become the entry's values and its size label is dropped.
    // An empty array or object thus leaves an entry without values, which toFilteredText skips.
    DebugItem item{name, value->isList() ? value->children() : std::vector<DebugValuePtr>{value}};
    for (DebugItem &existing : _items) {
        if (existing.name == name) {
            existing = std::move(item);
            return;
        }
    }
    _items.push_back(std::move(item));
}

QString DebugPayload::toFilteredText(const QString &search) const
{
    QString text;
    for (const DebugItem &item : _items) {
        const std::vector<DebugValuePtr> values = item.getFilteredValues(search);
        if (values.empty())
            continue;
        // Every entry starts with a line feed, so text that is not empty begins with one.
        text += QLatin1Char('\n') + item.name + QLatin1Char(':');
        for (const DebugValuePtr &v : values)
            text += QLatin1Char('\n') + v->toFilteredText(search);
    }
    return text;
}

namespace debugtext {
bool contains(const QString &text, const QString &search)
{
    return search.isEmpty() || text.contains(search, Qt::CaseInsensitive);
}

QString highlighted(const QString &text, const QString &search, const QString &color)
{
    // An empty search must leave here: it would match at every position without moving forward,
    // and the loop below would not end.
    if (search.isEmpty())
        return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    QString out;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(search, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        // Pieces are escaped after cutting, because the offsets refer to the raw text. Escaping
        // first would let a search for "amp" hit inside "&amp;".
        out += text.mid(from, at - from).toHtmlEscaped();
        out += QStringLiteral("<span style=\"background-color:%1;color:#FFFFFF\"><b>").arg(color) + text.mid(at, search.size()).toHtmlEscaped()
            + QStringLiteral("</b></span>");
        // Continues behind the hit, so hits do not overlap: "aa" in "aaa" is marked once, and the
        // last "a" stays plain.
        from = at + search.size();
    }
    out += text.mid(from).toHtmlEscaped();
    // Line breaks are replaced last, since escaping would turn the <br> tags into visible text.
    return out.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}
} // namespace debugtext
