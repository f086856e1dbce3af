#include "ui/controls/widget_network_image.h"

#include <QPainter>
#include <QPainterPath>
#include <QCoreApplication>
#include <QThreadPool>
#include <qcoro/qcorotimer.h>

#include "support/async/on_worker.h"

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
    rescale();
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
    _scaled = QImage();
    setStatus(Error);
    update();
    emit failed(error);
}

void WidgetNetworkImage::start()
{
    ++_generation;
    _image = QImage();
    _scaled = QImage();
    update();
    if (_source.isEmpty()) {
        setStatus(Null);
        return;
    }
    // A picture the shared cache holds decoded (a preloaded one) is shown in the first frame the item is
    // drawn: a page, a card or an avatar appearing never flashes what lies under it. Scaling to the box
    // follows on the thread pool; until then it is drawn scaled.
    if (isFetchable(QUrl(_source)) && registry().isRegistered<ImageCache>()) {
        if (std::optional<QImage> held = service<ImageCache>().memoryImage(_source); held && !held->isNull()) {
            _image = *held;
            setStatus(Ready);
            rescale();
            update();
            return;
        }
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
    // Scaled to the box once, on the thread pool: drawing a large picture scaled on every paint would
    // cost a frame each time the item is painted again (a carousel page entering, for one).
    const QSize want = targetRect(image.size(), self->size(), self->_fit).size().toSize();
    if (!want.isEmpty() && want != image.size()) {
        QFuture<QImage> scaling = onWorker([image, want] { return image.scaled(want, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); });
        const QImage scaled = co_await scaling;
        if (!self || generation != self->_generation)
            co_return;
        self->_scaled = scaled;
    } else {
        self->_scaled = image;
    }
    self->_image = image;
    self->setStatus(Ready);
    self->update();
}

QRectF WidgetNetworkImage::targetRect(const QSizeF &natural, const QSizeF &box, Fit fit)
{
    if (natural.isEmpty() || box.isEmpty())
        return {};
    if (fit == Cover) {
        const double scale = std::max(box.width() / natural.width(), box.height() / natural.height());
        const QSizeF s = natural * scale;
        return QRectF(box.width() / 2 - s.width() / 2, box.height() / 2 - s.height() / 2, s.width(), s.height());
    }
    const double scale = box.width() / natural.width();
    const QSizeF s = natural * scale;
    return QRectF(0, box.height() - s.height(), s.width(), s.height());
}

void WidgetNetworkImage::rescale()
{
    if (_image.isNull())
        return;
    const QSize want = targetRect(_image.size(), size(), _fit).size().toSize();
    if (want.isEmpty() || _scaled.size() == want)
        return;
    const quint64 generation = ++_scaleGeneration;
    QPointer<WidgetNetworkImage> self(this);
    QThreadPool::globalInstance()->start([self, image = _image, want, generation] {
        const QImage scaled = image.scaled(want, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QMetaObject::invokeMethod(qApp, [self, scaled, generation] {
            if (!self || generation != self->_scaleGeneration)
                return;
            self->_scaled = scaled;
            self->update();
        }, Qt::QueuedConnection);
    });
}

void WidgetNetworkImage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        rescale();
}

void WidgetNetworkImage::paint(QPainter *painter)
{
    if (_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QRectF box(0, 0, width(), height());
    const QRectF target = targetRect(_image.size(), box.size(), _fit);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    if (_circular) {
        QPainterPath clip;
        clip.addEllipse(box);
        painter->setClipPath(clip);
    } else {
        painter->setClipRect(box);
    }
    // The picture scaled for this box when it is ready; the full one, scaled here, until then.
    if (_scaled.size() == target.size().toSize())
        painter->drawImage(target.topLeft(), _scaled);
    else
        painter->drawImage(target, _image);
    painter->restore();
}
