#pragma once
// Runs the simulator (tools/posim) as a child process for a test and talks to
// it over HTTP on 127.0.0.1: its services as the display would, and its
// /_control calls for faults and publishing.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

struct HttpAnswer {
    int status = 0; // 0: no answer (transport error or timeout)
    QByteArray body;
    QString error;
    nlohmann::ordered_json json() const;
};

class PosimRig {
public:
    using Json = nlohmann::ordered_json;
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    static QString executable();
    // Blocking request with a timeout; for tests only.
    static HttpAnswer request(QNetworkAccessManager &nam, const QByteArray &method, const QString &url, const QByteArray &body = {},
                              const Headers &headers = {}, int timeoutMs = 10000);

    PosimRig();
    ~PosimRig();

    // Starts posim with its output in a temporary folder and waits until it
    // serves. `env` adds variables (POSIM_* secrets, DALVI_BROKER_*).
    bool start(const QStringList &args, const QMap<QString, QString> &env, QString *error = nullptr);
    void stop();
    bool isRunning() const { return _process.state() == QProcess::Running; }

    QString baseUrl() const { return _baseUrl; }
    QString outDir() const { return _dir.filePath(QStringLiteral("out")); }
    Json ready() const; // the ready file as it is now (the code changes when it expires)
    QString output(); // everything posim printed so far

    HttpAnswer get(const QString &path, const Headers &headers = {}, int timeoutMs = 10000);
    HttpAnswer send(const QByteArray &method, const QString &path, const QByteArray &body, const Headers &headers = {},
                    int timeoutMs = 10000);
    // A control call; fails the expectations of the caller by returning ok=false.
    HttpAnswer control(const QString &path, const Json &body = Json::object());
    Json state();
    // An access token by the password grant (empty when refused).
    QString token(const QString &password);
    static Headers bearer(const QString &token) { return {{"Authorization", "Bearer " + token.toLatin1()}}; }

private:
    QTemporaryDir _dir;
    QProcess _process;
    QByteArray _output;
    QString _baseUrl;
    QNetworkAccessManager _nam;
};
