/*
 * Turns a timer and the pager's reported position into scroll requests, over a million rows that
 * repeat a short list of pictures. setPosition stores the position and derives the shown image and
 * the current page from it; onTick computes its target from the same stored position, so the
 * slideshow carries on from wherever a swipe ended. The timer runs while the model is active and
 * starts over on a page change.
 */
#include "ui/home/widget_idle_model.h"

#include <cmath>

#include "support/di/service_registry.h"
#include "support/images/image_cache.h"

namespace {
// In C++ the remainder takes the sign of the value, so the count is added before the second %: -1
// with 3 images gives -1, then 2. Callers must keep a count of 0 out.
int modulo(long long value, int count) { return int(((value % count) + count) % count); }
} // namespace

WidgetIdleModel::WidgetIdleModel(QObject *parent) : QAbstractListModel(parent)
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
    // With 3 images, 2.5 stays on page 2 and 2.6 becomes page 3, which is image 0.
    const long long page = (long long)whole + (position - whole > 0.5 ? 1 : 0);
    return modulo(page, count);
}

WidgetIdleModel::Tick WidgetIdleModel::tickFrom(double currentPage, int count)
{
    Tick tick;
    long long p = std::isfinite(currentPage) ? (long long)std::floor(currentPage) : 0;
    // With 3 images, page 7 jumps to 1, the same picture, and animates to 2. Page 3 is not above
    // the count, so it goes on to 4 without a jump.
    if (count > 0 && p > count) {
        p = modulo(p, count);
        tick.jumpTo = int(p);
    }
    tick.animateTo = int(p + 1);
    return tick;
}

int WidgetIdleModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || _images.isEmpty() ? 0 : pageCount;
}

QVariant WidgetIdleModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || _images.isEmpty())
        return {};
    switch (role) {
    case UrlRole:
        return imageAt(index.row());
    case ImageIndexRole:
        return modulo(index.row(), count());
    default:
        return {};
    }
}

QHash<int, QByteArray> WidgetIdleModel::roleNames() const
{
    return {{UrlRole, "url"}, {ImageIndexRole, "imageIndex"}};
}

void WidgetIdleModel::setImages(const QStringList &images)
{
    if (_images == images)
        return;
    const bool wasEmpty = _images.isEmpty();
    if (!wasEmpty && images.isEmpty()) {
        // rowCount depends on whether _images is empty, so the list has to change between the
        // begin and end calls.
        beginRemoveRows({}, 0, pageCount - 1);
        _images = images;
        endRemoveRows();
    } else if (wasEmpty) {
        beginInsertRows({}, 0, pageCount - 1);
        _images = images;
        endInsertRows();
    } else {
        // Same pages, new pictures: the pager stays where it is.
        _images = images;
        emit dataChanged(index(0), index(pageCount - 1), {UrlRole, ImageIndexRole});
    }
    emit imagesChanged();
    updateCurrentIndex();
    preload();
}

void WidgetIdleModel::setInterval(int ms)
{
    if (ms == _timer.interval())
        return;
    _timer.setInterval(ms);
    if (_active)
        _timer.start();
    emit intervalChanged();
}

void WidgetIdleModel::setActive(bool active)
{
    if (_active == active)
        return;
    _active = active;
    if (active) {
        _timer.start();
        preload();
    } else {
        _timer.stop();
    }
    emit activeChanged();
}

void WidgetIdleModel::updateCurrentIndex()
{
    const int index = indexForPosition(_position, count());
    if (index != _currentIndex) {
        _currentIndex = index;
        emit currentIndexChanged();
    }
}

void WidgetIdleModel::setPosition(double position)
{
    _position = position;
    updateCurrentIndex();
    // A new page gets the full interval.
    const int page = int(std::lround(std::floor(position + 0.5 - 1e-9)));
    // Exactly half a page still counts as the old one, as in indexForPosition: 2.5 gives
    // floor(2.999999999) = 2.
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

void WidgetIdleModel::pageFailed(const QString &url, const QString &error, bool whileDrawing)
{
    if (url.isEmpty() || !_images.contains(url) || _reported.contains(url))
        return;
    _reported.insert(url);
    emit imageFailed(url, error, whileDrawing);
}

void WidgetIdleModel::preload() const
{
    // An inactive model loads nothing; setActive(true) calls this again to catch up.
    if (!_active || !registry().isRegistered<ImageCache>())
        return;
    ImageCache &cache = service<ImageCache>();
    for (const QString &url : _images)
        // A refused address is left to its page, which reports it.
        if (ImageCache::isWebAddress(url))
            cache.preload(url);
}

void WidgetIdleModel::onTick()
{
    if (!_active || _images.isEmpty())
        return;
    const Tick tick = tickFrom(_position, count());
    emit scrollRequested(tick.jumpTo, tick.animateTo);
}
