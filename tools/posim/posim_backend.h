#pragma once
// The POS side and its backend services as the display sees them: the token,
// payloads and terminals services, the log store and the error-report server,
// the pictures of the scenario, and the publisher of order contexts to each
// registered display's queue. Fault switches and test hooks live under
// "/_control/" (see README.md next to this file).
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "amqp_publisher.h"
#include "posim_http_server.h"
#include "posim_settings.h"
#include "scenario_player.h"

class PosimBackend : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    PosimBackend(PosimSettings settings, Json scenario, QObject *parent = nullptr);
    ~PosimBackend() override;

    // Draws the pictures, opens the output files, listens and starts the scenario.
    bool start(QString &error);
    quint16 port() const { return _port; }

private:
    struct Display {
        QString terminalId;
        QString component;
        int number = 0;
        int connects = 0;
        Json attributes = Json::array();
    };
    struct Faults {
        int failTokenCount = 0;
        int failTokenStatus = 500;
        int rejectCount = 0;
        QString rejectEndpoint = QStringLiteral("any");
        int taskFailCount = 0;
        int taskFailStatus = 4;
        QString taskFailMessage;
        QHash<QString, int> slowMs;
        QSet<QString> silent;
    };
    struct PendingPublish {
        Json info;
    };

    // Requests (posim_backend.cpp): every answer is logged, faults may hold or drop it.
    void handle(const PosimRequest &request, PosimRespond respond);
    QString endpointOf(const PosimRequest &request) const;
    void dispatch(const QString &endpoint, const PosimRequest &request, const PosimRespond &respond);
    void route(const QString &endpoint, const PosimRequest &request, const PosimRespond &respond);
    void onPicture(const PosimRequest &request, const PosimRespond &respond);
    void writeReadyFile() const;
    void appendLine(QFile &file, const QByteArray &line);
    void say(const QString &line) const;
    QString baseUrl() const;

    // Authentication and pairing codes (posim_auth.cpp).
    void onToken(const PosimRequest &request, const PosimRespond &respond);
    bool authorize(const QString &endpoint, const PosimRequest &request, const PosimRespond &respond);
    void onPayload(const PosimRequest &request, const PosimRespond &respond);
    void issueCode();
    Json payloadJson() const;

    // Terminals and tasks (posim_terminals.cpp).
    void onConnect(const PosimRequest &request, const PosimRespond &respond);
    void onTasks(const PosimRequest &request, const PosimRespond &respond);

    // Log and error-report intake (posim_intake.cpp).
    void onLogPush(const PosimRequest &request, const PosimRespond &respond);
    void onErrorReport(const PosimRequest &request, const PosimRespond &respond);

    // Control and faults (posim_control.cpp).
    void onControl(const PosimRequest &request, const PosimRespond &respond);
    Json applyFaults(const Json &body);
    Json state() const;

    // Publishing (posim_publishing.cpp). `createdAt` none: the message carries no "created_at".
    void startPublisher();
    Json publishContext(const Json &context, std::optional<QDateTime> createdAt, const QString &source);
    Json publishConfig(const Json &data, const QString &source);
    void post(const Display &display, const QByteArray &body, Json info);
    void startBurst(int count, int intervalMs);
    void onBurstTick();

    PosimSettings _settings;
    Json _scenario;
    Json _pairing;
    QString _posTerminalId;
    QString _componentName;
    quint16 _port = 0;
    std::unique_ptr<PosimHttpServer> _server;
    QHash<QString, QByteArray> _pictures;

    QHash<QString, QDateTime> _tokens; // access token -> expiry (UTC)
    QStringList _issuedSecrets; // every token handed out, for --test-hooks only
    QString _code;
    QDateTime _codeExpiry;
    QTimer _codeTimer;

    QList<Display> _displays;
    Json _context = Json::object();
    Json _terminalConfig = Json::object();
    Faults _faults;
    QHash<QString, int> _counters;

    QThread _amqpThread;
    QPointer<AmqpPublisher> _publisher;
    quint64 _nextTicket = 1;
    QHash<quint64, std::function<void(bool, const QString &)>> _pendingDeclares;
    QHash<quint64, PendingPublish> _pendingPublishes;
    quint64 _seq = 0;
    int _publishedOk = 0;
    int _publishedFailed = 0;

    std::unique_ptr<ScenarioPlayer> _player;
    QTimer _burstTimer;
    int _burstLeft = 0;
    int _burstIndex = 0;
    bool _resumeAfterBurst = false;

    QFile _logsFile;
    QFile _reportsFile;
    QFile _publishedFile;
    QString _reportsDir;
    int _reportCount = 0;
};
