/*
 * Sends HTTP requests over Qt's network manager as coroutines and passes them through a chain of
 * interceptors. fetch() completes the options, runs the request hooks, lets transmit() do the
 * exchange and then runs the response hooks. transmit() turns timeouts, connection failures and
 * statuses outside 200 to 299 into HttpClientError; fetch() offers that error to the error hooks,
 * and throws it if none of them answers with a response. Hooks run one at a time in the order they
 * were added and share the same options, response or error object.
 */
#include "support/libs/rest/http_client.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>
#include <qcoro/qcorosignal.h>

#include "support/async/later_owner.h"
#include "support/libs/json_parse.h"
#include "support/libs/logger/logger.h"

std::optional<QString> headerValue(const HttpHeaders &headers, const QString &name)
{
    // Header names are compared without regard to case, and the first match wins.
    for (const auto &[n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return std::nullopt;
}

void setHeader(HttpHeaders &headers, const QString &name, const QString &value)
{
    for (auto &[n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            // The entry keeps its place and its original spelling; only the value changes.
            v = value;
            return;
        }
    }
    headers.emplace_back(name, value);
}

void removeHeader(HttpHeaders &headers, const QString &name)
{
    // Unlike setHeader(), this covers repeated entries too.
    std::erase_if(headers, [&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// Slashes are encoded as well, so "a/b" becomes "a%2Fb" and remains one segment.
QString urlPathSegment(const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

QUrl RequestOptions::uri() const
{
    const bool absolute = path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"));
    // Base and path are joined as they are, so one of them has to supply the slash between them.
    // An absolute path ignores the base.
    QUrl url(absolute ? path : baseUrl + path);
    // Starts from the query already in the path, so parameters are added to it: "/a?x=1" with y =
    // 2 gives "/a?x=1&y=2".
    QUrlQuery query(url);
    for (const auto &[key, value] : queryParameters) {
        // A parameter without a value is left out. Encoding first keeps separators inside a value
        // from splitting it: "a&b" is sent as "a%26b".
        if (value)
            query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)), QString::fromLatin1(QUrl::toPercentEncoding(*value)));
    }
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

QByteArray RequestOptions::bodyBytes() const
{
    // Tests for null, not for empty: a raw body that was set to zero bytes still takes precedence
    // over data.
    if (!rawBody.isNull())
        return rawBody;
    if (data.is_null())
        return {};
    // Strings go out as plain text, without the quotes that dump() would add.
    if (data.is_string())
        return QByteArray::fromStdString(data.get<std::string>());
    if (formEncoded && data.is_object()) {
        QByteArrayList fields;
        for (auto it = data.begin(); it != data.end(); ++it) {
            // Values other than strings are written as JSON: {"a": "x y", "n": 5} becomes
            // "a=x%20y&n=5".
            const std::string value = it->is_string() ? it->get<std::string>() : it->dump();
            fields << QUrl::toPercentEncoding(QString::fromStdString(it.key())) + '='
                    + QUrl::toPercentEncoding(QString::fromStdString(value));
        }
        return fields.join('&');
    }
    return QByteArray::fromStdString(data.dump());
}

QString httpErrorTypeName(HttpErrorType type)
{
    switch (type) {
    case HttpErrorType::connectionTimeout: return QStringLiteral("HttpErrorType.connectionTimeout");
    case HttpErrorType::sendTimeout: return QStringLiteral("HttpErrorType.sendTimeout");
    case HttpErrorType::receiveTimeout: return QStringLiteral("HttpErrorType.receiveTimeout");
    case HttpErrorType::badCertificate: return QStringLiteral("HttpErrorType.badCertificate");
    case HttpErrorType::badResponse: return QStringLiteral("HttpErrorType.badResponse");
    case HttpErrorType::cancel: return QStringLiteral("HttpErrorType.cancel");
    case HttpErrorType::connectionError: return QStringLiteral("HttpErrorType.connectionError");
    case HttpErrorType::unknown: return QStringLiteral("HttpErrorType.unknown");
    }
    return QString();
}

HttpClientError::HttpClientError(HttpErrorType type, RequestOptions options, std::optional<HttpResponse> response,
                                 QString message, QString error, const std::source_location &where)
    : _type(type), _options(std::move(options)), _response(std::move(response)), _message(std::move(message)),
      _error(std::move(error))
{
    _stackTrace = stackFrameText(0, where);
    // Built in the body because toString() reads the members, which are filled by then; the
    // parameters have already been moved from.
    _what = toString().toStdString();
}

QString HttpClientError::toString() const
{
    QString text = QStringLiteral("HttpClientError [%1]: %2").arg(httpErrorTypeName(_type), _message);
    if (!_error.isEmpty())
        text += QStringLiteral("\nError: ") + _error;
    return text;
}

QCoro::Task<> HttpInterceptor::onRequest(RequestOptions &) { co_return; }
QCoro::Task<> HttpInterceptor::onResponse(HttpResponse &) { co_return; }
QCoro::Task<std::optional<HttpResponse>> HttpInterceptor::onError(HttpClientError &) { co_return std::nullopt; }

HttpClient::HttpClient(QString baseUrl, HttpTimeouts timeouts, QObject *parent)
    : QObject(parent), _baseUrl(std::move(baseUrl)), _timeouts(timeouts)
{
}

QStringList HttpClient::interceptorNames() const
{
    QStringList names;
    for (const auto &i : _interceptors)
        names << i->name();
    return names;
}

RequestOptions HttpClient::options(const QString &method, const QString &path, Json data) const
{
    RequestOptions o;
    o.method = method;
    o.baseUrl = _baseUrl;
    o.path = path;
    o.data = std::move(data);
    o.timeouts = _timeouts;
    return o;
}

QCoro::Task<HttpResponse> HttpClient::fetch(RequestOptions options)
{
    if (options.baseUrl.isEmpty())
        options.baseUrl = _baseUrl;
    // Set before the hooks run, so that they can see or replace it. A type given by the caller is
    // kept, and a request with only a raw body gets none here.
    if (!options.data.is_null() && !headerValue(options.headers, QStringLiteral("content-type"))) {
        setHeader(options.headers, QStringLiteral("content-type"),
                  options.formEncoded ? QStringLiteral("application/x-www-form-urlencoded")
                                      : (options.data.is_string() ? QStringLiteral("text/plain; charset=utf-8")
                                                                  : QStringLiteral("application/json")));
    }
    // A copy: the chain of this call stays what it was when the call began.
    const auto chain = _interceptors;
    // Outside the try below, so an exception from a request hook goes straight to the caller
    // without reaching the error hooks.
    for (const auto &interceptor : chain)
        co_await interceptor->onRequest(options);

    std::optional<HttpClientError> failure;
    try {
        HttpResponse response = co_await transmit(options);
        // An HttpClientError thrown by a response hook is caught below and goes through the error
        // hooks like a failed exchange; other exceptions leave directly.
        for (const auto &interceptor : chain)
            co_await interceptor->onResponse(response);
        co_return response;
    } catch (const HttpClientError &e) {
        // Copied out because co_await is not allowed inside a catch block, and the error hooks
        // have to be awaited.
        failure.emplace(e);
    }
    for (const auto &interceptor : chain) {
        // The error is passed by reference, so changes made by one hook are seen by the next and
        // by the final throw.
        std::optional<HttpResponse> resolved = co_await interceptor->onError(*failure);
        // The first response supplied ends the chain: later error hooks are not asked, and the
        // response hooks do not run on it.
        if (resolved)
            co_return std::move(*resolved);
    }
    throw *failure;
}

namespace {
Json decodeData(const QByteArray &body, const std::optional<QString> &contentType)
{
    if (body.isEmpty())
        return nullptr;
    if (contentType && contentType->contains(QLatin1String("json"), Qt::CaseInsensitive)) {
        // A body that is labelled JSON but does not parse falls through and is returned as text.
        if (std::optional<Json> parsed = tryParseJson(std::string_view(body.constData(), size_t(body.size()))))
            return std::move(*parsed);
    }
    return QString::fromUtf8(body).toStdString();
}

HttpErrorType errorType(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError: return HttpErrorType::badCertificate;
    case QNetworkReply::OperationCanceledError: return HttpErrorType::cancel;
    case QNetworkReply::TimeoutError: return HttpErrorType::connectionTimeout;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownNetworkError: return HttpErrorType::connectionError;
    default: return HttpErrorType::unknown;
    }
}
} // namespace

QCoro::Task<HttpResponse> HttpClient::transmit(RequestOptions options)
{
    QNetworkRequest request(options.uri());
    for (const auto &[name, value] : options.headers)
        request.setRawHeader(name.toUtf8(), value.toUtf8());
    // "no_redirect": a redirect is answered to the caller instead of followed.
    if (options.extra.value(QStringLiteral("no_redirect")).toBool())
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const QByteArray body = options.bodyBytes();
    // Only a GET without a body takes the plain call; a GET that has one needs sendCustomRequest()
    // to carry it.
    QNetworkReply *reply = body.isEmpty() && options.method == QLatin1String("GET")
        ? _manager.get(request)
        : _manager.sendCustomRequest(request, options.method.toLatin1(), body);
    LaterOwner<QNetworkReply> owner(reply);

    // Phases: connecting (until bytes go out), sending (until the request is
    // out), receiving (restarted by every byte that arrives).
    enum class Phase { connecting, sending, receiving };
    Phase phase = Phase::connecting;
    std::optional<HttpErrorType> timedOut;
    QTimer timer;
    timer.setSingleShot(true);
    // timedOut has to be set before abort(), because abort() makes the reply finish and the code
    // after the wait reads it.
    QObject::connect(&timer, &QTimer::timeout, reply, [&] {
        timedOut = phase == Phase::connecting ? HttpErrorType::connectionTimeout
            : phase == Phase::sending         ? HttpErrorType::sendTimeout
                                              : HttpErrorType::receiveTimeout;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, &timer, [&](qint64 sent, qint64) {
        // Late upload progress must not pull the phase back from receiving to sending.
        if (sent > 0 && phase != Phase::receiving) {
            phase = Phase::sending;
            timer.start(options.timeouts.send);
        }
    });
    // A request without a body may report no upload progress; this signal moves it from connecting
    // straight to receiving.
    QObject::connect(reply, &QNetworkReply::requestSent, &timer, [&] {
        phase = Phase::receiving;
        timer.start(options.timeouts.receive);
    });
    auto receiving = [&] {
        phase = Phase::receiving;
        // Each restart makes this a limit on silence, not on the whole download: with a limit of
        // 10 s, an answer that takes 30 s passes if data arrives every 5 s.
        timer.start(options.timeouts.receive);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &timer, receiving);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &timer, receiving);
    timer.start(options.timeouts.connect);

    // finished is emitted once, so waiting on a reply that is already done would never end.
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    timer.stop();
    // Stops further reply signals from starting the timer again.
    QObject::disconnect(reply, nullptr, &timer, nullptr);

    // Checked before status and error. An aborted reply reports a cancelled operation, which
    // errorType() would map to cancel, and it may already hold a status with only part of the
    // body.
    if (timedOut) {
        const auto limit = *timedOut == HttpErrorType::connectionTimeout ? options.timeouts.connect
            : *timedOut == HttpErrorType::sendTimeout                    ? options.timeouts.send
                                                                         : options.timeouts.receive;
        throw HttpClientError(*timedOut, options, std::nullopt,
                              QStringLiteral("The request took longer than %1 ms and was aborted.").arg(limit.count()));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means that no HTTP answer arrived, so the type comes from Qt's error. A 404 does
    // have a status and goes on to the range check below.
    if (!status.isValid()) {
        throw HttpClientError(errorType(reply->error()), options, std::nullopt,
                              QStringLiteral("The connection errored: %1").arg(reply->errorString()), reply->errorString());
    }
    HttpResponse response;
    response.statusCode = status.toInt();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        response.headers.emplace_back(QString::fromUtf8(name), QString::fromUtf8(value));
    response.body = reply->readAll();
    response.data = decodeData(response.body, response.header(QStringLiteral("content-type")));
    // The response hooks get only the response, so the request travels inside it.
    response.requestOptions = options;
    if (response.statusCode < 200 || response.statusCode > 299) {
        // Read before the call, since response is moved in the same argument list.
        const int code = response.statusCode;
        // The error carries the full response. With "no_redirect" a 302 also ends here, so the
        // caller reads its headers from the error.
        throw HttpClientError(HttpErrorType::badResponse, options, std::move(response),
                              QStringLiteral("The request returned an invalid status code of %1.").arg(code));
    }
    co_return response;
}
