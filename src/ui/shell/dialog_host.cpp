/*
 * Each opened dialog becomes a DialogRoute row in the model, and show() suspends its caller until
 * that route emits closed. Closing has two stages: the route's closing flag takes it out of top()
 * and openCount() at once, while its row stays until closeDuration has passed, and then the row is
 * removed and the route deleted. showAlert() and showDialog() only build a view and model, then go
 * through show().
 */
#include "ui/shell/dialog_host.h"

#include <QJSEngine>
#include <QTimer>
#include <qcoro/qcorosignal.h>

#include "support/libs/logger/logger.h"
#include "ui/shell/widget_alert_model.h"

QVariant DialogRouteModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::UserRole || !index.isValid() || index.row() >= _routes.size())
        return {};
    return QVariant::fromValue<QObject *>(_routes.at(index.row()).data());
}

void DialogRouteModel::append(DialogRoute *route)
{
    // Both bounds are the current size, so with two rows the new one is announced as row 2, before
    // the list changes.
    beginInsertRows(QModelIndex(), int(_routes.size()), int(_routes.size()));
    _routes << route;
    endInsertRows();
}

void DialogRouteModel::remove(DialogRoute *route)
{
    // A route deleted elsewhere leaves a null row; it goes with the next removal.
    for (qsizetype i = _routes.size() - 1; i >= 0; --i) {
        // Walking down from the end keeps the unvisited indexes valid. With rows A, null, B,
        // removing B drops rows 2 and 1 and keeps A; a null route drops just the null rows.
        if (_routes.at(i) && _routes.at(i) != route)
            continue;
        beginRemoveRows(QModelIndex(), int(i), int(i));
        _routes.removeAt(i);
        endRemoveRows();
    }
}

DialogHost::DialogHost(QObject *parent) : QObject(parent), _model(new DialogRouteModel(this)) {}

DialogHost::~DialogHost()
{
    // Whoever still awaits a dialog hears that it closed without a value.
    const auto open = _model->routes();
    for (const auto &route : open)
        if (route) {
            // Without this, closing would run the handler from show(), which emits signals and
            // starts a timer on a host being destroyed.
            disconnect(route, nullptr, this, nullptr);
            route->close();
        }
}

DialogHost *DialogHost::create(QQmlEngine *, QJSEngine *)
{
    DialogHost *host = registry().get<DialogHost>().get();
    // QML would otherwise take ownership of what a singleton factory returns and delete an object
    // the registry's shared pointer holds.
    QJSEngine::setObjectOwnership(host, QJSEngine::CppOwnership);
    return host;
}

std::shared_ptr<DialogHost> DialogHost::registerIn(ServiceRegistry &registry)
{
    auto host = std::make_shared<DialogHost>(nullptr);
    registry.registerSingleton<DialogHost>(host);
    // Both entries share one reference count, so services and views reach the same host.
    registry.registerSingleton<DialogNavigator>(std::static_pointer_cast<DialogNavigator>(host));
    return host;
}

QCoro::Task<QVariant> DialogHost::show(QString name, QString view, QObject *model, bool isCancelable)
{
    QPointer<DialogRoute> route = new DialogRoute(name, view, model, isCancelable, this);
    // The alert gets its route before the row appears, so its buttons can close it from the first
    // frame.
    if (auto *alert = qobject_cast<WidgetAlertModel *>(model))
        alert->setRoute(route);
    _model->append(route);
    connect(route, &DialogRoute::closed, this, [this, route] {
        emit routesChanged(); // the closing flag changed which dialog is on top
        // Drawn a little longer while it fades out, then gone.
        QTimer::singleShot(closeDuration, this, [this, route] {
            // The route may have been deleted during the delay; the guarded pointer is then null,
            // and the call still clears its empty row.
            _model->remove(route);
            if (route)
                route->deleteLater();
            emit routesChanged();
        });
    });
    emit routesChanged();
    emit opened(route);
    const QVariant result = co_await qCoro(route.data(), &DialogRoute::closed);
    co_return result;
}

void DialogHost::registerDialog(const QString &name, DialogFactory factory) { _factories.insert(name, std::move(factory)); }

QCoro::Task<QVariant> DialogHost::showAlert(AlertRequest request)
{
    // Read before request is moved into the model.
    const bool cancelable = request.barrierDismissible;
    auto *model = new WidgetAlertModel(std::move(request));
    co_return co_await show(QStringLiteral("alert"), QStringLiteral("WidgetAlert"), model, cancelable);
}

QCoro::Task<QVariant> DialogHost::showDialog(QString name, bool isCancelable)
{
    // An unregistered name yields an empty function, and the caller gets the same invalid value as
    // from a dialog closed without one.
    const auto factory = _factories.value(name);
    if (!factory) {
        logE(QStringLiteral("Нет диалога [%1]").arg(name));
        co_return QVariant();
    }
    auto [view, model] = factory();
    co_return co_await show(name, view, model, isCancelable);
}

void DialogHost::clearBackStack()
{
    // A copy, because closing can resume a caller that opens another dialog and changes the list;
    // such a new dialog stays open.
    const auto open = _model->routes();
    for (const auto &route : open)
        if (route && !route->closing())
            route->close();
}

DialogRoute *DialogHost::top() const
{
    const auto &routes = _model->routes();
    // With A open and a newer B fading out, this skips B and returns A.
    for (auto it = routes.crbegin(); it != routes.crend(); ++it)
        if (*it && !(*it)->closing())
            return *it;
    return nullptr;
}

QList<QObject *> DialogHost::routes() const
{
    QList<QObject *> list;
    for (const auto &route : _model->routes())
        if (route)
            list << route.data();
    return list;
}

int DialogHost::openCount() const
{
    int n = 0;
    for (const auto &route : _model->routes())
        if (route && !route->closing())
            ++n;
    return n;
}
