/*
 * Turns the display scale's factors into JavaScript functions for QML and passes the window's size
 * back to that scale. The scale's listener rebuilds the functions before it emits changed(), so a
 * binding that reacts already finds the new ones.
 */
#include "ui/design/units.h"

#include <QJSEngine>

#include "app/services/service_display_scale.h"
#include "support/di/service_registry.h"

Units::Units(ServiceDisplayScale &scale, QObject *parent) : QObject(parent), _scale(scale)
{
    _listener = _scale.addListener([this] {
        rebuildFunctions();
        emit changed();
    });
}

// The listener captures this, so it must not outlive the object.
Units::~Units() { _scale.removeListener(_listener); }

Units *Units::create(QQmlEngine *, QJSEngine *js)
{
    auto *units = new Units(service<ServiceDisplayScale>());
    units->_js = js;
    // The closures capture the factors as plain numbers, so new factors need new functions. With a
    // wf of 0.5, w(20) gives 10.
    units->_factory = js->evaluate(QStringLiteral(R"((function(wf, hf, ff) { return {
        w: function(n) { return n * wf },
        h: function(n) { return n * hf },
        f: function(n) { return n * ff },
        allDynamic: function(x) { return { left: x * wf, right: x * wf, top: x * hf, bottom: x * hf } }
    } }))"));
    units->rebuildFunctions();
    return units;
}

void Units::rebuildFunctions()
{
    // An object built without create() has no engine and keeps undefined functions.
    if (!_js || !_factory.isCallable())
        return;
    const QJSValue fns = _factory.call({widthFactor(), heightFactor(), fontFactor()});
    _w = fns.property(QStringLiteral("w"));
    _h = fns.property(QStringLiteral("h"));
    _f = fns.property(QStringLiteral("f"));
    _allDynamic = fns.property(QStringLiteral("allDynamic"));
}

void Units::updateFromWindow(double width, double height, double pixelRatio)
{
    if (width <= 0 || height <= 0)
        return; // not laid out yet: keep the factors of the last real size
    const DisplayMetrics metrics{width, height, pixelRatio};
    _scale.init(&metrics);
}

double Units::widthFactor() const { return _scale.widthFactor(); }
double Units::heightFactor() const { return _scale.heightFactor(); }
double Units::fontFactor() const { return _scale.fontFactor(); }
bool Units::isWideScreen() const { return _scale.isWideScreen(); }
