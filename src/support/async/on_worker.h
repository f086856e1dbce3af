#pragma once
// Runs a function on the shared thread pool and awaits its result on the
// calling thread's loop, so heavy work (decoding, file reads) never holds a frame.
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <type_traits>

template <class F> auto onWorker(F fn) -> QCoro::Task<std::invoke_result_t<F>>
{
    using T = std::invoke_result_t<F>;
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, fn = std::move(fn)]() mutable {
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
    if constexpr (std::is_void_v<T>) {
        co_await future;
        future.waitForFinished(); // finished already; rethrows a stored exception
    } else {
        co_await future;
        co_return future.result(); // rethrows a stored exception
    }
}
