/*
 * Turns errors into Sentry events and posts them one at a time in the background. captureEvent
 * builds the event JSON with the breadcrumbs collected so far, and enqueue puts it in a bounded
 * queue that a single pump coroutine empties: it symbolizes raw stacks on a worker, serializes,
 * posts and emits envelopeDone. start has to run first, since without a parsed DSN captureEvent
 * drops the report. Server answers fill _rateLimits, which pump consults before each envelope.
 * Navigation signals and the HTTP interceptor add breadcrumbs along the way.
 */
#include "app/services/error_reporter.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTimer>
#include <QUuid>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include "support/async/on_worker.h"
#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/libs/stack_trace.h"
#include "support/tools/tools_navigator.h"

namespace {
QString isoNow() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// Compact output keeps the JSON on one line, which the newline-separated envelope relies on. The
// replace handler substitutes invalid UTF-8; the default handler would throw and lose the report.
std::string dumpSafe(const Json &json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }
} // namespace

// ---- DSN ----

std::optional<SentryDsn> SentryDsn::parse(const QString &text)
{
    // The user name carries the public key, so a DSN without one is refused just like one without
    // a host.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.userName().isEmpty())
        return std::nullopt;
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return std::nullopt;
    // The last path segment is the project id and the rest is a prefix. For "/sub/42/" the
    // trailing slash goes first, then projectId is "42" and path is "/sub"; for "/42" the prefix
    // is empty. A bare "/" shrinks to nothing and is refused.
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return std::nullopt;
    SentryDsn dsn;
    dsn.projectId = path.mid(slash + 1);
    if (dsn.projectId.isEmpty())
        return std::nullopt;
    dsn.path = path.left(slash);
    dsn.scheme = url.scheme();
    dsn.publicKey = url.userName();
    dsn.secretKey = url.password();
    dsn.host = url.host();
    // Is -1 when the DSN names no port; setPort(-1) in envelopeUrl then leaves the port out again.
    dsn.port = url.port();
    return dsn;
}

QUrl SentryDsn::envelopeUrl() const
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host);
    url.setPort(port);
    // The prefix goes before "/api/": path "/sub" and project "42" give "/sub/api/42/envelope/".
    url.setPath(path + QStringLiteral("/api/") + projectId + QStringLiteral("/envelope/"));
    return url;
}

QString SentryDsn::authHeader(const QString &client) const
{
    QString header = QStringLiteral("Sentry sentry_version=7, sentry_client=%1, sentry_key=%2").arg(client, publicKey);
    if (!secretKey.isEmpty())
        header += QStringLiteral(", sentry_secret=") + secretKey;
    return header;
}

// ---- reporter ----

ErrorReporter::ErrorReporter(QObject *parent) : QObject(parent) {}

// A missing or unreadable DSN only turns reporting off; the application still runs. Options and
// runner are taken by value because the coroutine keeps them across its suspension. A failure of
// appRunner passes on to whoever awaits start.
QCoro::Task<> ErrorReporter::start(ErrorReporterOptions options, std::function<QCoro::Task<>()> appRunner)
{
    _options = std::move(options);
    _dsn.reset();
    if (_options.dsn.trimmed().isEmpty()) {
        logI(QStringLiteral("Отчёты об ошибках выключены: адрес сервера не задан"));
    } else if (auto dsn = SentryDsn::parse(_options.dsn)) {
        _dsn = dsn;
        logI(QStringLiteral("Отчёты об ошибках включены"));
    } else {
        logW(QStringLiteral("Отчёты об ошибках выключены: адрес сервера не разобран"));
    }
    // Done before appRunner, so that screens pushed while the application starts already leave
    // breadcrumbs.
    observeNavigation();
    if (appRunner)
        co_await appRunner();
}

