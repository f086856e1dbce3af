/*
 * Wraps a QTimer whose callback receives the wrapper itself, so the callback can cancel or restart
 * the timer that called it.
 */
#include "support/utils/utils_timer.h"

UtilsTimer::UtilsTimer(std::chrono::milliseconds period, std::function<void(UtilsTimer &)> callback)
    : _period(period), _callback(std::move(callback))
{
    QObject::connect(&_timer, &QTimer::timeout, [this] { _callback(*this); });
    start();
}

void UtilsTimer::start()
{
    _timer.stop();
    _timer.start(_period);
}

void UtilsTimer::cancel() { _timer.stop(); }
