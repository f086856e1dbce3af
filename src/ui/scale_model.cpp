/*
 * Passes the factors of ServiceDisplayScale on to QML: updateFromWindow() feeds the window's
 * metrics in, the service's listener emits changed, and the getters read the service directly, so
 * no factor is stored here.
 */
#include "ui/scale_model.h"

#include "app/services/service_display_scale.h"

ScaleModel::ScaleModel(ServiceDisplayScale &scale, QObject *parent) : QObject(parent), _scale(scale)
{
    _listener = _scale.addListener([this] { emit changed(); });
}

// The listener captures this, so it is removed before the model goes. The service is held by
// reference and must outlive the model.
ScaleModel::~ScaleModel() { _scale.removeListener(_listener); }

void ScaleModel::updateFromWindow(double width, double height, double pixelRatio)
{
    if (width <= 0 || height <= 0)
        return; // not laid out yet: keep the factors of the last real size
    const DisplayMetrics metrics{width, height, pixelRatio};
    _scale.init(&metrics);
}

double ScaleModel::widthFactor() const { return _scale.widthFactor(); }
double ScaleModel::heightFactor() const { return _scale.heightFactor(); }
double ScaleModel::fontFactor() const { return _scale.fontFactor(); }
bool ScaleModel::isWideScreen() const { return _scale.isWideScreen(); }
