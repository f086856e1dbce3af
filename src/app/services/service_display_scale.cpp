/*
 * Turns the window's logical size and pixel ratio into width, height and font factors against the
 * nearer of two design sizes, then calls the listeners, which can already read the new factors.
 */
#include "app/services/service_display_scale.h"

#include <algorithm>
#include <cmath>

#include "support/libs/logger/logger.h"
#include "support/utils/log_value_text.h"

ServiceDisplayScale::ServiceDisplayScale() : _designSizes{QSizeF(1024, 768), QSizeF(768, 768)}, _defaultSize(_designSizes.front()) {}

void ServiceDisplayScale::init(const DisplayMetrics *metrics)
{
    if (!metrics) {
        logE(QStringLiteral("Error init context is Null or not mounted"));
        return;
    }
    const double r = metrics->pixelRatio;
    const double W = metrics->width * r;
    const double H = metrics->height * r;
    logI(QStringLiteral("Display size h[%1] w[%2]").arg(realText(H), realText(W)));

    const double aspect = W / H;
    const double d43 = std::abs(aspect - 1.3333333333333333);
    const double d1 = std::abs(aspect - 1.0);
    // A NaN aspect (zero height) compares false both ways and takes the first size.
    const QSizeF chosen = (d43 <= d1 || std::isnan(aspect)) ? _designSizes[0] : _designSizes[1];
    // A 1280x800 window at ratio 1 has aspect 1.6, nearer 4:3 than 1:1, so 1024x768 is chosen and
    // the factors become 1.25 and about 1.04; fonts take the smaller. The ratio multiplies both
    // sides and cancels out of the factors.
    _defaultSize = chosen * r;
    logI(QStringLiteral("Default size Size(%1, %2)").arg(realText(_defaultSize.width()), realText(_defaultSize.height())));

    _widthFactor = W / _defaultSize.width();
    _heightFactor = H / _defaultSize.height();
    _fontFactor = _widthFactor < _heightFactor ? _widthFactor : _heightFactor;
    logI(QStringLiteral("ScaleFactor in app w[%1] h[%2] fs[%3]").arg(realText(_widthFactor), realText(_heightFactor), realText(_fontFactor)));

    // Iterates a copy, because a listener may add or remove listeners while it runs; one removed
    // meanwhile is still called this round.
    const auto listeners = _listeners;
    for (const auto &l : listeners)
        l.second();
}

int ServiceDisplayScale::addListener(std::function<void()> listener)
{
    const int id = _nextListener++;
    _listeners.emplace_back(id, std::move(listener));
    return id;
}

void ServiceDisplayScale::removeListener(int id)
{
    std::erase_if(_listeners, [id](const auto &l) { return l.first == id; });
}
