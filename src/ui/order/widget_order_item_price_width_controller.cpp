/*
 * Gathers cell widths in rounds: reset() opens one and zeroes the expected count, so
 * setExpectedCount() has to come after it, and checkWidth() closes it.
 */
#include "ui/order/widget_order_item_price_width_controller.h"

#include "support/libs/logger/logger.h"
#include "ui/design/view_look.h"

WidgetOrderItemPriceWidthController::WidgetOrderItemPriceWidthController(QObject *parent) : QObject(parent) {}

double WidgetOrderItemPriceWidthController::minWidth() const
{
    // A round completed with nothing but zero widths still gives the fallback.
    if (_complete && _maxWidth != 0)
        return _maxWidth;
    return ViewLook::scaleW(fallbackWidth);
}

void WidgetOrderItemPriceWidthController::reset()
{
    _maxWidth = 0;
    _measured = 0;
    _expected = 0;
    _complete = false;
    ++_generation;
    emit changed();
}

void WidgetOrderItemPriceWidthController::rescaled()
{
    // Kept aside because reset() clears it.
    const int expected = _expected;
    reset();
    _expected = expected;
}

void WidgetOrderItemPriceWidthController::setExpectedCount(int count) { _expected = count; }

void WidgetOrderItemPriceWidthController::checkWidth(double width)
{
    if (_complete)
        return;
    ++_measured;
    if (width > _maxWidth)
        _maxWidth = width;
    // With 3 expected, widths 40, 62 and 55 complete at the third report with 62; with 0 expected,
    // the first report already makes 1, so the round stays open.
    if (_measured != _expected)
        return;
    _complete = true;
    const QString shown = _maxWidth == 0 ? QStringLiteral("null") : QString::number(_maxWidth);
    logI(QStringLiteral("Orders fullCreated maxWidth[%1]").arg(shown));
    emit changed();
    emit completed();
}
