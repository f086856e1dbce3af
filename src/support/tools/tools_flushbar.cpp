/*
 * Holds one toast at a time: a new message replaces the text and colour shown, and close hides it
 * on request or time-out.
 */
#include "support/tools/tools_flushbar.h"

QColor &AppSupport::messageColor()
{
    static QColor color(0x3C, 0xB6, 0x70);
    return color;
}

ToolsFlushbar::ToolsFlushbar(std::chrono::milliseconds displayTime, QObject *parent) : QObject(parent), _displayTime(displayTime)
{
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &ToolsFlushbar::close);
}

void ToolsFlushbar::showMessage(const QString &text) { show(text, AppSupport::messageColor()); }

void ToolsFlushbar::showError(const QString &text) { show(text, AppSupport::errorColor()); }

void ToolsFlushbar::show(const QString &text, const QColor &color)
{
    _content = {text, color};
    _visible = true;
    // Restarts a running timer, so a replacing message gets the full display time.
    _timer.start(_displayTime);
    emit changed();
}

void ToolsFlushbar::close()
{
    _timer.stop();
    if (!_visible)
        return;
    _visible = false;
    emit changed();
}
