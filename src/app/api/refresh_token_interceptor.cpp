/*
 * Decides what happens to a request that failed with 401: repeat it with the token now stored,
 * renew the token and repeat, or let the error go on. onError admits one error at a time through
 * the queue, handle chooses the path, and repeat sends the request through the retry client. A
 * returned response replaces the failure; nullopt passes on the error, which repeat may have
 * overwritten with a newer one.
 */
#include "app/api/refresh_token_interceptor.h"

#include "app/models/errors/backend_errors.h"
#include "app/services/error_reporter.h"
#include "app/services/service_auth.h"
#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/libs/rest/request_exception.h"
#include "support/libs/stack_trace.h"

namespace {
void debugLine(const QString &message, const QString &error = QString())
{
    if (Logger *logger = currentLogger())
        logger->log(LogLevel::debug, message, error);
}

// Only a bool true counts: a flag holding 1 or the text "true" reads as not set.
bool flagSet(const RequestOptions &o, const char *flag)
{
    const QVariant v = o.extra.value(QString::fromLatin1(flag));
    return v.isValid() && v.typeId() == QMetaType::Bool && v.toBool();
}

std::optional<QString> currentToken()
{
    const auto &auth = service<ServiceAuth>().authData();
    if (!auth || auth->accessToken.isEmpty())
        return std::nullopt;
    return auth->accessToken;
}

QString bearer(const QString &token) { return QStringLiteral("Bearer ") + token; }
} // namespace

QCoro::Task<std::optional<HttpResponse>> RefreshTokenInterceptor::onError(HttpClientError &error)
{
    co_await _queue.acquire();
    std::optional<HttpResponse> resolved;
    std::exception_ptr escaped;
    try {
        resolved = co_await handle(error);
    } catch (...) {
        // Held until the queue is released, since skipping the release would block every later
        // error waiting in acquire.
        escaped = std::current_exception();
    }
    _queue.release();
    if (escaped)
        std::rethrow_exception(escaped);
    co_return resolved;
}

// Only an HttpClientError is absorbed here; any other exception leaves through handle and is
// rethrown by onError after the queue is released.
QCoro::Task<std::optional<HttpResponse>> RefreshTokenInterceptor::repeat(RequestOptions options, HttpClientError &error)
{
    try {
        co_return co_await _retryClient->fetch(std::move(options));
    } catch (const HttpClientError &failure) {
        error = failure; // the repeat's failure goes on in place of the first one
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<HttpResponse>> RefreshTokenInterceptor::handle(HttpClientError &error)
{
    // A copy, so header changes for the repeat leave the original error's request as it was.
    RequestOptions options = error.requestOptions();
    if (flagSet(options, "public") || flagSet(options, "ignoreTokenError"))
        co_return std::nullopt;
    if (!error.hasResponse() || error.response()->statusCode != 401)
        co_return std::nullopt;
    const QString uri = options.uri().toString();
    debugLine(QStringLiteral("[RefreshTokenInterceptor] on error ") + uri);

    const std::optional<QString> token = currentToken();
    if (!token)
        co_return std::nullopt;
    const std::optional<QString> sent = headerValue(options.headers, QStringLiteral("Authorization"));
    // Example: two requests sent with token A both get 401. The first renews to B; the second then
    // finds "Bearer A" against "Bearer B" and repeats with B without renewing. A request sent
    // without the header also counts as different.
    if (sent != bearer(*token)) {
        debugLine(QStringLiteral("[RefreshTokenInterceptor] Repeat request on error, because token changed ") + uri);
        setHeader(options.headers, QStringLiteral("Authorization"), bearer(*token));
        co_return co_await repeat(std::move(options), error);
    }

    debugLine(QStringLiteral("[RefreshTokenInterceptor] Try refresh token on error ") + uri);
    std::exception_ptr fetchFailure;
    std::optional<AuthData> renewed;
    try {
        renewed = co_await service<ServiceAuth>().getNewToken(false);
    } catch (...) {
        // Kept for later because the fallbacks below use co_await, which C++ does not allow inside
        // a catch handler.
        fetchFailure = std::current_exception();
    }
    if (renewed) {
        setHeader(options.headers, QStringLiteral("Authorization"), bearer(renewed->accessToken));
        debugLine(QStringLiteral("[RefreshTokenInterceptor] Repeat request after refresh token ") + uri);
        co_return co_await repeat(std::move(options), error);
    }

    debugLine(QStringLiteral("[RefreshTokenInterceptor] Failed refresh token"), error.toString());
    const std::optional<QString> now = currentToken();
    // The token is read again because it may have changed while the renewal was awaited. sent has
    // a value here: a missing header already took the earlier repeat.
    if (!now || bearer(*now) != sent.value_or(QString())) {
        // Renewed meanwhile by someone else (or removed): try once with what is current.
        if (now) {
            debugLine(QStringLiteral("[RefreshTokenInterceptor] Repeat request on error after failed refresh, because token changed ") + uri);
            setHeader(options.headers, QStringLiteral("Authorization"), bearer(*now));
            co_return co_await repeat(std::move(options), error);
        }
        if (sent) {
            debugLine(QStringLiteral("[RefreshTokenInterceptor] Repeat request on error after failed refresh, because token changed ") + uri);
            // The token is gone, so the request is tried once without the header.
            removeHeader(options.headers, QStringLiteral("Authorization"));
            co_return co_await repeat(std::move(options), error);
        }
    }

    debugLine(QStringLiteral("[RefreshTokenInterceptor] Failed refresh token ") + uri);
    const AnyError failure = AnyError::of(fetchFailure);
    const auto *httpFailure = failure.as<HttpClientError>();
    // When the renewal itself got no response, the original 401 is reported; otherwise the
    // renewal's own failure is.
    if (httpFailure && !httpFailure->hasResponse())
        _reporter.onError(error);
    else
        service<ErrorReporter>().captureException(failure, capturedStackLines());
    if (const auto *api = failure.as<RequestException>()) {
        const int status = api->statusCode();
        // These statuses drop the stored login, so later 401s find no token and skip renewal.
        // Other failures, such as a 500, keep it for another try.
        if (status == 401 || status == 404 || status == 422)
            service<ServiceAuth>().setAuthData(std::nullopt);
    }
    co_return std::nullopt;
}
