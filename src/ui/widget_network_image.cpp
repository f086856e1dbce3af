/*
 * Fetches a picture over the network, decodes it on a pool thread and paints it into the item. A
 * new source goes through start(), whose reply handler passes the bytes to a decoding job, and
 * that job posts its result back to the main thread. A generation number, raised by every start(),
 * travels with each request, so a result that arrives after the source has changed is dropped.
 * Failed fetches and decodes end in fail(), and paint() draws only the image held at that moment.
 */
#include "ui/widget_network_image.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>

namespace {
// Created on first use and owned by qApp, so the application object must exist before the first
// fetch.
QNetworkAccessManager &network()
{
    // One manager for every picture of the main thread.
    static QNetworkAccessManager *manager = new QNetworkAccessManager(qApp);
    return *manager;
}

// Pictures larger than this on either side are scaled down while decoding.
constexpr int maxSide = 4096;
} // namespace

WidgetNetworkImage::WidgetNetworkImage(QQuickItem *parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

WidgetNetworkImage::~WidgetNetworkImage()
{
    if (_reply)
        _reply->abort();
}

bool WidgetNetworkImage::isFetchable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

void WidgetNetworkImage::setSource(const QString &source)
{
    // Setting the same address again does nothing, even after a failure: a retry needs another
    // value in between.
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
    // The image goes before the signals, so a handler of statusChanged or failed already finds it
    // null.
    _image = QImage();
    setStatus(Error);
    update();
    emit failed(error);
}

void WidgetNetworkImage::start()
{
    // Raised even for an empty source, so that a decode still running for the old address cannot
    // bring its picture back.
    ++_generation;
    if (_reply) {
        // abort() emits finished at once. Disconnecting first keeps that from reaching the handler
        // below, which is why the reply has to be deleted here.
        _reply->disconnect(this);
        _reply->abort();
        _reply->deleteLater();
    }
    _image = QImage();
    update();
    if (_source.isEmpty()) {
        setStatus(Null);
        return;
    }
    const QUrl url(_source);
    if (!isFetchable(url)) {
        // Never another scheme (files, resources, data): the context's addresses are outside input.
        setStatus(Loading);
        // Queued, so the setter returns with the status at Loading and the failure follows from
        // the event loop. The captured generation drops it if the source changes before then.
        QMetaObject::invokeMethod(this, [this, g = _generation] {
            if (g == _generation)
                fail(QStringLiteral("not an http(s) address"));
        }, Qt::QueuedConnection);
        return;
    }
    setStatus(Loading);
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    // Redirects may go from http to https but not from https back to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(3);
    QNetworkReply *reply = network().get(request);
    _reply = reply;
    const quint64 generation = _generation;
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        // The total is -1 when the server gives no length, and then only the received count can
        // stop the download. The abort ends in the finished handler as OperationCanceledError.
        if (received > maxBytes || total > maxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation] {
        reply->deleteLater();
        if (generation != _generation)
            return;
        _reply = nullptr;
        const qint64 size = reply->bytesAvailable();
        if (reply->error() != QNetworkReply::NoError) {
            fail(reply->error() == QNetworkReply::OperationCanceledError ? QStringLiteral("too large or cancelled")
                                                                          : reply->errorString());
            return;
        }
        // Checked before readAll() copies the body. Exactly 8388608 bytes still pass.
        if (size > maxBytes) {
            fail(QStringLiteral("too large"));
            return;
        }
        const QByteArray bytes = reply->readAll();
        // Decoding can take longer than a frame: off the main loop.
        QPointer<WidgetNetworkImage> self(this);
        // The job works on its own copies of the bytes and the generation and never touches the
        // item, which may be destroyed meanwhile.
        QThreadPool::globalInstance()->start([self, bytes, generation] {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            reader.setAutoTransform(true);
            const QSize natural = reader.size();
            // The limit is the same for both sides, so a rotation by setAutoTransform does not
            // matter: 8000x2000 is decoded as 4096x1024.
            if (natural.isValid() && (natural.width() > maxSide || natural.height() > maxSide))
                reader.setScaledSize(natural.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
            QImage image = reader.read();
            const QString error = image.isNull() ? reader.errorString() : QString();
            // Posted to qApp rather than to the item, because only the main thread can tell
            // whether the item still exists. self is tested there, before anything is read through
            // it.
            QMetaObject::invokeMethod(qApp, [self, image, error, generation] {
                if (!self || generation != self->_generation)
                    return;
                if (image.isNull()) {
                    self->fail(error.isEmpty() ? QStringLiteral("not a picture") : error);
                    return;
                }
                self->_image = image;
                self->setStatus(Ready);
                self->update();
            }, Qt::QueuedConnection);
        });
    });
}

void WidgetNetworkImage::paint(QPainter *painter)
{
    // A null image has zero size, which the scales below would divide by.
    if (_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QRectF box(0, 0, width(), height());
    const QSizeF natural = _image.size();
    QRectF target;
    if (_fit == Cover) {
        // The larger ratio leaves no gap. A 400x400 picture in a 200x100 box gets max(0.5, 0.25) =
        // 0.5, becomes 200x200 and starts at y = -50, so the clip cuts 50 from the top and 50 from
        // the bottom.
        const double scale = std::max(box.width() / natural.width(), box.height() / natural.height());
        const QSizeF s = natural * scale;
        target = QRectF(box.center().x() - s.width() / 2, box.center().y() - s.height() / 2, s.width(), s.height());
    } else {
        // Only the width decides. In a 200x100 box, a 400x100 picture becomes 200x50 at y = 50,
        // while a 400x400 one starts at y = -100 and loses its upper half to the clip.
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
