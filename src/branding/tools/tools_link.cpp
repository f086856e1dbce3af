/*
 * Turns the relative picture paths of a design into full addresses, and derives a base for them
 * from the debug configuration's address.
 */
#include "branding/tools/tools_link.h"

#include <QUrl>

#include "branding/services/service_varnel_build_config.h"
#include "support/di/service_registry.h"

QString useGlobalLinkIfNeed(const QString &path, const QString &base)
{
    QString result = path;
    if (!path.isEmpty() && !path.toLower().startsWith(QStringLiteral("http"))) {
        const bool doubled = base.endsWith(QLatin1Char('/')) && path.startsWith(QLatin1Char('/'));
        result = base + (doubled ? path.mid(1) : path);
    }
    return result.replace(QStringLiteral("///"), QStringLiteral("//"));
}

QString debugPictureBase()
{
    const auto &config = service<ServiceVarnelBuildConfig>();
    if (!config.isDebugBuildConfig)
        return {};
    const QString host = QUrl(config.debugUrl).host();
    return host.isEmpty() ? QString() : QStringLiteral("https://") + host;
}
