#pragma once
// Our client of the error-report server (Sentry protocol): events for
// exceptions and failed requests with breadcrumbs, sent as envelopes in the
// background. Without a DSN reporting is off and nothing is sent. The DSN and
// its keys are never logged.
#include <QDateTime>
#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "support/libs/json_decode.h"
#include "support/libs/rest/any_error.h"
#include "support/libs/rest/http_client.h"

struct SentryDsn {
    QString scheme;
    QString publicKey;
    QString secretKey; // optional
    QString host;
    int port = -1;
    QString path; // the part before the project id, without a trailing "/"
    QString projectId;

    // {scheme}://{public key}[:{secret key}]@{host}[:{port}]{path}/{project id}
    static std::optional<SentryDsn> parse(const QString &dsn);
    QUrl envelopeUrl() const;
    QString authHeader(const QString &client) const;
};

struct ErrorReporterOptions {
    QString dsn;
    bool debug = false;
    double sampleRate = 1.0;
    double tracesSampleRate = 1.0;
    QString release;
    QString environment = QStringLiteral("production");
    int maxRetries = 3; // further attempts after a network failure
    std::chrono::milliseconds retryDelay{5000};
    int maxBreadcrumbs = 100;
    int maxQueue = 30;
    std::chrono::milliseconds timeout{30000};
};

struct ReportException {
    QString type;
    QString value;
    QString mechanismType = QStringLiteral("generic");
    bool handled = true;
    QString mechanismDescription;
    QString stackTrace; // one frame per line, newest first
};

struct ReportEvent {
    QString level = QStringLiteral("error");
    QString message;
    std::vector<ReportException> exceptions;
    Json request;         // null: none
    Json responseContext; // null: none
    QString transaction;
    std::vector<std::pair<QString, QString>> tags;
};

class ErrorReporter : public QObject {
    Q_OBJECT
public:
    static inline const QString clientName = QStringLiteral("dalvi.error-reporter/1.0.0");
    // The mechanism of failed-request events.
    static inline const QString httpMechanism = QStringLiteral("HttpClientIntegration");

    explicit ErrorReporter(QObject *parent = nullptr);

    // Configures reporting, then runs the application runner.
    QCoro::Task<> start(ErrorReporterOptions options, std::function<QCoro::Task<>()> appRunner = {});
    bool isEnabled() const { return _dsn.has_value(); }
    const ErrorReporterOptions &options() const { return _options; }

    // Each returns the event id, or an empty text when nothing is sent.
    QString captureException(const AnyError &error, const QString &stackTrace = QString());
    QString captureEvent(ReportEvent event);
    void addBreadcrumb(const QString &category, const QString &message, Json data = nullptr,
                       const QString &type = QStringLiteral("default"), const QString &level = QStringLiteral("info"));
    const std::deque<Json> &breadcrumbs() const { return _breadcrumbs; }

    // Envelopes waiting or being sent.
    int pendingCount() const { return int(_queue.size()) + (_sending ? 1 : 0); }
    // The category is rate-limited by the server until this time.
    std::optional<QDateTime> rateLimitedUntil(const QString &category) const;

    static QString newEventId();
    static Json framesFromStackTrace(const QString &stackTrace);

signals:
    // An envelope left the queue: status of the last answer (0: none), whether it was
    // delivered, and how many times it was sent (0 when rate limits held it back).
    void envelopeDone(const QString &eventId, int status, bool delivered, int attempts);

private:
    struct Envelope {
        QString eventId;
        Json event;
        // Raw stack traces of exception values, by index, turned into frames
        // off the main loop just before the envelope is first sent.
        std::vector<std::pair<std::size_t, QString>> rawStacks;
    };
    Json eventBase(const QString &eventId) const;
    QString enqueue(Envelope envelope);
    QCoro::Task<> pump();
    QByteArray serialize(const Envelope &envelope) const;
    void applyRateLimits(int status, const HttpHeaders &headers);
    bool isRateLimited(const QString &category) const;
    void observeNavigation();

    ErrorReporterOptions _options;
    std::optional<SentryDsn> _dsn;
    std::deque<Json> _breadcrumbs;
    std::deque<Envelope> _queue;
    bool _pumping = false; // the queue is being worked off
    bool _sending = false; // an envelope is on its way
    QHash<QString, QDateTime> _rateLimits; // category ("" for all) -> until
    QStringList _routes;
    QNetworkAccessManager _manager;
};

// The reporter's HTTP integration: every request leaves an "http" breadcrumb.
class ErrorReporterHttpInterceptor : public HttpInterceptor {
public:
    QString name() const override { return QStringLiteral("ErrorReporterHttpInterceptor"); }
    QCoro::Task<> onResponse(HttpResponse &response) override;
    QCoro::Task<std::optional<HttpResponse>> onError(HttpClientError &error) override;
};
