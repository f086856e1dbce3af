#include "ui/widget_network_image.h"

#include <QPainter>
#include <QPainterPath>
#include <qcoro/qcorotimer.h>

#include "support/async/run_detached.h"
#include "support/di/service_registry.h"
#include "support/images/image_cache.h"


WidgetNetworkImage::WidgetNetworkImage(QQuickItem *parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

WidgetNetworkImage::~WidgetNetworkImage() = default;

bool WidgetNetworkImage::isFetchable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

void WidgetNetworkImage::setSource(const QString &source)
{
    if (_source == source)
        return;
    _source = source;
    emit sourceChanged();
    start();
}

void WidgetNetworkImage::setFit(Fit fit)
{
    if (_fit == fit)
        return;
    _fit = fit;
    emit fitChanged();
    update();
}

void WidgetNetworkImage::setCircular(bool circular)
{
    if (_circular == circular)
        return;
    _circular = circular;
    emit circularChanged();
    update();
}

void WidgetNetworkImage::setStatus(Status status)
{
    if (_status == status)
        return;
    _status = status;
    emit statusChanged();
}

void WidgetNetworkImage::fail(const QString &error)
{
    _image = QImage();
    setStatus(Error);
    update();
    emit failed(error);
}

void WidgetNetworkImage::start()
{
    ++_generation;
    _image = QImage();
    update();
    if (_source.isEmpty()) {
        setStatus(Null);
        return;
    }
    setStatus(Loading);
    runDetached(load(QPointer<WidgetNetworkImage>(this), _source, _generation), QStringLiteral("WidgetNetworkImage"));
}

QCoro::Task<> WidgetNetworkImage::load(QPointer<WidgetNetworkImage> self, QString source, quint64 generation)
{
    // Answers always arrive on a later turn of the loop, so a view connected after setting the source
    // still hears about them.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    QImage image;
    QString error;
    try {
        if (!isFetchable(QUrl(source)))
            // Never another scheme (files, resources, data): the context's addresses are outside input.
            throw ImageLoadError("not an http(s) address");
        if (!registry().isRegistered<ImageCache>())
            throw ImageLoadError("no image cache");
        // The shared cache: one download per address, size and time limits, decoded on the thread pool.
        image = co_await service<ImageCache>().getImage(source);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!self || generation != self->_generation)
        co_return;
    if (image.isNull()) {
        self->fail(error.isEmpty() ? QStringLiteral("not a picture") : error);
        co_return;
    }
    self->_image = image;
    self->setStatus(Ready);
    self->update();
}

void WidgetNetworkImage::paint(QPainter *painter)
{
    if (_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QRectF box(0, 0, width(), height());
    const QSizeF natural = _image.size();
    QRectF target;
    if (_fit == Cover) {
        const double scale = std::max(box.width() / natural.width(), box.height() / natural.height());
        const QSizeF s = natural * scale;
        target = QRectF(box.center().x() - s.width() / 2, box.center().y() - s.height() / 2, s.width(), s.height());
    } else {
        const double scale = box.width() / natural.width();
        const QSizeF s = natural * scale;
        target = QRectF(0, box.height() - s.height(), s.width(), s.height());
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    if (_circular)
        clip.addEllipse(box);
    else
        clip.addRect(box);
    painter->setClipPath(clip);
    painter->drawImage(target, _image);
    painter->restore();
}
