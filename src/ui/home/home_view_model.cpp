/*
 * Drives the home screen: it chooses between the idle images and the order layout and keeps the
 * payment panel, the look and the service buttons up to date. Context changes run refresh(), which
 * decides the layout anew and updates the order and payment. Design and scale changes run
 * restyle(), which leaves that decision alone. Idle images, look and payment are compared with
 * their last value before their signals go out, while changed() follows every refresh(). Both
 * paths start one timer that logs the finished layout.
 */
#include "ui/home/home_view_model.h"

#include "app/services/service_app_context.h"
#include "app/services/service_pairing.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "app/services/service_display_scale.h"
#include "branding/services/event_design_update.h"
#include "branding/services/service_varnel_design.h"
#include "branding/services/service_varnel_debug.h"
#include "support/tools/tools_storage.h"
#include "ui/design/design_preset.h"
#include "ui/home/dialog_payment_view.h"
#include "ui/design/widget_app_scaffold.h"
#include "support/async/run_detached.h"
#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/tools/tools_navigator.h"

// Idle is tested first: with no order open and at least one usable image, the payment state is not
// looked at, even if the order is paid. Without a context neither condition holds.
HomeLayoutDecision HomeLayoutDecision::from(const std::optional<AppContext> &context, const QStringList &usableImages)
{
    HomeLayoutDecision d;
    if (context && context->orderOpened != true && !usableImages.isEmpty()) {
        d.showIdle = true;
        return d;
    }
    // A paid order brings up the panel outside the payment screen too, which is how the
    // confirmation appears.
    d.showPayment = context && (context->isPaymentScreen() || (context->order && context->order->isPayed()));
    return d;
}

HomeViewModel::HomeViewModel(QObject *parent) : QObject(parent)
{
    _layoutBuilt.setSingleShot(true);
    _layoutBuilt.setInterval(0);
    connect(&_layoutBuilt, &QTimer::timeout, this, &HomeViewModel::logLayoutBuilt);
    _serviceButtonsTimer.setSingleShot(true);
    connect(&_serviceButtonsTimer, &QTimer::timeout, this, [this] { setServiceButtons(false); });
    if (registry().isRegistered<ToolsEventBus>()) {
        _bus = registry().get<ToolsEventBus>();
        _contextChanged = EventSubscription(
            _bus->subscribe<EventAppContextChanged>([this](const EventAppContextChanged &) { refresh(); }));
        _designUpdate = EventSubscription(_bus->subscribe<EventDesignUpdate>([this](const EventDesignUpdate &) { restyle(); }));
    }
    if (registry().isRegistered<ServiceVarnelDesign>())
        connect(&service<ServiceVarnelDesign>(), &ServiceVarnelDesign::designConfigChanged, this, [this] { restyle(); });
    // A resize asks for the scroll positions to be kept, while a design change takes the default
    // of restyle().
    if (registry().isRegistered<ServiceDisplayScale>())
        _scaleListener = service<ServiceDisplayScale>().addListener([this] { restyle(WidgetOrderModel::Scroll::keep); });
    // The debug icon is for start-up only: once the home screen is up it hides.
    if (registry().isRegistered<ServiceVarnelDebug>() && registry().isRegistered<ToolsStorage>()) {
        // A failure to store the flag is only logged. Thrown out of the constructor, it would
        // leave no home screen at all.
        try {
            service<ServiceVarnelDebug>().setDebugEnabled(false);
        } catch (const std::exception &e) {
            logE(QStringLiteral("Debug flag not stored"), QString::fromUtf8(e.what()));
        }
    }
    // Both run once by hand, because the subscriptions above report later changes only.
    restyle();
    refresh();
}

HomeViewModel::~HomeViewModel()
{
    // Qt drops its own connections with the object, but the scale's listener captures this and
    // must be removed by its id. The service may already be unregistered by now, hence the second
    // test.
    if (_scaleListener && registry().isRegistered<ServiceDisplayScale>())
        service<ServiceDisplayScale>().removeListener(_scaleListener);
}

namespace {
// Returns a reference, so the case without a service needs an object that outlives the call: the
// static empty value.
const std::optional<AppContext> &currentContext()
{
    static const std::optional<AppContext> none;
    return registry().isRegistered<ServiceAppContext>() ? service<ServiceAppContext>().payload() : none;
}

QStringList usableImages()
{
    return registry().isRegistered<ServiceAppContext>() ? service<ServiceAppContext>().getGreetingPromoImages() : QStringList();
}

// Without an order, callers get a default one, so the payment view can be built without a null
// check.
const Order &orderOf(const std::optional<AppContext> &context)
{
    static const Order empty;
    return context && context->order ? *context->order : empty;
}
} // namespace

