/*
 * Turns raw log lines into items for display and decides which of them are shown. The static parse
 * works on its arguments alone and collects failures in its result; apply then logs these, takes
 * over the items and refreshes the display. Each line goes through parseLine, and request and
 * response lines go on to parseRequest, which takes address, code, headers and body out of the
 * bracketed text. Filters and search are kept in lower case and compared with each item's
 * lowerText. The displayed list holds indexes into items, so update has to run after a change to
 * items, filters or search.
 */
#include "support/libs/debug/screen_logs_state.h"

#include <QRegularExpression>
#include <algorithm>

#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"

// True for a code from 400 to 599: "404" counts, "302" does not. A missing code or one that is not
// a whole number gives false.
bool LogItem::hasError() const
{
    if (!code)
        return false;
    bool ok = false;
    const int value = code->toInt(&ok);
    return ok && value >= 400 && value <= 599;
}

QString LogItem::color() const
{
    if (logLevel == QLatin1String("E"))
        return QStringLiteral("#F44336");
    if (logLevel == QLatin1String("W"))
        return QStringLiteral("#FFEB3B");
    return QStringLiteral("#FFFFFF");
}

DebugPayload LogItem::details() const
{
    DebugPayload payload(QStringLiteral("ScreenLogs"));
    if (code)
        payload.put(QStringLiteral("Code"), *code);
    // The parsed form is preferred because it unfolds into a tree; text that could not be parsed
    // is shown as it stands. Code and Headers appear only when the line had them, Body in every
    // case.
    if (headersJson)
        payload.put(QStringLiteral("Headers"), *headersJson);
    else if (headers)
        payload.put(QStringLiteral("Headers"), *headers);
    if (dataJson)
        payload.put(QStringLiteral("Body"), *dataJson);
    else
        payload.put(QStringLiteral("Body"), data);
    return payload;
}

