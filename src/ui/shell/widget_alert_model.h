#pragma once
// What WidgetAlert shows and what its buttons do: the texts in the design's
// capitals, the debug block, and the value the alert closes with. Every
// alert writes its error-level line when it is made, confirmations included.
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "app/services/dialog_navigator.h"

class ServiceVarnelDesign;
class DialogRoute;

class WidgetAlertModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Alerts open through the dialog navigator")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool hasMessage READ hasMessage CONSTANT)
    Q_PROPERTY(QString debugText READ debugText CONSTANT)
    Q_PROPERTY(bool isError READ isError CONSTANT)
    Q_PROPERTY(QString errorLabel READ errorLabel NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(QString secondaryButtonText READ secondaryButtonText NOTIFY changed)
    Q_PROPERTY(bool hasSecondaryButton READ hasSecondaryButton CONSTANT)
public:
    explicit WidgetAlertModel(AlertRequest request, QObject *parent = nullptr);

    QString title() const;
    QString message() const { return _request.message; }
    bool hasMessage() const { return !_request.message.isEmpty(); }
    QString debugText() const;
    bool isError() const { return _request.isError; }
    QString errorLabel() const;
    QString buttonText() const;
    QString secondaryButtonText() const;
    bool hasSecondaryButton() const { return !_request.secondaryButtonText.isEmpty(); }

    // The route the alert is shown in; its buttons close it.
    void setRoute(DialogRoute *route) { _route = route; }
    // Runs onButton, then closes with onButtonTapResult (none when not given).
    Q_INVOKABLE void primaryTap();
    // Closes without a value.
    Q_INVOKABLE void secondaryTap();

    // The line an alert writes when it is made.
    static QString logLine(const AlertRequest &request);

signals:
    void changed();

private:
    AlertRequest _request;
    QPointer<DialogRoute> _route;
};