// Keeps _routes as a copy of the navigator's stack, because the signals alone do not give both
// ends of a move. The navigator must be registered before start, otherwise no navigation is
// recorded.
void ErrorReporter::observeNavigation()
{
    if (!registry().isRegistered<ToolsNavigator>())
        return;
    auto navigator = registry().get<ToolsNavigator>();
    _routes = navigator->routeNames();
    if (_routes.isEmpty())
        _routes << QStringLiteral("ScreenHome");
    // Cuts the connections of an earlier start; without this a second start would record each move
    // twice.
    disconnect(navigator.get(), nullptr, this, nullptr);
    // The top is read before the new screen is added: with only ScreenHome on the stack, pushing A
    // gives from ScreenHome, to A.
    connect(navigator.get(), &ToolsNavigator::pushed, this, [this](int, const QString &screen, const QVariantMap &, const QString &) {
        const QString from = _routes.isEmpty() ? QString() : _routes.last();
        _routes << screen;
        addBreadcrumb(QStringLiteral("navigation"), QString(), Json{{"state", "didPush"}, {"from", from.toStdString()}, {"to", screen.toStdString()}},
                      QStringLiteral("navigation"));
    });
    // The mirror of a push: the removed top is "from" and the screen now uncovered is "to". An
    // empty stack gives empty names instead of failing.
    connect(navigator.get(), &ToolsNavigator::popped, this, [this](int) {
        const QString from = _routes.isEmpty() ? QString() : _routes.takeLast();
        const QString to = _routes.isEmpty() ? QString() : _routes.last();
        addBreadcrumb(QStringLiteral("navigation"), QString(), Json{{"state", "didPop"}, {"from", from.toStdString()}, {"to", to.toStdString()}},
                      QStringLiteral("navigation"));
    });
}

// Id128 yields 32 hexadecimal digits without braces or hyphens, the form the event_id field takes.
QString ErrorReporter::newEventId() { return QUuid::createUuid().toString(QUuid::Id128).toLower(); }

// Crumbs are collected even while reporting is off. Empty message and null data are left out of
// the JSON rather than written as blanks.
void ErrorReporter::addBreadcrumb(const QString &category, const QString &message, Json data, const QString &type, const QString &level)
{
    Json crumb{{"timestamp", isoNow().toStdString()}, {"type", type.toStdString()}, {"category", category.toStdString()}, {"level", level.toStdString()}};
    if (!message.isEmpty())
        crumb["message"] = message.toStdString();
    if (!data.is_null())
        crumb["data"] = std::move(data);
    _breadcrumbs.push_back(std::move(crumb));
    // The oldest crumbs go first, so a report shows the latest steps before the error.
    while (int(_breadcrumbs.size()) > _options.maxBreadcrumbs)
        _breadcrumbs.pop_front();
}

// Touches no member state, which lets pump run it on a worker thread.
Json ErrorReporter::framesFromStackTrace(const QString &stackTrace)
{
    // "#3 run (main.cpp:42)" gives function "run", filename "main.cpp" and lineno 42. A line of
    // another shape is kept whole as the function name, minus its "#3 " prefix, so no frame is
    // lost.
    static const QRegularExpression frame(QStringLiteral(R"(^(?:#\d+\s+)?(.+?)\s+\((.+):(\d+)(?::\d+)?\)$)"));
    static const QRegularExpression numbered(QStringLiteral(R"(^#\d+\s+)"));
    Json frames = Json::array();
    const QStringList lines = symbolizedStackTrace(stackTrace).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The text is newest first; the protocol wants the oldest frame first.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (line.isEmpty())
            continue;
        const auto m = frame.match(line);
        if (m.hasMatch())
            frames.push_back(Json{{"function", m.captured(1).toStdString()}, {"filename", m.captured(2).toStdString()}, {"lineno", m.captured(3).toInt()}, {"in_app", true}});
        else
            frames.push_back(Json{{"function", QString(line).remove(numbered).toStdString()}});
    }
    return frames;
}

// The timestamp is the moment of capture; the time of sending is written separately in serialize.
// The level set here is a default that captureEvent overwrites.
Json ErrorReporter::eventBase(const QString &eventId) const
{
    Json event{{"event_id", eventId.toStdString()},
               {"timestamp", isoNow().toStdString()},
               {"platform", "native"},
               {"level", "error"},
               {"logger", "dalvi"}};
    if (!_options.release.isEmpty())
        event["release"] = _options.release.toStdString();
    if (!_options.environment.isEmpty())
        event["environment"] = _options.environment.toStdString();
    event["sdk"] = Json{{"name", "dalvi.error-reporter"}, {"version", "1.0.0"}};
    event["contexts"] = Json{{"os", Json{{"name", QSysInfo::productType().toStdString()}, {"version", QSysInfo::productVersion().toStdString()}}}};
    return event;
}

QString ErrorReporter::captureException(const AnyError &error, const QString &stackTrace)
{
    ReportEvent event;
    ReportException exception;
    exception.type = error.typeName.isEmpty() ? QStringLiteral("Error") : error.typeName;
    exception.value = error.text;
    // The trace carried by the error wins over the one passed in, which serves only as a fallback.
    exception.stackTrace = error.hasStackTrace() ? error.stackTrace : stackTrace;
    event.exceptions.push_back(std::move(exception));
    return captureEvent(std::move(event));
}

