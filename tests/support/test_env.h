#pragma once
// Shared set-up for tests: a fresh registry with the logger and storage in a
// private temporary folder, and access to what was logged.
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "support/di/service_registry.h"

// Whether `digits` stand in `text` as a number of their own. A short numeric
// secret (a PIN) checked with a plain contains() turns up by chance inside the
// time stamps, ports and durations every log line carries.
inline bool containsNumber(const QString &text, const QString &digits)
{
    const QRegularExpression alone(QStringLiteral("(?<![0-9])%1(?![0-9])").arg(QRegularExpression::escape(digits)));
    return alone.match(text).hasMatch();
}
// Whether `secret` stands in `text`; a secret of digits only (a PIN) counts
// where it stands as a number of its own.
inline bool containsSecret(const QString &text, const QString &secret)
{
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]+$"));
    return digitsOnly.match(secret).hasMatch() ? containsNumber(text, secret) : text.contains(secret);
}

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
    bool logContainsNumber(const QString &digits) const { return containsNumber(logText(), digits); }
    void clearLog();

private:
    QTemporaryDir _dir;
    ScopedRegistry _registry;
    int _skip = 0;
};
