#pragma once
// The developer tools' entry points for views and for C++:
// - the debug overlay's state (shown while the stored flag is on; colours by preset);
// - openDebugScreen(): the debug screen in a sliding page route ("ScreenDebug");
// - openDebugData(model) / showDebugData(payload): the debug data viewer.
// The home screen wraps its page in DebugOverlay.qml and hands it a
// function returning DebugTools.payloadModel(...) or a model of its own.
#include <QColor>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "support/libs/debug/debug_payload.h"

class DebugDataModel;

class DebugTools : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool debugEnabled READ debugEnabled NOTIFY changed)
    Q_PROPERTY(QColor overlayBackground READ overlayBackground NOTIFY changed)
    Q_PROPERTY(QColor overlayIcon READ overlayIcon NOTIFY changed)
public:
    explicit DebugTools(QObject *parent = nullptr);
    ~DebugTools() override;

    bool debugEnabled() const;
    // Basic: black at alpha 31 and a black icon; classic and modern: white.
    QColor overlayBackground() const;
    QColor overlayIcon() const;

    // Called by each overlay when it is built: re-reads the flag and, after the
    // next frame, re-applies the log-file setting.
    Q_INVOKABLE void overlayBuilt();
    Q_INVOKABLE void openDebugScreen();
    // The logs screen with its filter chips ("Request", "ToolsStorage" and the empty name by default).
    Q_INVOKABLE void openLogs(const QStringList &filters = {QStringLiteral("Request"), QStringLiteral("ToolsStorage"), QString()});
    // Opens the viewer on the model a screen returned (null: nothing); takes the model over.
    Q_INVOKABLE void openDebugData(QObject *model);
    // The viewer's model of a payload, owned by the caller (QML takes it over).
    static DebugDataModel *payloadModel(DebugPayload payload);
    // The same for a payload a screen's model handed to QML as a value; null when it holds none.
    Q_INVOKABLE QObject *payloadModelOf(const QVariant &payload) const;
    // Opens the viewer on a payload built in C++.
    static void showDebugData(DebugPayload payload);

signals:
    void changed();
};
