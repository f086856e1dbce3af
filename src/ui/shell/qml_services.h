#pragma once
// The services views read, declared as QML singletons under their QML names.
// Each is the instance in the service registry, owned there, not by QML.
#include <QJSEngine>
#include <QtQml/qqmlregistration.h>

#include "support/di/service_registry.h"
#include "support/tools/tools_flushbar.h"
#include "support/tools/tools_navigator.h"
#include "support/tools/tools_progress_indicator.h"
#include "ui/home/home_view_model.h"
#include "ui/shell/screen_catalog.h"

template <class T> T *registeredForQml()
{
    T *instance = registry().get<T>().get();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

// The route stack of the screens.
struct NavigatorForeign {
    Q_GADGET
    QML_FOREIGN(ToolsNavigator)
    QML_NAMED_ELEMENT(Navigator)
    QML_SINGLETON
public:
    static ToolsNavigator *create(QQmlEngine *, QJSEngine *) { return registeredForQml<ToolsNavigator>(); }
};

// The modal progress overlay.
struct ProgressIndicatorForeign {
    Q_GADGET
    QML_FOREIGN(ToolsProgressIndicator)
    QML_NAMED_ELEMENT(ProgressIndicator)
    QML_SINGLETON
public:
    static ToolsProgressIndicator *create(QQmlEngine *, QJSEngine *) { return registeredForQml<ToolsProgressIndicator>(); }
};

// The toast.
struct FlushbarForeign {
    Q_GADGET
    QML_FOREIGN(ToolsFlushbar)
    QML_NAMED_ELEMENT(Flushbar)
    QML_SINGLETON
public:
    static ToolsFlushbar *create(QQmlEngine *, QJSEngine *) { return registeredForQml<ToolsFlushbar>(); }
};

// The home screen's model; the shell registers it before the views load.
struct HomeViewModelForeign {
    Q_GADGET
    QML_FOREIGN(HomeViewModel)
    QML_NAMED_ELEMENT(HomeViewModel)
    QML_SINGLETON
public:
    static HomeViewModel *create(QQmlEngine *, QJSEngine *) { return registeredForQml<HomeViewModel>(); }
};

// Views by name, for the navigator and the dialog frame.
struct ScreensForeign {
    Q_GADGET
    QML_FOREIGN(ScreenCatalog)
    QML_NAMED_ELEMENT(Screens)
    QML_SINGLETON
public:
    static ScreenCatalog *create(QQmlEngine *, QJSEngine *) { return new ScreenCatalog(); }
};
