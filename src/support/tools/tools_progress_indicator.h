#pragma once
// The modal progress overlay: shown while at least one request is pending,
// one overlay however many are pending. The QML shell draws it from overlayShown.
#include <QObject>
#include <QUuid>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>
#include <vector>

struct DialogParams {
    std::function<void()> onCancel;
    bool isCancelable = true;
    QString key;
};

class ToolsProgressIndicator : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool overlayShown READ overlayShown NOTIFY overlayShownChanged)
    // The QML component the overlay shows; the application replaces the plain default.
    Q_PROPERTY(QString builder READ builder NOTIFY builderChanged)
public:
    explicit ToolsProgressIndicator(std::chrono::milliseconds hideDelay = std::chrono::milliseconds(100), QObject *parent = nullptr);

    QString show(bool isCancelable = true, std::function<void()> onCancel = {});
    QCoro::Task<> hide(QString key);
    // A back gesture or the back key: cancels the oldest entry when it allows it; the overlay never pops itself.
    Q_INVOKABLE void cancelAttempt();

    bool overlayShown() const { return _routeShown; }
    QString builder() const { return _builder; }
    void setBuilder(const QString &builder)
    {
        _builder = builder;
        emit builderChanged();
    }
    const std::vector<DialogParams> &pending() const { return _pending; }
    std::chrono::milliseconds hideDelay() const { return _hideDelay; }

signals:
    void overlayShownChanged();
    void builderChanged();

private:
    void updateOverlay();

    std::vector<DialogParams> _pending;
    std::chrono::milliseconds _hideDelay;
    bool _routeShown = false;
    QString _builder = QStringLiteral("DefaultProgressOverlay");
};
