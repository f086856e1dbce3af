/*
 * Wraps one coroutine call so that its failures are reported and, by default, shown as alerts.
 * create builds the runner and installs default handlers; the catch overrides report a failure
 * first and then pass it to RequestBase. The default handlers store a debug text and call
 * errorDisplay, whose handler puts both texts into an alert. throwRequestFailure turns the details
 * of a finished run back into an exception.
 */
#pragma once
// The application's request runner: default error texts and alerts, the
// logout on an expired login (HTTP 401 while a token is stored) and error
// reporting on top of RequestBase.
#include <memory>

#include "app/api/failed_request_interceptor.h"
#include "app/api/request_exception_mapper.h"
#include "app/api/request_texts.h"
#include "app/models/errors/backend_errors.h"
#include "app/services/dialog_navigator.h"
#include "app/services/error_reporter.h"
#include "app/services/service_auth.h"
#include "support/libs/rest/request_base.h"

template <class T> class Request : public RequestBase<T> {
    using Base = RequestBase<T>;

public:
    using Details = typename Base::Details;

    // Two steps are needed because shared_from_this works only once a shared_ptr owns the object,
    // which is not yet so in the constructor. With isShowDefaultErrors false, no handlers or
    // alerts are installed, but reporting and the 401 logout remain.
    static std::shared_ptr<Request> create(QCoro::Task<T> future, bool isAutoCatchTokenError = true, bool isShowDefaultErrors = true)
    {
        auto request = std::make_shared<Request>(std::move(future), isAutoCatchTokenError, isShowDefaultErrors);
        request->installDefaults();
        return request;
    }

    // Use create(): the defaults need the shared runner.
    Request(QCoro::Task<T> future, bool isAutoCatchTokenError, bool isShowDefaultErrors)
        : Base(std::move(future), std::make_shared<RequestExceptionMapper>()), _isAutoCatchTokenError(isAutoCatchTokenError),
          _isShowDefaultErrors(isShowDefaultErrors), _connectionErrorText(RequestTexts::errorConnection()),
          _fallbackErrorText(RequestTexts::errorUnknown()), _failedRequestReporter(MaxBodySize::small, MaxBodySize::small)
    {
    }

    bool isAutoCatchTokenError() const { return _isAutoCatchTokenError; }
    bool isShowDefaultErrors() const { return _isShowDefaultErrors; }
    QString debugMessage() const { return _debugMessage; }

protected:
    Details catchErrorNetwork(const AnyError &error) override
    {
        service<ErrorReporter>().captureException(error);
        return Base::catchErrorNetwork(error);
    }

    Details catchInternalError(const AnyError &error, const QString &stackTrace) override
    {
        service<ErrorReporter>().captureException(error, stackTrace);
        return Base::catchInternalError(error, stackTrace);
    }

    Details catchErrorApiHttpException(const HttpClientError &error) override
    {
        _failedRequestReporter.onError(error);
        // The logout needs all three: the option on, status 401 and a stored token. A 401 from a
        // login attempt with no token stored is therefore handled as an ordinary API error.
        if (_isAutoCatchTokenError && error.response()->statusCode == 401 && service<ServiceAuth>().isContainsToken()) {
            // Progress is hidden and the message handed over before clearApp resets the
            // application.
            this->hideProgress();
            this->errorDisplay(RequestTexts::authErrorTitle());
            service<ServiceAuth>().clearApp();
        }
        // Reached after a logout too, so the caller still gets the error details.
        return Base::catchErrorApiHttpException(error);
    }

private:
    void installDefaults()
    {
        if (!_isShowDefaultErrors)
            return;
        // The handlers are stored in the request itself, so a shared_ptr captured in them would
        // form a cycle and the request would never be freed.
        std::weak_ptr<Request> weak = std::static_pointer_cast<Request>(this->shared_from_this());
        this->onErrorNetworkDefault([weak](const AnyError &error) {
            if (auto self = weak.lock()) {
                // Set before errorDisplay, because the display handler copies it into the alert.
                self->_debugMessage = error.text;
                self->errorDisplay(self->_connectionErrorText);
            }
        });
        this->onErrorApiDefault([weak](const RequestException &error) {
            if (auto self = weak.lock()) {
                self->_debugMessage = error.toString();
                // This text was picked by RequestExceptionMapper from the response body, or is its
                // fallback.
                self->errorDisplay(error.displayText());
            }
        });
        this->onErrorUnhandledDefault([weak](const AnyError &error) {
            if (auto self = weak.lock()) {
                self->_debugMessage = error.text;
                self->errorDisplay(self->_fallbackErrorText);
            }
        });
        this->setErrorDisplay([weak](const std::optional<QString> &text) {
            auto self = weak.lock();
            DialogNavigator *navigator = dialogNavigator();
            // Without a text, a navigator or a current view there is nowhere to show an alert, so
            // the error is dropped from display only; its report was made earlier.
            if (!self || !text || !navigator || !navigator->hasCurrentView())
                return;
            AlertRequest alert;
            alert.title = *text;
            alert.isError = true;
            alert.debugMessage = self->_debugMessage;
            try {
                // The alert is not awaited, so error handling goes on while it is open. swallowed
                // absorbs failures while the alert runs; the surrounding try covers an exception
                // thrown when starting it.
                runDetached(swallowed(navigator->showAlert(std::move(alert))), QStringLiteral("Request.errorDisplay"));
            } catch (...) {
            }
        });
    }

    static QCoro::Task<> swallowed(QCoro::Task<QVariant> task)
    {
        try {
            co_await std::move(task);
        } catch (...) {
        }
    }

    bool _isAutoCatchTokenError;
    bool _isShowDefaultErrors;
    // Both texts are looked up once, at construction, and stay the same for the life of the
    // request.
    QString _connectionErrorText;
    QString _fallbackErrorText;
    FailedRequestInterceptor _failedRequestReporter;
    QString _debugMessage;
};

// The failure a caller that waits for a run sees, in this order of
// preference: the API error, the network error, the internal error; a
// cancelled run ends with RequestCancelledError; otherwise ApiUnknownError.
template <class T> [[noreturn]] void throwRequestFailure(const ResponseDetails<T> &details, const QString &fallbackMessage)
{
    if (details.apiError)
        throw *details.apiError;
    if (details.networkError)
        details.networkError->rethrow();
    // Tested before the internal error, so a skipped run that also holds one ends as
    // RequestCancelledError.
    if (details.isSkipped())
        throw RequestCancelledError();
    // An internal error for which isValue() holds is not rethrown; it ends as ApiUnknownError with
    // the fallback message.
    if (details.unhandledError && !details.unhandledError->isValue())
        details.unhandledError->rethrow();
    throw ApiUnknownError(fallbackMessage);
}
