#pragma once
// One process-wide logger: records become one formatted line each and go to
// the bounded in-memory history, the optional bounded file and any extra outputs.
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <source_location>
#include <vector>

enum class LogLevel { trace, debug, info, warning, error, fatal };

QString logLevelLabel(LogLevel level);

struct LogRecord {
    LogLevel level = LogLevel::info;
    QString message;
    QString error; // null when the record carries no error
    QDateTime time;
    int microsecond = 0; // 0..999 beyond the milliseconds of time
};

struct OutputRecord {
    LogRecord record;
    QStringList lines;
    QString text() const { return lines.join(QString()); }
};

class LogOutput {
public:
    virtual ~LogOutput() = default;
    virtual void output(const OutputRecord &record) = 0;
};

class SupportPrinter {
public:
    static QString formatTime(const QDateTime &time, int microsecond);
    QStringList log(const LogRecord &record) const;
};

// The in-memory history: at most `maximum` records and `maximumChars` characters
// (message and lines together), trimmed by `cutFraction` from the oldest end.
// The character bound keeps long lines (a whole order context in a debug line)
// from making it hold megabytes.
class LimitedConsoleOutput : public LogOutput {
public:
    static constexpr int maximum = 1000;
    static constexpr qsizetype maximumChars = 500'000;
    static constexpr double cutFraction = 0.1;
    void output(const OutputRecord &record) override;
    std::vector<OutputRecord> getCash() const { return {_events.begin(), _events.end()}; }
    qsizetype chars() const { return _chars; }

private:
    std::deque<OutputRecord> _events;
    qsizetype _chars = 0;
};

class FileSource {
public:
    explicit FileSource(QString path);
    QString path() const { return _file.fileName(); }
    QStringList readLines() const;
    void append(const QString &line);
    void rewrite(const QStringList &lines);
    int rows = 0;

private:
    QFile _file;
};

class LimitedFileOutput : public LogOutput {
public:
    LimitedFileOutput(int maxLineLength = 5000, int maxRows = 500, double cutFraction = 0.2);
    void output(const OutputRecord &record) override;
    FileSource *file() const { return _file.get(); }

private:
    void waitForFileIfNeed();
    void _removeExtraRowsInFileIfNeed();

    int _maxLineLength;
    int _maxRows;
    double _cutFraction;
    std::unique_ptr<FileSource> _file;
    bool _ready = false; // set once preparation ran, whether or not it produced a file
};

// Prints each line to standard output; added when an operator asks for it.
class StdoutLogOutput : public LogOutput {
public:
    void output(const OutputRecord &record) override;
};

class Logger {
public:
    Logger(std::vector<std::shared_ptr<LogOutput>> outputs, std::vector<std::shared_ptr<LogOutput>> additional);
    void log(LogLevel level, const QString &message, const QString &error = QString());
    // A line of an earlier history, logged again at info into the history and the
    // file only: the additional outputs (log shipping) had the original record.
    void replay(const QString &line);
    // Tagged logging: tag, a blank and the message, without the caller mark.
    void info(const QString &tag, const QString &message);
    void error(const QString &tag, const QString &message);
    const std::vector<std::shared_ptr<LogOutput>> &additionalOutputs() const { return _additional; }

private:
    void write(LogLevel level, const QString &message, const QString &error, bool toAdditional);

    SupportPrinter _printer;
    std::vector<std::shared_ptr<LogOutput>> _outputs;
    std::vector<std::shared_ptr<LogOutput>> _additional;
};

namespace LoggerTools {
// Messages containing any of these texts (case-insensitive) are replaced whole.
QStringList &hideLogsWithThisText();
QString modifyLogMessage(const QString &message);
} // namespace LoggerTools

// Turns a compiler function signature into the "Class.method" caller mark.
QString callerMark(const char *functionName);

void registerLogger(bool saveToFile, std::optional<int> maxLineLength = {}, std::optional<int> maxRows = {},
                    std::optional<double> cutFraction = {},
                    std::vector<std::shared_ptr<LogOutput>> additionalListLogOutput = {});
// Switches the file output on or off at run time, replaying the history into the new logger.
void updateLogger(bool saveToFile, int replayIntervalMs = 10);

// The registered logger, or none before registration.
Logger *currentLogger();

void logAt(LogLevel level, const QString &message, const QString &error, const std::source_location &where);

inline void logT(const QString &m, const std::source_location &w = std::source_location::current()) { logAt(LogLevel::trace, m, {}, w); }
inline void logD(const QString &m, const std::source_location &w = std::source_location::current()) { logAt(LogLevel::debug, m, {}, w); }
inline void logI(const QString &m, const std::source_location &w = std::source_location::current()) { logAt(LogLevel::info, m, {}, w); }
inline void logW(const QString &m, const std::source_location &w = std::source_location::current()) { logAt(LogLevel::warning, m, {}, w); }
inline void logE(const QString &m, const QString &error = QString(), const std::source_location &w = std::source_location::current()) { logAt(LogLevel::error, m, error, w); }

// Routes Qt's own messages (QML errors included) into the pipeline.
void installQtMessageRouting();
