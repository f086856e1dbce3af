#pragma once
// The route stack of the inner application shell. C++ owns the stack and the
// results; the QML shell mirrors it with a stack view (fade or slide transitions).
#include <QObject>
#include <QVariant>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

class RouteResult : public QObject {
    Q_OBJECT
signals:
    void done(const QVariant &result);
};

class ToolsNavigator : public QObject {
    Q_OBJECT
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
public:
    explicit ToolsNavigator(QObject *parent = nullptr);

    // Shows the screen in a fading route named after the screen; completes when it is popped.
    QCoro::Task<QVariant> push(const QString &screen, const QVariantMap &properties = {});
    // The same with the platform's sliding page route.
    QCoro::Task<QVariant> pushCupertino(const QString &screen, const QVariantMap &properties = {});
    // Pops the top route only when there is one above the first.
    Q_INVOKABLE void pop(const QVariant &result = QVariant());
    // Leaves only the first route.
    Q_INVOKABLE void clearBackStack();

    int depth() const { return int(_routes.size()) + 1; }
    QStringList routeNames() const;
    bool canPop() const { return !_routes.empty(); }

signals:
    // transition: "fade" or "slide"
    void pushed(int routeId, const QString &screen, const QVariantMap &properties, const QString &transition);
    void popped(int routeId);
    void depthChanged();

private:
    QCoro::Task<QVariant> pushRoute(QString screen, QVariantMap properties, QString transition);
    struct Route {
        int id;
        QString name;
        std::shared_ptr<RouteResult> result;
    };
    std::vector<Route> _routes; // above the first (home) route
    int _nextId = 1;
};
