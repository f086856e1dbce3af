/*
 * Runs a coroutine task to its end from plain, non-coroutine code. A helper coroutine awaits the
 * task, stores its outcome in variables on waitTask's stack, sets a flag and quits the nested
 * loop. waitTask then reads that outcome, and awaitResult and awaitVoid are thin layers over
 * waitTask that catch what it throws.
 */
#pragma once
// Waits for a task in a nested event loop. waitTask hands back its result or
// rethrows its failure; awaitResult / awaitVoid hand back either in an Awaited
// (QCoro::waitFor of this QCoro version never returns when the task throws).
#include <QEventLoop>
#include <QString>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <type_traits>

namespace taskwaitdetail {
template <class T> QCoro::Task<> run(QCoro::Task<T> task, std::optional<T> &result, std::exception_ptr &error, bool &done, QEventLoop &loop)
{
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    // The flag is needed besides quit(): a task that finishes without suspending gets here before
    // exec() has started, when quit() has no lasting effect. waitTask sees done and skips the
    // loop, which would otherwise wait for good.
    done = true;
    loop.quit();
}
inline QCoro::Task<> runVoid(QCoro::Task<> task, std::exception_ptr &error, bool &done, QEventLoop &loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
} // namespace taskwaitdetail

template <class T> T waitTask(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    if constexpr (std::is_void_v<T>) {
        taskwaitdetail::runVoid(std::move(task), error, done, loop);
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        taskwaitdetail::run(std::move(task), result, error, done, loop);
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
        // With no error stored, run() has emplaced a value, so the optional is filled here.
        return std::move(*result);
    }
}

// A waited task's value or failure, for tests that check the failure.
template <class T> struct Awaited {
    std::optional<T> value;
    std::exception_ptr error;

    bool failed() const { return error != nullptr; }
    QString errorText() const
    {
        if (!error)
            return QString();
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QStringLiteral("unknown");
        }
    }
    template <class E> bool failedWith() const
    {
        if (!error)
            return false;
        try {
            std::rethrow_exception(error);
        } catch (const E &) {
            return true;
        } catch (...) {
            return false;
        }
    }
};

template <class T> Awaited<T> awaitResult(QCoro::Task<T> task)
{
    Awaited<T> out;
    try {
        out.value.emplace(waitTask(std::move(task)));
    } catch (...) {
        out.error = std::current_exception();
    }
    return out;
}
inline Awaited<bool> awaitVoid(QCoro::Task<> task)
{
    Awaited<bool> out;
    try {
        waitTask(std::move(task));
        // A void task has no value of its own: true means it finished, an empty optional means it
        // threw.
        out.value = true;
    } catch (...) {
        out.error = std::current_exception();
    }
    return out;
}
