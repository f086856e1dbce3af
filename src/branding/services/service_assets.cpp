/*
 * Loads the listed images and the preloader image at start and records, path by path, whether the
 * load worked. The existence check answers from that record and never touches the bundle. Loaded
 * bytes are not kept here. After start, a design update event fetches the configuration again and
 * tries its preloader image, while the asset list is not read a second time.
 */
#include "branding/services/service_assets.h"

#include "branding/services/event_design_update.h"
#include "branding/services/service_varnel_build_config.h"
#include "branding/tools/fonts_loader.h"
#include "support/async/run_detached.h"
#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"

ServiceAssets::ServiceAssets(WrapperAssetBundle bundle, QString documentsDir)
    : _bundle(std::move(bundle)), _documentsDir(std::move(documentsDir))
{
}

QCoro::Task<> ServiceAssets::init()
{
    if (_initialised) {
        logT(QStringLiteral("Skip - already init"));
        co_return;
    }
    // Set before the work, so a repeated call is skipped even while or after loading has trouble.
    _initialised = true;
    // Assets are part of the application and read synchronously.
    loadAssetList();
    buildConfig = service<ServiceVarnelBuildConfig>().getBuildConfig();
    loadPreloader();
    // Detached, so init() ends without waiting for the fonts.
    if (buildConfig)
        runDetached(FontsLoader(_bundle, _documentsDir).loadFonts(*buildConfig), QStringLiteral("FontsLoader.loadFonts"));
    // A new design may name another preloader image.
    _bus = registry().get<ToolsEventBus>();
    _designUpdates = EventSubscription(_bus->subscribe<EventDesignUpdate>([this](const EventDesignUpdate &) {
        buildConfig = service<ServiceVarnelBuildConfig>().getBuildConfig();
        loadPreloader();
    }));
}

void ServiceAssets::loadAssetList()
{
    try {
        const QString text = _bundle.loadString(listPath);
        if (text.trimmed().isEmpty())
            return;
        const Json json = Json::parse(text.toStdString());
        if (!json.is_object())
            throw JsonDecodeError({}, std::string("expected an object, got ") + json.type_name());
        // Filled aside and assigned at the end: one entry that is not a string leaves _names as it
        // was instead of half filled.
        QHash<QString, QString> names;
        for (auto it = json.begin(); it != json.end(); ++it) {
            if (!it->is_string())
                throw JsonDecodeError(it.key(), std::string("expected a string, got ") + it->type_name());
            names.insert(QString::fromStdString(it.key()), QString::fromStdString(it->get<std::string>()));
        }
        _names = names;
    } catch (const std::exception &e) {
        // The error reporter picks error-level lines up; start-up goes on without the list.
        logE(QStringLiteral("Failed load assets"), QString::fromUtf8(e.what()));
        return;
    }
    for (const QString &path : std::as_const(_names))
        loadAsset(path);
}

void ServiceAssets::loadPreloader()
{
    if (!buildConfig)
        return;
    const std::optional<QString> &file = buildConfig->generalConfig.designConfig.preloaderFile;
    if (!file)
        return;
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole name; "img/a.png" gives
    // "a.png", and "img/" gives an empty name that is not loaded.
    const QString name = file->mid(file->lastIndexOf(QLatin1Char('/')) + 1);
    if (!name.isEmpty())
        loadAsset(imagesFolder + name);
}

std::optional<QByteArray> ServiceAssets::loadAsset(const QString &path)
{
    logI(QStringLiteral("Попытка загрузить файл: ") + path);
    try {
        QByteArray bytes = _bundle.load(path);
        _presence.insert(path, true);
        logI(QStringLiteral("Файл ") + path + QStringLiteral(" успешно загружен"));
        return bytes;
    } catch (const std::exception &) {
        // A failed load is recorded as well, which lets a later failure overwrite an earlier
        // success.
        _presence.insert(path, false);
        logI(QStringLiteral("Ошибка при загрузке файла: ") + path + QStringLiteral(". Файл не существует или недоступен."));
        return std::nullopt;
    }
}

// Takes a path or a name from the list. With "logo" listed as "assets/images/logo.png", both give
// the same answer; anything not tried or listed is false.
bool ServiceAssets::isAssetExists(const QString &path) const
{
    auto tried = _presence.constFind(path);
    if (tried != _presence.constEnd())
        return *tried;
    auto named = _names.constFind(path);
    if (named != _names.constEnd())
        return _presence.value(*named, false);
    return false;
}
