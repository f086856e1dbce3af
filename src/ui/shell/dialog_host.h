#pragma once
// The dialog navigator of the application shell, the singleton `Dialogs` in
// QML. It keeps the open modal dialogs, newest last; the QML shell draws each
// as a WidgetGeneralDialog above the screens and below the toast and the
// progress overlay. Opening one is a task that completes with the value the
// dialog closed with. Services reach it as DialogNavigator; views open
// dialogs through ServiceMenu or their view models, never by themselves.
#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <chrono>
#include <QObject>
#include <QPointer>
#include <functional>
#include <QtQml/qqmlregistration.h>
#include <QSGRendererInterface>

#include "app/services/dialog_navigator.h"
#include "ui/shell/dialog_route.h"

class QQmlEngine;
class QJSEngine;

// The dialogs as rows of a list model: a view adds or removes the item of one
// dialog and keeps the others as they are (a list property would make the view
// rebuild every open dialog, and lose what was typed in it, on each change).
class DialogRouteModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit DialogRouteModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : int(_routes.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return {{Qt::UserRole, "route"}}; }

    void append(DialogRoute *route);
    void remove(DialogRoute *route);
    const QList<QPointer<DialogRoute>> &routes() const { return _routes; }

private:
    QList<QPointer<DialogRoute>> _routes;
};

class DialogHost : public QObject, public DialogNavigator {
    Q_OBJECT
    QML_NAMED_ELEMENT(Dialogs)
    QML_SINGLETON
    Q_PROPERTY(QList<QObject *> routes READ routes NOTIFY routesChanged)
    // The same dialogs for the view that draws them, one row each.
    Q_PROPERTY(QAbstractItemModel *routeModel READ routeModel CONSTANT)
    // The newest dialog still open, which takes the keys.
    Q_PROPERTY(QObject *topRoute READ top NOTIFY routesChanged)
    Q_PROPERTY(int closeDuration READ closeDurationMs CONSTANT)
    // Off: dialogs appear and go at once (pictures of a dialog in tests).
    Q_PROPERTY(bool animated READ isAnimated CONSTANT)
public:
    // Not default-constructible on purpose: QML would make its own instance
    // instead of asking create() for the registered one.
    explicit DialogHost(QObject *parent);
    ~DialogHost() override;
    // The registered host (see registerIn).
    static DialogHost *create(QQmlEngine *qml, QJSEngine *js);
    // Registers a new host as DialogHost and as the DialogNavigator services use.
    static std::shared_ptr<DialogHost> registerIn(ServiceRegistry &registry);

    // Opens a dialog drawn by the QML view `view` with `model` (owned by the
    // route from now on); completes with the value that closes it.
    QCoro::Task<QVariant> show(QString name, QString view, QObject *model, bool isCancelable = true);

    // A view that builds a dialog by its route name: the QML view and a new model.
    using DialogFactory = std::function<std::pair<QString, QObject *>()>;
    void registerDialog(const QString &name, DialogFactory factory);

    bool hasCurrentView() const override { return _viewShown; }
    // The shell's window is up (or gone).
    void setViewShown(bool shown) { _viewShown = shown; }
    QCoro::Task<QVariant> showAlert(AlertRequest request) override;
    QCoro::Task<QVariant> showDialog(QString name, bool isCancelable) override;

    // Closes every open dialog without a value (the routes above the home screen).
    Q_INVOKABLE void clearBackStack() override;
    // The newest dialog still open, or none.
    DialogRoute *top() const;
    QList<QObject *> routes() const;
    QAbstractItemModel *routeModel() const { return _model; }
    int openCount() const;

    // How long a closed dialog stays drawn while it fades out.
    std::chrono::milliseconds closeDuration{200};
    int closeDurationMs() const { return int(closeDuration.count()); }
    bool animated = true;
    bool isAnimated() const { return animated; }
    // Whether the barrier fades with the panel on a window drawn through this
    // graphics interface (GraphicsInfo.api). Fading it repaints the whole
    // screen on every frame of the transition: a graphics card does that
    // easily, the software renderer not within one frame, so there the barrier
    // shows and goes at once and only the panel fades and scales.
    Q_INVOKABLE static bool fadesBarrierOn(int graphicsApi) { return graphicsApi != QSGRendererInterface::Software; }

signals:
    void routesChanged();
    void opened(DialogRoute *route);

private:
    DialogRouteModel *_model;
    QHash<QString, DialogFactory> _factories;
    bool _viewShown = false;
};
