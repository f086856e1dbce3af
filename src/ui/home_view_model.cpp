/*
 * Keeps the pairing text and the order lines up to date, and runs the start-up check as a chain of
 * awaited steps: token, connect, subscribe. Context events lead to refresh, which rereads the
 * services and emits changed. checkConfig starts runCheckConfig detached; its first failure goes
 * to alertAndRetry, which leads back to checkConfig by button or by timer. _isCheckingConfig keeps
 * a second check out while one is running, its alert included.
 */
#include "ui/home_view_model.h"

#include <QPointer>

#include "app/api/request_texts.h"
#include "app/services/dialog_navigator.h"
#include "app/services/error_reporter.h"
#include "app/services/service_app_context.h"
#include "app/services/service_auth.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "app/tools/tools_mapper_decimal.h"
#include "support/async/run_detached.h"
#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/libs/rest/any_error.h"

HomeViewModel::HomeViewModel(QObject *parent) : QObject(parent)
{
    _checkRetry.setSingleShot(true);
    connect(&_checkRetry, &QTimer::timeout, this, &HomeViewModel::checkConfig);
    if (registry().isRegistered<ToolsEventBus>()) {
        _bus = registry().get<ToolsEventBus>();
        _contextChanged = EventSubscription(
            _bus->subscribe<EventAppContextChanged>([this](const EventAppContextChanged &) { refresh(); }));
    }
    refresh();
}

// One plain line per order line (name, amount, total) and the payable total;
// placeholder lines are left out.
QStringList HomeViewModel::buildContextLines() const
{
    QStringList lines;
    if (!registry().isRegistered<ServiceAppContext>())
        return lines;
    const auto &context = service<ServiceAppContext>().payload();
    if (!context || !context->order)
        return lines;
    const Order &order = *context->order;
    for (const OrderItem &item : order.orderItems) {
        if (item.primary.isEmpty())
            continue;
        lines << QStringLiteral("%1 × %2 — %3 ₽")
                     .arg(item.primary.name, item.primary.quantity.toString(),
                         ToolsMapperDecimal::roundPrice_optionalDot(item.getTotalPrice()));
    }
    // An order with nothing but placeholder lines yields an empty list, without a total of its
    // own.
    if (lines.isEmpty())
        return lines;
    lines << QStringLiteral("Итого: %1 ₽")
                 .arg(ToolsMapperDecimal::roundPrice_optionalDot(ToolsMapperDecimal::payableTotal(order, context)));
    return lines;
}

void HomeViewModel::refresh()
{
    // ServicePayloads is used without a registration check, so it must be registered before this
    // object is constructed.
    const auto &payload = service<ServicePayloads>().rootPayload();
    _paired = payload.has_value();
    if (payload) {
        const auto &info = payload->payload.terminalInfo;
        _pairingText = QStringLiteral("Касса «%1», %2").arg(info.terminal.name, info.restaurant.name);
    } else {
        _pairingText = QStringLiteral("Дисплей не подключён к кассе");
    }
    _contextLines = buildContextLines();
    emit changed();
}

namespace {
// The failure of one awaited step, null when it succeeded. Wrapped: a task
// cannot carry a bare exception_ptr as its value.
struct StepOutcome {
    std::exception_ptr failure;
};

// Turns an exception into a value, because co_await is not allowed inside a catch block and the
// caller has to await the alert after a failure. The step's own result is dropped.
template <class T> QCoro::Task<StepOutcome> failureOf(QCoro::Task<T> step)
{
    try {
        co_await std::move(step);
    } catch (...) {
        co_return StepOutcome{std::current_exception()};
    }
    co_return StepOutcome{};
}
} // namespace

void HomeViewModel::checkConfig()
{
    // A retry pressed while a check still runs would register the terminal twice.
    if (_isCheckingConfig)
        return;
    // A check started by hand replaces the pending automatic one.
    _checkRetry.stop();
    runDetached(runCheckConfig(), QStringLiteral("HomeViewModel.checkConfig"));
}

