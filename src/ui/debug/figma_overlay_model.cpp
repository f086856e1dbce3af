/*
 * Feeds the design overlay from ToolsFigma and keeps the view settings of its panel. The service
 * state is read on demand, but the picture is encoded once per update event and kept as a URL. Two
 * timers turn a held button into repeated steps: touchDown starts the first, its timeout starts
 * the second, and touchUp stops both.
 */
#include "ui/debug/figma_overlay_model.h"

#include <algorithm>

#include "support/di/service_registry.h"
#include "support/libs/figma/tools_figma.h"

namespace {
// Looked up on each call and null when not registered, so callers check it before use.
ToolsFigma *figma() { return registry().isRegistered<ToolsFigma>() ? registry().get<ToolsFigma>().get() : nullptr; }
} // namespace

FigmaOverlayModel::FigmaOverlayModel(QObject *parent) : QObject(parent)
{
    _pressTimer.setSingleShot(true);
    _pressTimer.setInterval(pressDelayMs);
    _repeatTimer.setInterval(repeatMs);
    // Each tick is one fixed step: the move follows the number of ticks, not the wall clock.
    _repeatTimer.setTimerType(Qt::PreciseTimer);
    // The first repeated step comes about 515 ms after the press (500 + 15). From then on 0.2
    // every 15 ms makes roughly 13 units a second.
    connect(&_pressTimer, &QTimer::timeout, this, [this] { _repeatTimer.start(); });
    connect(&_repeatTimer, &QTimer::timeout, this, [this] { setTopOffset(_topOffset + (_plus ? repeatStep : -repeatStep)); });
    if (registry().isRegistered<ToolsEventBus>())
        _subscription = EventSubscription(service<ToolsEventBus>().subscribe<EventFigmaUpdate>([this](const EventFigmaUpdate &) { onFigmaUpdate(); }));
    // A picture may have arrived before the subscription, so the state is taken over once here.
    onFigmaUpdate();
}

FigmaOverlayModel::~FigmaOverlayModel()
{
    _pressTimer.stop();
    _repeatTimer.stop();
}

bool FigmaOverlayModel::enabled() const
{
    ToolsFigma *f = figma();
    return f && f->isFigmaEnabled();
}

bool FigmaOverlayModel::loading() const
{
    ToolsFigma *f = figma();
    return f && f->loading();
}

bool FigmaOverlayModel::hasPicture() const
{
    ToolsFigma *f = figma();
    return f && f->picture().has_value();
}

QString FigmaOverlayModel::errorText() const
{
    ToolsFigma *f = figma();
    return f && f->error() ? *f->error() : QString();
}

void FigmaOverlayModel::onFigmaUpdate()
{
    ToolsFigma *f = figma();
    QUrl url;
    // Without a picture the URL stays empty, which also clears the one shown before.
    if (f && f->picture())
        url = QUrl(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(f->picture()->toBase64()));
    _pictureUrl = url;
    emit changed();
}

void FigmaOverlayModel::setTopOffset(double value)
{
    const double clamped = std::clamp(value, minOffset, maxOffset);
    // Compared after clamping, so holding plus at 4000 emits nothing on further ticks.
    if (clamped == _topOffset)
        return;
    _topOffset = clamped;
    emit changed();
}

void FigmaOverlayModel::setAlpha(double value)
{
    const double clamped = std::clamp(value, 0.0, 1.0);
    if (clamped == _alpha)
        return;
    _alpha = clamped;
    emit changed();
}

void FigmaOverlayModel::setPanelVisible(bool visible)
{
    if (visible == _panelVisible)
        return;
    _panelVisible = visible;
    emit changed();
}

void FigmaOverlayModel::setPanelHeight(double height)
{
    if (height == _panelHeight)
        return;
    _panelHeight = height;
    emit changed();
}

void FigmaOverlayModel::touchDown(bool plus)
{
    _pressTimer.stop();
    _plus = plus;
    _pressTimer.start();
}

void FigmaOverlayModel::touchUp()
{
    _pressTimer.stop();
    // The running repeat timer is what tells a hold from a tap, so it is tested before it is
    // stopped. A 200 ms tap moves 0.1; a 550 ms hold has moved three ticks, 0.6, and gets no extra
    // step on release.
    if (!_repeatTimer.isActive())
        setTopOffset(_topOffset + (_plus ? tapStep : -tapStep));
    _repeatTimer.stop();
}
