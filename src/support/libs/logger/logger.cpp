/*
 * Turns log calls and Qt's own messages into stamped, labelled lines and hands them to a list of
 * outputs: a bounded in-memory history, optionally a bounded text file, and extra outputs given at
 * registration. A call enters through logAt, which puts the caller's name in front, and reaches
 * Logger::write, which formats the record once and passes it to the outputs in order. Switching
 * file saving on or off registers the outputs and the logger again and replays the old history
 * into the new logger from a timer. Qt messages from other threads are queued to the main thread
 * first.
 */
#include "support/libs/logger/logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QPointer>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "support/di/service_registry.h"

QString logLevelLabel(LogLevel level)
{
    switch (level) {
    case LogLevel::trace: return QStringLiteral("[T]");
    case LogLevel::debug: return QStringLiteral("[D]");
    case LogLevel::info: return QStringLiteral("[I]");
    case LogLevel::warning: return QStringLiteral("[W]");
    case LogLevel::error: return QStringLiteral("[E]");
    case LogLevel::fatal: return QStringLiteral("[FATAL]");
    }
    // Reached only by a value outside the enumerators; with no default case above, the compiler
    // can still warn when a new level lacks a label.
    return QString();
}

// ---- printer ----

QString SupportPrinter::formatTime(const QDateTime &time, int microsecond)
{
    // Every line carries a time stamp, and its date and time to the second change
    // once a second: that part is formatted once and kept, the fraction written each time.
    thread_local qint64 keptSecond = std::numeric_limits<qint64>::min();
    thread_local Qt::TimeSpec keptSpec = Qt::LocalTime;
    thread_local QString keptPrefix;
    const qint64 ms = time.toMSecsSinceEpoch();
    // Rounds down for times before 1970 too, so the fraction below stays within 0 to 999: ms = -1
    // gives second -1 and fraction 999, where plain division would give second 0 and fraction -1.
    const qint64 second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    if (second != keptSecond || time.timeSpec() != keptSpec) {
        keptPrefix = time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss."));
        keptSecond = second;
        keptSpec = time.timeSpec();
    }
    // Room for six digits and the terminating zero. Without microseconds three digits are written:
    // 45 ms gives "045", and with microsecond 7 it gives "045007".
    char fraction[8];
    const int n = microsecond != 0 ? std::snprintf(fraction, sizeof fraction, "%03d%03d", int(ms - second * 1000), microsecond)
                                   : std::snprintf(fraction, sizeof fraction, "%03d", int(ms - second * 1000));
    return keptPrefix + QLatin1String(fraction, n);
}

QStringList SupportPrinter::log(const LogRecord &record) const
{
    QString line = formatTime(record.time, record.microsecond) + QLatin1Char(' ') + logLevelLabel(record.level)
        + QLatin1Char(' ') + record.message;
    // Null means no error; an empty but non-null text still prints the ERROR label.
    if (!record.error.isNull())
        line += QStringLiteral("  ERROR: ") + record.error;
    return {line};
}

// ---- in-memory history ----

namespace {
// Size of a record in UTF-16 units, not bytes. The message counts twice, once raw and once inside
// its formatted line, because both are held in memory. The history adds and subtracts with this
// same function, so a stored record must not change or _chars would drift.
qsizetype recordChars(const OutputRecord &r)
{
    qsizetype n = r.record.message.size() + r.record.error.size();
    for (const QString &line : r.lines)
        n += line.size();
    return n;
}
} // namespace

// Stores the record, then enforces two independent limits, first the number of records and then
// their total characters, dropping the oldest first. _chars must follow every push and pop.
void LimitedConsoleOutput::output(const OutputRecord &record)
{
    _events.push_back(record);
    _chars += recordChars(record);
    if (int(_events.size()) > maximum) {
        // Cuts below the limit rather than just to it, so trimming happens once per batch of
        // records: a maximum of 1000 with a cut of 0.2 would leave 800.
        const auto keep = size_t(maximum * (1 - cutFraction));
        while (_events.size() > keep) {
            _chars -= recordChars(_events.front());
            _events.pop_front();
        }
    }
    if (_chars > maximumChars) {
        const auto keep = qsizetype(maximumChars * (1 - cutFraction));
        // The newest record stays even when it alone exceeds the character limit, so the history
        // is never emptied here.
        while (_chars > keep && _events.size() > 1) {
            _chars -= recordChars(_events.front());
            _events.pop_front();
        }
    }
}

