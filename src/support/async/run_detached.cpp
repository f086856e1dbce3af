/*
 * Runs a task that nobody awaits: runDetached works out where it came from, and guarded awaits it
 * and turns an escaping exception into a log entry.
 */
#include "support/async/run_detached.h"

#include <exception>

#include "support/libs/logger/logger.h"
#include "support/libs/stack_trace.h"
#include "support/libs/traced_error.h"

void logUnhandledError(const QString &error, const QString &origin)
{
    if (Logger *logger = currentLogger())
        logger->log(LogLevel::error, QStringLiteral("Unhandled error: ") + error + QLatin1Char('\n') + origin);
    else
        std::fprintf(stderr, "Unhandled error: %s\n%s\n", qPrintable(error), qPrintable(origin));
}

namespace {
// Both parameters are taken by value, so the coroutine frame owns them after runDetached has
// returned.
QCoro::Task<> guarded(QCoro::Task<> task, QString origin)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        // Errors that carry a stack trace get it printed above the origin; others show the origin
        // alone.
        const auto *traced = dynamic_cast<const StackTraced *>(&e);
        logUnhandledError(QString::fromUtf8(e.what()),
                          traced ? symbolizedStackTrace(traced->stackTrace()) + QLatin1Char('\n') + origin : origin);
    } catch (...) {
        logUnhandledError(QStringLiteral("unknown error"), origin);
    }
}
} // namespace

void runDetached(QCoro::Task<> task, const QString &origin, const std::source_location &where)
{
    const QString from = origin.isEmpty()
        ? QStringLiteral("started by %1 (%2:%3)").arg(callerMark(where.function_name()), QString::fromUtf8(where.file_name())).arg(where.line())
        : origin;
    // The returned task is dropped on purpose: a QCoro coroutine starts at once and runs on
    // without its task object.
    guarded(std::move(task), from);
}
