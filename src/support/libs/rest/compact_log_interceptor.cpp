/*
 * Renders HTTP traffic as log text with secrets masked, and assembles a client whose interceptor
 * chain does that logging. Requests, responses and failures pass through the chain, and the hooks
 * here print them without changing them. A response can also be held back for a set time, which
 * delays everything after it in the chain and the caller too.
 */
#include "support/libs/rest/compact_log_interceptor.h"

#include <QTimer>
#include <qcoro/qcorotimer.h>

#include "support/libs/logger/logger.h"
#include "support/utils/log_value_text.h"
#include "support/utils/json_secrets.h"

QString &SlowRequests::url()
{
    // Callers read and assign through the returned reference. The empty default leaves the delay
    // off, as does 0 in ms().
    static QString value;
    return value;
}

int &SlowRequests::ms()
{
    static int value = 0;
    return value;
}

namespace {
void tagged(LogLevel level, const QString &message)
{
    if (Logger *logger = currentLogger())
        level == LogLevel::error ? logger->error(QStringLiteral("Request"), message) : logger->info(QStringLiteral("Request"), message);
}

QString shownHeaderValue(const QString &name, const QString &value)
{
    // Cookies are masked whole. The scheme rule below would keep everything up to the first blank,
    // which in "a=1; b=2" is the first cookie.
    if (name.compare(QLatin1String("cookie"), Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("set-cookie"), Qt::CaseInsensitive) == 0)
        return QLatin1String(jsonsecrets::mask());
    if (!jsonsecrets::isSecretKey(name) && !name.endsWith(QLatin1String("-authorization"), Qt::CaseInsensitive))
        return value;
    // "Bearer abc" keeps "Bearer " and masks the rest; a value with no blank, or with one at the
    // very start, is masked entirely.
    const int blank = value.indexOf(QLatin1Char(' '));
    // Keep the scheme ("Bearer") so the line still says what was sent.
    return blank > 0 ? value.left(blank + 1) + QLatin1String(jsonsecrets::mask()) : QLatin1String(jsonsecrets::mask());
}

bool isListOfObjects(const Json &data)
{
    // An empty list does not count as a list of objects, so responseDataText() prints it through
    // mapText().
    if (!data.is_array() || data.empty())
        return false;
    for (const Json &item : data) {
        if (!item.is_object())
            return false;
    }
    return true;
}

QString target(const RequestOptions &o) { return o.method + QLatin1Char(' ') + o.uri().toString(); }
} // namespace

QString CompactLogInterceptor::requestHeadersText(const HttpHeaders &headers)
{
    Json map = Json::object();
    // Names that are spelled the same share one key, so the last value is the one shown.
    for (const auto &[name, value] : headers)
        map[name.toStdString()] = shownHeaderValue(name, value).toStdString();
    return mapText(map);
}

QString CompactLogInterceptor::responseHeadersText(const HttpHeaders &headers)
{
    // Repeated names are joined into one entry, as name: value, value.
    std::vector<std::pair<QString, QStringList>> grouped;
    for (const auto &[name, value] : headers) {
        // Names are matched without regard to case, and the first spelling and position are kept:
        // "Set-Cookie" followed by "set-cookie" gives one entry. Values are masked before they are
        // joined.
        auto it = std::find_if(grouped.begin(), grouped.end(), [&](const auto &g) { return g.first.compare(name, Qt::CaseInsensitive) == 0; });
        if (it == grouped.end())
            grouped.emplace_back(name, QStringList{shownHeaderValue(name, value)});
        else
            it->second << shownHeaderValue(name, value);
    }
    QStringList parts;
    for (const auto &[name, values] : grouped)
        parts << name + QStringLiteral(": ") + values.join(QStringLiteral(", "));
    return parts.join(QStringLiteral("; "));
}

QString CompactLogInterceptor::requestDataText(const Json &data)
{
    if (data.is_object())
        return QString::fromStdString(jsonsecrets::masked(data).dump());
    return mapText(jsonsecrets::masked(data));
}

QString CompactLogInterceptor::responseDataText(const Json &data)
{
    if (data.is_object() || isListOfObjects(data))
        return QString::fromStdString(jsonsecrets::masked(data).dump());
    return mapText(jsonsecrets::masked(data));
}

