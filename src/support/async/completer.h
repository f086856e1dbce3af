#pragma once
// A value that is produced later and awaited by any number of coroutines.
// Waiters are resumed from the event loop, never from inside complete(), so
// completing never runs a waiter's code in the middle of the completer's caller.
#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

template <class T> class Completer {
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<State> s) : _s(std::move(s)) {}
        bool await_ready() const noexcept { return _s->done; }
        void await_suspend(std::coroutine_handle<> h) { _s->waiters.push_back(h); }
        T await_resume() const
        {
            if (_s->error)
                std::rethrow_exception(_s->error);
            return *_s->value;
        }

    private:
        std::shared_ptr<State> _s;
    };

    Completer() : _s(std::make_shared<State>()) {}

    bool isCompleted() const { return _s->done; }
    // co_await completer.future() waits for the value (or rethrows the error).
    Awaiter future() const { return Awaiter(_s); }

    void complete(T value)
    {
        if (_s->done)
            return;
        _s->value = std::move(value);
        finish();
    }
    void completeError(std::exception_ptr error)
    {
        if (_s->done)
            return;
        _s->error = std::move(error);
        finish();
    }

private:
    void finish()
    {
        _s->done = true;
        auto waiters = std::move(_s->waiters);
        _s->waiters.clear();
        for (auto h : waiters)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }

    std::shared_ptr<State> _s;
};

// A completion without a value.
using Signal = Completer<std::monostate>;

// Runs asynchronous sections one at a time, in arrival order.
class AsyncSerialQueue {
public:
    // Waits until every earlier holder released; pair with release().
    Signal::Awaiter acquire()
    {
        Signal turn;
        if (!_busy) {
            _busy = true;
            turn.complete({});
        } else {
            _waiting.push_back(turn);
        }
        return turn.future();
    }
    void release()
    {
        if (_waiting.empty()) {
            _busy = false;
            return;
        }
        Signal next = _waiting.front();
        _waiting.erase(_waiting.begin());
        next.complete({});
    }
    bool isBusy() const { return _busy; }
    size_t waitingCount() const { return _waiting.size(); }

private:
    bool _busy = false;
    std::vector<Signal> _waiting;
};
