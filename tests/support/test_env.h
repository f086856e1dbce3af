#pragma once
// Shared set-up for tests: a fresh registry with the logger and storage in a
// private temporary folder, and access to what was logged.
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "support/di/service_registry.h"

class TestEnv {
public:
    // withStorage: register and open ToolsStorage in the temporary folder.
    explicit TestEnv(bool withStorage = true);
    ~TestEnv();

    ServiceRegistry &reg() { return *_registry; }
    QString folder() const { return _dir.path(); }
    // Every line the logger produced since set-up (or since clearLog), oldest first.
    QStringList logLines() const;
    QString logText() const { return logLines().join(QLatin1Char('\n')); }
    bool logContains(const QString &text) const { return logText().contains(text); }
    void clearLog();

private:
    QTemporaryDir _dir;
    ScopedRegistry _registry;
    int _skip = 0;
};
