#pragma once
// A result that is produced later by whoever holds the completer and that any
// number of coroutines may await. Completion resumes the waiters from the
// event loop, not from inside complete(), so the completing code finishes its
// own step first (the same order a callback-based future gives). Main thread only.
#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>
#include <vector>

namespace asyncdetail {
struct Unit {};
} // namespace asyncdetail

template <class T = void> class AsyncCompleter {
    using Stored = std::conditional_t<std::is_void_v<T>, asyncdetail::Unit, T>;

    struct State {
        bool done = false;
        std::optional<Stored> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    AsyncCompleter() : _state(std::make_shared<State>()) {}

    bool isCompleted() const { return _state->done; }

    template <class U = T>
        requires(!std::is_void_v<U>)
    void complete(U value)
    {
        if (_state->done)
            return;
        _state->value.emplace(std::move(value));
        finish();
    }

    template <class U = T>
        requires std::is_void_v<U>
    void complete()
    {
        if (_state->done)
            return;
        _state->value.emplace();
        finish();
    }

    void completeError(std::exception_ptr error)
    {
        if (_state->done)
            return;
        _state->error = std::move(error);
        finish();
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
        T await_resume() const
        {
            if (state->error)
                std::rethrow_exception(state->error);
            if constexpr (!std::is_void_v<T>)
                return *state->value;
        }
    };

    Awaiter operator co_await() const { return Awaiter{_state}; }

    // A task for callers that want one (the completer itself stays shareable).
    QCoro::Task<T> future() const
    {
        AsyncCompleter self = *this;
        co_return co_await self;
    }

private:
    void finish()
    {
        _state->done = true;
        auto waiters = std::move(_state->waiters);
        _state->waiters.clear();
        if (waiters.empty())
            return;
        auto resumeAll = [waiters, keep = _state]() {
            for (auto h : waiters)
                h.resume();
        };
        if (auto *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, resumeAll, Qt::QueuedConnection);
        else
            resumeAll();
    }

    std::shared_ptr<State> _state;
};
