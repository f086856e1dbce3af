#include "ui/controls/cached_image_provider.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QThread>
#include <atomic>

#include "app/services/service_dish_images.h"
#include "support/async/on_worker.h"
#include "support/async/run_detached.h"
#include "support/di/service_registry.h"
#include "support/images/image_cache.h"

QQuickTextureFactory *CachedImageResponse::textureFactory() const
{
    return _image.isNull() ? nullptr : QQuickTextureFactory::textureFactoryForImage(_image);
}

void CachedImageResponse::complete(QImage image, QString error)
{
    _image = std::move(image);
    _error = std::move(error);
    emit finished();
}

namespace {
// Scaled down to cover the requested box (a side of 0 follows the other), never up: the view crops or
// fits the rest, and the renderer no longer scales a large picture on every frame.
QImage fitted(const QImage &image, const QSize &requested)
{
    if (requested.width() <= 0 && requested.height() <= 0)
        return image;
    QSize target = image.size();
    if (requested.width() > 0 && requested.height() > 0)
        target.scale(requested, Qt::KeepAspectRatioByExpanding);
    else if (requested.width() > 0)
        target = QSize(requested.width(), qMax(1, int(qint64(image.height()) * requested.width() / qMax(1, image.width()))));
    else
        target = QSize(qMax(1, int(qint64(image.width()) * requested.height() / qMax(1, image.height()))), requested.height());
    if (target.width() >= image.width() || target.height() >= image.height())
        return image;
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QCoro::Task<> load(QPointer<CachedImageResponse> response, CachedImageProvider::Kind kind, QString address, QSize requested)
{
    QImage image;
    QString error;
    try {
        if (address.isEmpty())
            throw ImageLoadError("No picture address");
        if (kind == CachedImageProvider::Kind::dish)
            image = (co_await service<ServiceDishImages>().getImageFile(address)).image;
        else
            image = co_await service<ImageCache>().getImage(address);
        if (requested.width() > 0 || requested.height() > 0) {
            QFuture<QImage> scaling = onWorker([image, requested] { return fitted(image, requested); });
            image = co_await scaling;
        }
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        image = QImage();
    }
    if (response)
        response->complete(std::move(image), error.isNull() && image.isNull() ? QStringLiteral("No picture") : error);
}
} // namespace

QString CachedImageProvider::source(const QString &provider, const QString &address)
{
    if (address.isEmpty())
        return {};
    return QStringLiteral("image://") + provider + QLatin1Char('/')
        + QString::fromLatin1(address.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString CachedImageProvider::addressOf(const QString &id)
{
    const auto decoded = QByteArray::fromBase64Encoding(id.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? QString::fromUtf8(*decoded) : QString();
}

QQuickImageResponse *CachedImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    auto *response = new CachedImageResponse;
    // The cache, its network and the dish service live on the main loop: the response goes there too,
    // so it is only ever touched on that thread (the engine deletes it with deleteLater).
    QThread *main = QCoreApplication::instance()->thread();
    if (response->thread() != main)
        response->moveToThread(main);
    const QString address = addressOf(id);
    const Kind kind = _kind;
    QMetaObject::invokeMethod(
        response,
        [response, kind, address, requestedSize] {
            // A cancelled response must still finish: the engine deletes a
            // response only once it has finished, so one left silent stays for
            // good, with its connections (an image whose item went before its
            // picture came, many times a minute on a busy order screen).
            if (response->cancelled()) {
                response->complete(QImage(), QStringLiteral("Cancelled"));
                return;
            }
            runDetached(load(QPointer<CachedImageResponse>(response), kind, address, requestedSize),
                        QStringLiteral("CachedImageProvider"));
        },
        Qt::QueuedConnection);
    return response;
}

void CachedImageProvider::install(QQmlEngine *engine)
{
    if (!engine->imageProvider(cachedName))
        engine->addImageProvider(cachedName, new CachedImageProvider(Kind::cached));
    if (!engine->imageProvider(dishName))
        engine->addImageProvider(dishName, new CachedImageProvider(Kind::dish));
}
