/*
 * Turns stacks into text in two steps: a cheap one that writes raw addresses, and a slow one that
 * parses those lines back and looks up names, files and lines. The text format is the only link
 * between them, so a trace can be stored and resolved later, but only in the same running process,
 * where the addresses have their meaning. The slow step can be handed to a dedicated thread, which
 * queues its result back to the main loop.
 */
#include "support/libs/stack_trace.h"

#include "support/async/on_worker.h"

#if !defined(_WIN32)
#define BOOST_STACKTRACE_USE_BACKTRACE
#endif
#include <boost/stacktrace.hpp>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QThreadPool>
#include <QStringList>
#include <regex>

namespace {

constexpr std::size_t maxFrames = 64;

// Frames of the capture, and the constructors of the error object itself:
// the trace starts where the failing code throws.
bool isOwnFrame(const std::string &function)
{
    if (function.find("capturedStackLines") != std::string::npos || function.find("currentStackTrace") != std::string::npos
        || function.find("stackFrameText") != std::string::npos || function.find("boost::stacktrace") != std::string::npos)
        return true;
    // Matches a class name repeated before the bracket: "app::Foo::Foo(" is a constructor,
    // "app::Foo::run(" is not.
    static const std::regex constructor(R"(^(?:[\w:]+::)?(\w+)::\1\()");
    return std::regex_search(function, constructor);
}

} // namespace

QString capturedStackLines(int skip)
{
    // +1: this function itself.
    const boost::stacktrace::stacktrace trace(std::size_t(skip) + 1, maxFrames);
    QStringList lines;
    for (const boost::stacktrace::frame &f : trace)
        lines << QStringLiteral("#%1 @0x%2").arg(lines.size()).arg(quintptr(f.address()), 0, 16);
    return lines.join(QLatin1Char('\n'));
}

QString symbolizedStackTrace(const QString &trace)
{
    // Must match the lines written by capturedStackLines(); change both together, or address lines
    // pass as plain text.
    static const QRegularExpression address(QStringLiteral(R"(^#\d+ @0x([0-9a-f]+)$)"));
    const QStringList lines = trace.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList resolved;
    bool anyAddress = false;
    for (const QString &line : lines) {
        const auto m = address.match(line);
        if (!m.hasMatch())
            continue;
        anyAddress = true;
        const auto *at = reinterpret_cast<const void *>(quintptr(m.captured(1).toULongLong(nullptr, 16)));
        const boost::stacktrace::frame frame(at);
        const std::string function = frame.name();
        // Only leading frames are dropped; once one is kept, the later ones stay, an unnamed one
        // as its bare address.
        if (resolved.isEmpty() && (function.empty() || isOwnFrame(function)))
            continue;
        const QString name = function.empty() ? QStringLiteral("0x") + m.captured(1) : QString::fromStdString(function);
        // Renumbered by the kept frames: if lines #0 and #1 were dropped, line #2 comes out as #0.
        QString text = QStringLiteral("#%1 %2").arg(resolved.size()).arg(name);
        const std::string file = frame.source_file();
        const std::size_t number = frame.source_line();
        if (!file.empty() && number > 0)
            text += QStringLiteral(" (%1:%2)").arg(QString::fromStdString(file)).arg(number);
        resolved << text;
    }
    if (!anyAddress)
        return trace;
    if (resolved.isEmpty()) {
        // Nothing could be read: keep the lines that name a place.
        QStringList places;
        for (const QString &line : lines)
            if (!address.match(line).hasMatch())
                places << line;
        // Empty when the trace held nothing but address lines.
        return places.join(QLatin1Char('\n'));
    }
    return resolved.join(QLatin1Char('\n'));
}

QString currentStackTrace(int skip)
{
    return symbolizedStackTrace(capturedStackLines(skip + 1));
}

QThreadPool &symbolizingThread()
{
    static QThreadPool *pool = newLastingThread();
    return *pool;
}

void symbolizeOffThread(const QString &trace, std::function<void(const QString &)> done)
{
    if (!QCoreApplication::instance()) {
        done(symbolizedStackTrace(trace));
        return;
    }
    symbolizingThread().start([trace, done = std::move(done)] {
        const QString text = symbolizedStackTrace(trace);
        // Asked for again, since the application object may have gone during the lookup; done is
        // then not called.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [text, done] { done(text); }, Qt::QueuedConnection);
    });
}
