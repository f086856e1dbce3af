#pragma once
// What the home screen shows: the idle slideshow or the order layout with the
// payment panel over it, the order panel's model, the service buttons revealed
// by a double tap. The start-up check that brings a paired display to life is
// ServicePairing's; the screen asks for it after its first frame.
#include <QColor>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/models/context/app_context.h"
#include "support/libs/debug/debug_payload.h"
#include "support/tools/tools_event_bus.h"
#include "ui/order/widget_order_model.h"

struct HomeLayoutDecision {
    bool showIdle = false;    // the slideshow and nothing else
    bool showPayment = false; // the payment panel over the order layout
    // usableImages: the context's greeting images without those that failed.
    static HomeLayoutDecision from(const std::optional<AppContext> &context, const QStringList &usableImages);
    bool operator==(const HomeLayoutDecision &) const = default;
};

class HomeViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool paired READ paired NOTIFY changed)
    Q_PROPERTY(bool showIdle READ showIdle NOTIFY changed)
    Q_PROPERTY(bool showPayment READ showPayment NOTIFY changed)
    Q_PROPERTY(QStringList idleImages READ idleImages NOTIFY idleImagesChanged)
    Q_PROPERTY(bool serviceButtons READ serviceButtons NOTIFY serviceButtonsChanged)
    Q_PROPERTY(WidgetOrderModel *order READ order CONSTANT)
    Q_PROPERTY(QVariantMap payment READ payment NOTIFY paymentChanged)
    // Page colours, panel shares and the payment panel's look of the active preset.
    Q_PROPERTY(QVariantMap look READ look NOTIFY lookChanged)
public:
    explicit HomeViewModel(QObject *parent = nullptr);
    ~HomeViewModel() override;

    // Rebuilds from the current context (and design); a new parameter for the order panel.
    Q_INVOKABLE void refresh();
    // The start-up check, once after the first frame (ServicePairing repeats it).
    Q_INVOKABLE void checkConfig();
    bool isCheckingConfig() const;

    bool paired() const { return _paired; }
    bool showIdle() const { return _layout.showIdle; }
    bool showPayment() const { return _layout.showPayment; }
    QStringList idleImages() const { return _idleImages; }
    bool serviceButtons() const { return _serviceButtons; }
    WidgetOrderModel *order() { return &_order; }
    QVariantMap payment() const { return _payment; }
    QVariantMap look() const { return _look; }

    // A double tap shows the service buttons for serviceButtonsTime; a second one hides them at once.
    Q_INVOKABLE void onDoubleTap();
    std::chrono::milliseconds serviceButtonsTime{std::chrono::seconds(5)};
    // The settings button. The service menu (PIN when one is set, then the
    // status or the connect dialog) is opened by whoever listens to settingsRequested.
    Q_INVOKABLE void onTapSettings();
    // The debug button: the debug screen on a sliding page.
    Q_INVOKABLE void onTapDebug();
    // What the debug overlay's tap shows: the terminal id, the terminal
    // configuration (settings PIN masked), the current context and the
    // command-line payload.
    static DebugPayload debugPayload();
    // The same, as a value QML hands to DebugTools.payloadModelOf.
    Q_INVOKABLE QVariant onDebugTap() const;
    // A slideshow image failed: to load (whileDrawing false) or when about to be drawn; error says why.
    Q_INVOKABLE void imageFailed(const QString &url, bool whileDrawing, const QString &error = QString());
    // The window swapped a frame; the first one after an applied context is noted.
    Q_INVOKABLE void noteFrameSwapped();
    int contextsOnScreen() const { return _contextsOnScreen; }

    static QVariantMap buildLook();

signals:
    void changed();
    void idleImagesChanged();
    void serviceButtonsChanged();
    void paymentChanged();
    void lookChanged();
    void settingsRequested();
    // The first frame after an applied context was swapped.
    void contextOnScreen(int count);

private:
    void restyle(WidgetOrderModel::Scroll scrolls = WidgetOrderModel::Scroll::toEnd);
    // The order layout is built (context, design or scale): its line is logged once per turn.
    void scheduleLayoutBuilt();
    void logLayoutBuilt();
    void setServiceButtons(bool visible);
    void updateIdleImages();

    // Held so the bus outlives the subscription below, which is dropped first.
    std::shared_ptr<ToolsEventBus> _bus;
    EventSubscription _contextChanged;
    bool _paired = false;
    HomeLayoutDecision _layout;
    bool _orderShown = false; // the order layout was on screen with the last context
    QStringList _idleImages;
    bool _serviceButtons = false;
    QTimer _serviceButtonsTimer;
    QTimer _layoutBuilt;
    WidgetOrderModel _order;
    QVariantMap _payment, _look;
    EventSubscription _designUpdate;
    int _scaleListener = 0;
    bool _awaitingFrame = false;
    int _contextsOnScreen = 0;
};
