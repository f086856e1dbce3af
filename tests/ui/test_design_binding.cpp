// Qt Quick Test: views bound to the Design singleton restyle when the design
// changes. The QML cases are tests/ui/design/tst_*.qml.
#define QUICK_TEST_SOURCE_DIR DALVI_SOURCE_DIR "/tests/ui/design"
#include <QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest>
#include <memory>

#include "app/services/service_display_scale.h"
#include "branding/services/service_varnel_design.h"
#include "support/branding_test_env.h"
#include "ui/shell/view_engine.h"

Q_IMPORT_QML_PLUGIN(DalviPlugin)

class DesignBindingSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        _branding = std::make_unique<BrandingTestEnv>();
        _branding->env.reg().registerLazySingleton<ServiceDisplayScale>([] { return std::make_shared<ServiceDisplayScale>(); });
        // The shipped build configuration: basic preset, each preset in its usual theme.
        _branding->writeAsset(ServiceVarnelBuildConfig::assetPath, WrapperAssetBundle().load(ServiceVarnelBuildConfig::assetPath));
        QCoro::waitFor(service<ServiceVarnelBuildConfig>().init());
    }
    // The Design and Units singletons stand on the registered services.
    void qmlEngineAvailable(QQmlEngine *engine) { prepareViewEngine(*engine); }
    void cleanupTestCase() { _branding.reset(); }

private:
    std::unique_ptr<BrandingTestEnv> _branding;
};

QUICK_TEST_MAIN_WITH_SETUP(test_design_binding, DesignBindingSetup)
#include "test_design_binding.moc"
