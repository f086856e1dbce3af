#pragma once
// The idle slideshow's decisions: the endless pages (page i shows image i
// modulo the count, whatever the count), which image a pager position shows,
// and what each 6-second tick does (bring a large page back near 0, then move
// on by one). The timer restarts whenever the page changes, so a swipe gives
// the new page its full time. QML pages and animates as it is told.
//
// The pages are the model's rows, so a page always shows the current list's
// image: a new list changes the data of the rows, never their number (unless
// the list becomes or stops being empty), and the pager keeps its place.
#include <QAbstractListModel>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class WidgetIdleModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList images READ images WRITE setImages NOTIFY imagesChanged)
    Q_PROPERTY(int count READ count NOTIFY imagesChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
public:
    enum Role { UrlRole = Qt::UserRole + 1, ImageIndexRole };
    // Pages of the endless pager; each tick brings the pager back near page 0, so it never runs out.
    static constexpr int pageCount = 1000000;

    struct Tick {
        int jumpTo = -1; // -1: no jump
        int animateTo = 0;
    };

    explicit WidgetIdleModel(QObject *parent = nullptr);

    // The image index of a pager position: nearest page (.5 goes down), modulo the count.
    static int indexForPosition(double position, int count);
    // What a tick does from the pager's current page (its whole part).
    static Tick tickFrom(double currentPage, int count);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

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
    // The image of page `page` (modulo the count); "" without images.
    QString imageAt(int page) const;

    // A page could not show its picture: whileDrawing false for a load error
    // (a refused address included), true when found as it was about to be
    // drawn. Reported once per image of the current list (imageFailed);
    // a page of an earlier list reports nothing.
    Q_INVOKABLE void pageFailed(const QString &url, const QString &error, bool whileDrawing);

signals:
    void imagesChanged();
    void currentIndexChanged();
    void intervalChanged();
    void activeChanged();
    // jumpTo -1: no jump; then animate to animateTo over 500 ms.
    void scrollRequested(int jumpTo, int animateTo);
    // For the failed-image path of the home screen.
    void imageFailed(const QString &url, const QString &error, bool whileDrawing);

private:
    void onTick();
    // Every image into the shared cache, so a page shows its picture as it appears.
    void preload() const;
    void updateCurrentIndex();

    QStringList _images;
    QSet<QString> _reported;
    QTimer _timer;
    double _position = 0;
    int _page = 0;
    int _currentIndex = 0;
    bool _active = true;
};
