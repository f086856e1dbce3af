#pragma once
// The counting number of WidgetAnimatedCounter and of the order panel's
// amounts: prefix, the number with its fraction digits and thousands
// separator, suffix. The count runs from `from` to `value`: `from` is the
// value itself when the number is shown for the first time (no count), and
// the previous value whenever the value changes. The view runs the count by
// animating `shown`; `shownText` is the text at that point.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AnimatedCounter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(double from READ from NOTIFY valueChanged)
    Q_PROPERTY(double shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(QString shownText READ shownText NOTIFY shownChanged)
    Q_PROPERTY(QString prefix READ prefix WRITE setPrefix NOTIFY formatChanged)
    Q_PROPERTY(QString suffix READ suffix WRITE setSuffix NOTIFY formatChanged)
    Q_PROPERTY(QString separator READ separator WRITE setSeparator NOTIFY formatChanged)
    Q_PROPERTY(int precision READ precision WRITE setPrecision NOTIFY formatChanged)
public:
    explicit AnimatedCounter(QObject *parent = nullptr) : QObject(parent) {}

    double value() const { return _value; }
    double from() const { return _from; }
    double shown() const { return _shown; }
    QString shownText() const { return text(_shown); }
    QString prefix() const { return _prefix; }
    QString suffix() const { return _suffix; }
    QString separator() const { return _separator; }
    int precision() const { return _precision; }

    // A later value: counts from the previous one (the first value shows at once).
    void setValue(double value);
    // The number is shown for the first time (a new guest's order, a card that
    // appears): its value at once, whatever it showed before.
    void showAtOnce(double value);
    void setShown(double shown);
    void setPrefix(const QString &prefix);
    void setSuffix(const QString &suffix);
    void setSeparator(const QString &separator);
    void setPrecision(int precision);

    // The text shown when the count stands at `number`.
    Q_INVOKABLE QString text(double number) const;

signals:
    // value and from changed: a view counts from `from` to `value`.
    void valueChanged();
    void shownChanged();
    void formatChanged();

private:
    bool _hasValue = false;
    double _value = 0, _from = 0, _shown = 0;
    QString _prefix, _suffix, _separator = QStringLiteral(" ");
    int _precision = 0;
};
