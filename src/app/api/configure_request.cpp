#include "app/api/configure_request.h"

#include "app/services/service_auth.h"
#include "support/di/service_registry.h"

void configureRequest(RequestOptions &options)
{
    if (options.extra.contains(QStringLiteral("not_auth")))
        return;
    const auto &auth = service<ServiceAuth>().authData();
    if (auth && !auth->accessToken.isEmpty())
        setHeader(options.headers, QStringLiteral("Authorization"), QStringLiteral("Bearer ") + auth->accessToken);
}
