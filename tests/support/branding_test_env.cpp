/*
 * Sets up the branding services over a private folder tree inside the TestEnv folder. The bundle
 * and documents paths are derived from that folder on each call, so the files writeAsset() creates
 * lie where the services' bundle points. setGeneralDesign() bypasses files and hands a
 * configuration straight to the build configuration service.
 */
#include "support/branding_test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "branding/services/service_varnel_base_url.h"
#include "branding/services/service_varnel_debug.h"
#include "branding/services/service_varnel_design.h"
#include "support/libs/translator/translate.h"
#include "support/libs/translator/translator_service.h"

BrandingTestEnv::BrandingTestEnv(BuildConfigSettings settings)
{
    QDir().mkpath(bundle().root());
    QDir().mkpath(documentsDir());
    auto &r = env.reg();
    // The factories capture the bundle and the documents path by value, so they do not refer back
    // to this object.
    r.registerLazySingleton<TranslatorService>([b = bundle()] { return std::make_shared<TranslatorService>(b); });
    r.registerLazySingleton<Translate>([] { return std::make_shared<Translate>(QStringLiteral("ru")); });
    r.registerLazySingleton<ServiceVarnelBuildConfig>([settings, b = bundle(), d = documentsDir()] {
        return std::make_shared<ServiceVarnelBuildConfig>(settings, b, d);
    });
    r.registerLazySingleton<ServiceVarnelDesign>([] { return std::make_shared<ServiceVarnelDesign>(); });
    r.registerLazySingleton<ServiceVarnelDebug>([] { return std::make_shared<ServiceVarnelDebug>(); });
    r.registerLazySingleton<ServiceVarnelBaseUrl>([] { return std::make_shared<ServiceVarnelBaseUrl>(); });
}

WrapperAssetBundle BrandingTestEnv::bundle() const { return WrapperAssetBundle(env.folder() + QStringLiteral("/bundle")); }

QString BrandingTestEnv::documentsDir() const { return env.folder() + QStringLiteral("/documents"); }

void BrandingTestEnv::writeAsset(const QString &assetPath, const QByteArray &bytes) const
{
    const QString path = bundle().filePath(assetPath);
    // An asset path may contain subfolders, and QFile does not create missing parents when it
    // opens a file.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A short write aborts the test just as a failed open does. Writing the same asset again
    // replaces its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write test asset %s", qPrintable(path));
}

void BrandingTestEnv::setGeneralDesign(const Json &designConfig) const
{
    // Only the general part is given: a design of {"a": 1} becomes {"general_config": {"config":
    // {"a": 1}}} before it is parsed.
    service<ServiceVarnelBuildConfig>().setBuildConfig(BuildConfig::fromJson(Json{{"general_config", {{"config", designConfig}}}}));
}
