#pragma once
// A view model's listener on the display scale, removed with it: the model
// restyles whenever the window's size (and so every w, h and f) changes.
#include <functional>
#include <memory>

class ServiceDisplayScale;

class ScaleSubscription {
public:
    ScaleSubscription() = default;
    // Without a registered display scale (tests without views) it listens to nothing.
    explicit ScaleSubscription(std::function<void()> onChange);
    ~ScaleSubscription();
    ScaleSubscription(ScaleSubscription &&other) noexcept;
    ScaleSubscription &operator=(ScaleSubscription &&other) noexcept;
    ScaleSubscription(const ScaleSubscription &) = delete;
    ScaleSubscription &operator=(const ScaleSubscription &) = delete;

private:
    void release();
    // Held so the scale outlives the listener it owns.
    std::shared_ptr<ServiceDisplayScale> _scale;
    int _id = 0;
};