// Returns the event id, or an empty string when nothing was queued: no DSN, sampled out, or a full
// queue.
QString ErrorReporter::captureEvent(ReportEvent report)
{
    if (!_dsn)
        return QString();
    // The draw lies in [0, 1): at a rate of 0.25 a draw of 0.2 is sent and 0.25 is dropped, and a
    // rate of 0 drops everything. At 1.0 no number is drawn.
    if (_options.sampleRate < 1.0 && QRandomGenerator::global()->generateDouble() >= _options.sampleRate)
        return QString();
    const QString id = newEventId();
    Json event = eventBase(id);
    // Traces stay as raw text here and are resolved in pump, so capturing an error does not hold
    // up the caller.
    std::vector<std::pair<std::size_t, QString>> rawStacks;
    event["level"] = report.level.toStdString();
    if (!report.message.isEmpty())
        event["message"] = Json{{"formatted", report.message.toStdString()}};
    if (!report.exceptions.empty()) {
        Json values = Json::array();
        for (const ReportException &e : report.exceptions) {
            Json mechanism{{"type", e.mechanismType.toStdString()}, {"handled", e.handled}};
            if (!e.mechanismDescription.isEmpty())
                mechanism["description"] = e.mechanismDescription.toStdString();
            Json value{{"type", e.type.toStdString()}, {"value", e.value.toStdString()}, {"mechanism", mechanism}};
            // values.size() is read before the push, so it is the index this exception is about to
            // get. If only the second of two exceptions has a trace, the entry is (1, trace).
            if (!e.stackTrace.isEmpty())
                rawStacks.emplace_back(values.size(), e.stackTrace);
            values.push_back(std::move(value));
        }
        event["exception"] = Json{{"values", values}};
    }
    if (!report.request.is_null())
        event["request"] = report.request;
    if (!report.responseContext.is_null())
        event["contexts"]["response"] = report.responseContext;
    if (!report.transaction.isEmpty())
        event["transaction"] = report.transaction.toStdString();
    if (!report.tags.empty()) {
        Json tags = Json::object();
        for (const auto &[k, v] : report.tags)
            tags[k.toStdString()] = v.toStdString();
        event["tags"] = tags;
    }
    // The crumbs are copied, not consumed, so a following report carries them again.
    if (!_breadcrumbs.empty()) {
        Json values = Json::array();
        for (const Json &b : _breadcrumbs)
            values.push_back(b);
        event["breadcrumbs"] = Json{{"values", values}};
    }
    return enqueue(Envelope{id, std::move(event), std::move(rawStacks)});
}

QString ErrorReporter::enqueue(Envelope envelope)
{
    const QString id = envelope.eventId;
    // A full queue refuses the new report and keeps the older ones. The envelope being sent has
    // already left the queue and does not count towards maxQueue.
    if (int(_queue.size()) >= _options.maxQueue) {
        logW(QStringLiteral("Очередь отчётов об ошибках заполнена, отчёт отброшен id[%1]").arg(id));
        return QString();
    }
    _queue.push_back(std::move(envelope));
    if (!_pumping) {
        // The task starts at once and runs up to its first suspension inside this call. A
        // rate-limited envelope can therefore emit envelopeDone before captureEvent has returned
        // its id. Dropping the task object does not stop the coroutine.
        QCoro::Task<> running = pump();
        Q_UNUSED(running); // sends in the background
    }
    return id;
}

QByteArray ErrorReporter::serialize(const Envelope &envelope) const
{
    // Serialized once and reused below, because the item header must state the length of exactly
    // these bytes. The size counts UTF-8 bytes, not characters, and leaves out the closing
    // newline.
    const std::string payload = dumpSafe(envelope.event);
    const Json header{{"event_id", envelope.eventId.toStdString()},
                      {"sent_at", isoNow().toStdString()},
                      {"sdk", Json{{"name", "dalvi.error-reporter"}, {"version", "1.0.0"}}}};
    const Json item{{"type", "event"}, {"length", payload.size()}, {"content_type", "application/json"}};
    std::string bytes = dumpSafe(header) + '\n' + dumpSafe(item) + '\n' + payload + '\n';
    return QByteArray::fromStdString(bytes);
}

