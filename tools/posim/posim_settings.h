#pragma once
// What the simulator is told at start: options on the command line, secrets
// only from a settings file (--settings) or the environment (POSIM_<KEY>), so
// that none of them shows up in a process list.
#include <QString>
#include <QStringList>

#include "amqp_publisher.h"

struct PosimSettings {
    // Command line.
    quint16 port = 0; // 0: a free port, printed at start
    QString scenarioPath;
    bool loop = true;
    double speed = 1.0;
    QString code; // empty: a random six-digit code
    int codeTtlSec = 600;
    int tokenTtlSec = 300;
    QString outDir;
    QString readyFile;
    QString posTerminalId; // empty: the scenario's, else random
    QStringList displayTerminalIds; // displays to publish to before they connect
    bool quiet = false;
    bool testHooks = false; // GET /_control/secrets: what it issued, for leak checks in tests

    // Settings file / environment.
    QString oauthRealm = QStringLiteral("master");
    QString oauthClientId = QStringLiteral("services-cli");
    QString oauthUser = QStringLiteral("dalvi-app");
    QString oauthPassword; // secret, required
    BrokerAccount brokerAdmin; // creates queues and publishes
    BrokerAccount brokerDisplay; // answered to the display at connect
    QString settingsPin; // secret; empty: the connect answer carries none
    int sessionTimeoutMinutes = 240;
    QString logStoreCredential; // secret "user:password"; empty: pushes are not checked
    QString sentryKey; // public key of the error-report DSN; empty: not checked

    // Fills the secrets and broker settings; returns the problems found.
    QStringList loadSecrets(const QString &settingsFile);
};
