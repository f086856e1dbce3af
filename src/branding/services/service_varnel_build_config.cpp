/*
 * Obtains the build configuration and hands it to the design service. A release build tries the
 * bundled file first and falls back to the backend; a debug build goes straight to the backend. If
 * the backend route throws, a small built-in configuration takes its place, so start-up still has
 * one to work with. The routes meet in setBuildConfig(), which stores the configuration and then
 * tells the design. Fonts come after that, from a second request to the same address.
 */
#include "branding/services/service_varnel_build_config.h"

#include <QStandardPaths>
#include <QUrl>
#include <stdexcept>

#include "branding/services/service_varnel_design.h"
#include "branding/tools/config_log_mask.h"
#include "branding/tools/fonts_loader.h"
#include "branding/tools/varnel_http.h"
#include "support/libs/logger/logger.h"

namespace {
// Rethrowing is the way to reach the text behind an exception_ptr; the pointer must not be null.
QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
} // namespace

// Members are initialised in declaration order, so debugUrl and debugSecret have to be declared
// ahead of _settings, which takes the settings by move.
ServiceVarnelBuildConfig::ServiceVarnelBuildConfig(BuildConfigSettings settings, WrapperAssetBundle bundle, QString documentsDir)
    : debugUrl(settings.debugUrl), debugSecret(settings.debugSecret), _settings(std::move(settings)),
      _bundle(std::move(bundle)), _documentsDir(std::move(documentsDir))
{
}

BuildConfig ServiceVarnelBuildConfig::debugConfig() const
{
    BuildConfig config;
    config.generalConfig.deepLinkSchema = QStringLiteral("varnel://");
    config.generalConfig.designConfig.codeType = QStringLiteral("qr");
    Localization localization;
    // Makes sure the server address ends in one slash; an empty siteUrl becomes "/".
    localization.serverUrl = _settings.siteUrl.endsWith(QLatin1Char('/')) ? _settings.siteUrl : _settings.siteUrl + QLatin1Char('/');
    Brand alpha;
    alpha.name = QStringLiteral("alpha");
    localization.brands.push_back(alpha);
    config.localizations.push_back(localization);
    return config;
}

QCoro::Task<> ServiceVarnelBuildConfig::init()
{
    logI(QStringLiteral("вызван"));
    if (!isDebugBuildConfig) {
        logI(QStringLiteral("релизный режим"));
        if (initFromFile())
            co_return;
    }
    co_await initDev();
}

// Returns false on any standard exception, which sends init() on to initDev(). Parsing is complete
// before setBuildConfig() runs, so an unreadable file leaves the current configuration untouched.
bool ServiceVarnelBuildConfig::initFromFile()
{
    logI(QStringLiteral("вызван"));
    try {
        const QString text = _bundle.loadString(assetPath);
        // The text goes through the mask before it is logged; keep that for any new log line that
        // shows configuration text.
        logI(QStringLiteral("текст файла[") + maskConfigSecrets(text) + QLatin1Char(']'));
        const Json json = Json::parse(text.toStdString());
        if (!json.is_object())
            throw JsonDecodeError({}, std::string("expected an object, got ") + json.type_name());
        setBuildConfig(BuildConfig::fromJson(json));
        logI(QStringLiteral("завершен"));
        return true;
    } catch (const std::exception &e) {
        logE(QStringLiteral("Ошибка"), QString::fromUtf8(e.what()));
    }
    return false;
}

