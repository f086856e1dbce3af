/*
 * Turns one awaited operation into a single details value and a fixed sequence of callbacks.
 * Handlers, the progress option and the error display are set first; then send() starts a separate
 * run that awaits the operation and completes _done, while send() itself waits on that completer.
 * cancel() completes it early, so whichever comes first ends the wait, and _isSkip tells send()
 * which one it was. Derived classes steer the sorting through the catch hooks, whose results reach
 * the handlers like any other outcome.
 */
#pragma once
// The request runner: waits for an already started HTTP operation, sorts its
// outcome into response, API failure, network failure or internal failure,
// calls the handlers registered for that kind, and optionally shows a
// cancelable progress overlay. It never fails towards its caller.
//
// Runners are shared objects (std::make_shared): a run the user cancelled
// keeps its runner alive until the dropped answer arrives.
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "support/async/async_completer.h"
#include "support/async/run_detached.h"
#include "support/di/service_registry.h"
#include "support/libs/configuration_error.h"
#include "support/libs/logger/logger.h"
#include "support/libs/rest/response_details.h"
#include "support/libs/stack_trace.h"
#include "support/tools/tools_flushbar.h"
#include "support/tools/tools_progress_indicator.h"

// One registered error handler. forCode none matches every status code.
template <class E> struct ErrorExecutor {
    std::optional<int> forCode;
    bool isDefault = false;
    std::function<void(const E &)> handler;
};

