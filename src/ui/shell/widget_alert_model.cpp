/*
 * Wraps one AlertRequest for the view: construction writes the log line, the getters derive texts
 * from the request on each read, and the buttons close the route given by setRoute(). Because
 * nothing derived is stored, emitting changed is enough to refresh the texts.
 */
#include "ui/shell/widget_alert_model.h"

#include <cstdio>

#include "branding/services/service_varnel_design.h"
#include "branding/translate/app_translates.h"
#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "ui/shell/dialog_route.h"

WidgetAlertModel::WidgetAlertModel(AlertRequest request, QObject *parent) : QObject(parent), _request(std::move(request))
{
    // An open alert follows a change of the design's capitals.
    if (registry().isRegistered<ServiceVarnelDesign>())
        connect(&service<ServiceVarnelDesign>(), &ServiceVarnelDesign::designConfigChanged, this, &WidgetAlertModel::changed);
    // The line stands as log readers know it, without the caller mark the facade puts in front.
    const QString line = LoggerTools::modifyLogMessage(logLine(_request));
    // With no logger the line still reaches stderr under the same level label.
    if (Logger *logger = currentLogger())
        logger->log(LogLevel::error, line);
    else
        std::fprintf(stderr, "%s %s\n", qPrintable(logLevelLabel(LogLevel::error)), qPrintable(line));
}

QString WidgetAlertModel::logLine(const AlertRequest &request)
{
    const auto orNull = [](const QString &text) { return text.isEmpty() ? QStringLiteral("null") : text; };
    // An empty title reads title[null], while an empty debug message leaves debugMessage[]. One
    // arg() call fills all three places, so a "%2" inside a title is not replaced.
    return QStringLiteral("WidgetAlert: Создано окно ошибки. title[%1] message[%2] debugMessage[%3]")
        .arg(orNull(request.title), orNull(request.message), request.debugMessage);
}

QString WidgetAlertModel::title() const { return toUpperCaseIfDefault(_request.title); }

QString WidgetAlertModel::debugText() const
{
    return _request.debugMessage.isEmpty() ? QString() : QStringLiteral("DEBUG:\n") + _request.debugMessage;
}

QString WidgetAlertModel::errorLabel() const { return toString(AppTranslates::alertError); }

QString WidgetAlertModel::buttonText() const
{
    return _request.buttonText.isEmpty() ? toString(AppTranslates::alertAccept) : _request.buttonText;
}

QString WidgetAlertModel::secondaryButtonText() const { return _request.secondaryButtonText; }

void WidgetAlertModel::primaryTap()
{
    const auto onButton = _request.onButton;
    // No configured result becomes an invalid QVariant, the same value the secondary button closes
    // with.
    const QVariant value = _request.onButtonTapResult ? QVariant(*_request.onButtonTapResult) : QVariant();
    // The action runs before the alert closes: whoever awaits the alert sees its effect.
    if (onButton)
        onButton();
    // The route is null if none was set or it was deleted. If onButton already closed it, this
    // close is ignored and value is dropped.
    if (_route)
        _route->close(value);
}

void WidgetAlertModel::secondaryTap()
{
    if (_route)
        _route->close();
}
