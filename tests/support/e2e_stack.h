#pragma once
// The whole system for end-to-end tests: a RabbitMQ node (the shared one of
// scripts/test, or a private one a test may stop and start), the simulator,
// and the real display executable offscreen, observed through its log lines.
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "support/posim_rig.h"

// One RabbitMQ node driven through scripts/broker.
class BrokerNode {
public:
    ~BrokerNode();
    // Broker tests run when scripts/test exported the shared node (DALVI_BROKER_*).
    static bool enabled() { return qEnvironmentVariableIsSet("DALVI_BROKER_PORT"); }
    // privateNode: a node of our own in a temporary folder, for a test that
    // stops it (so it disturbs no other test); otherwise the shared node.
    bool start(bool privateNode, QString *error);
    bool stop(QString *error = nullptr);
    bool restart(QString *error);
    // A fresh vhost with its own account; the admin account gets rights on it too.
    bool addVhost(const QString &vhost, const QString &user, const QString &password, QString *error);
    void removeVhost(const QString &vhost);
    bool closeConnections(const QString &vhost, QString *error = nullptr);

    QString host() const { return _env.value(QStringLiteral("DALVI_BROKER_HOST")); }
    QString port() const { return _env.value(QStringLiteral("DALVI_BROKER_PORT")); }
    QString adminUser() const { return _env.value(QStringLiteral("DALVI_BROKER_USER")); }
    QString adminPassword() const { return _env.value(QStringLiteral("DALVI_BROKER_PASSWORD")); }

private:
    bool run(const QStringList &args, QString *output, QString *error, int timeoutMs = 120000);

    std::unique_ptr<QTemporaryDir> _privateDir;
    bool _startedHere = false;
    QMap<QString, QString> _env;
};

// The display executable with its own settings file and per-user folders.
class DisplayProcess {
public:
    ~DisplayProcess();
    static QString executable();

    bool start(const QString &home, const QString &settingsFile, const QStringList &args, QString *error);
    // Ctrl-C-like end; true when it left by itself in time.
    bool stop(int timeoutMs = 15000);
    bool isRunning() const { return _process && _process->state() == QProcess::Running; }

    // Lines printed so far (also across restarts of this object), oldest first.
    QStringList lines();
    int lineCount() { return lines().size(); }
    // Index of the first line from `from` on that contains `needle`; -1 when
    // none came within the time (the event loop runs meanwhile).
    int waitForLine(const QString &needle, int timeoutMs, int from = 0);
    int find(const QString &needle, int from = 0);
    QString tail(int count = 40);

private:
    void collect();

    std::unique_ptr<QProcess> _process;
    QByteArray _partial;
    QStringList _lines;
};

class E2eStack {
public:
    E2eStack();
    ~E2eStack();

    // Broker (shared or private), a vhost and display account of this stack,
    // and the simulator with the scenario paused (tests publish what they need).
    bool start(bool privateBroker, const QStringList &posimArgs, QString *error);
    // The display paired through the payload on its command line (or not, withPayload false).
    bool startDisplay(bool withPayload, QString *error);
    bool stopDisplay() { return _display.stop(); }

    BrokerNode &broker() { return _broker; }
    PosimRig &posim() { return _posim; }
    DisplayProcess &display() { return _display; }
    QString vhost() const { return _vhost; }
    QString displayHome() const { return _dir.filePath(QStringLiteral("display")); }
    // The display's settings: the simulator's addresses and this installation's secrets.
    QString settingsFile() const { return _dir.filePath(QStringLiteral("display.ini")); }

    // Every secret of this installation, and every token the simulator issued.
    QStringList secrets();
    QString settingsPin() const { return _pin; }
    // All text the display wrote: its output, its log file, its log-store pushes.
    QString everythingLogged();

private:
    QTemporaryDir _dir;
    BrokerNode _broker;
    PosimRig _posim;
    DisplayProcess _display;
    QString _vhost, _displayUser, _displayPassword, _oauthPassword, _pin, _logCredential, _sentryKey;
};
