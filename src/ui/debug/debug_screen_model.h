#pragma once
// The debug screen: preset and theme switches, the default design
// configuration, loading a build configuration from a typed address and
// restoring the built-in one, the design overlay settings, slow requests,
// the log file and the pairing reset.
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <qcoro/qcorotask.h>

#include "support/tools/tools_event_bus.h"

class DebugScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString currentPreset READ currentPreset NOTIFY changed)
    Q_PROPERTY(QString currentTheme READ currentTheme NOTIFY changed)
    Q_PROPERTY(QString chosenPreset READ chosenPreset NOTIFY changed)
    Q_PROPERTY(QString chosenTheme READ chosenTheme NOTIFY changed)
    Q_PROPERTY(bool useDefaultConfig READ useDefaultConfig WRITE setUseDefaultConfig NOTIFY changed)
    Q_PROPERTY(QString configUrl READ configUrl WRITE setConfigUrl NOTIFY fieldsChanged)
    Q_PROPERTY(QString configSecret READ configSecret WRITE setConfigSecret NOTIFY fieldsChanged)
    Q_PROPERTY(bool canRestore READ canRestore NOTIFY changed)
    Q_PROPERTY(QString figmaUrl READ figmaUrl WRITE setFigmaUrl NOTIFY fieldsChanged)
    Q_PROPERTY(bool figmaEnabled READ figmaEnabled WRITE setFigmaEnabled NOTIFY changed)
    Q_PROPERTY(bool slowRequests READ slowRequests WRITE setSlowRequests NOTIFY changed)
    Q_PROPERTY(QString slowRequestsUrl READ slowRequestsUrl WRITE setSlowRequestsUrl NOTIFY fieldsChanged)
    Q_PROPERTY(QString slowRequestsMs READ slowRequestsMs WRITE setSlowRequestsMs NOTIFY fieldsChanged)
    Q_PROPERTY(bool logsInFile READ logsInFile NOTIFY changed)
public:
    explicit DebugScreenModel(QObject *parent = nullptr);

    // The chip values; an empty value is "Default".
    static QStringList presetChips() { return {QString(), QStringLiteral("basic"), QStringLiteral("classic"), QStringLiteral("modern")}; }
    static QStringList themeChips() { return {QString(), QStringLiteral("light"), QStringLiteral("dark")}; }

    QString currentPreset() const;
    QString currentTheme() const;
    QString chosenPreset() const;
    QString chosenTheme() const;
    Q_INVOKABLE void choosePreset(const QString &preset);
    Q_INVOKABLE void chooseTheme(const QString &theme);

    bool useDefaultConfig() const;
    void setUseDefaultConfig(bool flag);

    QString configUrl() const { return _configUrl; }
    void setConfigUrl(const QString &text);
    QString configSecret() const { return _configSecret; }
    void setConfigSecret(const QString &text);
    bool canRestore() const;
    // Loads the configuration at the typed address (https only) with the typed secret.
    Q_INVOKABLE void loadConfig();
    QCoro::Task<> loadConfigTask();
    Q_INVOKABLE void restoreConfig();

    QString figmaUrl() const { return _figmaUrl; }
    void setFigmaUrl(const QString &link);
    bool figmaEnabled() const;
    void setFigmaEnabled(bool flag);

    bool slowRequests() const;
    void setSlowRequests(bool flag);
    QString slowRequestsUrl() const { return _slowUrl; }
    void setSlowRequestsUrl(const QString &text);
    QString slowRequestsMs() const { return _slowMs; }
    void setSlowRequestsMs(const QString &text);

    bool logsInFile() const;
    Q_INVOKABLE void switchLogsInFile();
    // Unpairs at once: token and pairing payload removed.
    Q_INVOKABLE void resetPairing();

    // What closing the application means here; the default quits the event loop.
    static std::function<void()> &closeApplication();

signals:
    void changed();
    void fieldsChanged();

private:
    EventSubscription _designUpdates;
    QString _configUrl;
    QString _configSecret;
    QString _figmaUrl;
    QString _slowUrl;
    QString _slowMs;
};
