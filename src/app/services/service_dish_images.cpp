/*
 * Loads dish pictures through the image cache and supplies the background colour that goes with
 * each. The design's backgroundDish mode decides where the colour comes from: a corner pixel of
 * the picture, one fixed colour, or none. Sampled colours are stored per address by
 * _fetchAndCacheImage(), which then posts an event; getColor() only looks them up and never starts
 * a load. Both paths call _checkDesign() first, so colours sampled under a former mode are
 * dropped.
 */
#include "app/services/service_dish_images.h"

#include <QElapsedTimer>

#include "branding/services/service_varnel_design.h"
#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_mapper.h"
#include "support/tools/tools_storage.h"

namespace {
bool samplesPixel(const std::optional<QString> &mode)
{
    return mode == ServiceDishImages::modeLeft || mode == ServiceDishImages::modeRight;
}

// hours:minutes:seconds with six decimals, e.g. 0:00:00.153210
QString elapsedText(qint64 nanoseconds)
{
    // 3,725,000,042,000 ns is 3,725,000,042 microseconds, which gives 1:02:05.000042.
    const qint64 micro = nanoseconds / 1000;
    const qint64 seconds = micro / 1000000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(micro % 1000000, 6, 10, QLatin1Char('0'));
}

bool eightBitsPerChannel(QImage::Format format)
{
    // The mono and indexed formats pass because their pixels are read through a colour table with
    // 8-bit channels.
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        return true;
    default:
        return false;
    }
}
} // namespace

ServiceDishImages::ServiceDishImages()
{
    // The service may be built before storage is registered or ready; the default number then
    // stays. A missing or non-numeric stored text also leaves it, as toInt() reports failure.
    if (registry().isRegistered<ToolsStorage>() && service<ToolsStorage>().isReady()) {
        bool ok = false;
        const int value = service<ToolsStorage>().getStringNullable(keyConcurrentFetches).value_or(QString()).toInt(&ok);
        if (ok)
            _concurrentFetches = value;
    }
}

void ServiceDishImages::setConcurrentFetches(int value)
{
    if (value == _concurrentFetches)
        return;
    _concurrentFetches = value;
    emit concurrentFetchesChanged();
}

ImageCache &ServiceDishImages::cache() { return service<ImageCache>(); }

const ImageRequestHeaders &ServiceDishImages::acceptHeaders()
{
    static const ImageRequestHeaders headers{
        {QByteArrayLiteral("Accept"),
         QByteArrayLiteral("image/png,image/bmp,image/jpg,image/tiff,image/gif,image/jpeg,image/webp")}};
    return headers;
}

void ServiceDishImages::_checkDesign()
{
    const std::optional<QString> mode = service<ServiceVarnelDesign>().designConfig().backgroundDish;
    // Left and right sample different pixels, so a stored colour is valid for one mode only.
    if (mode != _mode) {
        _mode = mode;
        _colors.clear();
    }
}

std::optional<QColor> ServiceDishImages::getColor(const QString &address)
{
    _checkDesign();
    if (!_mode || _mode->isEmpty() || *_mode == QStringLiteral("default"))
        return std::nullopt;
    if (samplesPixel(_mode)) {
        if (address.isEmpty())
            return std::nullopt;
        // Nothing is found until the picture has been fetched under this mode.
        auto it = _colors.constFind(address);
        return it == _colors.cend() ? std::nullopt : std::optional<QColor>(*it);
    }
    try {
        // Any other mode text is itself read as a colour, the same for every address; text that
        // cannot be converted gives no colour.
        return ToolsMapper::asColor(*_mode);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QColor ServiceDishImages::extractColor(const QImage &image, const QString &mode)
{
    if (image.isNull())
        throw ImageLoadError("No picture to take a colour from");
    if (!eightBitsPerChannel(image.format()))
        throw ImageLoadError(QStringLiteral("Pixel format is not 8 bits per channel: %1").arg(int(image.format())).toStdString());
    // Samples the bottom row, in its first or last column: a 400x300 picture gives (0, 299) for
    // left and (399, 299) for any other mode.
    const int y = image.height() - 1;
    const int x = mode == modeLeft ? 0 : image.width() - 1;
    // One pixel as it is stored: no averaging, no colour-space conversion.
    const QRgb argb = image.pixelColor(x, y).rgba();
    return QColor::fromRgb(qRed(argb), qGreen(argb), qBlue(argb), qAlpha(argb));
}

QColor ServiceDishImages::extractColor(const QByteArray &bytes, const QString &mode)
{
    return extractColor(ImageCache::decode(bytes, ImageCacheSettings{}.maxDecodedBytes), mode);
}

QCoro::Task<CachedFile> ServiceDishImages::downloadFile(const QString &address, const ImageRequestHeaders &headers)
{
    co_return co_await cache().downloadFile(address, headers);
}

std::optional<CachedFile> ServiceDishImages::getFileFromCache(const QString &key)
{
    return cache().getFileFromCache(key);
}

QCoro::Task<DishImageFile> ServiceDishImages::getImageFile(const QString &address)
{
    _checkDesign();
    co_return co_await _fetchAndCacheImage(address);
}

// The address is taken by value so that the coroutine keeps its own copy across each co_await.
QCoro::Task<DishImageFile> ServiceDishImages::_fetchAndCacheImage(QString address)
{
    ++_fetchesInFlight;
    QElapsedTimer elapsed;
    elapsed.start();
    DishImageFile result;
    QString error;
    try {
        ImageCache &images = cache();
        std::optional<CachedFile> cached = images.getFileFromCache(address);
        // Decided before any download, which could itself fill the cache. A picture held only in
        // memory counts as cached too, and result.file then stays default.
        result.fromCache = cached.has_value() || images.memoryImage(address).has_value();
        if (cached)
            result.file = *cached;
        else if (!result.fromCache)
            result.file = co_await images.downloadFile(address, acceptHeaders());
        result.image = co_await images.getImage(address, acceptHeaders());
        // The mode may have changed while the picture was on its way; take the colour for the one in force.
        _checkDesign();
        // The check limits the event to the first load of an address under a mode. The colour is
        // stored before posting, so a handler that calls getColor() finds it. If sampling throws,
        // the whole fetch fails although the picture was loaded.
        if (samplesPixel(_mode) && !_colors.contains(address)) {
            _colors.insert(address, extractColor(result.image, *_mode));
            service<ToolsEventBus>().post(EventDishImageLoaded{address});
        }
        // The address goes in last, so a percent sequence in it cannot be taken for a placeholder.
        // The queue number includes this fetch.
        logI(QStringLiteral("Конец загрузки изображения. Время[%1] Кеш[%2] Очередь[%3] url[%4]")
                 .arg(elapsedText(elapsed.nsecsElapsed()), result.fromCache ? QStringLiteral("true") : QStringLiteral("false"))
                 .arg(_fetchesInFlight)
                 .arg(address));
    } catch (const std::exception &e) {
        // Only the text is kept here, so the counter below is lowered on success and failure alike
        // before the error is thrown again as ImageLoadError.
        error = QString::fromUtf8(e.what());
    }
    --_fetchesInFlight;
    // Tests for null rather than empty, so an exception with an empty text still counts as a
    // failure.
    if (!error.isNull()) {
        logE(QStringLiteral("Ошибка при загрузке изображения: ") + address, error);
        throw ImageLoadError(error.toStdString());
    }
    co_return result;
}
