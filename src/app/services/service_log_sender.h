#pragma once
// Ships the log records to the log store (Loki push protocol). Records wait in
// a bounded buffer; five minutes after the previous push ended the whole buffer
// goes out as one stream labelled with the display and the open order. What
// the store took leaves the buffer; on a failure everything stays for the next
// push, except records the store says it will never accept. The credential is
// a secret: it goes into the request header and nowhere else.
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "support/libs/logger/logger.h"
#include "support/libs/rest/http_client.h"

struct LogSenderSettings {
    // Scheme, host and port of the store; empty: nothing is buffered or sent.
    QString baseUrl;
    // "user:password" for the Basic authorization.
    QString credential;
    // The pause between the end of one push and the start of the next.
    std::chrono::milliseconds interval{std::chrono::minutes(5)};
    // A silent store must not hold the one push in flight for ever.
    HttpTimeouts timeouts{std::chrono::seconds(10), std::chrono::seconds(30), std::chrono::seconds(30)};
};

// The labels of the one stream of a push; empty ones are left out (the
// display's id is always sent).
struct LogStoreLabels {
    QString dalviId;
    QString terminalId;
    QString orderNum;
    QString orderId;
};

// One entry of a push: the record's time in microseconds since the epoch and its message.
struct LogPushEntry {
    qint64 epochMicros = 0;
    QString message;
};

class ServiceLogSender : public QObject {
    Q_OBJECT
public:
    static constexpr int maxBuffered = 1000; // more than this: the oldest goes before the next is added
    static constexpr qint64 maxAgeSeconds = 86400;
    static inline const QString tenant = QStringLiteral("dalvi");
    static inline const QString pushPath = QStringLiteral("/loki/api/v1/push/mobile");

    explicit ServiceLogSender(LogSenderSettings settings, QObject *parent = nullptr);
    ~ServiceLogSender() override;

    // Arms the timer of the first push (the home screen calls it when it is created).
    void init();
    // Every record the logger emits. Never logs: it runs inside the logger.
    void addLog(const LogRecord &record);
    // One push; the timer runs it. Does nothing while a push is in flight.
    QCoro::Task<> sendLogs();

    // Where the labels come from; by default the terminal id and the current context.
    void setLabelsSource(std::function<LogStoreLabels()> source) { _labels = std::move(source); }
    static LogStoreLabels currentLabels();
    // The clock of the 24-hour limit.
    void setClock(std::function<QDateTime()> now) { _now = std::move(now); }

    const LogSenderSettings &settings() const { return _settings; }
    bool isEnabled() const { return !_settings.baseUrl.isEmpty(); }
    int bufferSize() const { return int(_buffer.size()); }
    std::vector<LogRecord> buffer() const;
    bool isSending() const { return _sending; }
    const QTimer &timer() const { return _timer; }

    // The push body for these entries, valid JSON whatever the messages hold.
    static QByteArray buildBody(const std::vector<LogPushEntry> &entries, const LogStoreLabels &labels);
    // Appends text as a JSON string literal in UTF-8; an unpaired UTF-16 half becomes U+FFFD.
    static void appendJsonString(QByteArray &out, QStringView text);
    HttpHeaders headers() const;
    static qint64 epochMicros(const LogRecord &record);

signals:
    // A push ended; success tells whether the store took it.
    void sendFinished(bool success);

private:
    struct Buffered {
        quint64 id;
        LogRecord record;
        qint64 epochMicros;
    };

    void updateTimer();
    void removeStaleLogs();
    void onSuccessLogSend(quint64 lastSentId);
    void onErrorLogSend(const QString &text);
    std::optional<QDateTime> _parseOldestAcceptableTimestamp(const QString &text);
    void _removeLogsOlderThanAcceptableTime(const std::optional<QDateTime> &limit);

    LogSenderSettings _settings;
    std::function<LogStoreLabels()> _labels = &ServiceLogSender::currentLabels;
    std::function<QDateTime()> _now = [] { return QDateTime::currentDateTime(); };
    std::deque<Buffered> _buffer;
    quint64 _nextId = 1;
    bool _sending = false;
    QTimer _timer;
    std::unique_ptr<HttpClient> _client;
};