void HomeViewModel::refresh()
{
    // ServicePayloads is used without a registration test, unlike the other services here, so it
    // must be registered before the model is built.
    _paired = service<ServicePayloads>().rootPayload().has_value();
    const auto &context = currentContext();
    // Must precede the decision below, which reads _idleImages.
    updateIdleImages();
    _layout = HomeLayoutDecision::from(context, _idleImages);
    scheduleLayoutBuilt();
    // The order layout is only hidden while idle, so it must not count the next guest's
    // amounts from the previous guest's: an order shown after idle is shown for the first time.
    const bool wasShown = _orderShown;
    _orderShown = !_layout.showIdle;
    // From idle to an order, wasShown is false and the amounts appear at once. From one order
    // state to the next both flags are true and the amounts count.
    _order.update(context, wasShown && _orderShown ? WidgetOrderModel::Amounts::count : WidgetOrderModel::Amounts::showAtOnce);
    const QVariantMap payment = DialogPaymentView::from(orderOf(context)).toMap();
    if (payment != _payment) {
        _payment = payment;
        emit paymentChanged();
    }
    // Arms noteFrameSwapped() for the next frame. Several refreshes before that frame count as one
    // context on screen.
    _awaitingFrame = true;
    emit changed();
}

void HomeViewModel::scheduleLayoutBuilt()
{
    // A design update arrives twice (signal and event) and a resize sets the width and then the
    // height: what happens in one turn of the loop is one build of the screen, logged once.
    if (!_layoutBuilt.isActive())
        _layoutBuilt.start();
}

void HomeViewModel::logLayoutBuilt()
{
    // Tested when the timer fires, so a switch to idle within the same turn suppresses the log
    // line.
    if (_layout.showIdle || !registry().isRegistered<ServiceDisplayScale>())
        return;
    const auto &scale = service<ServiceDisplayScale>();
    const bool wide = scale.isWideScreen();
    logI(QStringLiteral("ScreenParams isWideScreen[%1] width[%2] height[%3]")
             .arg(wide ? QStringLiteral("true") : QStringLiteral("false"))
             .arg(scale.scaleW(wide ? 1024 : 768))
             .arg(scale.scaleH(768)));
}

void HomeViewModel::restyle(WidgetOrderModel::Scroll scrolls)
{
    scheduleLayoutBuilt();
    if (registry().isRegistered<ServiceVarnelDesign>()) {
        const QVariantMap look = buildLook();
        // A design update that arrives a second time finds an equal look here and emits nothing.
        if (look != _look) {
            _look = look;
            emit lookChanged();
        }
        _order.restyle(currentContext(), scrolls);
        // The order may be the same, but its texts depend on the design: the title, for one,
        // follows the "caps" setting.
        const QVariantMap payment = DialogPaymentView::from(orderOf(currentContext())).toMap();
        if (payment != _payment) {
            _payment = payment;
            emit paymentChanged();
        }
    }
}

QVariantMap HomeViewModel::buildLook()
{
    // Without a display scale the wide layout is assumed.
    const bool wide = !registry().isRegistered<ServiceDisplayScale>() || service<ServiceDisplayScale>().isWideScreen();
    QVariantMap look = DialogPaymentView::buildLook();
    const QColor page = DALVI_PRESET(b.colorPlainFFFFFF(), c.colorBasic080808(), m.colorGeneralFF6060());
    look.insert(QStringLiteral("pageColor"), page);
    look.insert(QStringLiteral("leftPanelColor"), DALVI_PRESET(b.colorBasicF8F8F8(), c.colorBasicF8F8F8(), m.colorBasicF0F0F0()));
    // The two shares add up to the design width that logLayoutBuilt() scales: 540 + 484 = 1024
    // when wide, 384 + 384 = 768 otherwise.
    look.insert(QStringLiteral("leftShare"), wide ? 540 : 384);
    look.insert(QStringLiteral("rightShare"), wide ? 484 : 384);
    // The system bars follow the brightness colour (desktops show none; the style is still decided).
    const QColor brightness = DALVI_PRESET(b.colorPlainFFFFFF(), c.colorPlain000000(), m.colorGeneralFF6060());
    look.insert(QStringLiteral("darkStatusIcons"), WidgetAppScaffold::wantsDarkIcons(brightness));
    return look;
}

