#pragma once
// A fresh registry with the branding services: the build configuration, the
// design, the debug settings and the empty localization. Assets come from a
// private folder the test writes (bundle()), not from the application's resources.
#include <QByteArray>
#include <QString>
#include <memory>

#include "branding/models/build_config.h"
#include "branding/services/service_varnel_build_config.h"
#include "support/test_env.h"
#include "support/wrappers/wrapper_asset_bundle.h"

class BrandingTestEnv {
public:
    explicit BrandingTestEnv(BuildConfigSettings settings = {});

    TestEnv env;
    WrapperAssetBundle bundle() const;
    QString documentsDir() const;
    // Writes an asset of the private bundle.
    void writeAsset(const QString &assetPath, const QByteArray &bytes) const;
    // Sets a build configuration whose general design configuration is the given JSON.
    void setGeneralDesign(const Json &designConfig) const;
};
