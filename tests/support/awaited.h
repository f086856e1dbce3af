/*
 * Runs a task inside a wrapper coroutine that catches what the task throws and stores it beside
 * the optional result, so a test can examine the outcome after the wait.
 */
#pragma once
// Waits for a task in a nested event loop and hands back its value or its
// failure (QCoro::waitFor does not carry failures out).
#include <QString>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

template <class T> struct Awaited {
    std::optional<T> value;
    std::exception_ptr error;

    bool failed() const { return error != nullptr; }
    // An empty text does not prove success, since an exception may carry an empty message;
    // failed() tells the two apart.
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
    // Rethrowing lets the catch clause match the type, so a base class of the thrown exception
    // counts as a match too.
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

namespace awaited_detail {
template <class T> QCoro::Task<Awaited<T>> wrap(QCoro::Task<T> task)
{
    Awaited<T> out;
    try {
        out.value.emplace(co_await std::move(task));
    } catch (...) {
        out.error = std::current_exception();
    }
    co_return out;
}
inline QCoro::Task<Awaited<bool>> wrapVoid(QCoro::Task<> task)
{
    Awaited<bool> out;
    try {
        co_await std::move(task);
        // A task without a result has nothing to keep, so true marks completion; after a failure
        // the optional stays empty, not false.
        out.value = true;
    } catch (...) {
        out.error = std::current_exception();
    }
    co_return out;
}
} // namespace awaited_detail

template <class T> Awaited<T> awaitResult(QCoro::Task<T> task) { return QCoro::waitFor(awaited_detail::wrap(std::move(task))); }
inline Awaited<bool> awaitVoid(QCoro::Task<> task) { return QCoro::waitFor(awaited_detail::wrapVoid(std::move(task))); }
