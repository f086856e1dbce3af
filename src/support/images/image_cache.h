#pragma once
// The program's one image cache: pictures from http(s) addresses, kept as files
// in the per-user cache folder and as decoded images in memory, both bounded
// and with an expiry. Downloads run on Qt's network stack; reading and
// decoding run on the thread pool, so a burst of new pictures never holds the
// main loop. Concurrent requests for one address share one download.
#include <QByteArray>
#include <QCache>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

struct ImageCacheSettings {
    qint64 memoryBytes = 96LL * 1024 * 1024;      // decoded images held in memory
    qint64 diskBytes = 256LL * 1024 * 1024;       // files in the cache folder
    std::chrono::seconds maxAge{7 * 24 * 3600};   // a picture older than this is fetched again
    qint64 maxFileBytes = 10LL * 1024 * 1024;     // one picture's download
    std::chrono::milliseconds timeout{20000};     // one picture's transfer
    qint64 maxDecodedBytes = 64LL * 1024 * 1024;  // one decoded picture (guards against pixel bombs)
    QString folder;                               // empty: "<per-user cache folder>/images"
};

using ImageRequestHeaders = QList<QPair<QByteArray, QByteArray>>;

// A picture file held by the cache.
struct CachedFile {
    QString url;
    QString path;
    qint64 size = 0;
};

class ImageLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ImageCache : public QObject {
    Q_OBJECT
public:
    explicit ImageCache(ImageCacheSettings settings = {}, QObject *parent = nullptr);
    ~ImageCache() override;

    const ImageCacheSettings &settings() const { return _settings; }
    QString folder() const { return _folder; }

    // The fresh file for the address, from memory's knowledge of the disk; none when it must be fetched.
    std::optional<CachedFile> getFileFromCache(const QString &url);
    // Downloads the address into the cache (a download already running for it is joined).
    // Throws ImageLoadError for addresses that are not http(s), errors, oversize and time-outs.
    QCoro::Task<CachedFile> downloadFile(const QString &url, const ImageRequestHeaders &headers = {});
    // The cached file, else a download.
    QCoro::Task<CachedFile> getSingleFile(const QString &url, const ImageRequestHeaders &headers = {});
    // The decoded picture: memory first, else the file (cached or downloaded) decoded on the thread pool.
    QCoro::Task<QImage> getImage(const QString &url, const ImageRequestHeaders &headers = {});
    // Starts getImage without waiting; failures are logged at debug level only (the view reports its own).
    void preload(const QString &url, const ImageRequestHeaders &headers = {});

    // The decoded picture when memory holds it.
    std::optional<QImage> memoryImage(const QString &url);
    bool isCached(const QString &url) { return memoryImage(url).has_value() || getFileFromCache(url).has_value(); }

    qint64 memoryBytesUsed() const { return _memory.totalCost() * 1024; }
    qint64 diskBytesUsed();
    int memoryCount() const { return int(_memory.count()); }

    void clearMemory() { _memory.clear(); }
    // Drops every file and every decoded picture.
    void emptyCache();

    // The picture in the bytes, its format recognised from the data. Throws ImageLoadError.
    static QImage decode(const QByteArray &bytes, qint64 maxDecodedBytes);
    static bool isWebAddress(const QString &url);

    // Only for tests: a clock to age entries.
    void setClock(std::function<QDateTime()> clock) { _clock = std::move(clock); }

private:
    struct DiskEntry {
        qint64 size = 0;
        QDateTime stored;
        qint64 lastUse = 0; // order of use, for eviction
    };
    struct MemoryEntry {
        QImage image;
        QDateTime stored;
    };

    void loadIndex();
    QString fileName(const QString &url) const;
    QDateTime now() const { return _clock ? _clock() : QDateTime::currentDateTimeUtc(); }
    bool expired(const QDateTime &stored) const;
    void removeFile(const QString &name);
    void trimDisk();
    void remember(const QString &url, const QImage &image);
    QCoro::Task<CachedFile> fetch(QString url, ImageRequestHeaders headers);

    ImageCacheSettings _settings;
    QString _folder;
    QNetworkAccessManager *_network;
    bool _indexLoaded = false;
    QHash<QString, DiskEntry> _disk; // file name -> entry
    qint64 _diskTotal = 0;
    qint64 _useCounter = 0;
    QCache<QString, MemoryEntry> _memory; // cost in KiB

    // Running downloads and decodes by address, so callers join instead of repeating them.
    QHash<QString, QFuture<CachedFile>> _downloads;
    QHash<QString, QFuture<QImage>> _decodes;
    std::function<QDateTime()> _clock;
};