void HomeViewModel::updateIdleImages()
{
    const QStringList images = usableImages();
    // An unchanged list ends here, so the many refreshes that leave the images alone send no
    // signal.
    if (images == _idleImages)
        return;
    _idleImages = images;
    emit idleImagesChanged();
}

void HomeViewModel::setServiceButtons(bool visible)
{
    if (_serviceButtons == visible)
        return;
    _serviceButtons = visible;
    emit serviceButtonsChanged();
    // Only the order panel is rebuilt, with the new flag as its parameter.
    _order.rebuilt();
}

// Toggles the buttons. Showing them starts the single-shot timer, which hides them again after
// serviceButtonsTime; hiding them by hand stops it, so no timeout stays pending.
void HomeViewModel::onDoubleTap()
{
    const bool visible = !_serviceButtons;
    _serviceButtonsTimer.stop();
    if (visible)
        _serviceButtonsTimer.start(serviceButtonsTime);
    setServiceButtons(visible);
}

void HomeViewModel::onTapSettings()
{
    logI(QStringLiteral("Открываем меню настроек"));
    emit settingsRequested();
}

DebugPayload HomeViewModel::debugPayload()
{
    DebugPayload payload(QStringLiteral("ScreenHome"));
    const bool terminals = registry().isRegistered<ServiceTerminals>();
    payload.put(QStringLiteral("terminalId"), terminals ? service<ServiceTerminals>().terminalId() : QString());
    Json config;
    if (terminals && service<ServiceTerminals>().connectData()) {
        // The PIN is masked in this local copy, so the connection data keeps its own. The keys are
        // tested first because [] would add a missing one to the JSON.
        config = service<ServiceTerminals>().connectData()->config.toJson();
        // The PIN guards the service menu: never shown in clear.
        if (config.is_object() && config.contains("data") && config["data"].is_object() && config["data"].contains("settings_pin"))
            config["data"]["settings_pin"] = ToolsStorage::mask.toStdString();
    }
    payload.put(QStringLiteral("config"), config);
    const std::optional<AppContext> &context = currentContext();
    payload.put(QStringLiteral("context"), context ? context->toJson() : Json());
    const std::optional<PayloadData> &start = ServicePayloads::startPayloadData();
    payload.put(QStringLiteral("startPayloadData"), start ? start->toJson() : Json());
    return payload;
}

QVariant HomeViewModel::onDebugTap() const { return QVariant::fromValue(debugPayload()); }

void HomeViewModel::onTapDebug()
{
    if (!registry().isRegistered<ToolsNavigator>())
        return;
    // The lambda is a temporary that is gone while the coroutine may still be suspended, so it
    // captures nothing: a captured value would dangle after the first wait.
    runDetached([]() -> QCoro::Task<> { co_await service<ToolsNavigator>().pushCupertino(QStringLiteral("ScreenDebug")); }(),
                QStringLiteral("HomeViewModel.onTapDebug"));
}

void HomeViewModel::imageFailed(const QString &url, bool whileDrawing, const QString &error)
{
    logE((whileDrawing ? QStringLiteral("errorWidget ") : QStringLiteral("Failed show ")) + url, error);
    if (!registry().isRegistered<ServiceAppContext>())
        return;
    // The address is recorded before the list is read again, so that the new list can leave it
    // out. The delayed update has this as its context and is dropped if the model is destroyed
    // first.
    service<ServiceAppContext>().addFailedImageUrl(url);
    // The slideshow drops the image: at once after a load error, after the
    // current frame when the failure was found while drawing.
    if (whileDrawing)
        QTimer::singleShot(0, this, &HomeViewModel::updateIdleImages);
    else
        updateIdleImages();
}

void HomeViewModel::noteFrameSwapped()
{
    // Frames without a refresh() before them end here, so the counter grows per context shown and
    // not per frame.
    if (!_awaitingFrame)
        return;
    _awaitingFrame = false;
    ++_contextsOnScreen;
    logD(QStringLiteral("Контекст на экране [%1]").arg(_contextsOnScreen));
    emit contextOnScreen(_contextsOnScreen);
}

void HomeViewModel::checkConfig() { service<ServicePairing>().checkConfig(); }

bool HomeViewModel::isCheckingConfig() const { return service<ServicePairing>().isCheckingConfig(); }
