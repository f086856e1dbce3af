/*
 * Serves pictures by web address from three layers: decoded images in memory, downloaded files on
 * disk, and the network. getImage tries memory first, then getSingleFile, which falls back to
 * downloadFile and fetch, and decodes the file on a worker thread. Requests for an address already
 * being downloaded or decoded join the running work through a shared future. The disk index, its
 * byte total and the use counter change together on the calling thread, while workers get copies
 * of what they need.
 */
#include "support/images/image_cache.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include "support/async/later_owner.h"
#include "support/async/on_worker.h"
#include "support/async/run_detached.h"
#include "support/libs/logger/logger.h"

namespace {
constexpr auto suffix = ".img";
} // namespace

ImageCache::ImageCache(ImageCacheSettings settings, QObject *parent)
    : QObject(parent), _settings(std::move(settings)), _network(new QNetworkAccessManager(this))
{
    _folder = _settings.folder.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images")
        : _settings.folder;
    // Costs are counted in units of 1024 bytes, the same unit remember uses, and the bound is at
    // least 1.
    _memory.setMaxCost(std::max<qint64>(1, _settings.memoryBytes / 1024));
    // Redirects stay on http(s) and never step down from https.
    _network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

ImageCache::~ImageCache() = default;

bool ImageCache::isWebAddress(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"))
        && !parsed.host().isEmpty();
}

QString ImageCache::fileName(const QString &url) const
{
    // The hash gives a name of fixed length without characters that a file system would refuse,
    // and the same address leads to the same file after a restart.
    return QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex())
        + QLatin1String(suffix);
}

bool ImageCache::expired(const QDateTime &stored) const
{
    // An entry exactly maxAge old still counts as fresh.
    return stored.addSecs(_settings.maxAge.count()) < now();
}

void ImageCache::loadIndex()
{
    if (_indexLoaded)
        return;
    _indexLoaded = true;
    QDir().mkpath(_folder);
    // Oldest first, so the files used least recently (as far as the disk knows) go first.
    const QFileInfoList files = QDir(_folder).entryInfoList({QStringLiteral("*") + QLatin1String(suffix)}, QDir::Files,
                                                            QDir::Time | QDir::Reversed);
    for (const QFileInfo &info : files) {
        // After a restart the file's modification time stands in for the time of storing. Three
        // files found oldest first get use numbers 1, 2 and 3, so trimming starts with the oldest.
        DiskEntry entry{info.size(), info.lastModified().toUTC(), ++_useCounter};
        _disk.insert(info.fileName(), entry);
        _diskTotal += entry.size;
    }
    trimDisk();
}

qint64 ImageCache::diskBytesUsed()
{
    loadIndex();
    return _diskTotal;
}

void ImageCache::removeFile(const QString &name)
{
    // The name must not refer to a key inside the index, because the entry is erased before the
    // path is built from it; the callers pass copies.
    auto it = _disk.find(name);
    if (it == _disk.end())
        return;
    _diskTotal -= it->size;
    _disk.erase(it);
    QFile::remove(_folder + QLatin1Char('/') + name);
}

void ImageCache::trimDisk()
{
    if (_diskTotal <= _settings.diskBytes)
        return;
    // Works on a sorted copy because removeFile erases from the index. With a bound of 100 and
    // files of 60, 50 and 30 in order of use, the total of 140 drops to 80 after the first removal
    // and the loop stops.
    std::vector<std::pair<qint64, QString>> byUse;
    byUse.reserve(_disk.size());
    for (auto it = _disk.cbegin(); it != _disk.cend(); ++it)
        byUse.emplace_back(it->lastUse, it.key());
    std::sort(byUse.begin(), byUse.end());
    for (const auto &[use, name] : byUse) {
        if (_diskTotal <= _settings.diskBytes)
            break;
        removeFile(name);
    }
}

std::optional<CachedFile> ImageCache::getFileFromCache(const QString &url)
{
    loadIndex();
    const QString name = fileName(url);
    auto it = _disk.find(name);
    if (it == _disk.end())
        return std::nullopt;
    if (expired(it->stored)) {
        removeFile(name);
        return std::nullopt;
    }
    // Use moves the entry back in the trimming order but leaves its stored time alone, so a
    // popular picture still expires.
    it->lastUse = ++_useCounter;
    return CachedFile{url, _folder + QLatin1Char('/') + name, it->size};
}

