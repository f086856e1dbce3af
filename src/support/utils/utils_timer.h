#pragma once
// A periodic timer that hands itself to its callback; started on creation.
#include <QTimer>
#include <chrono>
#include <functional>

class UtilsTimer {
public:
    UtilsTimer(std::chrono::milliseconds period, std::function<void(UtilsTimer &)> callback);
    void start();
    void cancel();
    bool isActive() const { return _timer.isActive(); }
    std::chrono::milliseconds period() const { return _period; }

private:
    std::chrono::milliseconds _period;
    std::function<void(UtilsTimer &)> _callback;
    QTimer _timer;
};
