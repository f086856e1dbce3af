#pragma once
// The busy guard of a button: a tap starts the action only when the button is
// enabled and no earlier action of it still runs; the flag drops when the
// action ends, however it ends.
#include <QObject>
#include <QtQml/qqmlregistration.h>

class TapGuard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    explicit TapGuard(QObject *parent = nullptr) : QObject(parent) {}
    bool busy() const { return _busy; }
    // true: the action may start (the guard is busy from now on).
    Q_INVOKABLE bool begin(bool enabled = true)
    {
        if (!enabled || _busy)
            return false;
        _busy = true;
        emit busyChanged();
        return true;
    }
    Q_INVOKABLE void end()
    {
        if (!_busy)
            return;
        _busy = false;
        emit busyChanged();
    }

signals:
    void busyChanged();

private:
    bool _busy = false;
};
