#pragma once
// The cache manager through which recommendation cards load dish pictures.
// It fetches through the shared image cache, asks the server for raster
// formats only, and when the design tints cards by their pictures it reads one
// pixel of each picture and keeps that colour per picture address.
#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/services/event_dish_image_loaded.h"
#include "support/images/image_cache.h"

// What one fetch gives: the cached file, its decoded picture and whether it came from the cache.
struct DishImageFile {
    CachedFile file;
    QImage image;
    bool fromCache = false;
};

class ServiceDishImages : public QObject {
    Q_OBJECT
    Q_PROPERTY(int concurrentFetches READ concurrentFetches WRITE setConcurrentFetches NOTIFY concurrentFetchesChanged)
public:
    static inline const QString keyConcurrentFetches = QStringLiteral("ServiceDishImages.keyConcurrentFetches");
    static inline const QString modeLeft = QStringLiteral("color_left");
    static inline const QString modeRight = QStringLiteral("color_right");

    // Reads the concurrent-fetch setting from storage when storage is registered and open.
    ServiceDishImages();

    // The card background for a picture: none for the preset colour.
    std::optional<QColor> getColor(const QString &address);
    // Fetches (cache first), decodes, takes the colour when the mode asks for it, logs the end of the load.
    QCoro::Task<DishImageFile> getImageFile(const QString &address);
    QCoro::Task<CachedFile> downloadFile(const QString &address, const ImageRequestHeaders &headers);
    std::optional<CachedFile> getFileFromCache(const QString &key);
    void clearCache() { _colors.clear(); }

    // The "Accept" header every dish picture is asked for with.
    static const ImageRequestHeaders &acceptHeaders();
    // The colour of the bottom-left ("color_left") or bottom-right (any other mode) pixel. Throws ImageLoadError
    // for a null picture and for pixel formats that are not 8 bits per channel.
    static QColor extractColor(const QImage &image, const QString &mode);
    static QColor extractColor(const QByteArray &bytes, const QString &mode);

    int concurrentFetches() const { return _concurrentFetches; }
    void setConcurrentFetches(int value);
    int fetchesInFlight() const { return _fetchesInFlight; }
    std::optional<QString> mode() const { return _mode; }
    int colorCount() const { return int(_colors.size()); }

signals:
    void concurrentFetchesChanged();

private:
    void _checkDesign();
    QCoro::Task<DishImageFile> _fetchAndCacheImage(QString address);
    static ImageCache &cache();

    QHash<QString, QColor> _colors;
    std::optional<QString> _mode;
    int _fetchesInFlight = 0;
    int _concurrentFetches = 10;
};