// The empty key holds a limit on all categories, so the later of that one and the category's own
// decides. Expired entries stay in the map and are simply ignored.
std::optional<QDateTime> ErrorReporter::rateLimitedUntil(const QString &category) const
{
    std::optional<QDateTime> until;
    for (const QString &key : {QString(), category}) {
        auto it = _rateLimits.constFind(key);
        if (it != _rateLimits.constEnd() && (!until || *it > *until))
            until = *it;
    }
    if (until && *until <= QDateTime::currentDateTimeUtc())
        return std::nullopt;
    return until;
}

bool ErrorReporter::isRateLimited(const QString &category) const { return rateLimitedUntil(category).has_value(); }

// Called for every HTTP answer, successful ones included, since limits can arrive with a 200. When
// the limits header is present it decides alone, and the 429 fallback below is not reached.
void ErrorReporter::applyRateLimits(int status, const HttpHeaders &headers)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (const auto limits = headerValue(headers, QStringLiteral("x-sentry-rate-limits"))) {
        // "retry_after:categories:scope[:reason]" groups separated by commas;
        // categories separated by ";", none meaning all.
        for (const QString &group : limits->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // "60:error;transaction:organization" blocks two categories for 60 s.
            // "2.5::organization" has no category, so it blocks everything for 2500 ms. A group
            // whose first part is not a number is skipped.
            const QStringList parts = group.trimmed().split(QLatin1Char(':'));
            bool ok = false;
            const double seconds = parts.value(0).toDouble(&ok);
            if (!ok)
                continue;
            const QDateTime until = now.addMSecs(qint64(seconds * 1000));
            const QStringList categories = parts.value(1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            if (categories.isEmpty()) {
                // A limit is only ever extended. A missing entry reads as an invalid QDateTime,
                // which sorts before valid ones, so the new time wins.
                _rateLimits[QString()] = std::max(until, _rateLimits.value(QString()));
            } else {
                for (const QString &c : categories) {
                    // pump asks only about "error", so a limit for "default" is filed under that
                    // key to take effect.
                    const QString key = c == QLatin1String("default") ? QStringLiteral("error") : c;
                    _rateLimits[key] = std::max(until, _rateLimits.value(key));
                }
            }
        }
        return;
    }
    if (status == 429) {
        // Used when Retry-After is missing or can be read neither as a number nor as a date.
        qint64 seconds = 60;
        if (const auto retry = headerValue(headers, QStringLiteral("retry-after"))) {
            bool ok = false;
            const double value = retry->toDouble(&ok);
            if (ok) {
                seconds = qint64(value);
            } else {
                const QDateTime at = QDateTime::fromString(*retry, Qt::RFC2822Date);
                if (at.isValid())
                    seconds = std::max<qint64>(0, now.secsTo(at));
            }
        }
        _rateLimits[QString()] = std::max(now.addSecs(seconds), _rateLimits.value(QString()));
    }
}

