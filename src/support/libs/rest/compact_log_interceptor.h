#pragma once
// One log line per request, response and failure. Credentials (the bearer
// value, password and token fields) are masked in every line.
#include "support/libs/rest/http_client.h"

// A debug aid: answers of requests whose address contains url are held back
// by ms milliseconds (both process-wide; the debug screen sets them).
struct SlowRequests {
    static QString &url();
    static int &ms();
};

class CompactLogInterceptor : public HttpInterceptor {
public:
    QString name() const override { return QStringLiteral("CompactLogInterceptor"); }
    QCoro::Task<> onRequest(RequestOptions &options) override;
    QCoro::Task<> onResponse(HttpResponse &response) override;
    QCoro::Task<std::optional<HttpResponse>> onError(HttpClientError &error) override;

    // The texts of the lines, shared with anything that prints requests.
    static QString requestHeadersText(const HttpHeaders &headers);
    static QString responseHeadersText(const HttpHeaders &headers);
    static QString requestDataText(const Json &data);
    static QString responseDataText(const Json &data);
};

// Calls the owner's configureRequest on every request (it may add headers).
class RequestConfigureInterceptor : public HttpInterceptor {
public:
    explicit RequestConfigureInterceptor(std::function<void(RequestOptions &)> configure) : _configure(std::move(configure)) {}
    QString name() const override { return QStringLiteral("RequestConfigureInterceptor"); }
    QCoro::Task<> onRequest(RequestOptions &options) override;

private:
    std::function<void(RequestOptions &)> _configure;
};

struct HttpClientBuilder {
    // logType 2 appends the compact log after the request configuration; 1 leaves logging to onCreated.
    static std::shared_ptr<HttpClient> instanceClient(const QString &baseUrl, std::function<void(HttpClient &)> onCreated,
                                                      std::function<void(RequestOptions &)> configureRequest, int logType = 2,
                                                      HttpTimeouts timeouts = {});
};
