#pragma once
// The design overlay around the app's root: whether it is on, the frame's
// picture, its vertical offset and opacity, the control panel, and the
// press-and-hold moves of the offset buttons.
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "support/tools/tools_event_bus.h"

class ToolsFigma;

class FigmaOverlayModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY changed)
    Q_PROPERTY(QUrl picture READ picture NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(double topOffset READ topOffset WRITE setTopOffset NOTIFY changed)
    Q_PROPERTY(double alpha READ alpha WRITE setAlpha NOTIFY changed)
    Q_PROPERTY(QString alphaText READ alphaText NOTIFY changed)
    Q_PROPERTY(bool panelVisible READ panelVisible WRITE setPanelVisible NOTIFY changed)
    Q_PROPERTY(double panelHeight READ panelHeight WRITE setPanelHeight NOTIFY changed)
public:
    static constexpr double minOffset = -2000;
    static constexpr double maxOffset = 4000;
    static constexpr int pressDelayMs = 500;
    static constexpr int repeatMs = 15;
    static constexpr double repeatStep = 0.2;
    static constexpr double tapStep = 0.1;

    explicit FigmaOverlayModel(QObject *parent = nullptr);
    ~FigmaOverlayModel() override;

    bool enabled() const;
    bool loading() const;
    bool hasPicture() const;
    // The picture as a data URL, so the view needs no image provider.
    QUrl picture() const { return _pictureUrl; }
    QString errorText() const;

    double topOffset() const { return _topOffset; }
    // Clamped to -2000…4000.
    void setTopOffset(double value);
    double alpha() const { return _alpha; }
    void setAlpha(double value);
    QString alphaText() const { return QString::number(_alpha, 'f', 2); }
    bool panelVisible() const { return _panelVisible; }
    void setPanelVisible(bool visible);
    double panelHeight() const { return _panelHeight; }
    void setPanelHeight(double height);

    // Press and hold on the minus (plus = false) or plus button.
    Q_INVOKABLE void touchDown(bool plus);
    // Touch up or cancel: a short tap moves by 0.1.
    Q_INVOKABLE void touchUp();

    QTimer &pressTimer() { return _pressTimer; }
    QTimer &repeatTimer() { return _repeatTimer; }

signals:
    void changed();

private:
    void onFigmaUpdate();

    EventSubscription _subscription;
    QUrl _pictureUrl;
    double _topOffset = 0;
    double _alpha = 0.7;
    bool _panelVisible = true;
    double _panelHeight = 0;
    bool _plus = false;
    QTimer _pressTimer;
    QTimer _repeatTimer;
};
