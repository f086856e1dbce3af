/*
 * Keeps a list of pending progress requests and reduces it to one flag that QML can watch. show()
 * appends an entry and returns its key, and hide() erases the entry with that key after the delay.
 * Both end in updateOverlay(), which signals only when the list changes between empty and
 * non-empty.
 */
#include "support/tools/tools_progress_indicator.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <qcoro/qcorotimer.h>

ToolsProgressIndicator::ToolsProgressIndicator(std::chrono::milliseconds hideDelay, QObject *parent)
    : QObject(parent), _hideDelay(hideDelay)
{
}

QString ToolsProgressIndicator::show(bool isCancelable, std::function<void()> onCancel)
{
    DialogParams params{std::move(onCancel), isCancelable, QUuid::createUuid().toString(QUuid::WithoutBraces)};
    const QString key = params.key;
    _pending.push_back(std::move(params));
    updateOverlay();
    return key;
}

QCoro::Task<> ToolsProgressIndicator::hide(QString key)
{
    // The object may be destroyed while the coroutine is suspended, so members are touched again
    // only after this pointer is checked.
    QPointer<ToolsProgressIndicator> self(this);
    QTimer delay;
    delay.setSingleShot(true);
    delay.start(_hideDelay);
    co_await delay;
    if (!self)
        co_return; // the overlay went away during the delay
    std::erase_if(_pending, [&](const DialogParams &p) { return p.key == key; });
    updateOverlay();
}

void ToolsProgressIndicator::cancelAttempt()
{
    if (_pending.empty())
        return;
    // A copy, because onCancel may call show(), and a growing vector would invalidate a reference
    // into it.
    DialogParams oldest = _pending.front();
    if (!oldest.isCancelable)
        return;
    // Hide by key with the usual delay, then let the caller know.
    QCoro::Task<> hiding = hide(oldest.key);
    Q_UNUSED(hiding);
    if (oldest.onCancel)
        oldest.onCancel();
}

void ToolsProgressIndicator::updateOverlay()
{
    const bool want = !_pending.empty();
    if (want == _routeShown)
        return;
    _routeShown = want;
    emit overlayShownChanged();
}