QCoro::Task<> ServiceVarnelBuildConfig::initDev()
{
    logI(QStringLiteral("вызван"));
    std::exception_ptr failure;
    try {
        co_await _initFromBackEnd();
    } catch (...) {
        // Kept as a pointer so the fallback runs outside the handler, and the catch-all also
        // covers exceptions not derived from std::exception.
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    logE(QStringLiteral("Ошибка загрузки, подстановка тестового конфига (in ServiceVarnelBuildConfig.") + _step + QLatin1Char(')'),
         errorText(failure));
    try {
        setBuildConfig(debugConfig());
    } catch (const std::exception &e) {
        // The test configuration always reads; this would be a defect of the design defaults.
        logE(QStringLiteral("Тестовый конфиг не применен"), QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> ServiceVarnelBuildConfig::_initFromBackEnd()
{
    logI(QStringLiteral("вызван"));
    // _step is updated ahead of each stage, so the log line in initDev() names the one that threw.
    _step = QStringLiteral("fetchFromBackEnd");
    BuildConfig config = co_await fetchFromBackEnd(debugSecret, debugUrl);
    _step = QStringLiteral("setBuildConfig");
    setBuildConfig(std::move(config));
    logI(QStringLiteral("Загрузка шрифтов"));
    _step = QStringLiteral("setupFonts");
    co_await setupFonts(debugSecret, debugUrl);
    logI(QStringLiteral("завершен"));
}

void ServiceVarnelBuildConfig::setBuildConfig(BuildConfig config)
{
    // Stored before the notification, so a read of the configuration during that call finds the
    // new one.
    _buildConfig = std::move(config);
    service<ServiceVarnelDesign>().onBuildConfigUpdate();
}

// Turns a plain http address into https, then throws unless the result is a valid https URL with a
// host; an empty text fails too.
QUrl ServiceVarnelBuildConfig::secureUrl(const QString &url)
{
    QString text = url;
    text.replace(QStringLiteral("http://"), QStringLiteral("https://"));
    const QUrl secure(text, QUrl::StrictMode);
    if (!secure.isValid() || secure.scheme() != QStringLiteral("https") || secure.host().isEmpty())
        throw std::invalid_argument("Адрес конфигурации должен быть https url[" + url.toStdString() + "]");
    return secure;
}

// The parameters are taken by value because the coroutine may outlive the caller's strings while
// it is suspended.
QCoro::Task<QByteArray> ServiceVarnelBuildConfig::_get(QString secret, QString url)
{
    const QUrl secure = secureUrl(url);
    QList<QPair<QByteArray, QByteArray>> headers;
    // An empty secret sends no Authorization header at all.
    if (!secret.isEmpty())
        headers.append({QByteArrayLiteral("Authorization"), secret.toUtf8()});
    const VarnelHttpResponse response = co_await varnelGet(secure, headers);
    // Checked before the status, since a request that failed on the network may have no HTTP
    // status to judge.
    if (!response.networkError.isEmpty())
        throw std::runtime_error("Запрос конфигурации не выполнен url[" + secure.toString().toStdString() + "]: "
                                 + response.networkError.toStdString());
    // Any status outside 200 to 299 fails, so 304 throws as well as 404.
    if (response.status < 200 || response.status > 299)
        throw std::runtime_error("Ответ конфигурации " + std::to_string(response.status) + " " + response.reason.toStdString()
                                 + " url[" + secure.toString().toStdString() + "]");
    co_return response.body;
}

QCoro::Task<BuildConfig> ServiceVarnelBuildConfig::fetchFromBackEnd(QString secret, QString url)
{
    logI(QStringLiteral("вызван"));
    const QByteArray body = co_await _get(secret, url);
    logI(QStringLiteral("ответ[") + maskConfigSecrets(QString::fromUtf8(body)) + QLatin1Char(']'));
    const Json json = Json::parse(body.toStdString());
    if (!json.is_object())
        throw JsonDecodeError({}, std::string("expected an object, got ") + json.type_name());
    co_return BuildConfig::fromJson(json);
}

QCoro::Task<> ServiceVarnelBuildConfig::setupFonts(QString secret, QString url)
{
    // Fetched again as raw JSON, because fetchFromBackEnd() returns the typed configuration and
    // the loader works on the response itself.
    const QByteArray body = co_await _get(secret, url);
    const Json response = Json::parse(body.toStdString());
    const QUrl backend = secureUrl(debugUrl);
    // QUrl::port() is -1 when the address names no port, and the host then stands alone; with port
    // 8443 the result is the host followed by ":8443".
    const QString host = backend.port() > 0 ? backend.host() + QLatin1Char(':') + QString::number(backend.port()) : backend.host();
    // A local of this coroutine, so the loader lives until the awaited download has finished.
    const FontsLoader loader(_bundle, _documentsDir);
    co_await loader.download(host, response);
}
