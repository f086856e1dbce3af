#pragma once
// The counting number of WidgetAnimatedCounter: prefix, the number with its
// fraction digits and thousands separator, suffix. The count runs from
// `from` to `value`: `from` is the value itself when the counter is first
// given one (no count), and the previous value whenever the value changes.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AnimatedCounter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(double from READ from NOTIFY valueChanged)
    Q_PROPERTY(QString prefix MEMBER _prefix NOTIFY formatChanged)
    Q_PROPERTY(QString suffix MEMBER _suffix NOTIFY formatChanged)
    Q_PROPERTY(QString separator MEMBER _separator NOTIFY formatChanged)
    Q_PROPERTY(int precision MEMBER _precision NOTIFY formatChanged)
public:
    explicit AnimatedCounter(QObject *parent = nullptr) : QObject(parent) {}

    double value() const { return _value; }
    double from() const { return _from; }
    void setValue(double value);

    // The text shown when the count stands at `number`.
    Q_INVOKABLE QString text(double number) const;

signals:
    void valueChanged();
    void formatChanged();

private:
    bool _hasValue = false;
    double _value = 0, _from = 0;
    QString _prefix, _suffix, _separator = QStringLiteral(" ");
    int _precision = 0;
};
