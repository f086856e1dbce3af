#pragma once
// The idle slideshow's decisions: which image a pager position shows, and
// what each 6-second tick does (bring a large page back near 0, then move on
// by one). The timer restarts whenever the page changes, so a swipe gives the
// new page its full time. QML pages and animates as it is told.
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class WidgetIdleModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList images READ images WRITE setImages NOTIFY imagesChanged)
    Q_PROPERTY(int count READ count NOTIFY imagesChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
public:
    struct Tick {
        int jumpTo = -1; // -1: no jump
        int animateTo = 0;
    };

    explicit WidgetIdleModel(QObject *parent = nullptr);

    // The image index of a pager position: nearest page (.5 goes down), modulo the count.
    static int indexForPosition(double position, int count);
    // What a tick does from the pager's current page (its whole part).
    static Tick tickFrom(double currentPage, int count);

    QStringList images() const { return _images; }
    void setImages(const QStringList &images);
    int count() const { return int(_images.size()); }
    int currentIndex() const { return _currentIndex; }
    int interval() const { return _timer.interval(); }
    void setInterval(int ms);
    bool isActive() const { return _active; }
    void setActive(bool active);

    // The pager moved.
    Q_INVOKABLE void setPosition(double position);
    // The image of page `page` (modulo the count).
    Q_INVOKABLE QString imageAt(int page) const;

signals:
    void imagesChanged();
    void currentIndexChanged();
    void intervalChanged();
    void activeChanged();
    // jumpTo -1: no jump; then animate to animateTo over 500 ms.
    void scrollRequested(int jumpTo, int animateTo);

private:
    void onTick();

    QStringList _images;
    QTimer _timer;
    double _position = 0;
    int _page = 0;
    int _currentIndex = 0;
    bool _active = true;
};
