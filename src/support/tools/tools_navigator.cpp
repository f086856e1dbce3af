/*
 * Keeps the routes above the first one and lets each push wait for its own pop. pushRoute records
 * the route, announces it by signal and suspends; pop removes the top route and hands its result
 * to the waiting push.
 */
#include "support/tools/tools_navigator.h"

#include <qcoro/qcorosignal.h>

ToolsNavigator::ToolsNavigator(QObject *parent) : QObject(parent) {}

QCoro::Task<QVariant> ToolsNavigator::push(const QString &screen, const QVariantMap &properties)
{
    return pushRoute(screen, properties, QStringLiteral("fade"));
}

QCoro::Task<QVariant> ToolsNavigator::pushCupertino(const QString &screen, const QVariantMap &properties)
{
    return pushRoute(screen, properties, QStringLiteral("slide"));
}

// Parameters are taken by value because the coroutine outlives the call; references could dangle
// after the suspension.
QCoro::Task<QVariant> ToolsNavigator::pushRoute(QString screen, QVariantMap properties, QString transition)
{
    auto result = std::make_shared<RouteResult>();
    const int id = _nextId++;
    _routes.push_back({id, screen, result});
    emit pushed(id, screen, properties, transition);
    emit depthChanged();
    const QVariant value = co_await qCoro(result.get(), &RouteResult::done);
    co_return value;
}

void ToolsNavigator::pop(const QVariant &result)
{
    if (_routes.empty())
        return;
    Route top = _routes.back();
    _routes.pop_back();
    emit popped(top.id);
    emit depthChanged();
    // Emitted last, so whoever waits on the push resumes with the stack already shortened.
    emit top.result->done(result);
}

void ToolsNavigator::clearBackStack()
{
    while (canPop())
        pop();
}

QStringList ToolsNavigator::routeNames() const
{
    QStringList names;
    for (const auto &r : _routes)
        names << r.name;
    return names;
}
