#pragma once
// The images listed in "assets/build_assets.json" and the design's preloader
// image, loaded once at start; answers whether an asset exists so views can
// fall back to their built-in look. Also starts the fonts loader.
#include <QHash>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "branding/models/build_config.h"
#include "support/tools/tools_event_bus.h"
#include "support/wrappers/wrapper_asset_bundle.h"

class ServiceAssets {
public:
    static inline const QString listPath = QStringLiteral("assets/build_assets.json");
    static inline const QString imagesFolder = QStringLiteral("assets/images/");

    // documentsDir: where downloaded fonts are looked for; empty is the user's documents folder.
    explicit ServiceAssets(WrapperAssetBundle bundle = WrapperAssetBundle(), QString documentsDir = QString());

    QCoro::Task<> init();
    bool isAssetExists(const QString &path) const;

    std::optional<BuildConfig> buildConfig;

private:
    void loadAssetList();
    void loadPreloader();
    std::optional<QByteArray> loadAsset(const QString &path);

    WrapperAssetBundle _bundle;
    QString _documentsDir;
    QHash<QString, bool> _presence;
    QHash<QString, QString> _names;
    bool _initialised = false;
    // Held so the bus outlives the subscription, whatever order the registry is torn down in.
    std::shared_ptr<ToolsEventBus> _bus;
    EventSubscription _designUpdates;
};
