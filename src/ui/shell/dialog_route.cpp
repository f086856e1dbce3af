/*
 * A route closes once, and every way of closing goes through close(): a cancel tap passes true, a
 * back attempt passes an invalid value.
 */
#include "ui/shell/dialog_route.h"

DialogRoute::DialogRoute(QString name, QString view, QObject *model, bool isCancelable, QObject *parent)
    : QObject(parent), _name(std::move(name)), _view(std::move(view)), _model(model), _isCancelable(isCancelable)
{
    if (_model)
        _model->setParent(this);
}

void DialogRoute::close(const QVariant &value)
{
    if (_closing)
        return;
    // Flag and result are set before the signals, so a handler can already read them, and a nested
    // close() returns early.
    _closing = true;
    _result = value;
    emit closingChanged();
    emit closed(value);
}

void DialogRoute::cancelTap()
{
    if (_isCancelable)
        close(true);
}

void DialogRoute::backAttempt()
{
    if (_isCancelable)
        close();
}
