/*
 * Answers QML requests for network SVGs. requestImageResponse creates the response, moves it to
 * the main thread and queues load there; load gets the file through the image cache, has render
 * draw it on a worker, and completes the response with a picture or an error text. The response
 * type and the address coding are shared with CachedImageProvider.
 */
#include "ui/controls/vector_image_provider.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QQmlEngine>
#include <QSvgRenderer>
#include <QThread>
#include <atomic>
#include <cmath>

#include "support/async/on_worker.h"
#include "support/async/run_detached.h"
#include "support/di/service_registry.h"
#include "support/images/image_cache.h"
#include "ui/controls/cached_image_provider.h"

namespace {
QCoro::Task<> load(QPointer<CachedImageResponse> response, QString address, QSize requested)
{
    QImage image;
    QString error;
    try {
        if (address.isEmpty())
            throw ImageLoadError("No picture address");
        ImageCache &cache = service<ImageCache>();
        const CachedFile file = co_await cache.getSingleFile(address);
        // Read here, before the work moves to the pool, so the worker gets plain copies and does
        // not touch the cache.
        const qint64 limit = cache.settings().maxDecodedBytes;
        QFuture<QImage> drawing = onWorker([path = file.path, requested, limit] {
            QFile in(path);
            if (!in.open(QIODevice::ReadOnly))
                throw ImageLoadError("Cannot read the picture file");
            return VectorImageProvider::render(in.readAll(), requested, limit);
        });
        image = co_await drawing;
        // render reports failure by a null image, not an exception, so it needs its own error
        // text.
        if (image.isNull())
            error = QStringLiteral("Cannot draw vector picture: ") + address;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        image = QImage();
    }
    // The response may have been deleted while the task was suspended; the QPointer is null then
    // and the result is dropped.
    if (response)
        response->complete(std::move(image), error);
}
} // namespace

QImage VectorImageProvider::render(const QByteArray &svg, const QSize &requested, qint64 maxBytes)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    // The SVG's own size decides the ratio. An empty one would lead to a division by zero below,
    // hence the two fallbacks.
    QSizeF natural = renderer.defaultSize();
    if (natural.isEmpty())
        natural = renderer.viewBoxF().size();
    if (natural.isEmpty())
        natural = QSizeF(256, 256);
    QSizeF target = natural;
    if (requested.width() > 0 && requested.height() > 0)
        target = natural.scaled(QSizeF(requested), Qt::KeepAspectRatioByExpanding);
    else if (requested.width() > 0)
        target = QSizeF(requested.width(), natural.height() * requested.width() / natural.width());
    else if (requested.height() > 0)
        target = QSizeF(natural.width() * requested.height() / natural.height(), requested.height());
    // Rounding up keeps the requested box covered: a 300 by 200 picture asked for at width 100 is
    // 66.7 high and becomes 100 by 67.
    const QSize pixels(qMax(1, int(std::ceil(target.width()))), qMax(1, int(std::ceil(target.height()))));
    // Four bytes per pixel, so 100 by 67 needs 26800. Tested before the image is allocated, and in
    // 64 bits because the product can exceed an int.
    if (qint64(pixels.width()) * pixels.height() * 4 > maxBytes)
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    painter.end();
    return image;
}

QString VectorImageProvider::source(const QString &address) { return CachedImageProvider::source(name, address); }

QQuickImageResponse *VectorImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    auto *response = new CachedImageResponse;
    // The cache and its network live on the main loop: the response is only ever touched there.
    QThread *main = QCoreApplication::instance()->thread();
    if (response->thread() != main)
        response->moveToThread(main);
    // An id that does not decode gives an empty address, which load turns into an error.
    const QString address = CachedImageProvider::addressOf(id);
    // Queued even when already on the main thread, so the response is returned before it can
    // finish.
    QMetaObject::invokeMethod(
        response,
        [response, address, requestedSize] {
            // A cancelled response still finishes, or the engine never deletes it.
            if (response->cancelled()) {
                response->complete(QImage(), QStringLiteral("Cancelled"));
                return;
            }
            runDetached(load(QPointer<CachedImageResponse>(response), address, requestedSize),
                        QStringLiteral("VectorImageProvider"));
        },
        Qt::QueuedConnection);
    return response;
}

void VectorImageProvider::install(QQmlEngine *engine)
{
    // The engine takes ownership of the provider; the check makes a repeated call harmless.
    if (!engine->imageProvider(name))
        engine->addImageProvider(name, new VectorImageProvider);
}