QCoro::Task<> CompactLogInterceptor::onRequest(RequestOptions &o)
{
    // All three texts go into a single arg() call, so a "%1" inside the data or the address is not
    // filled in by a later one.
    tagged(LogLevel::info, QStringLiteral("=> [%1] headers[%2] data[%3]").arg(target(o), requestHeadersText(o.headers), requestDataText(o.data)));
    co_return;
}

QCoro::Task<> CompactLogInterceptor::onResponse(HttpResponse &r)
{
    const RequestOptions &o = r.requestOptions;
    const QString slowUrl = SlowRequests::url();
    const int slowMs = SlowRequests::ms();
    // Both settings are needed. The comparison ignores case and covers the whole address, query
    // included.
    if (!slowUrl.isEmpty() && slowMs > 0 && o.uri().toString().toLower().contains(slowUrl.toLower())) {
        tagged(LogLevel::error, QStringLiteral("!= [%1] headers[%2] Запрос замедлен!").arg(target(o), responseHeadersText(r.headers)));
        QTimer delay;
        delay.setSingleShot(true);
        // A coarse timer may fire up to 5 % early; the simulated delay is a promise.
        delay.setTimerType(Qt::PreciseTimer);
        delay.start(slowMs);
        // The client awaits this hook before it goes on, so waiting here holds back the answer
        // without blocking the event loop. The ordinary response line is written after the wait.
        co_await delay;
    }
    // One multi-argument arg(): a URI keeps escapes such as %22, which a chained
    // arg() would take for a placeholder.
    tagged(LogLevel::info, QStringLiteral("<= [%1] code[%2] headers[%3] data[%4]")
                               .arg(target(o), QString::number(r.statusCode), responseHeadersText(r.headers), responseDataText(r.data)));
}

QCoro::Task<std::optional<HttpResponse>> CompactLogInterceptor::onError(HttpClientError &error)
{
    const RequestOptions &o = error.requestOptions();
    // Timeouts and connection failures end up here, as they carry no response.
    if (!error.hasResponse()) {
        QString text = error.toString();
        // The error text can contain line breaks, which would split the log line. "\r\n" is
        // replaced first, so that a pair becomes one ", " and leaves no stray "\r".
        text.replace(QStringLiteral("\r\n"), QStringLiteral(", ")).replace(QLatin1Char('\n'), QStringLiteral(", "));
        logE(QStringLiteral("Request <= [%1] headers[%2] Exception [%3] [%4]")
                 .arg(target(o), requestHeadersText(o.headers), httpErrorTypeName(error.type()), text));
    } else {
        const HttpResponse &r = *error.response();
        const QString code = QString::number(r.statusCode);
        logE(QStringLiteral("Request <= [%1] ERROR %2 headers[%3] [%4] code[%5] data[%6]")
                 .arg(target(o), code, requestHeadersText(o.headers), target(r.requestOptions), code, responseDataText(r.data)));
    }
    // An empty result leaves the failure unresolved: the next interceptor sees it, and the caller
    // gets it if none supplies a response.
    co_return std::nullopt;
}

QCoro::Task<> RequestConfigureInterceptor::onRequest(RequestOptions &options)
{
    // Calling an empty std::function would throw, so a client without a configure callback skips
    // it.
    if (_configure)
        _configure(options);
    co_return;
}

std::shared_ptr<HttpClient> HttpClientBuilder::instanceClient(const QString &baseUrl, std::function<void(HttpClient &)> onCreated,
                                                              std::function<void(RequestOptions &)> configureRequest, int logType,
                                                              HttpTimeouts timeouts)
{
    auto client = std::make_shared<HttpClient>(baseUrl, timeouts);
    // The configuration goes in before the log, so that the request line shows the headers it
    // adds.
    client->interceptors().push_back(std::make_shared<RequestConfigureInterceptor>(std::move(configureRequest)));
    if (logType == 2)
        client->interceptors().push_back(std::make_shared<CompactLogInterceptor>());
    // Called last, with the chain above in place, so interceptors that onCreated appends run after
    // these.
    if (onCreated)
        onCreated(*client);
    return client;
}
