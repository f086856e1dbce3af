#pragma once
// Runs a function on the shared thread pool; `co_await onWorker(...)` gives its
// result (or rethrows its failure) back on the calling thread's loop, so heavy
// work (decoding, file reads and writes) never holds a frame. A plain function,
// not a coroutine: the callable must never be a coroutine parameter (GCC 12
// destroys such a lambda parameter twice). A pool of its own keeps work that
// holds per-thread state on threads that live on.
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <type_traits>
#include <utility>

// A pool of one thread that lives as long as the program: what is queued on it
// runs in order, and per-thread state (a reader's caches) is built once.
inline QThreadPool *newLastingThread()
{
    auto *pool = new QThreadPool;
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    return pool;
}

template <class F> QFuture<std::invoke_result_t<F>> onWorker(F fn, QThreadPool *pool = QThreadPool::globalInstance())
{
    using T = std::invoke_result_t<F>;
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    pool->start([promise, fn = std::move(fn)]() mutable {
        try {
            if constexpr (std::is_void_v<T>)
                fn();
            else
                promise->addResult(fn());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}