void StdoutLogOutput::output(const OutputRecord &record)
{
    std::fprintf(stdout, "%s\n", record.text().toUtf8().constData());
    std::fflush(stdout);
}

// ---- file ----

FileSource::FileSource(QString path) : _file(std::move(path)) {}

// Reads through a second handle, since _file may be open for appending; append flushes each line,
// so this handle sees it. A missing or unreadable file gives an empty list.
QStringList FileSource::readLines() const
{
    if (!QFile::exists(_file.fileName()))
        return {};
    QFile in(_file.fileName());
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stdout, "Error while reading file: %s\n", qPrintable(in.errorString()));
        return {};
    }
    const QByteArray bytes = in.readAll();
    QStringDecoder decode(QStringDecoder::Utf8); // malformed sequences become U+FFFD
    QString text = decode(bytes);
    // The pair must be replaced before the single carriage return, or each "\r\n" would turn into
    // two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Each written line ends with a line feed, so "a\nb\n" splits into "a", "b" and an empty tail
    // that is no row. An empty file likewise gives no rows.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Opens the file on first use and keeps it open for later lines. When opening fails the line is
// dropped and rows stays as it was, so the next call tries again.
void FileSource::append(const QString &line)
{
    if (!_file.isOpen() && !_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        std::fprintf(stdout, "Error while writing file: %s\n", qPrintable(_file.errorString()));
        return;
    }
    _file.write((line + QLatin1Char('\n')).toUtf8());
    _file.flush();
    ++rows;
}

// Replaces the whole content. The append handle is closed first; the next append finds it closed
// and opens it again at the new end. If the file can't be opened, rows keeps its old value, so a
// caller that trims by rows tries again on its next line.
void FileSource::rewrite(const QStringList &lines)
{
    _file.close();
    QFile out(_file.fileName());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stdout, "Error while writing file: %s\n", qPrintable(out.errorString()));
        return;
    }
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += (line + QLatin1Char('\n')).toUtf8();
    out.write(bytes);
    out.flush();
    rows = int(lines.size());
}

LimitedFileOutput::LimitedFileOutput(int maxLineLength, int maxRows, double cutFraction)
    : _maxLineLength(maxLineLength), _maxRows(maxRows), _cutFraction(cutFraction)
{
}

void LimitedFileOutput::waitForFileIfNeed()
{
    // Runs on the one event loop, so preparing synchronously on first use means
    // every writer sees the row count before its line is written.
    if (_ready)
        return;
    // Set before the attempt, so a failed preparation is not repeated: _file stays null and output
    // drops each record from then on.
    _ready = true;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir)) {
        std::fprintf(stdout, "Error while wait for file %s \n", "documents folder is not available");
        return;
    }
    auto file = std::make_unique<FileSource>(dir + QStringLiteral("/app_logs.txt"));
    // Rows left by earlier runs count toward the limit, so the file stays bounded across restarts.
    file->rows = int(file->readLines().size());
    _file = std::move(file);
}

void LimitedFileOutput::output(const OutputRecord &record)
{
    waitForFileIfNeed();
    if (!_file)
        return;
    QString text = record.text();
    // The limit covers the time stamp and level label as well as the message.
    if (text.size() > _maxLineLength)
        text.truncate(_maxLineLength);
    _file->append(text);
    _removeExtraRowsInFileIfNeed();
}

void LimitedFileOutput::_removeExtraRowsInFileIfNeed()
{
    if (_file->rows <= _maxRows)
        return;
    QStringList lines = _file->readLines();
    // With the defaults of 500 rows and 0.2, the 501st row triggers a rewrite that keeps the last
    // 400, and the next rewrite comes only after 101 more.
    const int keep = int(_maxRows * (1 - _cutFraction));
    if (lines.size() > keep)
        lines = lines.mid(lines.size() - keep);
    _file->rewrite(lines);
}

// ---- logger ----

