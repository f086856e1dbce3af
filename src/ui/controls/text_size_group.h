#pragma once
// Names that are shown side by side share one font size: each member reports
// the largest size its own text fits at, and every member draws at the
// smallest of those.
#include <QHash>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class TextSizeGroup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double size READ size NOTIFY sizeChanged)
public:
    explicit TextSizeGroup(QObject *parent = nullptr) : QObject(parent) {}

    // The common size; 0 while no member has reported.
    double size() const { return _size; }
    void report(const QObject *member, double fittedSize);
    void leave(const QObject *member);

signals:
    void sizeChanged();

private:
    void update();
    QHash<const QObject *, double> _sizes;
    double _size = 0;
};