// Must be owned by a std::shared_ptr before send() or showProgress(), since both call
// shared_from_this(), which throws std::bad_weak_ptr on an unowned object.
template <class T> class RequestBase : public std::enable_shared_from_this<RequestBase<T>> {
public:
    using Details = ResponseDetails<T>;
    using ErrorDisplay = std::function<void(const std::optional<QString> &)>;

    RequestBase(QCoro::Task<T> future, std::shared_ptr<RequestExceptionMapperBase> mapper)
        : _future(std::move(future)), _mapper(std::move(mapper))
    {
        _errorDisplay = [](const std::optional<QString> &text) {
            if (text)
                service<ToolsFlushbar>().showError(*text);
        };
    }
    virtual ~RequestBase() = default;

    void onResponse(std::function<void(const T &)> handler) { _responseHandlers.push_back(std::move(handler)); }
    void onFinish(std::function<void(const Details &)> handler) { _finishHandlers.push_back(std::move(handler)); }
    void onFinishWithError(std::function<void(const Details &)> handler) { _finishWithErrorHandlers.push_back(std::move(handler)); }
    // Several handlers may share a code; they run in the order of registration. A match here keeps
    // the API defaults and the unhandled handlers silent.
    void onErrorApi(std::function<void(const RequestException &)> handler, int code)
    {
        _apiExecutors.push_back({code, false, std::move(handler)});
    }
    void onErrorApiDefault(std::function<void(const RequestException &)> handler)
    {
        _apiExecutors.push_back({std::nullopt, true, std::move(handler)});
    }
    void onErrorNetworkDefault(std::function<void(const AnyError &)> handler)
    {
        _networkExecutors.push_back({std::nullopt, true, std::move(handler)});
    }
    void onErrorUnhandledDefault(std::function<void(const AnyError &)> handler)
    {
        _unhandledExecutors.push_back({std::nullopt, true, std::move(handler)});
    }
    void withProgressDialog()
    {
        _withProgress = true;
        _isCancelable = true;
    }
    void setErrorDisplay(ErrorDisplay display) { _errorDisplay = std::move(display); }

    bool isSkip() const { return _isSkip; }
    bool errorDisplayed() const { return _errorDisplayed; }
    const std::optional<QString> &progressKey() const { return _progressKey; }

    // Runs the request once. A cancelled run completes at the cancel with
    // "Was Skip" and calls no handler; its answer is dropped when it arrives.
    QCoro::Task<Details> send()
    {
        // Keeps the runner alive across the wait, even if the caller lets go of its pointer.
        auto self = this->shared_from_this();
        _isSkip = false;
        _errorDisplayed = false;
        // The new completer must be in place before the overlay appears, because the overlay's
        // cancel callback completes _done.
        _done = AsyncCompleter<Details>();
        if (_withProgress)
            showProgress();
        // The run moves the operation's task away, so it can be awaited only once.
        if (!_started) {
            _started = true;
            QCoro::Task<> running = runExecute(self, _done);
            Q_UNUSED(running); // finishes on its own and completes _done
        }
        Details details = co_await _done;
        // The flag decides, not the value: a cancel that arrives after the answer but before this
        // line still yields the skip. cancel() has already hidden the overlay.
        if (_isSkip)
            co_return Details::unhandled(AnyError::value(wasSkipText));
        hideProgress();
        _notifyCallbacks(details);
        co_return details;
    }

    void cancel()
    {
        hideProgress();
        // Set before the completer, since completing may resume send() at once, and send() would
        // then take the value for a normal outcome and call the handlers.
        _isSkip = true;
        _done.complete(Details::unhandled(AnyError::value(wasSkipText)));
    }

protected:
    virtual Details catchErrorNetwork(const AnyError &error) { return Details::network(error); }

    virtual Details catchErrorApiHttpException(const HttpClientError &error)
    {
        // Needs an error that carries a response; _execute() checks hasResponse() before it calls
        // this. A mapper that throws turns the outcome into an internal error.
        return Details::api(_mapper->instanceException(*error.response()));
    }

    virtual Details catchInternalError(const AnyError &error, const QString &stackTrace)
    {
        Q_UNUSED(stackTrace);
        if (error.hasStackTrace()) {
            // Naming the frames reads the debug information: never on the main loop. The line follows when done.
            const QString head = QStringLiteral("\n\nException[\n%1\n]\n").arg(error.text);
            // The logger is looked up inside the callback, which may run much later; only head is
            // copied in, so the runner need not live that long.
            symbolizeOffThread(error.stackTrace, [head](const QString &trace) {
                if (Logger *logger = currentLogger())
                    logger->error(QStringLiteral("RequestBase catchInternalError"), head + trace + QStringLiteral("\n\n"));
            });
        } else if (Logger *logger = currentLogger()) {
            logger->error(QStringLiteral("RequestBase catchInternalError"),
                          QStringLiteral("\n\nException[%1][\n%2\n]").arg(error.typeName, error.text));
        }
        return Details::unhandled(error);
    }

    void showProgress()
    {
        hideProgress();
        if (!_withProgress)
            return;
        // The overlay gets only a weak pointer: a strong one would keep the runner alive for as
        // long as the overlay keeps the callback.
        std::weak_ptr<RequestBase> weak = this->shared_from_this();
        _progressKey = service<ToolsProgressIndicator>().show(_isCancelable, [weak] {
            if (auto self = weak.lock())
                self->cancel();
        });
    }

    void hideProgress()
    {
        if (!_progressKey)
            return;
        const QString key = *_progressKey;
        // Forgotten before the hide starts, so a second call finds no key and does not hide twice.
        _progressKey.reset();
        runDetached(service<ToolsProgressIndicator>().hide(key), QStringLiteral("RequestBase.hideProgress"));
    }

    void errorDisplay(const std::optional<QString> &text)
    {
        if (text)
            _errorDisplayed = true;
        if (_errorDisplay)
            _errorDisplay(text);
    }

private:
    // Static and given its own shared pointer, so the coroutine owns the runner until the answer
    // arrives, even when send() has long returned after a cancel.
    static QCoro::Task<> runExecute(std::shared_ptr<RequestBase> self, AsyncCompleter<Details> done)
    {
        Details details = co_await self->_execute();
        done.complete(std::move(details));
    }

    QCoro::Task<Details> _execute()
    {
        std::exception_ptr failure;
        std::optional<T> value;
        // Only the await is guarded here, so that a throw while the result is built below is
        // sorted as an internal error and not as a failure of the request.
        try {
            value.emplace(co_await std::move(_future));
        } catch (...) {
            failure = std::current_exception();
        }
        Details out;
        if (!failure) {
            try {
                out = Details::success(std::move(*value));
            } catch (...) {
                const AnyError error = AnyError::current();
                out = catchInternalError(error, error.hasStackTrace() ? error.stackTrace : capturedStackLines());
            }
            co_return out;
        }
        // Rethrown to sort by type. A response with status 500 becomes an API failure through the
        // mapper, a connection time-out without a response becomes a network failure, and an
        // exception of a type not listed counts as network too. The outer try catches what the
        // hooks or the mapper throw.
        try {
            try {
                std::rethrow_exception(failure);
            } catch (const Details &details) {
                out = details;
            } catch (const RequestException &e) {
                out = Details::api(e);
            } catch (const HttpClientError &e) {
                out = e.hasResponse() ? catchErrorApiHttpException(e) : catchErrorNetwork(AnyError::current());
            } catch (const ConfigurationError &) {
                // Not a connection problem: no request could be sent.
                const AnyError error = AnyError::current();
                out = catchInternalError(error, error.stackTrace);
            } catch (...) {
                out = catchErrorNetwork(AnyError::current());
            }
        } catch (...) {
            const AnyError error = AnyError::current();
            out = catchInternalError(error, error.hasStackTrace() ? error.stackTrace : capturedStackLines());
        }
        co_return out;
    }

    // Two passes: the non-default executors, then, only when none matched, the defaults.
    template <class E> static bool offer(const std::vector<ErrorExecutor<E>> &executors, const E &failure, std::optional<int> statusCode)
    {
        const auto copy = executors; // handlers may register more
        // With a handler for 404 and a default, status 404 runs only the first; status 500 matches
        // nothing in the first pass, so the default runs. All matching handlers of a pass run, in
        // the order of registration.
        for (const bool defaults : {false, true}) {
            bool matched = false;
            for (const auto &executor : copy) {
                if (executor.isDefault != defaults)
                    continue;
                if (statusCode && executor.forCode && *executor.forCode != *statusCode)
                    continue;
                // An executor with an empty handler still counts as a match and holds back the
                // fallbacks.
                matched = true;
                if (executor.handler)
                    executor.handler(failure);
            }
            if (matched)
                return true;
        }
        return false;
    }

    void _notifyCallbacks(const Details &details)
    {
        if (details.networkError) {
            if (!offer(_networkExecutors, *details.networkError, std::nullopt))
                offer(_unhandledExecutors, *details.networkError, std::nullopt);
        } else if (details.apiError) {
            const int code = details.apiError->statusCode();
            if (!offer(_apiExecutors, *details.apiError, code)) {
                // The unhandled handlers take an AnyError, so the exception is wrapped, and the
                // status code is set so that they can still read it.
                AnyError wrapped = AnyError::of(std::make_exception_ptr(*details.apiError));
                wrapped.statusCode = code;
                offer(_unhandledExecutors, wrapped, code);
            }
        } else if (details.unhandledError) {
            offer(_unhandledExecutors, *details.unhandledError, std::nullopt);
        } else if (details.response) {
            // A copy, because a handler that registers another one could otherwise invalidate the
            // loop's iterators.
            const auto handlers = _responseHandlers;
            for (const auto &handler : handlers)
                handler(*details.response);
        }
        // The finish handlers come after those of the kind: on an error first the ones for errors,
        // then in either case the general ones.
        if (details.hasError) {
            const auto handlers = _finishWithErrorHandlers;
            for (const auto &handler : handlers)
                handler(details);
        }
        const auto handlers = _finishHandlers;
        for (const auto &handler : handlers)
            handler(details);
    }

    QCoro::Task<T> _future;
    std::shared_ptr<RequestExceptionMapperBase> _mapper;
    bool _isSkip = false;
    std::optional<QString> _progressKey;
    bool _withProgress = false;
    bool _isCancelable = false;
    ErrorDisplay _errorDisplay;
    bool _errorDisplayed = false;
    bool _started = false;
    AsyncCompleter<Details> _done;
    std::vector<std::function<void(const T &)>> _responseHandlers;
    std::vector<std::function<void(const Details &)>> _finishHandlers;
    std::vector<std::function<void(const Details &)>> _finishWithErrorHandlers;
    std::vector<ErrorExecutor<AnyError>> _unhandledExecutors;
    std::vector<ErrorExecutor<RequestException>> _apiExecutors;
    std::vector<ErrorExecutor<AnyError>> _networkExecutors;
};