Logger::Logger(std::vector<std::shared_ptr<LogOutput>> outputs, std::vector<std::shared_ptr<LogOutput>> additional)
    : _outputs(std::move(outputs)), _additional(std::move(additional))
{
}

namespace {
// One flag per thread, so logging on one thread doesn't make another thread's message look nested.
thread_local bool insideLogging = false;

// Takes both parts from a single clock reading so they belong together: a reading that ends in
// 123456 microseconds gives 123 ms in time and 456 in micro, printed as ".123456".
void nowWithMicros(QDateTime &time, int &micro)
{
    const auto now = std::chrono::system_clock::now();
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    time = QDateTime::fromMSecsSinceEpoch(us / 1000, Qt::LocalTime);
    micro = int(us % 1000);
}
} // namespace

void Logger::log(LogLevel level, const QString &message, const QString &error) { write(level, message, error, true); }

// The line arrives already formatted, so it gets a new time stamp and "[I]" in front of its old
// ones. The additional outputs are skipped because they received it when it was first logged.
void Logger::replay(const QString &line) { write(LogLevel::info, line, QString(), false); }

void Logger::write(LogLevel level, const QString &message, const QString &error, bool toAdditional)
{
    if (insideLogging) {
        // An output that logs must not recurse into the outputs.
        std::fprintf(stdout, "%s\n", qPrintable(message));
        return;
    }
    insideLogging = true;
    // Clears the flag on every way out, an exception from an output included; otherwise this
    // thread would print to stdout only from then on.
    const auto leaving = qScopeGuard([] { insideLogging = false; });
    OutputRecord out;
    out.record.level = level;
    out.record.message = message;
    out.record.error = error;
    nowWithMicros(out.record.time, out.record.microsecond);
    out.lines = _printer.log(out.record);
    for (const auto &o : _outputs) {
        // Additional outputs are recognised by pointer, so they must be the same objects in both
        // lists.
        if (toAdditional || std::find(_additional.begin(), _additional.end(), o) == _additional.end())
            o->output(out);
    }
}

void Logger::info(const QString &tag, const QString &message)
{
    // Tag and message are joined before the check, so a hiding entry can match the tag too.
    log(LogLevel::info, LoggerTools::modifyLogMessage(tag + QLatin1Char(' ') + message));
}

void Logger::error(const QString &tag, const QString &message)
{
    log(LogLevel::error, LoggerTools::modifyLogMessage(tag + QLatin1Char(' ') + message));
}

// Returns the one shared list for callers to edit; changes apply from the next message on.
QStringList &LoggerTools::hideLogsWithThisText()
{
    static QStringList list;
    return list;
}

QString LoggerTools::modifyLogMessage(const QString &message)
{
    // Searched in place: lower-casing every message first cost more than the rest of
    // logging for long lines (a 5 KB order context is logged as it arrives).
    for (const QString &entry : hideLogsWithThisText()) {
        // The first matching entry replaces the whole message. An empty entry is contained in
        // every text and would hide everything.
        if (message.contains(entry, Qt::CaseInsensitive))
            return QStringLiteral("HIDED BY LoggerTools.collapseLogsWithThisText key[") + entry + QLatin1Char(']');
    }
    return message;
}

// ---- caller mark ----

namespace {
// Reduces a compiler's function signature to a dotted name: "int ns::A::f(int) const [with T =
// int]" loses the note, then "(int) const", then "int ", and ends as "ns.A.f". The order matters,
// because the note and a lambda's own parameters may hold brackets and blanks that would mislead
// the later scans.
QString parseCaller(std::string_view s)
{
    // Drop the template note of the form " [with T = ...]".
    if (auto with = s.find(" [with "); with != std::string_view::npos)
        s = s.substr(0, with);
    bool anonymous = false;
    if (auto lambda = s.find("::<lambda"); lambda != std::string_view::npos) {
        s = s.substr(0, lambda);
        anonymous = true;
    }
    // Cut the parameter list: the last top-level "(...)" group.
    int depth = 0;
    size_t open = std::string_view::npos;
    // Scanning from the end and counting depth finds the bracket that opens the outermost group,
    // so "f(void (*)(int))" is cut right after "f", and "operator()(int)" keeps its own "()".
    for (size_t i = s.size(); i-- > 0;) {
        if (s[i] == ')')
            ++depth;
        else if (s[i] == '(' && --depth == 0) {
            open = i;
            break;
        }
    }
    if (open != std::string_view::npos)
        s = s.substr(0, open);
    // The name is the last blank-separated token outside template brackets.
    int angle = 0;
    size_t start = 0;
    // Blanks inside template brackets don't separate: in "std::map<int, long> A::get" the name
    // starts at "A", not at "long>".
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '<')
            ++angle;
        else if (s[i] == '>')
            --angle;
        else if (s[i] == ' ' && angle == 0)
            start = i + 1;
    }
    std::string name(s.substr(start));
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            out += '.';
            ++i;
        } else if (name[i] != ' ') {
            out += name[i];
        }
    }
    if (anonymous)
        out += ".<anonymous";
    return QString::fromStdString(out);
}
} // namespace

