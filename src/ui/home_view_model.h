#pragma once
// What the home screen shows: whether the display is paired and, for now, the
// plain lines of the current context.
#include <QObject>
#include <QStringList>
#include <memory>

#include "support/tools/tools_event_bus.h"

class HomeViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool paired READ paired NOTIFY changed)
    Q_PROPERTY(QString pairingText READ pairingText NOTIFY changed)
    Q_PROPERTY(QStringList contextLines READ contextLines NOTIFY changed)
public:
    explicit HomeViewModel(QObject *parent = nullptr);

    Q_INVOKABLE void refresh();
    bool paired() const { return _paired; }
    QString pairingText() const { return _pairingText; }
    QStringList contextLines() const { return _contextLines; }

signals:
    void changed();

private:
    QStringList buildContextLines() const;

    // Held so the bus outlives the subscription below, which is dropped first.
    std::shared_ptr<ToolsEventBus> _bus;
    EventSubscription _contextChanged;
    bool _paired = false;
    QString _pairingText;
    QStringList _contextLines;
};
