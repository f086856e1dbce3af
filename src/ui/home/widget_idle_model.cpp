/*
 * Keeps a pager and a timer in step: the pager reports its position, which is mapped to an image
 * index, and the timer asks the pager to move on. Pages may grow beyond the image count or be
 * negative, and are wrapped only when an image is looked up or a tick jumps back.
 */
#include "ui/home/widget_idle_model.h"

#include <cmath>

namespace {
// The % operator keeps the sign of the value, so count is added before the second one: -1 of 5
// gives 4. count must not be 0.
int modulo(long long value, int count) { return int(((value % count) + count) % count); }
} // namespace

WidgetIdleModel::WidgetIdleModel(QObject *parent) : QObject(parent)
{
    _timer.setInterval(6000);
    connect(&_timer, &QTimer::timeout, this, &WidgetIdleModel::onTick);
    _timer.start();
}

int WidgetIdleModel::indexForPosition(double position, int count)
{
    if (count <= 0 || !std::isfinite(position))
        return 0;
    const double whole = std::floor(position);
    const long long page = (long long)whole + (position - whole > 0.5 ? 1 : 0);
    return modulo(page, count);
}

WidgetIdleModel::Tick WidgetIdleModel::tickFrom(double currentPage, int count)
{
    Tick tick;
    long long p = std::isfinite(currentPage) ? (long long)std::floor(currentPage) : 0;
    // With 5 images, page 7 jumps to 2 and then moves to 3. Page 5 itself does not jump and moves
    // to 6.
    if (count > 0 && p > count) {
        p = modulo(p, count);
        tick.jumpTo = int(p);
    }
    tick.animateTo = int(p + 1);
    return tick;
}

void WidgetIdleModel::setImages(const QStringList &images)
{
    if (_images == images)
        return;
    _images = images;
    emit imagesChanged();
    const int index = indexForPosition(_position, count());
    if (index != _currentIndex) {
        _currentIndex = index;
        emit currentIndexChanged();
    }
}

void WidgetIdleModel::setInterval(int ms)
{
    if (ms == _timer.interval())
        return;
    _timer.setInterval(ms);
    // A paused slideshow must not start here; the new interval is used once it is active again.
    if (_active)
        _timer.start();
    emit intervalChanged();
}

void WidgetIdleModel::setActive(bool active)
{
    if (_active == active)
        return;
    _active = active;
    if (active)
        _timer.start();
    else
        _timer.stop();
    emit activeChanged();
}

void WidgetIdleModel::setPosition(double position)
{
    _position = position;
    const int index = indexForPosition(position, count());
    if (index != _currentIndex) {
        _currentIndex = index;
        emit currentIndexChanged();
    }
    // A new page gets the full interval.
    const int page = int(std::lround(std::floor(position + 0.5 - 1e-9)));
    // The page is compared unwrapped. The tiny subtraction above keeps 2.5 on page 2, as
    // indexForPosition() does.
    if (page != _page) {
        _page = page;
        if (_active)
            _timer.start();
    }
}

QString WidgetIdleModel::imageAt(int page) const
{
    if (_images.isEmpty())
        return {};
    return _images.at(modulo(page, count()));
}

void WidgetIdleModel::onTick()
{
    if (!_active || _images.isEmpty())
        return;
    const Tick tick = tickFrom(_position, count());
    emit scrollRequested(tick.jumpTo, tick.animateTo);
}
