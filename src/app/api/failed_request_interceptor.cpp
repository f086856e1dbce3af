/*
 * Turns a failed HTTP call into a report for the ErrorReporter. Without a response the error goes
 * out as a plain exception; with one, onError assembles the exception, request, response and tags
 * into a single event. Bodies take a fixed path: secrets are masked, the result becomes text, and
 * the size policy then keeps or drops it.
 */
#include "app/api/failed_request_interceptor.h"

#include "app/services/error_reporter.h"
#include "support/di/service_registry.h"
#include "support/libs/rest/any_error.h"
#include "support/utils/log_value_text.h"
#include "support/utils/json_secrets.h"

namespace {
const char *const filteredValue = "[Filtered]";

// Cookie is matched by name, in any letter case, in addition to the keys jsonsecrets treats as
// secret.
bool isFilteredHeader(const QString &name)
{
    return jsonsecrets::isSecretKey(name) || name.compare(QLatin1String("cookie"), Qt::CaseInsensitive) == 0;
}

Json safeBody(const Json &body) { return jsonsecrets::masked(body); }
} // namespace

// Needs an error that has a response, because the status code is read from it; onError calls this
// only after that check.
QString FailedRequestInterceptor::failedText(const HttpClientError &error)
{
    const RequestOptions &o = error.requestOptions();
    return QStringLiteral("Failed %1 %2,  status code: %3").arg(o.method, o.uri().toString(), QString::number(error.response()->statusCode));
}

std::optional<QString> FailedRequestInterceptor::bodyText(const Json &body)
{
    // A null body gives no text at all, so the report has no data field rather than the word null.
    if (body.is_null())
        return std::nullopt;
    if (body.is_string())
        return QString::fromStdString(body.get<std::string>());
    if (body.is_object())
        return QString::fromStdString(body.dump());
    return mapText(body);
}

// A text over the limit is dropped whole, not cut: under small, 4000 characters are kept and 4001
// give nullopt. The length is counted in QString's UTF-16 units, not bytes.
std::optional<QString> FailedRequestInterceptor::filtered(const std::optional<QString> &text, MaxBodySize policy)
{
    if (!text)
        return std::nullopt;
    switch (policy) {
    case MaxBodySize::never: return std::nullopt;
    case MaxBodySize::small: return text->size() <= 4000 ? text : std::nullopt;
    case MaxBodySize::medium: return text->size() <= 10000 ? text : std::nullopt;
    case MaxBodySize::always: return text;
    }
    return std::nullopt;
}

void FailedRequestInterceptor::onError(const HttpClientError &error) const
{
    // No performance tracing runs in this program, so there is no span to attach the error to.
    auto &reporter = service<ErrorReporter>();
    if (!error.hasResponse()) {
        AnyError e = AnyError::of(std::make_exception_ptr(error));
        e.stackTrace.clear(); // reported without a stack trace
        reporter.captureException(e);
        return;
    }
    const RequestOptions &o = error.requestOptions();
    const HttpResponse &r = *error.response();

    ReportException exception;
    exception.type = QStringLiteral("HttpClientError");
    exception.value = failedText(error);
    exception.mechanismType = ErrorReporter::httpMechanism;
    exception.mechanismDescription = error.toString();
    exception.stackTrace = error.stackTrace();

    // The query is taken off the address and reported in its own field, so url holds the address
    // without it.
    QUrl url = o.uri();
    const QString query = url.query(QUrl::FullyEncoded);
    url.setQuery(QString());
    Json request{{"url", url.toString().toStdString()}};
    if (!query.isEmpty())
        request["query_string"] = query.toStdString();
    request["method"] = o.method.toStdString();
    Json headers = Json::object();
    for (const auto &[name, value] : o.headers) {
        headers[name.toStdString()] = isFilteredHeader(name) ? std::string(filteredValue) : value.toStdString();
        // A cookie header also fills the separate cookies field, with the placeholder instead of
        // the value.
        if (name.compare(QLatin1String("cookie"), Qt::CaseInsensitive) == 0)
            request["cookies"] = filteredValue;
    }
    request["headers"] = headers;
    // Masking comes before the size check, so the limit applies to the masked text, which can
    // differ in length from the body sent.
    if (const auto data = filtered(bodyText(safeBody(o.data)), _requestBodies))
        request["data"] = data->toStdString();

    Json response{{"status_code", r.statusCode}};
    if (const auto data = filtered(bodyText(safeBody(r.data)), _responseBodies))
        response["data"] = data->toStdString();
    if (const auto length = r.header(QStringLiteral("content-length"))) {
        bool ok = false;
        // A content-length that is not a whole number leaves body_size out: " 512 " gives 512,
        // "abc" gives no field.
        const qlonglong size = length->trimmed().toLongLong(&ok);
        if (ok)
            response["body_size"] = size;
    }

    ReportEvent event;
    event.exceptions.push_back(std::move(exception));
    event.request = std::move(request);
    event.responseContext = std::move(response);
    event.transaction = o.uri().path();
    if (r.data.is_object()) {
        if (auto it = r.data.find("detail"); it != r.data.end())
            event.tags.emplace_back(QStringLiteral("error_message"), it->is_string() ? QString::fromStdString(it->get<std::string>()) : mapText(*it));
        // A string under "code" wins; a missing or non-string one falls through to "error_code".
        // For example, {"code": 7, "error_code": "expired"} is tagged "expired".
        if (auto it = r.data.find("code"); it != r.data.end() && it->is_string())
            event.tags.emplace_back(QStringLiteral("error_code"), QString::fromStdString(it->get<std::string>()));
        else if (auto it2 = r.data.find("error_code"); it2 != r.data.end() && it2->is_string())
            event.tags.emplace_back(QStringLiteral("error_code"), QString::fromStdString(it2->get<std::string>()));
    }
    event.tags.emplace_back(QStringLiteral("status_code"), QString::number(r.statusCode));
    reporter.captureEvent(std::move(event));
}
