#pragma once
// The debug settings the branding reads, kept in storage. The debug screen
// builds its switches on these.
#include <QString>

class ServiceVarnelDebug {
public:
    static inline const QString keyDebugEnabled = QStringLiteral("ServiceVarnelDebug.keyDebugEnabled");
    static inline const QString keyUseDefaultConfig = QStringLiteral("ServiceVarnelDebug.keyUseDefaultConfig");

    // True from creation until start-up has stored the enabled flag.
    bool isStartupGuard = true;

    bool isDebugEnabled() const;
    void setDebugEnabled(bool flag);
    // The design uses only the built-in default design configuration.
    bool isUseDefaultConfig() const;
    void setUseDefaultConfig(bool flag);
};