std::optional<QImage> ImageCache::memoryImage(const QString &url)
{
    MemoryEntry *entry = _memory.object(url);
    if (!entry)
        return std::nullopt;
    if (expired(entry->stored)) {
        _memory.remove(url);
        return std::nullopt;
    }
    return entry->image;
}

void ImageCache::remember(const QString &url, const QImage &image)
{
    // The added 1 keeps small pictures from costing nothing. A 1920x1080 picture at 4 bytes a
    // pixel takes 8294400 bytes and costs 8101.
    const qint64 cost = image.sizeInBytes() / 1024 + 1;
    // A picture larger than the whole bound is served but not kept.
    _memory.insert(url, new MemoryEntry{image, now()}, cost);
}

void ImageCache::emptyCache()
{
    // The index has to be loaded first, or files left by an earlier run would stay. Downloads in
    // progress are not stopped and add their file afterwards.
    loadIndex();
    const QStringList names = _disk.keys();
    for (const QString &name : names)
        removeFile(name);
    _memory.clear();
}

QImage ImageCache::decode(const QByteArray &bytes, qint64 maxDecodedBytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    // The size is read before the pixels, so an oversized picture is refused without allocating
    // it. At 4 bytes a pixel, 5000x4000 needs 80000000 bytes; the qint64 cast keeps the product
    // from overflowing int.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > maxDecodedBytes)
        throw ImageLoadError(QStringLiteral("Picture too large: %1x%2").arg(size.width()).arg(size.height()).toStdString());
    QImage image = reader.read();
    if (image.isNull())
        throw ImageLoadError(QStringLiteral("Cannot decode picture: %1").arg(reader.errorString()).toStdString());
    return image;
}

QCoro::Task<CachedFile> ImageCache::getSingleFile(const QString &url, const ImageRequestHeaders &headers)
{
    if (auto file = getFileFromCache(url))
        co_return *file;
    co_return co_await downloadFile(url, headers);
}

QCoro::Task<CachedFile> ImageCache::downloadFile(const QString &url, const ImageRequestHeaders &headers)
{
    if (!isWebAddress(url))
        throw ImageLoadError("Only http and https pictures are loaded: " + url.toStdString());
    // A second caller waits for the running download and shares its outcome; the headers sent are
    // those of the first caller.
    if (_downloads.contains(url)) {
        QFuture<CachedFile> running = _downloads.value(url);
        co_await running;
        co_return running.result();
    }
    QPromise<CachedFile> promise;
    promise.start();
    _downloads.insert(url, promise.future());
    std::exception_ptr failure;
    CachedFile file;
    try {
        file = co_await fetch(url, headers);
    } catch (...) {
        failure = std::current_exception();
    }
    // Taken out before the promise finishes, so a request made from then on starts afresh instead
    // of joining a finished one. On failure, joined callers get the error through the promise and
    // the starter through the rethrow.
    _downloads.remove(url);
    if (failure) {
        promise.setException(failure);
        promise.finish();
        std::rethrow_exception(failure);
    }
    promise.addResult(file);
    promise.finish();
    co_return file;
}