// Exactly one pump runs at a time, so reports leave in the order they were queued. The flag is set
// before the first suspension, which makes later enqueue calls just add to the queue.
QCoro::Task<> ErrorReporter::pump()
{
    if (_pumping)
        co_return;
    _pumping = true;
    // The reporter may be destroyed during a co_await. Members may be touched after one only once
    // self has been checked, hence the test after each suspension.
    QPointer<ErrorReporter> self(this);
    while (self && !_queue.empty() && _dsn) {
        Envelope envelope = std::move(_queue.front());
        _queue.pop_front();
        // A limited envelope is dropped, not postponed. Listeners still hear of it, with status 0
        // and 0 attempts.
        if (isRateLimited(QStringLiteral("error"))) {
            emit envelopeDone(envelope.eventId, 0, false, 0);
            continue;
        }
        _sending = true;
        if (!envelope.rawStacks.empty()) {
            // Reading debug information takes up to a second the first time: never on the main loop.
            std::vector<std::pair<std::size_t, QString>> stacks = std::move(envelope.rawStacks);
            envelope.rawStacks.clear();
            QFuture<std::vector<Json>> symbolizing = onWorker(
                [stacks] {
                    std::vector<Json> frames;
                    for (const auto &[index, trace] : stacks)
                        frames.push_back(framesFromStackTrace(trace));
                    return frames;
                },
                &symbolizingThread());
            const std::vector<Json> frames = co_await std::move(symbolizing);
            if (!self)
                co_return;
            // frames[i] belongs to stacks[i], whose first member is the position in the exception
            // list. A trace that yields no frames leaves its exception without a stacktrace.
            Json &values = envelope.event["exception"]["values"];
            for (std::size_t i = 0; i < stacks.size(); ++i)
                if (!frames[i].empty())
                    values[stacks[i].first]["stacktrace"] = Json{{"frames", frames[i]}};
        }
        const QByteArray bytes = serialize(envelope); // sent_at is written once, retries send the same bytes
        int status = 0;
        int attempts = 0;
        // maxRetries counts repeats after the first try: with 2, up to three posts are made.
        for (int attempt = 0; attempt <= _options.maxRetries; ++attempt) {
            ++attempts;
            QNetworkRequest request(_dsn->envelopeUrl());
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-sentry-envelope"));
            request.setRawHeader("X-Sentry-Auth", _dsn->authHeader(clientName).toUtf8());
            request.setRawHeader("User-Agent", clientName.toUtf8());
            // Later envelopes wait behind this one, so a server that stops answering must not hold
            // the request open forever.
            request.setTransferTimeout(int(_options.timeout.count()));
            QNetworkReply *reply = _manager.post(request, bytes);
            co_await qCoro(reply, &QNetworkReply::finished);
            if (!self) {
                reply->deleteLater();
                co_return;
            }
            const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            HttpHeaders headers;
            for (const auto &[name, value] : reply->rawHeaderPairs())
                headers.emplace_back(QString::fromUtf8(name), QString::fromUtf8(value));
            reply->deleteLater();
            // No status code means no HTTP answer arrived, the only case that is retried. Any
            // status, 500 included, ends the loop.
            if (!code.isValid()) {
                if (attempt == _options.maxRetries) {
                    logW(QStringLiteral("Отчёт об ошибке не отправлен: сервер недоступен id[%1] попыток[%2]").arg(envelope.eventId).arg(attempt + 1));
                    break;
                }
                QTimer wait;
                wait.setSingleShot(true);
                // The wait grows with each try: one retryDelay after the first failure, two after
                // the second.
                wait.start(_options.retryDelay * (attempt + 1));
                co_await wait;
                if (!self)
                    co_return;
                continue;
            }
            status = code.toInt();
            applyRateLimits(status, headers);
            // 429 and 413 are final: the server asked for less, repeating would not help.
            if (status == 429)
                logW(QStringLiteral("Отчёт об ошибке отклонён: превышена частота id[%1]").arg(envelope.eventId));
            else if (status == 413)
                logW(QStringLiteral("Отчёт об ошибке отклонён: слишком большой id[%1]").arg(envelope.eventId));
            else if (status < 200 || status > 299)
                logW(QStringLiteral("Отчёт об ошибке отклонён сервером id[%1] code[%2]").arg(envelope.eventId).arg(status));
            break;
        }
        _sending = false;
        // status stays 0 if the server never answered, so the envelope is reported as failed with
        // the number of posts made.
        emit envelopeDone(envelope.eventId, status, status >= 200 && status <= 299, attempts);
    }
    if (self)
        _pumping = false;
}

// ---- HTTP integration ----

namespace {
// Leaves quietly when no reporter is registered, so HTTP requests do not depend on error
// reporting.
void httpBreadcrumb(const RequestOptions &o, std::optional<int> status, const QString &reason)
{
    if (!registry().isRegistered<ErrorReporter>())
        return;
    QUrl url = o.uri();
    // The query is cut off before the address is stored, so its parameters do not travel with a
    // later report.
    url.setQuery(QString());
    Json data{{"url", url.toString().toStdString()}, {"method", o.method.toStdString()}};
    if (status)
        data["status_code"] = *status;
    if (!reason.isEmpty())
        data["reason"] = reason.toStdString();
    service<ErrorReporter>().addBreadcrumb(QStringLiteral("http"), QString(), std::move(data), QStringLiteral("http"),
                                           status && *status < 400 ? QStringLiteral("info") : QStringLiteral("error"));
}
} // namespace

QCoro::Task<> ErrorReporterHttpInterceptor::onResponse(HttpResponse &response)
{
    httpBreadcrumb(response.requestOptions, response.statusCode, QString());
    co_return;
}

QCoro::Task<std::optional<HttpResponse>> ErrorReporterHttpInterceptor::onError(HttpClientError &error)
{
    // An answered failure is described by its status alone, an unanswered one by the name of its
    // error type.
    httpBreadcrumb(error.requestOptions(), error.hasResponse() ? std::optional<int>(error.response()->statusCode) : std::nullopt,
                   error.hasResponse() ? QString() : httpErrorTypeName(error.type()));
    // Only records the failure: no replacement response is offered.
    co_return std::nullopt;
}
