#pragma once
// The debug settings, kept in storage: whether the debug icon shows, the
// default design configuration, the log file, the slow-request simulation and
// the last configuration address loaded by hand. The debug screen builds its
// switches on these.
#include <QString>

class ServiceVarnelDebug {
public:
    static inline const QString keyDebugEnabled = QStringLiteral("ServiceVarnelDebug.keyDebugEnabled");
    static inline const QString keyUseDefaultConfig = QStringLiteral("ServiceVarnelDebug.keyUseDefaultConfig");
    static inline const QString keyCachedLogsInFile = QStringLiteral("ServiceDebug.keyCachedLogsInFile");
    static inline const QString keySlowRequests = QStringLiteral("ServiceDebug.keySlowRequests");
    static inline const QString keySlowRequestsUrl = QStringLiteral("ServiceDebug.keySlowRequestsUrl");
    static inline const QString keySlowRequestsMs = QStringLiteral("ServiceDebug.keySlowRequestsMs");
    static inline const QString keyDebugUrl = QStringLiteral("ServiceVarnelAdapter.keyDebugUrl");
    // Sealed at rest and masked in storage lines.
    static inline const QString keyDebugSecret = QStringLiteral("ServiceVarnelAdapter.keyDebugSecret");

    // True from creation until start-up has stored the enabled flag.
    bool isStartupGuard = true;

    bool isDebugEnabled() const;
    void setDebugEnabled(bool flag);
    // Start-up: store the flag and lift the guard.
    void enableAtStartup();
    // The design uses only the built-in default design configuration.
    bool isUseDefaultConfig() const;
    void setUseDefaultConfig(bool flag);

    bool isSavedLogsInFile() const;
    // Stores the opposite of the current value and switches the log file accordingly.
    void switchSavedLogsInFile();

    bool isSlowRequests() const;
    QString getSlowRequestsUrl() const;
    QString getSlowRequestsMs() const;
    void setSlowRequests(bool flag);
    void setSlowRequestsUrl(const QString &text);
    void setSlowRequestsMs(const QString &text);
    // Applies the stored simulation to the requests: on, with a fragment and a
    // positive whole number of milliseconds; otherwise off.
    void updateSlowRequests();
};
