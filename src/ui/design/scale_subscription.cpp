/*
 * Ties a callback to the display scale for the lifetime of one movable object, which takes the
 * listener off again when it dies.
 */
#include "ui/design/scale_subscription.h"

#include "app/services/service_display_scale.h"
#include "support/di/service_registry.h"

ScaleSubscription::ScaleSubscription(std::function<void()> onChange)
{
    if (!registry().isRegistered<ServiceDisplayScale>())
        return;
    _scale = registry().get<ServiceDisplayScale>();
    _id = _scale->addListener(std::move(onChange));
}

ScaleSubscription::~ScaleSubscription() { release(); }

ScaleSubscription::ScaleSubscription(ScaleSubscription &&other) noexcept
    : _scale(std::move(other._scale)), _id(std::exchange(other._id, 0))
{
}

ScaleSubscription &ScaleSubscription::operator=(ScaleSubscription &&other) noexcept
{
    if (this != &other) {
        release();
        _scale = std::move(other._scale);
        _id = std::exchange(other._id, 0);
    }
    return *this;
}

// An _id of 0 means nothing to remove, so this can run on a moved-from object without touching the
// listener its new owner holds.
void ScaleSubscription::release()
{
    if (_scale && _id)
        _scale->removeListener(_id);
    _scale.reset();
    _id = 0;
}