QCoro::Task<CachedFile> ImageCache::fetch(QString url, ImageRequestHeaders headers)
{
    QNetworkRequest request{QUrl(url)};
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    LaterOwner<QNetworkReply> reply(_network->get(request));
    // Records why the request was aborted. It is checked before the reply's own error, which would
    // merely report a cancelled operation.
    QString limitHit;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&, r = reply.get()] {
        limitHit = QStringLiteral("no answer within %1 ms").arg(_settings.timeout.count());
        r->abort();
    });
    const qint64 maxBytes = _settings.maxFileBytes;
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [&, r = reply.get()](qint64 received, qint64 total) {
                         // The total is -1 while the length is unknown, and then the received
                         // count alone decides. The first reason is kept.
                         if (limitHit.isEmpty() && (received > maxBytes || total > maxBytes)) {
                             limitHit = QStringLiteral("larger than %1 bytes").arg(maxBytes);
                             r->abort();
                         }
                     });
    deadline.start(_settings.timeout);
    // A reply that has already finished will not emit the signal again, so awaiting it would never
    // end.
    if (!reply->isFinished())
        co_await qCoro(reply.get(), &QNetworkReply::finished);
    deadline.stop();

    if (!limitHit.isEmpty())
        throw ImageLoadError(QStringLiteral("Picture %1: %2").arg(limitHit, url).toStdString());
    if (reply->error() != QNetworkReply::NoError) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        throw ImageLoadError(QStringLiteral("Picture download failed status[%1] error[%2] url[%3]")
                                 .arg(status)
                                 .arg(reply->errorString(), url)
                                 .toStdString());
    }
    QByteArray body = reply->readAll();
    if (body.size() > maxBytes)
        throw ImageLoadError(QStringLiteral("Picture larger than %1 bytes: %2").arg(maxBytes).arg(url).toStdString());
    if (body.isEmpty())
        throw ImageLoadError("Picture download gave no data: " + url.toStdString());

    loadIndex();
    const QString name = fileName(url);
    const QString path = _folder + QLatin1Char('/') + name;
    const QString folder = _folder;
    // Started in a statement of its own: GCC 12 destroys temporaries of a co_await expression twice.
    QFuture<void> writing = onWorker([path, folder, body] {
        QDir().mkpath(folder);
        // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves
        // an earlier file intact.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(body) != body.size() || !out.commit())
            throw ImageLoadError("Cannot write the picture cache file " + path.toStdString());
    });
    co_await writing;
    // A repeated download replaces the file, so the old size leaves the total first: 300 bytes
    // replaced by 500 raise it by 200.
    if (_disk.contains(name))
        _diskTotal -= _disk.value(name).size;
    _disk.insert(name, DiskEntry{body.size(), now(), ++_useCounter});
    _diskTotal += body.size();
    trimDisk();
    co_return CachedFile{url, path, body.size()};
}

QCoro::Task<QImage> ImageCache::getImage(const QString &url, const ImageRequestHeaders &headers)
{
    if (auto image = memoryImage(url))
        co_return *image;
    if (_decodes.contains(url)) {
        QFuture<QImage> running = _decodes.value(url);
        co_await running;
        co_return running.result();
    }
    QPromise<QImage> promise;
    promise.start();
    _decodes.insert(url, promise.future());
    std::exception_ptr failure;
    QImage image;
    try {
        const CachedFile file = co_await getSingleFile(url, headers);
        const qint64 limit = _settings.maxDecodedBytes;
        // The inner try covers reading and decoding alone, so a failed download does not reach the
        // file removal.
        try {
            QFuture<QImage> decoding = onWorker([path = file.path, limit] {
                QFile in(path);
                if (!in.open(QIODevice::ReadOnly))
                    throw ImageLoadError("Cannot read the picture cache file " + path.toStdString());
                return decode(in.readAll(), limit);
            });
            image = co_await decoding;
        } catch (const ImageLoadError &) {
            // A file that does not decode is of no use next time either.
            removeFile(QFileInfo(file.path).fileName());
            throw;
        }
        remember(url, image);
    } catch (...) {
        failure = std::current_exception();
    }
    _decodes.remove(url);
    if (failure) {
        promise.setException(failure);
        promise.finish();
        std::rethrow_exception(failure);
    }
    promise.addResult(image);
    promise.finish();
    co_return image;
}

void ImageCache::preload(const QString &url, const ImageRequestHeaders &headers)
{
    if (memoryImage(url))
        return;
    // The lambda captures nothing and takes everything as parameters, because the lambda object is
    // gone after this statement while the coroutine may still be suspended. The cache is passed as
    // a plain pointer and has to outlive the task.
    runDetached(
        [](ImageCache *cache, QString url, ImageRequestHeaders headers) -> QCoro::Task<> {
            try {
                co_await cache->getImage(url, headers);
            } catch (const std::exception &e) {
                // A failed preload ends here as a debug line and not as an unhandled error; a
                // later getImage tries again.
                logD(QStringLiteral("Предзагрузка не удалась url[%1] error[%2]").arg(url, QString::fromUtf8(e.what())));
            }
        }(this, url, headers),
        QStringLiteral("ImageCache.preload"));
}
