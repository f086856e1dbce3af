#pragma once
// The service menu of the display: the connect, settings PIN and status
// dialogs by their route names, and the one entry the settings buttons call.
// QML: ServiceMenu.openSettings(); C++: ServiceMenu::settings().
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include "app/services/dialog_navigator.h"

class DialogHost;
class QQmlEngine;
class QJSEngine;

class ServiceMenu : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit ServiceMenu(QObject *parent = nullptr) : QObject(parent) {}
    static ServiceMenu *create(QQmlEngine *, QJSEngine *) { return new ServiceMenu; }

    // "connect", "status" and "settings_pin" become dialogs the navigator can open.
    static void registerDialogs(DialogHost &host);

    // The settings entry: the settings PIN first when one is set (the
    // terminal's, else the installation's default); then the status dialog
    // when paired, else the connect dialog, which may be closed.
    static QCoro::Task<> settings();
    Q_INVOKABLE void openSettings();

    // DialogStatus: the alert naming the terminal and restaurant, whose button unlinks.
    static AlertRequest statusAlert();
    // Asks for confirmation, then forgets payload, registration and context and
    // opens the connect dialog, which cannot be dismissed.
    static QCoro::Task<> unlink();
};
