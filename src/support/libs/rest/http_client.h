#pragma once
// A small HTTP client over QNetworkAccessManager that runs an interceptor
// chain around every request: request interceptors in order before sending,
// response interceptors in order on a success (status 200..299), error
// interceptors in order on a failure. TLS certificates are always verified.
#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "support/libs/json_decode.h"
#include "support/libs/traced_error.h"

using HttpHeaders = std::vector<std::pair<QString, QString>>;

// Header lookup ignores the case of names, as HTTP does.
std::optional<QString> headerValue(const HttpHeaders &headers, const QString &name);
void setHeader(HttpHeaders &headers, const QString &name, const QString &value);
void removeHeader(HttpHeaders &headers, const QString &name);

struct HttpTimeouts {
    std::chrono::milliseconds connect{30000};
    std::chrono::milliseconds send{30000};
    std::chrono::milliseconds receive{30000};
};

// A value put into a request path as exactly one segment: "/", "?", "#", "%"
// and ".." in a typed code or a stored id cannot reach another path or add a query.
QString urlPathSegment(const QString &value);

struct RequestOptions {
    QString method = QStringLiteral("GET");
    QString baseUrl;
    QString path;
    // A parameter whose value is none is dropped.
    std::vector<std::pair<QString, std::optional<QString>>> queryParameters;
    HttpHeaders headers;
    // The body: null for none; an object sent as JSON (or as form fields when
    // formEncoded); a string sent as text.
    Json data;
    // Bytes sent as they are, in place of data: a large body is shared, never copied.
    QByteArray rawBody;
    bool formEncoded = false;
    // Flags that travel with the request without being sent ("not_auth", "public", ...).
    QVariantMap extra;
    HttpTimeouts timeouts;

    QUrl uri() const;
    QByteArray bodyBytes() const;
};

struct HttpResponse {
    int statusCode = 0;
    HttpHeaders headers;
    QByteArray body;
    // JSON when the answer says so and parses; otherwise its text; null when empty.
    Json data;
    RequestOptions requestOptions;

    std::optional<QString> header(const QString &name) const { return headerValue(headers, name); }
};

enum class HttpErrorType { connectionTimeout, sendTimeout, receiveTimeout, badCertificate, badResponse, cancel, connectionError, unknown };
QString httpErrorTypeName(HttpErrorType type);

// A failure of the HTTP client: with a response (a status outside 200..299)
// or without one (connection, time-out, TLS, cancel).
class HttpClientError : public std::exception, public StackTraced {
public:
    HttpClientError(HttpErrorType type, RequestOptions options, std::optional<HttpResponse> response, QString message,
                    QString error = QString(), const std::source_location &where = std::source_location::current());

    HttpErrorType type() const { return _type; }
    const RequestOptions &requestOptions() const { return _options; }
    RequestOptions &requestOptions() { return _options; }
    const std::optional<HttpResponse> &response() const { return _response; }
    bool hasResponse() const { return _response.has_value(); }
    QString message() const { return _message; }
    // The underlying error's text, when there is one.
    QString error() const { return _error; }
    QString stackTrace() const override { return _stackTrace; }
    QString toString() const;
    const char *what() const noexcept override { return _what.c_str(); }

private:
    HttpErrorType _type;
    RequestOptions _options;
    std::optional<HttpResponse> _response;
    QString _message;
    QString _error;
    QString _stackTrace;
    std::string _what;
};

class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;
    virtual QString name() const = 0;
    // May change the options; throwing HttpClientError rejects the request.
    virtual QCoro::Task<> onRequest(RequestOptions &options);
    virtual QCoro::Task<> onResponse(HttpResponse &response);
    // A returned response resolves the failed call as a success and ends the
    // error chain; otherwise the error (possibly replaced) goes on.
    virtual QCoro::Task<std::optional<HttpResponse>> onError(HttpClientError &error);
};

class HttpClient : public QObject {
    // No signals: a QObject only to parent replies and timers.
public:
    explicit HttpClient(QString baseUrl = QString(), HttpTimeouts timeouts = {}, QObject *parent = nullptr);

    QString baseUrl() const { return _baseUrl; }
    const HttpTimeouts &timeouts() const { return _timeouts; }
    std::vector<std::shared_ptr<HttpInterceptor>> &interceptors() { return _interceptors; }
    QStringList interceptorNames() const;

    // Runs the whole chain; fails with HttpClientError.
    QCoro::Task<HttpResponse> fetch(RequestOptions options);
    // A request on this client's base URL and time-outs.
    RequestOptions options(const QString &method, const QString &path, Json data = nullptr) const;

private:
    QCoro::Task<HttpResponse> transmit(RequestOptions options);

    QString _baseUrl;
    HttpTimeouts _timeouts;
    std::vector<std::shared_ptr<HttpInterceptor>> _interceptors;
    QNetworkAccessManager _manager;
};