QString callerMark(const char *functionName)
{
    // Signatures are static strings, so their address is a stable cache key.
    static std::unordered_map<const char *, QString> cache;
    static std::mutex lock;
    // Held until the text has been copied into the return value, so lookup and insertion are one
    // step for threads that log at the same time.
    std::lock_guard guard(lock);
    auto it = cache.find(functionName);
    if (it == cache.end())
        it = cache.emplace(functionName, parseCaller(functionName)).first;
    return it->second;
}

// ---- registration and facade ----

Logger *currentLogger()
{
    auto &reg = ServiceRegistry::instance();
    if (!reg.isRegistered<Logger>())
        return nullptr;
    // The raw pointer doesn't keep the logger alive; use it at once rather than store it across a
    // switch of loggers.
    return reg.get<Logger>().get();
}

void logAt(LogLevel level, const QString &message, const QString &error, const std::source_location &where)
{
    // Only the message goes through the hiding check, so a hidden line still shows which function
    // wrote it, and entries don't match caller names.
    const QString text = QLatin1Char('[') + callerMark(where.function_name()) + QStringLiteral("] ")
        + LoggerTools::modifyLogMessage(message);
    if (Logger *logger = currentLogger()) {
        logger->log(level, text, error);
        return;
    }
    // Before the logger exists there is nowhere else to put the line.
    std::fprintf(stderr, "%s %s%s\n", qPrintable(logLevelLabel(level)), qPrintable(text),
                 error.isNull() ? "" : qPrintable(QStringLiteral("  ERROR: ") + error));
}

void registerLogger(bool saveToFile, std::optional<int> maxLineLength, std::optional<int> maxRows,
                    std::optional<double> cutFraction, std::vector<std::shared_ptr<LogOutput>> additionalListLogOutput)
{
    auto &reg = ServiceRegistry::instance();
    reg.registerLazySingleton<LimitedConsoleOutput>([] { return std::make_shared<LimitedConsoleOutput>(); });
    if (saveToFile) {
        const int len = maxLineLength.value_or(5000), rows = maxRows.value_or(500);
        const double cut = cutFraction.value_or(0.2);
        reg.registerLazySingleton<LimitedFileOutput>([=] { return std::make_shared<LimitedFileOutput>(len, rows, cut); });
    }
    // The factory takes its outputs from the registry, so the logger writes to the same history
    // object that updateLogger later copies from.
    reg.registerLazySingleton<Logger>([saveToFile, additionalListLogOutput] {
        auto &r = ServiceRegistry::instance();
        std::vector<std::shared_ptr<LogOutput>> outputs{r.get<LimitedConsoleOutput>()};
        if (saveToFile)
            outputs.push_back(r.get<LimitedFileOutput>());
        // Additional outputs go into the full list and are also passed on separately; the second
        // list is how write tells which ones to skip in a replay.
        outputs.insert(outputs.end(), additionalListLogOutput.begin(), additionalListLogOutput.end());
        return std::make_shared<Logger>(std::move(outputs), additionalListLogOutput);
    });
}