namespace screenlogs {
namespace {
const QRegularExpression &linePattern()
{
    // Compiled once, on first use. The groups are the time stamp, an optional level letter and the
    // message. The dot also matches line feeds, so a message of several lines is captured whole.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}(?:\.\d+)?)(?: \[([A-Z])\])?\s*(.*)$)"),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

// The text between the first "[" and the first "]" and what follows that "]", trimmed.
std::pair<QString, QString> bracketed(const QString &rest)
{
    const qsizetype open = rest.indexOf(QLatin1Char('['));
    const qsizetype close = rest.indexOf(QLatin1Char(']'));
    // A missing "]" gives -1, which is below any valid open, so the second test covers that case
    // too. The exception ends up in parseRequest, which records it.
    if (open < 0 || close < open)
        throw std::runtime_error("no bracketed value in [" + rest.toStdString() + "]");
    return {rest.mid(open + 1, close - open - 1), rest.mid(close + 1).trimmed()};
}
} // namespace

LogItem parseLine(const QString &line, bool old, QStringList *errors)
{
    LogItem item;
    item.rawText = line;
    item.isOldSession = old;
    const QRegularExpressionMatch m = linePattern().match(line);
    if (m.hasMatch()) {
        // Skips the date and its space (11 characters) and takes the 8 of the time: "2024-01-02
        // 03:04:05.123456" gives "03:04:05".
        item.dateText = m.captured(1).mid(11, 8);
        item.displayText = m.captured(3);
    } else {
        // A line without a time stamp is kept whole, with dateText left empty.
        item.displayText = line;
    }
    // Filters and search compare in lower case; made here, off the main loop.
    item.lowerText = item.displayText.toLower();
    // The level letter of a line whose time has six fraction digits; shorter lines count as errors.
    item.logLevel = line.size() > 28 ? QString(line.at(28)) : QStringLiteral("E");
    if ((item.displayText.startsWith(QLatin1String("Request <=")) || item.displayText.startsWith(QLatin1String("Request =>")))
        && line.contains(QLatin1String("data"))) {
        // Set before parsing, so the item stays a request even when parseRequest fails halfway.
        item.kind = LogItem::Kind::request;
        parseRequest(item, errors);
    }
    return item;
}

std::vector<LogItem> mapLogs(const QStringList &lines, bool old, QStringList *errors)
{
    std::vector<LogItem> items;
    items.reserve(size_t(lines.size()));
    for (const QString &line : lines)
        items.push_back(parseLine(line, old, errors));
    return items;
}

// Works from left to right: address, an optional error part, then code, headers and data. Each
// step cuts what it has read off the front of rest, and the next one looks only at the new start,
// so the order of the steps must match the order in the line.
void parseRequest(LogItem &item, QStringList *errors)
{
    try {
        const QString &text = item.displayText;
        const qsizetype open = text.indexOf(QLatin1Char('['));
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        // The three characters before the bracket are read as well, so there must be at least
        // three; this also catches a missing "[".
        if (open < 3 || close < open)
            throw std::runtime_error("no address in [" + text.toStdString() + "]");
        item.url = text.mid(open - 3, close - open + 3).remove(QLatin1Char('['));
        QString rest = text.mid(close + 1).trimmed();
        // Drops the free text after "ERROR", which would keep the tests below from matching. If
        // "headers" comes before the first bracket, the segments may be in another order, so
        // getInfo rebuilds them; otherwise the text is simply cut to that bracket.
        if (rest.startsWith(QLatin1String("ERROR "))) {
            const qsizetype headersAt = rest.indexOf(QLatin1String("headers"));
            const qsizetype firstOpen = rest.indexOf(QLatin1Char('['));
            if (headersAt >= 0 && (firstOpen < 0 || headersAt < firstOpen))
                rest = getInfo(rest.mid(headersAt));
            else if (firstOpen >= 0)
                rest = rest.mid(firstOpen);
        }
        // The address may be repeated in brackets at the front, as getInfo also writes it. mid(3)
        // leaves out the arrow and its space for the comparison.
        const QString repeated = QLatin1Char('[') + item.url.mid(3) + QLatin1Char(']');
        if (rest.startsWith(repeated))
            rest = rest.mid(repeated.size()).trimmed();
        if (rest.startsWith(QLatin1String("code["))) {
            auto [value, after] = bracketed(rest);
            item.code = value;
            rest = after;
        }
        if (rest.startsWith(QLatin1String("headers["))) {
            auto [value, after] = bracketed(rest);
            item.headers = value;
            rest = after;
        }
        if (rest.startsWith(QLatin1String("data["))) {
            const qsizetype first = rest.indexOf(QLatin1Char('['));
            // The body may contain brackets itself, so it runs to the last "]": "data[[1,2]]"
            // gives "[1,2]". Without a closing bracket everything after the first "[" is taken.
            const qsizetype last = rest.lastIndexOf(QLatin1Char(']'));
            item.data = (last > first ? rest.mid(first + 1, last - first - 1) : rest.mid(first + 1)).trimmed();
        }
    } catch (const std::exception &e) {
        if (errors)
            errors->append(QString::fromUtf8(e.what()));
        else
            logE(QStringLiteral("ScreenLogs"), QString::fromUtf8(e.what()));
    }
    // Outside the try block, so whatever was found before a failure is still parsed. tryParseJson
    // reports bad text by returning none.
    item.dataJson = tryParseJson(item.data);
    item.headersJson = tryParseJson(item.headers);
}

QString getInfo(const QString &text)
{
    std::vector<std::pair<QString, QString>> segments; // key, "[value]", later ones replace earlier
    QString rest = text.trimmed();
    while (!rest.isEmpty()) {
        const qsizetype open = rest.indexOf(QLatin1Char('['));
        if (open < 0)
            break;
        const qsizetype close = rest.indexOf(QLatin1Char(']'), open);
        // An unclosed last segment gets its "]" added, and the loop ends after it. Otherwise rest
        // gets shorter each round, so the loop comes to an end.
        const QString value = close < 0 ? rest.mid(open) + QLatin1Char(']') : rest.mid(open, close - open + 1);
        // The key is everything between the previous bracket pair and this one, trimmed. It has to
        // equal "code", "headers" or "data" exactly to be picked up below.
        QString key = rest.left(open).trimmed();
        if (key.isEmpty() && value.contains(QLatin1String("http")))
            key = QStringLiteral("url");
        auto found = std::find_if(segments.begin(), segments.end(), [&](const auto &s) { return s.first == key; });
        if (found != segments.end())
            found->second = value;
        else
            segments.emplace_back(key, value);
        if (close < 0)
            break;
        rest = rest.mid(close + 1).trimmed();
    }
    auto valueOf = [&](const QString &key) -> std::optional<QString> {
        for (const auto &s : segments)
            if (s.first == key)
                return s.second;
        return std::nullopt;
    };
    QStringList parts;
    if (auto url = valueOf(QStringLiteral("url")))
        parts << *url;
    for (const QString key : {QStringLiteral("code"), QStringLiteral("headers"), QStringLiteral("data")})
        if (auto value = valueOf(key))
            parts << key + *value;
    return parts.join(QLatin1Char(' '));
}

std::optional<Json> tryParseJson(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // With false as the last argument the parser returns a discarded value for bad input and does
    // not throw.
    Json json = Json::parse(text->toStdString(), nullptr, false);
    if (!json.is_discarded())
        return json;
    // Puts quotes around keys and values: "{a: 1, b: x}" becomes {"a": "1", "b": "x"}, so the
    // number turns into text. A value that itself contains a comma and a space, as in "{a: x, y}",
    // does not give valid JSON and the result is none.
    QString rewritten = *text;
    rewritten.replace(QLatin1String("{"), QLatin1String("{\""))
        .replace(QLatin1String("}"), QLatin1String("\"}"))
        .replace(QLatin1String(": "), QLatin1String("\": \""))
        .replace(QLatin1String(", "), QLatin1String("\", \""));
    json = Json::parse(rewritten.toStdString(), nullptr, false);
    if (!json.is_discarded())
        return json;
    return std::nullopt;
}

LogItem title(const QString &text)
{
    LogItem item;
    item.kind = LogItem::Kind::title;
    item.displayText = text;
    // Titles pass through the same filters as log lines, so the default "request" filter hides
    // those made in parse.
    item.lowerText = text.toLower();
    // This level makes color() return the red used for errors.
    item.logLevel = QStringLiteral("E");
    return item;
}
} // namespace screenlogs

// Gives the newest line first: the reversed history, then, if the file has lines, a title and the
// reversed file lines, and a closing title at the end. It touches no member and does not log,
// which lets it run away from the main loop.
ParsedLogs ScreenLogsState::parse(const QStringList &historyLines, const std::optional<QStringList> &fileLines)
{
    ParsedLogs out;
    // Reversing happens in place, so it needs a copy of the constant argument.
    QStringList history = historyLines;
    std::reverse(history.begin(), history.end());
    out.items = screenlogs::mapLogs(history, false, &out.errors);
    if (fileLines && !fileLines->isEmpty()) {
        try {
            out.items.push_back(screenlogs::title(QStringLiteral("Old session logs\nLines count[%1]\nMax Cash Size[%2]")
                                                      .arg(fileLines->size())
                                                      .arg(maxFileRows)));
            QStringList file = *fileLines;
            std::reverse(file.begin(), file.end());
            std::vector<LogItem> old = screenlogs::mapLogs(file, true, &out.errors);
            out.items.insert(out.items.end(), std::make_move_iterator(old.begin()), std::make_move_iterator(old.end()));
        } catch (const std::exception &e) {
            out.errors.append(QString::fromUtf8(e.what()));
        }
    }
    // The count is taken before this title is added but includes the old session title: 3 history
    // lines and 2 file lines give 6.
    out.items.push_back(
        screenlogs::title(QStringLiteral("Logs End\nLines count[%1]\nMax Cash Size[%2]").arg(out.items.size()).arg(maxCashSize)));
    return out;
}

void ScreenLogsState::apply(ParsedLogs parsed)
{
    for (const QString &error : parsed.errors)
        logE(QStringLiteral("ScreenLogs"), error);
    // The indexes in displayed still refer to the previous items until update runs at the end of
    // this method.
    items = std::move(parsed.items);
    const QString request = QStringLiteral("request");
    // Adds the default filter unless the user has already included or excluded "request". If that
    // chip was switched off, applying new items switches it on again.
    if (!excluded.contains(request) && !included.contains(request))
        included << request;
    update();
}

void ScreenLogsState::build(const QStringList &historyLines, const std::optional<QStringList> &fileLines)
{
    apply(parse(historyLines, fileLines));
}

QStringList ScreenLogsState::currentHistoryLines()
{
    QStringList lines;
    auto &reg = registry();
    if (!reg.isRegistered<LimitedConsoleOutput>())
        return lines;
    for (const OutputRecord &record : reg.get<LimitedConsoleOutput>()->getCash())
        lines << record.text();
    return lines;
}

// None stands for both a file output that is not registered and one without a file; parse then
// leaves out the old session part.
std::optional<QStringList> ScreenLogsState::currentFileLines()
{
    auto &reg = registry();
    if (!reg.isRegistered<LimitedFileOutput>())
        return std::nullopt;
    FileSource *file = reg.get<LimitedFileOutput>()->file();
    if (!file)
        return std::nullopt;
    return file->readLines();
}

namespace {
// A chip cycles: off -> `firstState` -> off; the other state also goes off.
void cycleFilter(QStringList &included, QStringList &excluded, const QString &name, QStringList &firstState)
{
    // Lower case, because update compares with lowerText. firstState is a reference to one of the
    // two lists, so adding to it changes that list directly.
    const QString key = name.toLower();
    if (included.contains(key))
        included.removeAll(key);
    else if (excluded.contains(key))
        excluded.removeAll(key);
    else
        firstState << key;
}
} // namespace

void ScreenLogsState::tapFilter(const QString &name)
{
    cycleFilter(included, excluded, name, included);
    update();
}

void ScreenLogsState::longPressFilter(const QString &name)
{
    // A long press on an included chip only switches it off; it takes a second one to exclude it.
    cycleFilter(included, excluded, name, excluded);
    update();
}

void ScreenLogsState::setSearch(const QString &text)
{
    search = text.toLower();
    update();
}

// Rebuilds displayed from nothing, in the order of items. An item passes if it contains at least
// one included word, no excluded word and the search text; an empty list or search sets no
// condition. With "request" included and "404" excluded, a request line containing "404" is
// hidden.
void ScreenLogsState::update()
{
    displayed.clear();
    for (int i = 0; i < int(items.size()); ++i) {
        const QString &text = items[size_t(i)].lowerText;
        if (!included.isEmpty() && std::none_of(included.begin(), included.end(), [&](const QString &f) { return text.contains(f); }))
            continue;
        if (!excluded.isEmpty() && std::any_of(excluded.begin(), excluded.end(), [&](const QString &f) { return text.contains(f); }))
            continue;
        if (!search.isEmpty() && !text.contains(search))
            continue;
        displayed.push_back(i);
    }
}

QString ScreenLogsState::saveText() const
{
    QString text;
    // Goes through items, not displayed, so filters and search do not affect what is saved.
    for (const LogItem &item : items)
        text += item.rawText + QLatin1Char('\n');
    return text;
}

QString ScreenLogsState::saveFileName(qint64 msSinceEpoch) { return QStringLiteral("logs-%1.txt").arg(msSinceEpoch); }
