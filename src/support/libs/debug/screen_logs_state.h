#pragma once
// The logs screen without its view: log lines parsed back into time, level and
// message, request and response lines taken apart, filter chips, search, and
// the text that saving writes.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "support/libs/debug/debug_payload.h"

struct LogItem {
    enum class Kind { text, title, request };
    Kind kind = Kind::text;
    QString rawText;
    QString dateText;    // "HH:mm:ss" cut from the time stamp, or empty
    QString displayText; // the line without time stamp and level label
    QString lowerText;   // displayText in lower case, for filters and search
    QString logLevel;    // one character
    bool isOldSession = false;
    bool expanded = false;

    // Request and response lines only.
    QString url; // arrow, method and address: "=> GET https://…"
    std::optional<QString> code;
    std::optional<QString> headers;
    QString data;
    std::optional<Json> dataJson;
    std::optional<Json> headersJson;

    bool hasError() const;
    // "#F44336" for "E", "#FFEB3B" for "W", white otherwise.
    QString color() const;
    // "Code", "Headers" and "Body" of a request line, for the tree view.
    DebugPayload details() const;
};

namespace screenlogs {
// errors: where parse failures go when parsing off the main loop; none logs them at once.
LogItem parseLine(const QString &line, bool old, QStringList *errors = nullptr);
std::vector<LogItem> mapLogs(const QStringList &lines, bool old, QStringList *errors = nullptr);
// Fills the request fields from the item's display text; a failure is logged and keeps what was found.
void parseRequest(LogItem &item, QStringList *errors = nullptr);
// Rebuilds an error answer's text from its bracketed segments: url, code, headers, data.
QString getInfo(const QString &text);
// JSON, else a printed map ("{a: 1, b: x}") read as JSON with text values, else none.
std::optional<Json> tryParseJson(const std::optional<QString> &text);
LogItem title(const QString &text);
} // namespace screenlogs

// The items of one opening, parsed from the lines; safe to make on any thread.
struct ParsedLogs {
    std::vector<LogItem> items;
    QStringList errors; // parse failures, to be logged on the main loop
};

class ScreenLogsState {
public:
    static constexpr int maxCashSize = 1000;
    static constexpr int maxFileRows = 500;

    // The history (oldest first, as kept) and, when the file output exists, the file's lines (oldest first).
    static ParsedLogs parse(const QStringList &historyLines, const std::optional<QStringList> &fileLines);
    // Takes parsed items: logs their failures, sets the default filter and updates the display.
    void apply(ParsedLogs parsed);
    // Both at once.
    void build(const QStringList &historyLines, const std::optional<QStringList> &fileLines);
    // The history and the file of the running logger.
    static QStringList currentHistoryLines();
    static std::optional<QStringList> currentFileLines();

    void tapFilter(const QString &name);
    void longPressFilter(const QString &name);
    void setSearch(const QString &text);
    void update();

    bool isIncluded(const QString &name) const { return included.contains(name.toLower()); }
    bool isExcluded(const QString &name) const { return excluded.contains(name.toLower()); }
    // Every item's raw text followed by a line feed (titles give empty lines).
    QString saveText() const;
    static QString saveFileName(qint64 msSinceEpoch);

    std::vector<LogItem> items;
    std::vector<int> displayed; // indexes into items
    QStringList included;
    QStringList excluded;
    QString search;
};