namespace {
// The replay in progress: the lines of the previous history going, one per
// tick, into the logger that replaced it.
struct Replay {
    // Shared ownership keeps the receiving logger alive until its last line is written.
    std::shared_ptr<Logger> logger;
    QStringList lines;
    qsizetype next = 0;
    QPointer<QTimer> timer;
};
std::unique_ptr<Replay> runningReplay;

void endReplay()
{
    // Deferred, because this also runs inside the timer's own timeout handler, where deleting the
    // timer at once would destroy it while it is still emitting.
    if (runningReplay && runningReplay->timer)
        runningReplay->timer->deleteLater();
    runningReplay.reset();
}

// A switch during a replay first writes the rest of it, so the history it
// copies is whole and the replaced logger's file gets nothing afterwards.
void finishReplay()
{
    if (!runningReplay)
        return;
    while (runningReplay->next < runningReplay->lines.size())
        runningReplay->logger->replay(runningReplay->lines.at(runningReplay->next++));
    endReplay();
}
} // namespace

void updateLogger(bool saveToFile, int replayIntervalMs)
{
    auto &reg = ServiceRegistry::instance();
    // Whether the file output is registered serves as the record of the current mode, so asking
    // for the mode already in force does nothing.
    if (reg.isRegistered<LimitedFileOutput>() == saveToFile)
        return;
    finishReplay();
    // History and additional outputs must be collected before the outputs are unregistered below.
    // The lines are copied as text, so they no longer depend on the old history.
    QStringList lines;
    if (reg.isRegistered<LimitedConsoleOutput>()) {
        for (const auto &rec : reg.get<LimitedConsoleOutput>()->getCash())
            lines << rec.text();
    }
    // The start-up outputs (log shipping) stay attached across switches.
    std::vector<std::shared_ptr<LogOutput>> additional;
    if (Logger *logger = currentLogger())
        additional = logger->additionalOutputs();
    reg.unregister<LimitedFileOutput>();
    reg.unregister<LimitedConsoleOutput>();
    registerLogger(saveToFile, 5000, 500, 0.2, additional);
    if (lines.isEmpty())
        return;

    // Lines is not empty here, so the first tick has a valid index. One line per tick lets the
    // event loop run in between: 300 lines at 10 ms take about three seconds.
    runningReplay = std::make_unique<Replay>(Replay{reg.get<Logger>(), std::move(lines)});
    auto *timer = new QTimer;
    runningReplay->timer = timer;
    timer->setInterval(replayIntervalMs);
    QObject::connect(timer, &QTimer::timeout, timer, [] {
        // A tick can still arrive after the replay has ended, since the timer is only deleted
        // later.
        if (!runningReplay)
            return;
        runningReplay->logger->replay(runningReplay->lines.at(runningReplay->next++));
        if (runningReplay->next >= runningReplay->lines.size())
            endReplay();
    });
    timer->start();
}

// ---- Qt messages ----

namespace {
void routeQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogLevel level = LogLevel::debug;
    switch (type) {
    case QtDebugMsg: level = LogLevel::debug; break;
    case QtInfoMsg: level = LogLevel::info; break;
    case QtWarningMsg: level = LogLevel::warning; break;
    case QtCriticalMsg: level = LogLevel::error; break;
    case QtFatalMsg: level = LogLevel::fatal; break;
    }
    const QString text = QStringLiteral("[Qt] ") + LoggerTools::modifyLogMessage(message);
    auto *app = QCoreApplication::instance();
    // A fatal message is written at once on whatever thread raised it, because Qt ends the program
    // after the handler returns and a queued call would never run. Without an application object
    // there is no event loop to queue to.
    if (type == QtFatalMsg || !app || QThread::currentThread() == app->thread()) {
        if (Logger *logger = currentLogger())
            logger->log(level, text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(text));
        return;
    }
    // The pipeline belongs to the main thread.
    QMetaObject::invokeMethod(app, [level, text] {
        // The logger is looked up when the call runs, not when it was queued, so a switch in
        // between is respected; with no logger by then the message is dropped. Level and text are
        // captured by value because the handler has already returned.
        if (Logger *logger = currentLogger())
            logger->log(level, text);
    }, Qt::QueuedConnection);
    Q_UNUSED(context);
}
} // namespace

// The handler is process-wide and takes the place of whichever one was installed before.
void installQtMessageRouting() { qInstallMessageHandler(routeQtMessage); }