QCoro::Task<> HomeViewModel::runCheckConfig()
{
    // The object can be destroyed while a step is awaited, so self is tested after each await
    // before members are touched again.
    QPointer<HomeViewModel> self(this);
    _isCheckingConfig = true;
    // Clears the flag on every way out, early co_return and exceptions included. It refers to
    // self, which is declared earlier and so is destroyed later.
    struct Done {
        QPointer<HomeViewModel> &self;
        ~Done()
        {
            if (self)
                self->_isCheckingConfig = false;
        }
    } done{self};

    if (!service<ServicePayloads>().rootPayload()) {
        // Pairing by code belongs to the connect dialog, which cannot be dismissed here.
        logI(QStringLiteral("Нет данных подключения: ждём код подключения"));
        // Detached, so the check ends and frees its flag while the dialog stays open. The
        // navigator is passed as a parameter because parameters are copied into the coroutine,
        // while a capture would die with the temporary lambda.
        if (DialogNavigator *navigator = dialogNavigator(); navigator && navigator->hasCurrentView())
            runDetached([](DialogNavigator *n) -> QCoro::Task<> { co_await n->showDialog(QStringLiteral("connect"), false); }(navigator),
                        QStringLiteral("HomeViewModel.checkConfig"));
        co_return;
    }
    std::exception_ptr failure;
    QString failedText;
    if (!service<ServiceAuth>().isContainsToken()) {
        failure = (co_await failureOf(service<ServiceAuth>().getNewToken(true))).failure;
        failedText = QStringLiteral("Failed get new token");
    }
    // Each step runs if the ones before it succeeded. failedText is set even after a success, but
    // is read when failure is set.
    if (self && !failure) {
        failure = (co_await failureOf(service<ServiceTerminals>().sendConnect(false))).failure;
        failedText = QStringLiteral("Failed connect to terminals");
    }
    if (self && !failure) {
        failure = (co_await failureOf(service<ServiceTerminals>().sendSubscribe(false))).failure;
        failedText = QStringLiteral("Failed subscribe to updates");
    }
    if (self && failure) {
        logE(failedText, AnyError::of(failure).text);
        // Awaited, so the flag stays set until the alert is closed.
        co_await alertAndRetry(failure);
    }
}

QCoro::Task<> HomeViewModel::alertAndRetry(std::exception_ptr error)
{
    const AnyError failure = AnyError::of(error);
    if (registry().isRegistered<ErrorReporter>())
        service<ErrorReporter>().captureException(failure, failure.stackTrace);
    DialogNavigator *navigator = dialogNavigator();
    if (!navigator || !navigator->hasCurrentView()) {
        // Nobody could press a retry button: try again later rather than stay unpaired.
        logI(QStringLiteral("Проверка подключения повторится через %1 с").arg(retryWithoutAlert.count() / 1000));
        _checkRetry.start(retryWithoutAlert);
        co_return;
    }
    QPointer<HomeViewModel> self(this);
    // Shared with the button callback, so the value stays valid even if the callback outlives this
    // coroutine.
    auto repeatPressed = std::make_shared<bool>(false);
    AlertRequest alert;
    alert.title = RequestTexts::errorUnknown();
    alert.buttonText = RequestTexts::alertRepeat();
    alert.isError = true;
    alert.debugMessage = failure.text;
    alert.barrierDismissible = false;
    alert.onButton = [repeatPressed] { *repeatPressed = true; };
    // An exception from showAlert is swallowed, and the flag alone decides about the retry. A
    // direct call to checkConfig below would return at once, since runCheckConfig still waits for
    // this method with its flag set; the zero timer lets both finish first.
    try {
        co_await navigator->showAlert(std::move(alert));
    } catch (...) {
    }
    // The retry starts once the alert is gone, so a failing retry can bring it back.
    if (self && *repeatPressed)
        QTimer::singleShot(0, self, &HomeViewModel::checkConfig);
}
